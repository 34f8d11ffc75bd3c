// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Whether a file is there: the one test behind sounds, saved games and the server list.

#include <string>

namespace dorvash {

// True when a regular file of exactly that path exists; false on any error.
bool FileExists(const std::string& path);

} // namespace dorvash
