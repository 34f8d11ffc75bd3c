#pragma once

#include <string>

namespace dorvash {

// True when a regular file of exactly that path exists; false on any error.
bool FileExists(const std::string& path);

} // namespace dorvash
