#pragma once
// The program's own folder: home of the settings file, the server list, the default game log
// and relative picture paths.

#include <string>

namespace dorvash {

// `executableDir` ending in "/", its case kept. When that folder is not writable (an installed
// copy), $XDG_DATA_HOME/dorvash/ or else ~/.local/share/dorvash/, created when missing.
std::string AppDir(const std::string& executableDir);

// An installed copy keeps its sample files (picture schemes, the server list) in
// <prefix>/share/dorvash/, next to <prefix>/bin/. When AppDir is the per-user folder, copies
// every such file that the user's folder lacks into it, so that paths relative to AppDir find
// them; files already there, edited or not, are left alone.
void SeedAppDir(const std::string& appDir, const std::string& executableDir);

} // namespace dorvash
