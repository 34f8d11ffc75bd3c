// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Whole-file reading and crash-safe replacement: the new content goes to a temporary file in
// the same folder, which then takes the old file's place in one rename.

#include <optional>
#include <string>
#include <string_view>

namespace dorvash {

struct FileError {
    int Code = 0;            // errno of the failing call
    std::string Description; // what failed and why
};

// The file's bytes, or the reason it could not be read.
std::optional<std::string> ReadFileBytes(const std::string& path, FileError* error = nullptr);
// Creates or replaces the file; on failure the old file, if any, is left untouched.
std::optional<FileError> ReplaceFile(const std::string& path, std::string_view bytes);

} // namespace dorvash
