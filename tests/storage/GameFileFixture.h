// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A real engine on a fake host, a scratch AppDir and scripted dialogs: what the saved-game
// commands need, with the date fixed at 17 December 2001.

#include "StorageTestSupport.h"
#include "engine/Engine.h"
#include "storage/GameFileCommands.h"
#include "support/FakeEngineHost.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace dorvash::testing {

// One side of a game: the state, its engine, the host and the file commands.
struct Player {
    explicit Player(const std::string& appDir)
        : engine(game, settings, host), commands(engine, ui, appDir, [] {
              return CalendarDate{2001, 12, 17};
          }) {}

    Game game;
    Settings settings;
    FakeEngineHost host;
    Engine engine;
    ScriptedFileUi ui;
    GameFileCommands commands;

    void Load(const std::string& path) {
        ui.FileAnswers.push_back(path);
        commands.LoadGame();
    }
    void SaveAs(const std::string& path) {
        ui.FileAnswers.push_back(path);
        commands.SaveGameAs();
    }
};

class GameFileFixture : public ::testing::Test {
protected:
    ScratchDir dir;
    Player me{dir.Dir()};
    Game& game = me.game;
    FakeEngineHost& host = me.host;

    void SetUp() override {
        me.engine.NewGame();
        host.BoardsSent = 0; // the new game's own send
    }

    // Captures the piece in `slot` the way the rules leave it: coordinates negated, a copy
    // appended to the jail.
    void Capture(int16 slot) {
        PieceRec& p = game.Pieces[slot];
        const Fixed x = -p.X, y = -p.Y;
        me.engine.SetPiecePosition(slot, x, y, static_cast<int16>(x / kFixedScale),
                                   static_cast<int16>(y / kFixedScale));
        const int16 at = static_cast<int16>(game.JailCount() + 1);
        me.engine.SetJailEntry(at, p.Side, p.Kind, p.X, p.Y, p.PrevX, p.PrevY, p.MaxMove, p.MaxDiag,
                               p.CtlMaxMove, p.CtlMaxDiag);
    }

    // The fixture file of a new Imperial game, one string per line.
    static std::vector<std::string> NewGameLines() {
        return CrLfLines(Fixture("new-imperial.dsg"));
    }

    static std::string Joined(const std::vector<std::string>& lines) {
        std::string text;
        for (const std::string& line : lines) {
            text += line + "\r\n";
        }
        return text;
    }
};

} // namespace dorvash::testing
