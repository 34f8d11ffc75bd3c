// SPDX-License-Identifier: GPL-3.0-or-later
#include "storage/GameLog.h"

#include "storage/AtomicFile.h"

namespace dorvash {

// Joins the history lines into one text and replaces the whole log with it, so a later write for
// the same path leaves no older lines behind.
std::string GameLogPath(const Game& game, const std::string& appDir) {
    return game.GameFilePath.empty() ? appDir + "lastgame.log" : game.GameFilePath + ".log";
}

bool WriteGameLog(const Game& game, const Settings& settings, const std::string& appDir) {
    if (!IsOn(settings.AutoSaveLog)) {
        return true;
    }
    std::string text;
    for (const std::string& line : game.History) {
        text += line;
        text += "\r\n";
    }
    // ReplaceFile returns an error or nothing; nothing means success.
    return !ReplaceFile(GameLogPath(game, appDir), text);
}

} // namespace dorvash
