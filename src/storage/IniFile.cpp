#include "storage/IniFile.h"

#include "storage/AtomicFile.h"
#include "storage/Blanks.h"
#include "storage/IniText.h"
#include "storage/NumberText.h"

#include <cerrno>

namespace dorvash {
namespace {

// The file's text: empty when it does not exist yet, nullopt when it exists but cannot be
// read (rewriting it would then throw its content away).
std::optional<std::string> CurrentText(const std::string& path) {
    FileError error;
    if (auto bytes = ReadFileBytes(path, &error)) {
        return bytes;
    }
    if (error.Code == ENOENT) {
        return std::string();
    }
    return std::nullopt;
}

} // namespace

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

std::int32_t IniFile::IniGetInt(const std::string& key, std::int32_t defaultValue) {
    if (!CheckRegistered()) {
        return 0;
    }
    const auto bytes = ReadFileBytes(path_);
    if (!bytes) {
        return defaultValue;
    }
    const auto value = IniLookup(*bytes, section_, key);
    if (!value || value->empty()) {
        return defaultValue;
    }
    return LeadingInt32(*value).value_or(defaultValue);
}

std::string IniFile::IniGetString(const std::string& key, const std::string& defaultValue) {
    if (!CheckRegistered()) {
        return {};
    }
    const auto bytes = ReadFileBytes(path_);
    if (!bytes) {
        return defaultValue;
    }
    return IniLookup(*bytes, section_, key).value_or(defaultValue);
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
    const auto text = CurrentText(path_);
    if (!text) {
        return false;
    }
    return !ReplaceFile(path_, IniWithValue(*text, section_, key, value));
}

} // namespace dorvash
