// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The version both programs report: the about box's major.minor.revision, and the commit the
// build came from when it is known.

#include <string>
#include <string_view>

namespace dorvash {

// "2.6.4".
std::string VersionNumber();
// The abbreviated commit, or empty when the build did not come from a git checkout.
std::string BuildCommit();
// What --version prints: "dorvash-server 2.6.4 (commit 0123456789ab)", or without the commit.
std::string VersionLine(std::string_view program);

} // namespace dorvash
