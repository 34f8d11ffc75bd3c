// SPDX-License-Identifier: GPL-3.0-or-later
#include "storage/IniFile.h"

#include "storage/AtomicFile.h"
#include "storage/Blanks.h"
#include "storage/IniText.h"
#include "storage/NumberText.h"

#include <cerrno>

namespace dorvash {

// Serves each get or put by fetching the registered file's document from a map keyed by path,
// working on it, and calling Finish. Outside a batch Finish writes changed documents and empties
// the map; inside one it leaves them for the outermost EndBatch. IniRegister may switch files
// during a batch, since each path keeps its own document.
IniFile::IniFile(IniErrorSink& errors) : errors_(errors) {}

void IniFile::IniRegister(const std::string& section, const std::string& path) {
    section_ = Trimmed(section);
    path_ = Trimmed(path);
    registered_ = true;
}

bool IniFile::CheckRegistered() {
    if (!registered_) {
        errors_.ShowIniError("IniFile Logic Error",
                             "[Section] and FileName Not Registered in Private.Ini!");
    }
    return registered_;
}

IniDocument* IniFile::Document() {
    // The entry starts as null and stays so after a failed read, so a batch does not try that file
    // again.
    auto [it, added] = documents_.try_emplace(path_);
    if (added) {
        FileError error;
        if (auto bytes = ReadFileBytes(path_, &error)) {
            it->second = std::make_unique<IniDocument>(std::move(*bytes));
        } else if (error.Code == ENOENT) {
            // A file that does not exist counts as empty, which lets the first put create it.
            it->second = std::make_unique<IniDocument>(std::string());
        } else {
            readProblem_ = std::move(error);
        }
    }
    return it->second.get();
}

bool IniFile::Finish() {
    if (batches_ > 0) {
        return true;
    }
    bool written = true;
    for (const auto& [path, document] : documents_) {
        if (document && document->Changed()) {
            // ReplaceFile stands before "&& written" so that one failure does not keep the
            // remaining files from being written.
            written = !ReplaceFile(path, document->Text()) && written;
        }
    }
    documents_.clear();
    return written;
}

void IniFile::EndBatch() {
    if (--batches_ == 0) {
        (void)Finish();
    }
}

std::int32_t IniFile::IniGetInt(const std::string& key, std::int32_t defaultValue) {
    const std::string text = IniGetString(key, std::string());
    // Before registration the result is 0, not the default; IniGetString has already reported the
    // error.
    if (!registered_ || text.empty()) {
        return registered_ ? defaultValue : 0;
    }
    return LeadingInt32(text).value_or(defaultValue);
}

std::string IniFile::IniGetString(const std::string& key, const std::string& defaultValue) {
    if (!CheckRegistered()) {
        return {};
    }
    IniDocument* document = Document();
    std::string value = defaultValue;
    if (document != nullptr) {
        value = document->Lookup(section_, key).value_or(defaultValue);
    }
    (void)Finish();
    return value;
}

bool IniFile::IniPutInt(const std::string& key, std::int32_t value) {
    return IniPutString(key, std::to_string(value));
}

bool IniFile::IniPutString(const std::string& key, const std::string& value) {
    if (!CheckRegistered()) {
        return false;
    }
    if (value.find_first_of("\r\n") != std::string::npos) {
        return false;
    }
    IniDocument* document = Document();
    if (document != nullptr) {
        document->Set(section_, key, value);
    }
    // Finish comes first so the map is also cleared when the document is null.
    return Finish() && document != nullptr;
}

} // namespace dorvash
