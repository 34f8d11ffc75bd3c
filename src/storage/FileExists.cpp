// SPDX-License-Identifier: GPL-3.0-or-later
#include "storage/FileExists.h"

#include <filesystem>
#include <system_error>

namespace dorvash {

// Tests the path through the error_code overload, which follows symbolic links: a link to a
// regular file counts, a folder does not.
bool FileExists(const std::string& path) {
    if (path.empty()) {
        return false;
    }
    std::error_code error;
    return std::filesystem::is_regular_file(std::filesystem::path(path), error) && !error;
}

} // namespace dorvash
