// SPDX-License-Identifier: GPL-3.0-or-later
#include "version/Version.h"

#include "BuildCommit.h"

namespace dorvash {

// Puts the version text together from the build's macros: 2, 6 and 4 give "2.6.4", which the full
// line prints after the program's name.
std::string VersionNumber() {
    return std::to_string(DORVASH_VERSION_MAJOR) + "." + std::to_string(DORVASH_VERSION_MINOR) +
           "." + std::to_string(DORVASH_VERSION_PATCH);
}

std::string BuildCommit() {
    return DORVASH_BUILD_COMMIT;
}

std::string VersionLine(std::string_view program) {
    std::string line = std::string(program) + " " + VersionNumber();
    // Without a commit the parentheses go too.
    if (!BuildCommit().empty()) {
        line += " (commit " + BuildCommit() + ")";
    }
    return line;
}

} // namespace dorvash
