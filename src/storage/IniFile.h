// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The INI primitives shared by the settings file and the picture-scheme files. Outside a
// batch every call opens, reads or rewrites the file by itself; nothing is cached between
// calls. Inside one the file is read once and written once, when the batch ends.

#include "storage/AtomicFile.h"
#include "storage/IniErrorSink.h"
#include "storage/IniText.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace dorvash {

class IniFile {
public:
    explicit IniFile(IniErrorSink& errors);

    // Makes `section` of the file at `path` (both trimmed of blanks) the target of the calls
    // below.
    void IniRegister(const std::string& section, const std::string& path);
    // The value's leading integer (no digits gives 0); `defaultValue` when the key is missing,
    // its value is empty, or the number does not fit 32 bits.
    std::int32_t IniGetInt(const std::string& key, std::int32_t defaultValue);
    // The value, cut to 254 characters; `defaultValue` when the key is missing.
    std::string IniGetString(const std::string& key, const std::string& defaultValue);
    // Writes the value as decimal text; false when the file could not be written.
    bool IniPutInt(const std::string& key, std::int32_t value);
    // Writes the text unchanged; false when the file could not be written or the text holds
    // a line break (it would split the line and corrupt the file).
    bool IniPutString(const std::string& key, const std::string& value);

    // The calls made while one lives share one reading of each file and write each changed
    // file once, when the outermost batch ends: a settings file of many megabytes costs one
    // pass at start and one at Exit, not one per key.
    class Batch {
    public:
        explicit Batch(IniFile& ini) : ini_(ini) { ++ini_.batches_; }
        ~Batch() { ini_.EndBatch(); }
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;

    private:
        IniFile& ini_;
    };

    // Why the last file that exists but could not be read was not read; nullopt when every
    // file read so far could be.
    const std::optional<FileError>& ReadProblem() const { return readProblem_; }

    bool IniRegistered() const { return registered_; }
    const std::string& Section() const { return section_; }
    const std::string& Path() const { return path_; }

private:
    // Reports use before registration; false when the call must not go on.
    bool CheckRegistered();
    // The registered file's text; null when it exists but cannot be read (rewriting it would
    // then throw its content away).
    IniDocument* Document();
    // Outside a batch: writes what changed and forgets what was read. False when a write
    // failed.
    bool Finish();
    void EndBatch();

    IniErrorSink& errors_;
    std::string section_;
    std::string path_;
    bool registered_ = false;
    int batches_ = 0;
    std::map<std::string, std::unique_ptr<IniDocument>> documents_;
    std::optional<FileError> readProblem_;
};

} // namespace dorvash
