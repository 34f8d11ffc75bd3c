// SPDX-License-Identifier: GPL-3.0-or-later
// The program's side of kept games: it uses the extension only with a server that answered
// keep(1), sends a digest after each move, and comes back for its seat after a drop.
#include "LobbyFixture.h"
#include "engine/PositionDigest.h"
#include "net/protocol/GameMessages.h"

namespace dorvash::testing {
namespace {

using Strings = std::vector<std::string>;

class KeptGamesClient : public LobbyFixture {
protected:
    // The greeting of a server that keeps games, then a game with Bob and its seat.
    void KeptGameAgainstBob(int version = 1) {
        Receive("{S}update(2.6.4){S}keep(" + std::to_string(version) + ")");
        PlayAgainstBob();
        Receive("{S}seat(0123456789abcdef0123456789abcdef,30)");
        window.Log.clear();
    }
    // One move of Blue's Pawn, as the main loop would make it; the main window passes the
    // move's end on to the lobby conversation.
    void MoveBluePawn() {
        for (const auto& [x, y] : {std::pair{4, 5}, std::pair{4, 4}}) {
            game.ClickX = static_cast<int16>(x);
            game.ClickY = static_cast<int16>(y);
            engine.RunPass();
        }
        while (engine.HasPendingWork()) {
            engine.RunPass();
        }
        ASSERT_EQ(game.CurPlayer, kRed);
        client.MoveCompleted();
    }
    bool Logged(const std::string& entry) const {
        return std::find(window.Log.begin(), window.Log.end(), entry) != window.Log.end();
    }
};

TEST_F(KeptGamesClient, SpeaksTheVersionTheServerAnswers) {
    // A server may answer any version up to ours; one above it is not ours to speak.
    const std::pair<const char*, int> cases[] = {{"1", 1}, {"2", 2}, {"3", 0}, {"0", 0}};
    for (const auto& [answer, speaks] : cases) {
        LobbyRig rig;
        rig.Open();
        rig.Receive(std::string("{S}update(2.6.4){S}keep(") + answer + ")");
        EXPECT_EQ(rig.lobby.KeepVersion, speaks) << answer;
        EXPECT_EQ(rig.lobby.ServerKeepsGames, speaks > 0) << answer;
    }
}

TEST_F(KeptGamesClient, KeepAliveRunsOnlyWhenBothSpeakVersionTwo) {
    using Alive = std::vector<std::pair<int, int>>;
    const struct {
        const char* received;
        Alive asked;
    } cases[] = {
        {"{S}keep(2){S}alive(5000,28000)", {{5000, 28000}}},
        // Out of reason: brought into it, the silence at least two pings.
        {"{S}keep(2){S}alive(1,1)", {{100, 1000}}},
        {"{S}keep(2){S}alive(20000,100)", {{20000, 40000}}},
        {"{S}keep(2){S}alive(999999,x)", {{60000, 120000}}},
        {"{S}keep(2){S}alive(-5,9999999)", {{100, 600000}}},
        // A server that speaks version 1 only, or no version: no keep-alive whatever it says.
        {"{S}keep(1){S}alive(5000,28000)", {}},
        {"{S}alive(5000,28000)", {}},
    };
    for (const auto& c : cases) {
        LobbyRig rig;
        rig.Open();
        rig.Receive(std::string("{S}update(2.6.4)") + c.received + "{S}ping()");
        EXPECT_EQ(rig.window.KeepAlives, c.asked) << c.received;
        // The server's pings show nowhere.
        for (const std::string& entry : rig.window.Log) {
            EXPECT_EQ(entry.find("ping"), std::string::npos) << entry;
        }
    }
}

TEST_F(KeptGamesClient, DigestFollowsEachMoveOnlyWhenTheServerKeepsGames) {
    KeptGameAgainstBob();
    MoveBluePawn();
    const Strings sent = window.Sent();
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.back(), "digest(1," + PositionDigestText(game) + ")");

    // The same game with a server that never answered keep(1): nothing new is sent.
    LobbyRig plain;
    plain.Open();
    plain.Receive("{S}update(2.6.4){S}seat(0123456789abcdef0123456789abcdef,30)");
    plain.PlayAgainstBob();
    plain.client.MoveCompleted();
    EXPECT_TRUE(plain.window.Sent().empty());
    EXPECT_TRUE(plain.lobby.ResumeToken.empty());
    EXPECT_FALSE(plain.client.ConnectionLost());
    EXPECT_FALSE(plain.game.InGame);
}

TEST_F(KeptGamesClient, ComesBackWithItsTokenAfterADrop) {
    KeptGameAgainstBob();
    ASSERT_TRUE(client.ConnectionLost());
    EXPECT_TRUE(game.InGame);
    client.Reconnecting();
    Receive("{S}update(2.6.4)");
    EXPECT_EQ(window.Sent(), (Strings{"clientver(2.6.4)", "keep(2)",
                                      "resume(Ann,0123456789abcdef0123456789abcdef)", "nick(Ann)",
                                      "sendnicks()"}));
    Receive("{S}keep(1){S}resumed(Bob){S}seat(fedcba9876543210fedcba9876543210,30)");
    EXPECT_EQ(window.Resumed, (std::vector<bool>{true}));
    EXPECT_TRUE(game.InGame);
    EXPECT_EQ(lobby.ResumeToken, "fedcba9876543210fedcba9876543210");
    // The server asks for a board cut short by the drop: the whole position goes again.
    window.Log.clear();
    Receive("{S}board()");
    const Strings board = window.Sent();
    ASSERT_EQ(board.size(), 26u + 1 + 3);
    EXPECT_EQ(board.front(), "play(Bob,C(board))");
    EXPECT_EQ(board.back(), "play(Bob,C(play))");
}

TEST_F(KeptGamesClient, RefusedSeatEndsTheGameAtHome) {
    KeptGameAgainstBob();
    ASSERT_TRUE(client.ConnectionLost());
    client.Reconnecting();
    Receive("{S}update(2.6.4){S}keep(1){S}resumed()");
    EXPECT_FALSE(game.InGame);
    EXPECT_TRUE(game.OpponentNick.empty());
    EXPECT_TRUE(lobby.ResumeToken.empty());
    EXPECT_EQ(window.Resumed, (std::vector<bool>{false}));
    EXPECT_TRUE(Logged("sys The game could not be resumed."));
    // The next drop is an ordinary one.
    EXPECT_FALSE(client.ConnectionLost());
}

TEST_F(KeptGamesClient, GivenUpSeatIsToldToAServerThatSpeaksVersion2) {
    const std::string token = "0123456789abcdef0123456789abcdef";
    const struct {
        int version;
        bool onlyToLeave;
        Strings greeting;
    } cases[] = {
        // Cancel: a connection that only tells the server.
        {2, true, {"clientver(2.6.4)", "keep(2)", "leave(Ann," + token + ")"}},
        // File > Reconnect before it was told: the seat goes first, then the name is free.
        {2,
         false,
         {"clientver(2.6.4)", "keep(2)", "leave(Ann," + token + ")", "nick(Ann)", "sendnicks()"}},
        // Version 1 has no leave: the seat waits its time out.
        {1, false, {"clientver(2.6.4)", "keep(2)", "nick(Ann)", "sendnicks()"}},
    };
    for (const auto& c : cases) {
        LobbyRig rig;
        rig.Open();
        rig.Receive("{S}update(2.6.4){S}keep(" + std::to_string(c.version) + ")");
        rig.PlayAgainstBob();
        rig.Receive("{S}seat(" + token + ",30)");
        ASSERT_TRUE(rig.client.ConnectionLost());
        rig.client.GiveUpSeat();
        EXPECT_FALSE(rig.game.InGame);
        rig.window.Log.clear();
        rig.client.Reconnecting(c.onlyToLeave);
        rig.Receive("{S}update(2.6.4)");
        EXPECT_EQ(rig.window.Sent(), c.greeting) << c.version << c.onlyToLeave;
        // Told once: the next greeting is an ordinary one.
        rig.window.Log.clear();
        rig.client.Reconnecting();
        rig.Receive("{S}update(2.6.4)");
        EXPECT_EQ(rig.window.Sent().size(), 4u);
    }
}

TEST_F(KeptGamesClient, EndSaysTheServersReasonOnlyInVersion2) {
    const struct {
        int version;
        const char* end;
        const char* line;
    } cases[] = {
        {2, "end(Ann,Bob,Bob did not come back; the game is over.)",
         "sys Bob did not come back; the game is over."},
        {2, "end(Ann,Bob)", "sys Bob has broken the connection with you."},
        {1, "end(Ann,Bob,Bob did not come back; the game is over.)",
         "sys Bob has broken the connection with you."},
    };
    for (const auto& c : cases) {
        LobbyRig rig;
        rig.Open();
        rig.Receive("{S}update(2.6.4){S}keep(" + std::to_string(c.version) + ")");
        rig.PlayAgainstBob();
        rig.Receive(std::string("{S}") + c.end);
        EXPECT_EQ(rig.window.Log, (Strings{c.line})) << c.version << c.end;
        EXPECT_FALSE(rig.game.InGame);
    }
}

TEST_F(KeptGamesClient, ClosingTheWindowEndsAKeptGameAtTheServer) {
    for (const bool keeps : {false, true}) {
        LobbyRig rig;
        rig.Open();
        rig.Receive(keeps ? "{S}update(2.6.4){S}keep(1)" : "{S}update(2.6.4)");
        rig.PlayAgainstBob();
        ASSERT_EQ(rig.window.SideLabel, kColourBlue);
        rig.client.WindowClosing();
        // An original server ends the game when the connection goes, and says so itself.
        EXPECT_EQ(rig.window.Sent(), keeps ? Strings{"end(Bob,Ann)"} : Strings{}) << keeps;
        EXPECT_EQ(rig.window.SideLabel, kColourBlack);
        EXPECT_FALSE(rig.game.InGame);
    }
}

TEST_F(KeptGamesClient, PendingReturnIsTakenOnlyFromAServerThatKeepsGames) {
    // Bob has the move and a captured Blue Officer in the jail; A(4) says that capture waits
    // for Red's return.
    for (const bool keeps : {false, true}) {
        LobbyRig rig;
        rig.Open();
        rig.Receive(keeps ? "{S}update(2.6.4){S}keep(1)" : "{S}update(2.6.4)");
        rig.PlayAgainstBob();
        rig.engine.SendToJail(4);
        rig.engine.SendToJail(21);
        rig.engine.SetPlayer(kRed);
        rig.Receive("{S}play(Ann,A(4))");
        EXPECT_EQ(rig.game.GameState, keeps ? kStateAllowReturn : kStatePickPiece) << keeps;
    }
}

TEST_F(KeptGamesClient, EachKeptBoardStartsAfreshSoThePickAfterItIsTakenOnce) {
    // Ann's picked Pawn, sent after the board twice in one chunk (both programs came back
    // close together): the second board drops the pick still queued from the first.
    KeptGameAgainstBob();
    std::string boardAndPick;
    for (const std::string& message : BoardMessages(game)) {
        boardAndPick += "{S}play(Ann," + message + ")";
    }
    boardAndPick += "{S}play(Ann,M(4, 5))";
    Receive(boardAndPick + boardAndPick);
    for (int pass = 0; pass < 64 && engine.HasPendingWork(); ++pass) {
        engine.RunPass();
    }
    EXPECT_EQ(game.GameState, kStatePlacePiece);
    EXPECT_EQ(game.SelPiece, 12);
}

TEST_F(KeptGamesClient, InvitationsAndSwapsAreWrittenAsSystemLines) {
    window.Users = {"Bob"};
    window.Selected = 0;
    client.Invite();
    EXPECT_EQ(window.Log.back(), "sys Invitation sent to Bob.");
    Receive("{S}accept(Ann,Bob,ok)");
    client.Swap();
    EXPECT_TRUE(Logged("sys You now play Red."));
    Receive("{S}play(Ann,C(swap))");
    EXPECT_EQ(window.Log.back(), "sys You now play Blue.");
}

} // namespace
} // namespace dorvash::testing
