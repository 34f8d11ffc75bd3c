// SPDX-License-Identifier: GPL-3.0-or-later
// The game the server keeps for a pairing: which messages pass, what a move does to the
// digest, and the board that puts a program right in the middle of a turn.
#include "GameKeeper.h"
#include "engine/PositionDigest.h"
#include "net/protocol/GameMessages.h"
#include "support/FakeEngineHost.h"

#include <gtest/gtest.h>

namespace dorvash::server {
namespace {

// A program's own game, to compare the keeper with.
struct Program : GameDataEffects {
    Program() {
        settings.AnimateMoves = 0;
        engine.NewGame();
    }
    void Receive(const std::vector<std::string>& messages) {
        for (const std::string& message : messages) {
            CarryOutGameData(message, game, engine, *this);
            Settle();
        }
    }
    void Settle() {
        for (int i = 0; i < 64 && engine.HasPendingWork(); ++i) {
            engine.RunPass();
        }
    }
    std::vector<std::string> Board() const { return BoardMessages(game); }
    void PrivateText(const std::string&) override {}
    void SwapSides() override {}

    Game game;
    Settings settings;
    testing::FakeEngineHost host;
    Engine engine{game, settings, host};
};

// The refusal of the first message of `data`, "" when it passed.
std::string FirstVerdict(GameKeeper& keeper, int seat, const std::string& data) {
    const auto judged = keeper.Take(seat, data);
    return judged.empty() ? "nothing judged" : judged.front().Refusal;
}

void TakeAll(GameKeeper& keeper, int seat, const std::vector<std::string>& messages) {
    for (const std::string& message : messages) {
        ASSERT_EQ(FirstVerdict(keeper, seat, message), "") << message;
    }
}

TEST(GameKeeper, JudgesEachMessageOfAFreshGame) {
    // Seat 0 plays Blue, who moves first; Blue's Pawn stands on (4, 5).
    const struct {
        int seat;
        std::string data;
        std::string refusal;
    } cases[] = {
        {0, "M(4, 5)", ""},
        {1, "M(4, 5)", "out of turn"},
        {1, "M(3, 4)", "out of turn"},
        {0, "M(1, 1)", "changes nothing"}, // an empty square
        {0, "M(3, 4)", "changes nothing"}, // a Red Pawn outside Blue's zones
        {0, "M(4,5,6)", "unparsable"},
        {0, "M(x, y)", "unparsable"},
        {0, "M(9, 5)", "unparsable"},
        {0, "M(4, 5", "unfinished"},
        {0, "R(1,1,12,1)", "out of turn"},
        {0, "P(12,1,3,4,4,4,5,1,1,1,1)", "no board under way"},
        {0, "T(2)", "no board under way"},
        {0, "C(play)", "no board under way"},
        {0, "C(other)", "changes nothing"},
        {0, "A(12)", "not sent by programs"},
        {0, "hello", "not game data"},
        {0, "", "not game data"},
        {1, "X(well, ok)", ""},
        {1, "C(swap)", ""},
    };
    for (const auto& c : cases) {
        GameKeeper keeper;
        EXPECT_EQ(FirstVerdict(keeper, c.seat, c.data), c.refusal) << c.data;
    }
}

TEST(GameKeeper, FollowsMovesCapturesAndSwapsAsAProgramDoes) {
    GameKeeper keeper;
    Program program;
    const std::vector<std::pair<int, std::string>> clicks = {
        {0, "M(4, 5)"}, {0, "M(4, 4)"}, {1, "M(3, 4)"}, {1, "M(4, 4)"}};
    for (const auto& [seat, click] : clicks) {
        ASSERT_EQ(FirstVerdict(keeper, seat, click), "") << click;
        program.Receive({click});
        EXPECT_EQ(PositionDigestText(keeper.State()), PositionDigestText(program.game)) << click;
    }
    EXPECT_EQ(keeper.Moves(), 2u);
    EXPECT_EQ(keeper.State().JailCount(), 1);
    EXPECT_EQ(keeper.State().CurPlayer, kBlue);
    // A piece cannot be picked twice by the side that just moved.
    EXPECT_EQ(FirstVerdict(keeper, 1, "M(4, 4)"), "out of turn");

    // After a swap seat 1 plays Blue and has the move.
    ASSERT_EQ(FirstVerdict(keeper, 0, "C(swap)"), "");
    EXPECT_EQ(keeper.SideOf(1), kBlue);
    EXPECT_EQ(FirstVerdict(keeper, 0, "M(4, 6)"), "out of turn");
    EXPECT_EQ(FirstVerdict(keeper, 1, "M(4, 6)"), "");
}

// After a move the moved piece is still the engine's selection; a refused pick clears it,
// which is no change of the game.
TEST(GameKeeper, PickRefusedAfterAMoveIsNotTaken) {
    const std::pair<std::string, std::string> cases[] = {
        {"M(5, 8)", "changes nothing"}, // a Blue Master outside every Red zone
        {"M(1, 1)", "changes nothing"}, // an empty square
        {"M(3, 4)", ""},                // Red's own Pawn
    };
    for (const auto& [click, refusal] : cases) {
        GameKeeper keeper;
        TakeAll(keeper, 0, {"M(4, 5)", "M(4, 4)"});
        EXPECT_EQ(FirstVerdict(keeper, 1, click), refusal) << click;
    }
}

TEST(GameKeeper, SeveralMessagesInOnePlayCommandAreJudgedOneByOne) {
    GameKeeper keeper;
    const auto judged = keeper.Take(0, "M(4, 5)M(1, 1)M(4, 4)junk");
    ASSERT_EQ(judged.size(), 4u);
    EXPECT_EQ(judged[0].Message, "M(4, 5)");
    EXPECT_EQ(judged[0].Refusal, "");
    // (1, 1) is not a legal target: the pick stays, nothing changes.
    EXPECT_EQ(judged[1].Refusal, "changes nothing");
    EXPECT_EQ(judged[2].Refusal, "");
    EXPECT_EQ(judged[3].Message, "junk");
    EXPECT_EQ(judged[3].Refusal, "not game data");
    EXPECT_EQ(keeper.Moves(), 1u);
}

TEST(GameKeeper, DigestsAreComparedByMoveCountSinceTheSeatsBoard) {
    GameKeeper keeper;
    Program program;
    program.Receive({"M(4, 5)", "M(4, 4)"});
    TakeAll(keeper, 0, {"M(4, 5)", "M(4, 4)"});
    const std::string digest = PositionDigestText(program.game);
    using Check = GameKeeper::DigestCheck;
    EXPECT_EQ(keeper.CheckDigest(1, "1," + digest), Check::Match);
    EXPECT_EQ(keeper.CheckDigest(0, "1,0123456789abcdef"), Check::Mismatch);
    // A move the keeper never saw.
    EXPECT_EQ(keeper.CheckDigest(0, "2," + digest), Check::Mismatch);
    for (const char* unreadable : {"", "0,", "x,1", "-1,1", "1x,1"}) {
        EXPECT_EQ(keeper.CheckDigest(0, std::string(unreadable) + digest), Check::Unknown)
            << unreadable;
    }

    // A board sent to seat 1 starts its count again; seat 0 keeps counting from the start.
    keeper.Board(1);
    TakeAll(keeper, 1, {"M(3, 4)", "M(4, 4)"});
    program.Receive({"M(3, 4)", "M(4, 4)"});
    const std::string second = PositionDigestText(program.game);
    EXPECT_EQ(keeper.CheckDigest(1, "1," + second), Check::Match);
    EXPECT_EQ(keeper.CheckDigest(0, "2," + second), Check::Match);
}

TEST(GameKeeper, BoardTransferReplacesThePositionAndOnlyInsideItsFrame) {
    Program sender;
    sender.engine.SendToJail(12);
    sender.engine.SetPiecePosition(9, ToFixed(4), ToFixed(5), 4, 6);
    GameKeeper keeper;
    const std::vector<std::string> board = sender.Board();
    // The invited seat may send a board too (it starts a new game).
    TakeAll(keeper, 1, board);
    EXPECT_EQ(PositionDigestText(keeper.State()), PositionDigestText(sender.game));
    EXPECT_EQ(keeper.State().GameState, kStatePickPiece);
    // A record after the transfer has ended is refused and changes nothing.
    EXPECT_EQ(FirstVerdict(keeper, 1, board[9]), "no board under way");
    // Nor may the other seat finish a transfer it did not start.
    ASSERT_EQ(FirstVerdict(keeper, 0, "C(board)"), "");
    EXPECT_EQ(FirstVerdict(keeper, 1, "C(play)"), "no board under way");
}

// Blue's Officer on (6, 7) takes a Red Master on (7, 7) while a Blue Officer and a Blue Pawn
// are in the jail: the capture waits for Blue's return.
Program ReturnPosition() {
    Program program;
    program.engine.SendToJail(4);
    program.engine.SendToJail(12);
    program.engine.SendToJail(14);
    program.engine.SetPiecePosition(15, ToFixed(7), ToFixed(7), 7, 7);
    return program;
}

TEST(GameKeeper, BoardInTheMiddleOfATurnBringsAProgramBackToTheSamePoint) {
    const struct {
        std::vector<std::string> clicks;
        std::string last;
        int16 state;
    } cases[] = {
        {{}, "C(play)", kStatePickPiece},
        {{"M(6, 7)"}, "M(6, 7)", kStatePlacePiece},
        {{"M(6, 7)", "M(7, 7)"}, "A(15)", kStateReturnPiece},
    };
    for (const auto& c : cases) {
        GameKeeper keeper;
        TakeAll(keeper, 0, ReturnPosition().Board());
        TakeAll(keeper, 0, c.clicks);
        const std::vector<std::string> board = keeper.Board(0);
        EXPECT_EQ(board.back(), c.last);

        // A program with some other position takes the board; the Red program waits for
        // the return, so it is not asked.
        Program program;
        program.game.Connected = program.game.InGame = true;
        program.game.LocalIsBlue = false;
        program.Receive(board);
        EXPECT_EQ(PositionDigestText(program.game), PositionDigestText(keeper.State()));
        EXPECT_EQ(program.game.GameState, c.state) << c.last;
        if (c.state == kStatePlacePiece) {
            EXPECT_EQ(program.game.SelPiece, keeper.State().SelPiece);
        }
        EXPECT_TRUE(program.host.ReturnDialogs.empty());
    }
}

TEST(GameKeeper, BoardTransferCutShortEndsWithTheNextBoard) {
    Program sender;
    sender.engine.SetPiecePosition(12, ToFixed(4), ToFixed(4), 4, 5);
    const std::vector<std::string> board = sender.Board();
    GameKeeper keeper;
    TakeAll(keeper, 0, {board.begin(), board.begin() + 13}); // up to P(12
    EXPECT_EQ(FirstVerdict(keeper, 0, "M(4, 4)"), "out of turn");
    const std::vector<std::string> sent = keeper.Board(1);
    EXPECT_EQ(sent.back(), "C(play)");
    EXPECT_EQ(keeper.State().GameState, kStatePickPiece);
    EXPECT_EQ(PositionDigestText(keeper.State()), PositionDigestText(sender.game));
    EXPECT_EQ(FirstVerdict(keeper, 0, "M(4, 4)"), "");
}

TEST(GameKeeper, ReturnsPassOnlyWhenTheyCanBePlaced) {
    GameKeeper keeper;
    TakeAll(keeper, 0, ReturnPosition().Board());
    TakeAll(keeper, 0, {"M(6, 7)", "M(7, 7)"});
    ASSERT_EQ(keeper.State().GameState, kStateReturnPiece);
    EXPECT_EQ(FirstVerdict(keeper, 1, "R(8,8,4,1)"), "out of turn");
    EXPECT_EQ(FirstVerdict(keeper, 0, "M(8, 8)"), "out of turn");
    // (5, 8) holds a Blue Master.
    EXPECT_EQ(FirstVerdict(keeper, 0, "R(5,8,4,1)"), "changes nothing");
    EXPECT_EQ(FirstVerdict(keeper, 0, "R(8,8,4,1)"), "");
    EXPECT_EQ(FixedToWhole(keeper.State().Pieces[4].X), 8);
    EXPECT_EQ(keeper.State().CurPlayer, kRed);
    EXPECT_EQ(keeper.Moves(), 1u);
}

} // namespace
} // namespace dorvash::server
