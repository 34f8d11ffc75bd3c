// SPDX-License-Identifier: GPL-3.0-or-later
// Two copies of the client's lobby logic, each with its own engine, meet through the real
// server: they join, see each other, agree a game, pass the board, chat, play and break.
#include "FakeLobbyWindow.h"
#include "ServerProcess.h"
#include "TestClient.h"
#include "engine/Engine.h"
#include "net/protocol/LobbyClient.h"
#include "support/FakeEngineHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace dorvash::server::test {
namespace {

using namespace std::chrono_literals;

// The lobby window of one player, whose socket is a real connection to the server.
class SocketWindow : public dorvash::testing::FakeLobbyWindow {
public:
    explicit SocketWindow(unsigned short port) : socket(port) {}

    void SendCommand(const std::string& commandText) override {
        FakeLobbyWindow::SendCommand(commandText);
        socket.Send(Cmd(commandText));
    }
    void SendRawText(const std::string& text) override {
        FakeLobbyWindow::SendRawText(text);
        socket.Send(text);
    }
    bool Logged(const std::string& entry) const {
        return std::find(Log.begin(), Log.end(), entry) != Log.end();
    }

    TestClient socket;
};

// A rename moves an entry to the end of the list, so only the entries themselves count.
std::vector<std::string> Sorted(std::vector<std::string> entries) {
    std::sort(entries.begin(), entries.end());
    return entries;
}

struct Player {
    Player(unsigned short port, const std::string& nick) : window(port) {
        settings.Nickname = nick;
        settings.UseNewUserSound = false;
        engine.NewGame();
        client.WindowLoaded();
        client.ConnectionStarted();
    }

    // Hands what the server has sent to the client, as the socket's data event would.
    void Pump() {
        const std::string chunk = window.socket.TakeInput(5ms);
        if (!chunk.empty()) {
            client.ProcessServerData(chunk);
        }
    }

    Game game;
    Settings settings;
    dorvash::testing::FakeEngineHost host;
    Engine engine{game, settings, host};
    LobbyState lobby;
    SocketWindow window;
    LobbyClient client{lobby, game, settings, engine, window, window};
};

class ClientMeetingTest : public ::testing::Test {
protected:
    // Pumps both players until `done` holds; at most 5 s.
    ::testing::AssertionResult PumpUntil(const std::function<bool()>& done, const char* what) {
        const auto deadline = std::chrono::steady_clock::now() + 5s;
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) {
                return ::testing::AssertionFailure() << "timed out waiting for " << what;
            }
            ann.Pump();
            bob.Pump();
        }
        return ::testing::AssertionSuccess();
    }

    ServerProcess server;
    Player ann{server.Port(), "Ann"};
    Player bob{server.Port(), "Bob"};
};

TEST_F(ClientMeetingTest, TwoClientsMeetChatPlayAndBreak) {
    const std::vector<std::string> both = {"Ann", "Bob"};
    // Whose greeting the server handles first decides the order of the lists.
    ASSERT_TRUE(PumpUntil(
        [&] { return Sorted(ann.window.Users) == both && Sorted(bob.window.Users) == both; },
        "both users lists"));

    // Ann's position differs from the one Bob's new game sets up; the board transfer
    // must carry it over.
    ann.engine.SetPiecePosition(5, ToFixed(4), ToFixed(5), 4, 7);
    // Bob, wherever the order of arrival put him.
    ann.window.Selected =
        static_cast<int>(std::find(ann.window.Users.begin(), ann.window.Users.end(), "Bob") -
                         ann.window.Users.begin());
    bob.window.YesNoAnswers = {true};
    ann.client.Invite();
    ASSERT_TRUE(PumpUntil(
        [&] { return bob.game.Pieces[5].X == ToFixed(4) && bob.game.Pieces[5].Y == ToFixed(5); },
        "the board at Bob's"));
    EXPECT_TRUE(ann.game.InGame);
    EXPECT_TRUE(bob.game.InGame);
    EXPECT_EQ(ann.game.OpponentNick, "Bob");
    EXPECT_EQ(bob.game.OpponentNick, "Ann");
    EXPECT_TRUE(ann.game.LocalIsBlue);
    EXPECT_FALSE(bob.game.LocalIsBlue);
    // The server marks both as playing.
    const std::vector<std::string> marked = {"Ann\xAE", "Bob\xAE"};
    ASSERT_TRUE(PumpUntil([&] { return Sorted(ann.window.Users) == marked; }, "the playing marks"));

    ann.window.SendRawText("good luck");
    ASSERT_TRUE(PumpUntil([&] { return bob.window.Logged("line Ann: good luck"); }, "chat"));

    // Ann's Officer, which the board put on (4, 5), is hers to pick.
    ann.client.SendGameData("M(4, 5)");
    ASSERT_TRUE(PumpUntil([&] { return bob.game.NetClickX == "4|"; }, "Ann's click at Bob's"));
    EXPECT_EQ(bob.game.NetClickY, "5|");

    bob.client.Break();
    ASSERT_TRUE(PumpUntil([&] { return !ann.game.InGame; }, "the break at Ann's"));
    EXPECT_TRUE(ann.window.Logged("sys Bob has broken the connection with you."));
    ASSERT_TRUE(PumpUntil([&] { return Sorted(ann.window.Users) == both; }, "the marks cleared"));
}

} // namespace
} // namespace dorvash::server::test
