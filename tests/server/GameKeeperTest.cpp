// SPDX-License-Identifier: GPL-3.0-or-later
// The game the server keeps for a pairing: which messages pass, what a move does to the
// digest, and the board that puts a program right in the middle of a turn.
#include "GameKeeper.h"
#include "TransferCheck.h"
#include "engine/PositionDigest.h"
#include "net/protocol/GameMessages.h"
#include "support/FakeEngineHost.h"

#include <algorithm>
#include <functional>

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
std::string FirstVerdict(GameKeeper& keeper, int seat, const std::string& data,
                         GameKeeper::Transfers transfers = GameKeeper::Transfers::Follow) {
    const auto judged = keeper.Take(seat, data, transfers);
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

// A board as a program sends it, with some records put in, replaced or left out.
struct Forgery {
    std::string name;
    std::function<void(std::vector<std::string>&)> change;
    std::string refusal;
};

void Replace(std::vector<std::string>& board, const std::string& head, const std::string& with) {
    const auto at = std::find_if(board.begin(), board.end(),
                                 [&](const std::string& m) { return m.rfind(head, 0) == 0; });
    ASSERT_NE(at, board.end()) << head;
    *at = with;
}

void InsertBeforeSide(std::vector<std::string>& board, const std::vector<std::string>& records) {
    board.insert(board.end() - 2, records.begin(), records.end());
}

// Blue's board after its first move (Pawn 12 from (4, 5) to (4, 4)), Red to move.
std::vector<std::string> MovedBoard() {
    Program program;
    program.Receive({"M(4, 5)", "M(4, 4)"});
    return program.Board();
}

TEST(GameKeeper, JudgedTransferRefusesEveryPositionTheRulesCannotReach) {
    const Forgery forgeries[] = {
        {"two pieces on one square",
         [](auto& b) { Replace(b, "P(13,", "P(13,1,3,4,4,6,5,1,1,3,3)"); },
         "two pieces stand on (4, 4)"},
        {"a square off the board",
         [](auto& b) { Replace(b, "P(13,", "P(13,1,3,0,9,6,5,1,1,3,3)"); },
         "piece 13 stands on (0, 9), neither on the board nor in the jail"},
        {"half on the board", [](auto& b) { Replace(b, "P(13,", "P(13,1,3,-6,5,6,5,1,1,3,3)"); },
         "piece 13 stands on (-6, 5), neither on the board nor in the jail"},
        {"between two squares", [](auto& b) { Replace(b, "P(13,", "P(13,1,3,6.5,5,6,5,1,1,3,3)"); },
         "piece 13 stands on (6.5, 5), neither on the board nor in the jail"},
        {"Red Masters on the board and in the jail",
         [](auto& b) {
             InsertBeforeSide(b, {"J(1,2,1,-3,-1,-3,-1,3,0,3,0)", "J(2,2,1,-4,-1,-4,-1,3,0,3,0)",
                                  "J(3,2,1,-5,-1,-5,-1,3,0,3,0)"});
         },
         "its jail does not hold the captured pieces"},
        {"a captured piece missing from the jail",
         [](auto& b) { Replace(b, "P(26,", "P(26,2,3,-5,-4,-5,-4,1,1,3,3)"); },
         "its jail does not hold the captured pieces"},
        {"a Pawn made a Master of reach 8",
         [](auto& b) { InsertBeforeSide(b, {"S(12,1,1,4,4,4,5,8,1,8,1)"}); },
         "it holds a record that changes what a piece is"},
        {"a Pawn with a Master's reach",
         [](auto& b) { Replace(b, "P(12,", "P(12,1,3,4,4,4,5,8,1,8,1)"); },
         "piece 12 is not the piece a new game puts in its slot"},
        {"a Blue slot given to Red",
         [](auto& b) { Replace(b, "P(12,", "P(12,2,3,4,4,4,5,1,1,3,3)"); },
         "piece 12 is not the piece a new game puts in its slot"},
        {"a piece given twice", [](auto& b) { Replace(b, "P(13,", "P(12,1,3,4,4,4,5,1,1,3,3)"); },
         "piece 12 is given twice"},
        {"a piece left out", [](auto& b) { b.erase(b.begin() + 5); }, "piece 5 is missing"},
        {"no slot 27", [](auto& b) { InsertBeforeSide(b, {"P(27,2,3,1,1,0,0,1,1,3,3)"}); },
         "a piece record is not one of the 26 pieces"},
        {"a record too short", [](auto& b) { Replace(b, "P(13,", "P(13,1,3,6,5)"); },
         "a piece record is not one of the 26 pieces"},
        {"a previous square off the board",
         [](auto& b) { Replace(b, "P(13,", "P(13,1,3,6,5,20,5,1,1,3,3)"); },
         "piece 13 left a square that does not exist"},
        {"jail slot 0 not empty", [](auto& b) { Replace(b, "J(0,", "J(0,1,3,-4,-4,0,0,1,1,3,3)"); },
         "jail slot 0 is not empty"},
        {"jail slots out of order",
         [](auto& b) { InsertBeforeSide(b, {"J(2,1,3,-4,-4,-4,-4,1,1,3,3)"}); },
         "the jail records are not slots 0, 1, 2 ... in turn"},
        {"a jail slot on the board",
         [](auto& b) { InsertBeforeSide(b, {"J(1,1,3,4,4,4,4,1,1,3,3)"}); },
         "jail slot 1 does not hold a captured piece"},
        {"no jail", [](auto& b) { Replace(b, "J(0,", "X(hi)"); }, "the jail is missing"},
        {"no side to move", [](auto& b) { Replace(b, "T(", "X(hi)"); },
         "the side to move is missing"},
        {"a third side", [](auto& b) { Replace(b, "T(", "T(3)"); },
         "the side to move is neither Blue nor Red"},
        {"two sides to move", [](auto& b) { InsertBeforeSide(b, {"T(1)"}); },
         "the side to move is given twice"},
    };
    for (const Forgery& forgery : forgeries) {
        GameKeeper keeper;
        std::vector<std::string> board = MovedBoard();
        forgery.change(board);
        std::vector<GameKeeper::Judged> judged;
        for (const std::string& message : board) {
            for (auto& verdict : keeper.Take(0, message, GameKeeper::Transfers::Judge)) {
                judged.push_back(std::move(verdict));
            }
        }
        ASSERT_FALSE(judged.empty());
        const GameKeeper::Judged& last = judged.back();
        EXPECT_EQ(last.Message, "C(play)") << forgery.name;
        EXPECT_EQ(last.End, GameKeeper::TransferEnd::Refused) << forgery.name;
        EXPECT_EQ(last.Refusal, forgery.refusal) << forgery.name;
        // Nothing of it reached the kept game or goes to the opponent, private text aside.
        for (const auto& verdict : judged) {
            if (verdict.Message.rfind("X(", 0) != 0) {
                EXPECT_TRUE(verdict.Relay.empty()) << forgery.name << ": " << verdict.Message;
            }
        }
        EXPECT_TRUE(IsStartPosition(keeper.State())) << forgery.name;
        EXPECT_EQ(keeper.TransferFrom(), -1) << forgery.name;
        EXPECT_EQ(FirstVerdict(keeper, 0, "M(4, 5)"), "") << forgery.name;
    }
}

// What a judged transfer of `board` from `seat` ends in, and what it passed on.
GameKeeper::Judged TakeJudged(GameKeeper& keeper, int seat, const std::vector<std::string>& board) {
    GameKeeper::Judged last;
    std::vector<std::string> relayed;
    for (const std::string& message : board) {
        for (auto& verdict : keeper.Take(seat, message, GameKeeper::Transfers::Judge)) {
            EXPECT_EQ(verdict.Refusal, "") << message;
            relayed.insert(relayed.end(), verdict.Relay.begin(), verdict.Relay.end());
            last = std::move(verdict);
        }
    }
    last.Relay = relayed;
    return last;
}

TEST(GameKeeper, JudgedTransferOfANewGameOrTheKeptPositionIsTakenAtOnce) {
    for (const int16 variant : {int16{1}, int16{2}}) {
        GameKeeper keeper;
        TakeAll(keeper, 0, {"M(4, 5)", "M(4, 4)"});
        Program fresh;
        fresh.settings.GameBoard = variant;
        fresh.engine.NewGame();
        // Either seat may start a new game, whoever is to move.
        const GameKeeper::Judged end = TakeJudged(keeper, 0, fresh.Board());
        EXPECT_EQ(end.End, GameKeeper::TransferEnd::None) << variant;
        EXPECT_EQ(end.Relay, fresh.Board()) << variant;
        EXPECT_EQ(PositionDigestText(keeper.State()), PositionDigestText(fresh.game));
        EXPECT_EQ(keeper.State().GameState, kStatePickPiece);
    }
    GameKeeper keeper;
    TakeAll(keeper, 0, {"M(4, 5)", "M(4, 4)"});
    const GameKeeper::Judged same = TakeJudged(keeper, 1, MovedBoard());
    EXPECT_EQ(same.End, GameKeeper::TransferEnd::None);
    EXPECT_EQ(same.Relay.size(), MovedBoard().size());
}

// The side not to move sends every enemy piece jailed and the move for itself.
std::vector<std::string> CrushingBoard() {
    Program program;
    for (int slot = 1; slot <= 13; ++slot) {
        program.engine.SendToJail(static_cast<int16>(slot));
    }
    program.game.CurPlayer = kRed;
    return program.Board();
}

TEST(GameKeeper, LegalPositionFromOneSideWaitsForTheOpponentsConsent) {
    for (const bool agreed : {true, false}) {
        GameKeeper keeper;
        const GameKeeper::Judged end = TakeJudged(keeper, 1, CrushingBoard());
        EXPECT_EQ(end.End, GameKeeper::TransferEnd::AwaitsConsent);
        EXPECT_TRUE(end.Relay.empty());
        EXPECT_EQ(keeper.ConsentFrom(), 1);
        EXPECT_EQ(keeper.TransferFrom(), -1);
        // Meanwhile nobody moves, and the sender's digests are not compared.
        EXPECT_EQ(FirstVerdict(keeper, 0, "M(4, 5)", GameKeeper::Transfers::Judge),
                  "board awaits consent");
        EXPECT_EQ(keeper.CheckDigest(1, "1,0123456789abcdef"), GameKeeper::DigestCheck::Unknown);

        const std::vector<std::string> taken = keeper.Consent(agreed);
        EXPECT_EQ(keeper.ConsentFrom(), -1);
        EXPECT_TRUE(keeper.Consent(true).empty()) << "answered once";
        if (agreed) {
            EXPECT_EQ(taken, CrushingBoard());
            EXPECT_EQ(keeper.State().JailCount(), 13);
            // Every Blue Master is in the jail: Red has won.
            EXPECT_EQ(keeper.State().GameState, kStateGameOver);
        } else {
            EXPECT_TRUE(taken.empty());
            EXPECT_TRUE(IsStartPosition(keeper.State()));
            EXPECT_EQ(FirstVerdict(keeper, 0, "M(4, 5)"), "");
        }
    }
}

TEST(GameKeeper, BoardSentToTheWaitingSenderVoidsItsQuestion) {
    GameKeeper keeper;
    TakeJudged(keeper, 1, CrushingBoard());
    keeper.Board(0);
    EXPECT_EQ(keeper.ConsentFrom(), 1) << "the asked seat's board leaves the question";
    keeper.Board(1);
    EXPECT_EQ(keeper.ConsentFrom(), -1);
    EXPECT_TRUE(keeper.Consent(true).empty());
    EXPECT_TRUE(IsStartPosition(keeper.State()));
}

} // namespace
} // namespace dorvash::server
