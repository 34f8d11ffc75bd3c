// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One client with a real engine, a fake lobby window and a clock the test moves.

#include "FakeLobbyWindow.h"
#include "WireText.h"
#include "engine/Engine.h"
#include "net/protocol/LobbyClient.h"
#include "support/FakeEngineHost.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

namespace dorvash::testing {

struct LobbyRig {
    Game game;
    Settings settings;
    FakeEngineHost host;
    Engine engine{game, settings, host};
    LobbyState lobby;
    FakeLobbyWindow window;
    std::chrono::system_clock::time_point now =
        std::chrono::system_clock::time_point{} + std::chrono::hours(24 * 365 * 50);
    LobbyClient client{lobby, game, settings, engine, window, window, [this] { return now; }};

    // A fresh game and an open lobby window connected as Ann.
    void Open() {
        settings.Nickname = "Ann";
        engine.NewGame();
        client.WindowLoaded();
        client.ConnectionStarted();
    }

    void Receive(const std::string& chunk) { client.ProcessServerData(Wire(chunk)); }

    // Agreed game with Bob, Ann inviting (Blue); the log starts empty.
    void PlayAgainstBob() {
        window.Users = {"Bob"};
        window.Selected = 0;
        client.Invite();
        Receive("{S}accept(Ann,Bob,Bob has accepted your invitation. Play may begin.)");
        window.Log.clear();
    }
};

class LobbyFixture : public ::testing::Test, public LobbyRig {
protected:
    void SetUp() override { Open(); }
};

} // namespace dorvash::testing
