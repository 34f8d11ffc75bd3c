// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where the program keeps its files: the settings file, the server list, the default game log
// and relative picture paths.

#include <string>
#include <utility>

namespace dorvash {

struct ProgramFolders {
    // One folder for everything: how a copy run from a build or unpacked folder works.
    ProgramFolders(std::string dir) : AppDir(dir), SettingsDir(std::move(dir)) {}
    ProgramFolders(std::string appDir, std::string settingsDir)
        : AppDir(std::move(appDir)), SettingsDir(std::move(settingsDir)) {}

    // Home of the server list, the default game log and relative picture paths; ends in "/".
    std::string AppDir;
    // Folder of "dorvash.ini"; ends in "/".
    std::string SettingsDir;
};

// The folders for the program whose executable lives in `executableDir`.
// - An installed copy (the executable under a prefix that has share/dorvash/) always uses the
//   per-user folders: data in $XDG_DATA_HOME/dorvash/ (else ~/.local/share/dorvash/), settings
//   in $XDG_CONFIG_HOME/dorvash/ (else ~/.config/dorvash/). They are created, the data folder
//   gets the samples of share/dorvash/ it lacks, and a settings file left in the data folder
//   by older versions is moved to the settings folder once.
// - Any other copy uses its own folder, its case kept, unless that cannot be written: then the
//   per-user folders, with nothing to seed them from.
ProgramFolders FindProgramFolders(const std::string& executableDir);

// An installed copy keeps its sample files (picture schemes, the server list) in
// <prefix>/share/dorvash/, next to <prefix>/bin/. When `appDir` is not the program's own
// folder, copies every such file that it lacks into it, so that paths relative to AppDir find
// them; files already there, edited or not, are left alone.
void SeedAppDir(const std::string& appDir, const std::string& executableDir);

} // namespace dorvash
