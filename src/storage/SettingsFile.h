// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The settings file "dorvash.ini" in the settings folder: every setting with its section and
// key, and the geometry of the main window and the client window.

#include "engine/Settings.h"
#include "storage/IniFile.h"

#include <string>

namespace dorvash {

// A window's position and size in twips, as held in the settings file.
struct WindowGeometry {
    double Left = 0;
    double Top = 0;
    double Width = 0;
    double Height = 0;
};

// The settings folder (AppDir, or the per-user settings folder of an installed copy) +
// "dorvash.ini"; every routine below takes that folder.
std::string SettingsFilePath(const std::string& appDir);

// Read the sections Options, Sounds, Pictures, BoardBlack and BoardWhite; keys missing from
// the file keep the values `settings` holds.
void LoadOptions(IniFile& ini, const std::string& appDir, Settings& settings);
// Reads the section ClientOptions the same way.
void LoadClientOptions(IniFile& ini, const std::string& appDir, Settings& settings);
// Reads and writes the section Computer (the computer opponent's level); a missing value or
// one outside 1..3 gives the default.
void LoadComputerOptions(IniFile& ini, const std::string& appDir, Settings& settings);
void SaveComputerOptions(IniFile& ini, const std::string& appDir, const Settings& settings);
// Main window (section Position, keys X Y W H) and client window (ClientPosition, L T W H):
// `geometry` holds the window's current values on entry and what the file says on return.
void LoadPosition(IniFile& ini, const std::string& appDir, WindowGeometry& geometry);
void LoadClientPosition(IniFile& ini, const std::string& appDir, WindowGeometry& geometry);

// The exit-time save: ClientOptions, then the option sections, then the main window's
// position.
void SaveSettings(IniFile& ini, const std::string& appDir, const Settings& settings,
                  const WindowGeometry& mainWindow);
void SaveClientOptions(IniFile& ini, const std::string& appDir, const Settings& settings);
void SaveOptions(IniFile& ini, const std::string& appDir, const Settings& settings);
void SavePosition(IniFile& ini, const std::string& appDir, const WindowGeometry& geometry);
void SaveClientPosition(IniFile& ini, const std::string& appDir, const WindowGeometry& geometry);

} // namespace dorvash
