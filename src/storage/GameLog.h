// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The move history of a game being left behind, written as plain text when AutoSaveLog is on.

#include "engine/GameState.h"
#include "engine/Settings.h"

#include <string>

namespace dorvash {

// GameFilePath + ".log" for a game that has a file, else AppDir + "lastgame.log".
std::string GameLogPath(const Game& game, const std::string& appDir);

// Writes the history lines to the log when the setting asks for it; false only when the log
// should have been written and could not be.
bool WriteGameLog(const Game& game, const Settings& settings, const std::string& appDir);

} // namespace dorvash
