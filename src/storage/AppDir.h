#pragma once
// The program's own folder: home of the settings file, the server list, the default game log
// and relative picture paths.

#include <string>

namespace dorvash {

// `executableDir` ending in "/", its case kept. When that folder is not writable (an installed
// copy), $XDG_DATA_HOME/dorvash/ or else ~/.local/share/dorvash/, created when missing.
std::string AppDir(const std::string& executableDir);

} // namespace dorvash
