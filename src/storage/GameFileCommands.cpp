// SPDX-License-Identifier: GPL-3.0-or-later
#include "storage/GameFileCommands.h"

#include "storage/Blanks.h"
#include "storage/FileExists.h"
#include "storage/GameFile.h"

#include <cstdio>
#include <ctime>

namespace dorvash {
namespace {

// Carries out the load and save commands against the engine's one Game. Loading parses the chosen
// file into a separate record, then copies it into the Game and lets the host redraw. Both save
// commands first pass through ReadyToSave, then write through WriteOrReport, which takes its
// target from GameFilePath; that path must therefore be set before the write. The path and the
// shorter GameFileName change together, the name serving for the caption and for telling whether
// the game has a file.
constexpr const char* kGameFilter = "Dorvash Games (*.dsg *.DSG);;All Files (*)";

// Drops one trailing slash, so "/opt/app/" becomes "/opt/app", while the root "/" stays whole.
std::string FolderOf(const std::string& appDir) {
    if (appDir.size() > 1 && appDir.back() == '/') {
        return appDir.substr(0, appDir.size() - 1);
    }
    return appDir;
}

bool EndsWithDsg(const std::string& name) {
    // The length test comes first because size() - 4 would wrap around for a shorter name.
    return name.size() >= 4 && EqualsNoCase(std::string_view(name).substr(name.size() - 4), ".dsg");
}

std::string Caption(const Game& game) {
    return "Dorvash (" + game.GameFileName + ")";
}

} // namespace

CalendarDate LocalToday() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    // std::tm counts years from 1900 and months from 0, so 124 and 2 become 2024 and 3.
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

std::string DefaultSaveName(const Game& game, const CalendarDate& date) {
    std::string name = "Game ";
    if (!game.OpponentNick.empty()) {
        std::string nick = game.OpponentNick;
        // A file name cannot hold "/"; the nickname comes from the network.
        for (char& c : nick) {
            if (c == '/') {
                c = '-';
            }
        }
        name += "vs " + nick + " ";
    }
    char day[16];
    // The remainders bound each field's width so the text fits in day. With nickname "a/b", 7
    // March 2024 gives "Game vs a-b 03-07-2024.dsg".
    std::snprintf(day, sizeof day, "%02d-%02d-%04d", date.Month % 100, date.Day % 100,
                  date.Year % 10000);
    return name + day + ".dsg";
}

// A plain prefix cut: appDir has to end in a slash, or the name would begin with one.
std::string GameFileNameFor(const std::string& path, const std::string& appDir) {
    if (!appDir.empty() && StartsWithNoCase(path, appDir)) {
        return path.substr(appDir.size());
    }
    return path;
}

GameFileCommands::GameFileCommands(Engine& engine, FileCommandUi& ui, std::string appDir,
                                   std::function<CalendarDate()> today)
    : engine_(engine), ui_(ui), appDir_(std::move(appDir)), today_(std::move(today)) {}

bool GameFileCommands::LoadGame() {
    Game& game = engine_.State();
    if (game.Animating) {
        return false; // the running animation still moves a piece of the current table
    }
    const auto chosen =
        ui_.AskOpenFile({"Load Game", kGameFilter, FolderOf(appDir_), game.GameFilePath});
    if (!chosen) {
        return false;
    }
    return LoadGameFile(Trimmed(*chosen));
}

bool GameFileCommands::LoadGameFile(const std::string& path) {
    Game& game = engine_.State();
    // Tested here too, since this method can be called without going through LoadGame.
    if (game.Animating) {
        return false;
    }
    // Read into a fresh record first: a broken file must not touch the running game.
    SavedGame saved;
    if (auto problem = ReadGameFile(path, saved)) {
        ui_.ShowError(*problem);
        return false;
    }

    EngineHost& host = engine_.Host();
    game.GameFilePath = path;
    game.GameFileName = GameFileNameFor(path, appDir_);
    game.CurPlayer = saved.CurPlayer;
    game.Pieces = saved.Pieces;
    game.Jail = std::move(saved.Jail);
    game.History = std::move(saved.History);
    // Passes the Game's own list, as saved.History has been moved from by now.
    host.HistoryReplaced(game.History);
    host.DrawBoard();
    engine_.SetPlayer(game.CurPlayer);
    host.SetMessage("");
    host.SetCaption(Caption(game));
    if (game.IsNetworkGame()) {
        host.SendBoard();
    }
    return true;
}

bool GameFileCommands::ReadyToSave() {
    Game& game = engine_.State();
    if (game.Animating) {
        return false; // a piece between two squares is no position to save
    }
    // Runs before the state test, so the test sees what the turn change left. The turn stays
    // completed even if the player then cancels the file dialog.
    engine_.CompleteTurn();
    if (game.GameState == kStateReturnPiece) {
        engine_.ShowMessage("The game can be saved once the returned piece is on the board.");
        return false;
    }
    return true;
}

bool GameFileCommands::SaveGame() {
    if (!ReadyToSave()) {
        return false;
    }
    if (engine_.State().GameFileName.empty()) {
        return SaveGameAs();
    }
    return WriteOrReport();
}

bool GameFileCommands::SaveGameAs() {
    Game& game = engine_.State();
    if (!ReadyToSave()) {
        return false;
    }
    std::string preset = Trimmed(game.GameFileName);
    if (preset.empty()) {
        preset = DefaultSaveName(game, today_());
    }
    const auto chosen = ui_.AskSaveFile({"Save Game As", kGameFilter, FolderOf(appDir_), preset});
    if (!chosen) {
        return false;
    }
    std::string path = Trimmed(*chosen);
    if (path.empty()) {
        return false;
    }
    // The ending is added before the existence test, so the overwrite question concerns the file
    // really written: "foo" is checked as "foo.dsg".
    if (!EndsWithDsg(path)) {
        path += ".dsg";
    }
    if (FileExists(path) && !ui_.AskOverwrite(path + "\nThis file already exists. Overwrite it?")) {
        return false;
    }

    // Kept for the way back, because WriteGameFile reads its target from the Game and the new path
    // must be in place first.
    std::string oldPath = std::move(game.GameFilePath);
    std::string oldName = std::move(game.GameFileName);
    game.GameFilePath = path;
    game.GameFileName = GameFileNameFor(path, appDir_);
    if (!WriteOrReport()) {
        // The game still belongs to the file it had, which the failed write left intact.
        game.GameFilePath = std::move(oldPath);
        game.GameFileName = std::move(oldName);
        return false;
    }
    // Reached only after a successful write, so a failed one leaves the caption naming the old
    // file.
    engine_.Host().SetCaption(Caption(game));
    return true;
}

bool GameFileCommands::WriteOrReport() {
    if (auto error = WriteGameFile(engine_.State())) {
        ui_.ShowError("The following error was encountered:\n\n" + std::to_string(error->Code) +
                      ": " + error->Description);
        return false;
    }
    return true;
}

} // namespace dorvash
