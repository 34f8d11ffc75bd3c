#pragma once
// The INI primitives shared by the settings file and the picture-scheme files. Every call
// opens, reads or rewrites the file by itself; nothing is cached between calls.

#include "storage/IniErrorSink.h"

#include <cstdint>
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

    bool IniRegistered() const { return registered_; }
    const std::string& Section() const { return section_; }
    const std::string& Path() const { return path_; }

private:
    // Reports use before registration; false when the call must not go on.
    bool CheckRegistered();

    IniErrorSink& errors_;
    std::string section_;
    std::string path_;
    bool registered_ = false;
};

} // namespace dorvash
