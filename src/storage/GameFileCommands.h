// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The Load Game, Save Game and Save Game As commands of the File menu.

#include "engine/Engine.h"
#include "storage/FileCommandUi.h"

#include <functional>
#include <string>

namespace dorvash {

struct CalendarDate {
    int Year = 0;
    int Month = 0; // 1..12
    int Day = 0;   // 1..31
};

// Today in local time.
CalendarDate LocalToday();

// While a move is animated the commands do nothing: the position is between two squares.
class GameFileCommands {
public:
    GameFileCommands(Engine& engine, FileCommandUi& ui, std::string appDir,
                     std::function<CalendarDate()> today = LocalToday);

    // Each returns true when a game was loaded or written, false when cancelled or refused.
    // Asks for a file and loads it. A file that cannot be read leaves the running game as it
    // was and says why.
    bool LoadGame();
    // Loads the file at `path` without asking, as LoadGame does once a file is chosen.
    bool LoadGameFile(const std::string& path);
    // Writes the game's file again without asking; Save As when the game has no file yet.
    bool SaveGame();
    // Asks for a name (and whether to overwrite) and writes the game there.
    bool SaveGameAs();

private:
    // A save sees a whole turn: the turn change of a move just made is carried out first, and
    // a return still to be placed is waited for (the file cannot hold it).
    bool ReadyToSave();
    // Writes the game to its GameFilePath; reports a failure and returns false.
    bool WriteOrReport();

    Engine& engine_;
    FileCommandUi& ui_;
    std::string appDir_;
    std::function<CalendarDate()> today_;
};

// "Game ", "vs " + OpponentNick + " " when there is an opponent, mm-dd-yyyy, ".dsg".
std::string DefaultSaveName(const Game& game, const CalendarDate& date);
// The rest of `path` after `appDir` when it begins with it (case ignored), else `path`.
std::string GameFileNameFor(const std::string& path, const std::string& appDir);

} // namespace dorvash
