// SPDX-License-Identifier: GPL-3.0-or-later
#include "EngineFixture.h"

#include <set>
#include <utility>

namespace dorvash::testing {
namespace {

// Checks the start position of each board, the reset done by NewGame, and the piece and jail
// records beneath them. A layout case pairs a board number with the start squares of slots 1 to
// 26, where 1 to 13 are Blue and 14 to 26 Red, and both halves run Masters, Officers, Pawns. The
// tests start a game, disturb its state through the engine or by writing to the shared Game, then
// read back both that Game and the fake host. Slot 0 has to stay blank, because a lookup answers 0
// for "no piece".
struct LayoutCase {
    const char* Name;
    int16 GameBoard;
    std::array<Sq, 27> Squares; // by slot; index 0 unused
};

constexpr std::array<Sq, 27> kImperial{{{0, 0}, {4, 8}, {5, 8}, {6, 8}, {4, 7}, {5, 7}, {6, 7},
                                        {5, 6}, {3, 6}, {4, 6}, {6, 6}, {7, 6}, {4, 5}, {6, 5},
                                        {3, 1}, {4, 1}, {5, 1}, {3, 2}, {4, 2}, {5, 2}, {4, 3},
                                        {2, 3}, {3, 3}, {5, 3}, {6, 3}, {3, 4}, {5, 4}}};
constexpr std::array<Sq, 27> kOmbrel{{{0, 0}, {3, 8}, {5, 8}, {7, 8}, {4, 8}, {6, 8}, {5, 7},
                                      {5, 6}, {3, 7}, {4, 7}, {6, 7}, {7, 7}, {2, 6}, {8, 6},
                                      {2, 1}, {4, 1}, {6, 1}, {3, 1}, {5, 1}, {4, 2}, {4, 3},
                                      {2, 2}, {3, 2}, {5, 2}, {6, 2}, {1, 3}, {7, 3}}};

class StartLayout : public EngineFixture, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(StartLayout, EverySlotStandsOnItsStartSquareWithItsKindSideAndLimits) {
    Start(GetParam().GameBoard);
    const auto& squares = GetParam().Squares;
    EXPECT_EQ(game.Pieces[0], PieceRec{});
    for (int16 slot = 1; slot <= 26; ++slot) {
        SCOPED_TRACE(slot);
        const PieceRec& p = game.Pieces[slot];
        // Folds both sides onto 1..13, so one rule gives the kind: slot 17 becomes (17 - 1) % 13 +
        // 1 = 4, the first Officer, and slot 26 becomes 13, the last Pawn.
        const int within = (slot - 1) % 13 + 1;
        const int16 kind = within <= 3 ? kMaster : within <= 7 ? kOfficer : kPawn;
        EXPECT_EQ(p.Side, slot <= 13 ? kBlue : kRed);
        EXPECT_EQ(p.Kind, kind);
        EXPECT_EQ(SquareOf(slot), squares[slot]);
        EXPECT_EQ(p.X % kFixedScale, 0);
        EXPECT_EQ(p.PrevX, 0);
        EXPECT_EQ(p.PrevY, 0);
        // The first pair limits a piece moved by its owner, the second a piece moved by the
        // opponent. They differ for Pawns alone: 1 and 1 for the owner, 3 and 3 under control.
        const std::array<int16, 4> limits{p.MaxMove, p.MaxDiag, p.CtlMaxMove, p.CtlMaxDiag};
        const std::array<int16, 4> expected = kind == kMaster    ? std::array<int16, 4>{3, 0, 3, 0}
                                              : kind == kOfficer ? std::array<int16, 4>{2, 0, 2, 0}
                                                                 : std::array<int16, 4>{1, 1, 3, 3};
        EXPECT_EQ(limits, expected);
        // The lookup answers with the lowest slot on a square, so if two slots shared one, this
        // check would fail for the higher of them.
        EXPECT_EQ(engine.FindPieceAt(squares[slot].X, squares[slot].Y), slot)
            << "two pieces share a start square";
    }
}

TEST_P(StartLayout, RedIsBlueTurnedHalfATurnKindByKind) {
    Start(GetParam().GameBoard);
    for (int16 kind : {kMaster, kOfficer, kPawn}) {
        // Sets are compared because slots do not pair up across the turn: on the Imperial Board
        // slot 1 on (4, 8) lands on (5, 1), which is slot 16 and not slot 14.
        std::set<std::pair<int, int>> blue, red;
        for (int16 slot = 1; slot <= 26; ++slot) {
            if (game.Pieces[slot].Kind != kind) {
                continue;
            }
            const Sq s = SquareOf(slot);
            if (slot <= 13) {
                // A half turn maps column x to 9 - x and row y to 9 - y, so (6, 8) becomes (3, 1).
                blue.insert({9 - s.X, 9 - s.Y});
            } else {
                red.insert({s.X, s.Y});
            }
        }
        EXPECT_EQ(blue, red) << "kind " << kind;
    }
}

// Board 1 is the Imperial layout; 0 and 3 stand for numbers without a layout of their own and must
// give the same squares as board 2.
INSTANTIATE_TEST_SUITE_P(Boards, StartLayout,
                         ::testing::Values(LayoutCase{"Imperial", 1, kImperial},
                                           LayoutCase{"OmbrelCrown", 2, kOmbrel},
                                           LayoutCase{"ZeroMeansOmbrelCrown", 0, kOmbrel},
                                           LayoutCase{"ThreeMeansOmbrelCrown", 3, kOmbrel}),
                         [](const auto& info) { return std::string(info.param.Name); });

using NewGame = EngineFixture;

TEST_F(NewGame, ResetsARunningGameAndGivesBlueTheFirstTurn) {
    Start();
    Move({4, 6}, {4, 4}); // a Blue Pawn may not go two squares: stays selected
    Click(4, 6);          // deselect
    Move({4, 5}, {4, 4}); // Blue Pawn forward
    Move({3, 4}, {3, 5}); // Red Pawn forward
    // The five input queues hold text with a bar after each entry. They are filled here so that
    // the reset has something to discard.
    game.NetClickX = "1|";
    game.NetClickY = "1|";
    game.NetReturnKind = "3|";
    game.NetReturnSlot = "1|";
    game.NetReturnName = "Pawn|";
    game.GameFileName = "a.dsg";
    game.GameFilePath = "/tmp/";
    // Slot 26 has not moved, so its return to (5, 4) below can come only from the reset bringing
    // it back from the jail.
    engine.SendToJail(26);
    // Only the two completed moves are recorded; the refused two-square move and the deselecting
    // click leave no entry.
    ASSERT_EQ(host.History.size(), 2u);
    host.Caption = "Dorvash (a.dsg)";
    // Zeroed just before the call, so the count at the end holds the draws of NewGame alone.
    host.Draws = 0;

    engine.NewGame();

    EXPECT_EQ(host.GameLogWrites, 2);
    // This fixes the order inside NewGame: the log is written first and the history cleared after
    // it. The other way round, the log would find an empty history.
    EXPECT_EQ(host.HistoryAtLog, 2u) << "the log must see the abandoned game's history";
    EXPECT_TRUE(game.History.empty());
    EXPECT_TRUE(host.History.empty());
    EXPECT_EQ(game.JailCount(), 0);
    EXPECT_EQ(game.Jail[0], PieceRec{});
    // Slot 12 had advanced to (4, 4), so both a moved piece and a jailed one are seen to return.
    EXPECT_EQ(SquareOf(12), (Sq{4, 5}));
    EXPECT_EQ(SquareOf(26), (Sq{5, 4}));
    for (int16 slot = 1; slot <= 26; ++slot) {
        EXPECT_EQ(game.Pieces[slot].PrevX, 0);
    }
    for (const InputQueue* q : {&game.NetClickX, &game.NetClickY, &game.NetReturnKind,
                                &game.NetReturnSlot, &game.NetReturnName}) {
        EXPECT_TRUE(q->empty());
    }
    EXPECT_EQ(game.GameFileName, "");
    EXPECT_EQ(game.GameFilePath, "");
    EXPECT_EQ(host.Caption, "Dorvash");
    EXPECT_EQ(game.ClickX, 0);
    EXPECT_EQ(game.CurPlayer, kBlue);
    EXPECT_EQ(game.GameState, kStatePickPiece);
    EXPECT_EQ(host.MoveStatus, "Pick piece");
    EXPECT_EQ(host.CurPlayerText, "Blue");
    EXPECT_EQ(host.CurPlayerColour, kColourBlue);
    EXPECT_FALSE(host.SelectionVisible);
    EXPECT_EQ(host.Message,
              "To begin play: click on the piece you'd like to move, then click on the location "
              "where you'd like to place the selected piece. To deselect a selected piece, click "
              "it again.");
    EXPECT_EQ(host.Draws, 1) << "a new game draws once, without the turn change's redraw";
    EXPECT_FALSE(engine.HasPendingWork());
}

TEST_F(NewGame, KeepsTheNetworkFlagsAndSendsTheNewPositionAfterTheReset) {
    Start();
    game.Connected = true;
    game.InGame = true;
    game.LocalIsBlue = false;
    int16 stateWhenSent = -1;
    Sq masterWhenSent{};
    // Records the game at the moment of sending. Looking only after NewGame returns could not tell
    // a send before the reset from one after it.
    struct SendSpy : FakeEngineHost {
        std::function<void()> OnSend;
        void SendBoard() override { OnSend(); }
    } spy;
    // A second engine works on the fixture's own Game, so SquareOf and Put see the same pieces,
    // while its host calls go to the spy.
    Engine net(game, settings, spy);
    // Must be set before NewGame runs, because SendBoard calls it unchecked and an empty
    // std::function throws.
    spy.OnSend = [&] {
        stateWhenSent = game.GameState;
        masterWhenSent = SquareOf(1);
    };
    // Moves the Blue Master off (4, 8); finding it there again during the send proves that the
    // layout was already restored.
    Put(1, 1, 1);
    net.NewGame();
    EXPECT_EQ(stateWhenSent, kStatePickPiece);
    EXPECT_EQ(masterWhenSent, (Sq{4, 8}));
    EXPECT_TRUE(game.Connected);
    EXPECT_TRUE(game.InGame);
    EXPECT_FALSE(game.LocalIsBlue);
}

TEST_F(NewGame, ChangingTheBoardSettingMidGameMovesNothing) {
    Start(1);
    // Board 2 starts slot 1 on (3, 8), so a layout applied too early would show at once.
    settings.GameBoard = 2;
    Settle();
    EXPECT_EQ(SquareOf(1), (Sq{4, 8}));
}

using Records = EngineFixture;

TEST_F(Records, FindPieceAtNeverReportsSlotZeroOrAJailedPiece) {
    Start();
    engine.SendToJail(2); // Blue Master on (5, 8)
    // Counting from 0 takes in the column and row just off the board, where the blank slot 0
    // record must not be reported as a piece.
    for (int16 x = 0; x <= 8; ++x) {
        for (int16 y = 0; y <= 8; ++y) {
            const int16 found = engine.FindPieceAt(x, y);
            EXPECT_NE(found, 2);
            if (x <= 0 || y <= 0) {
                EXPECT_EQ(found, 0) << x << "," << y;
            }
        }
    }
    EXPECT_EQ(engine.FindPieceAt(5, 8), 0);
}

TEST_F(Records, LowerSlotWinsWhenTwoRecordsShareASquare) {
    Start();
    // Puts a Red Pawn on the square slot 1 already holds.
    Put(20, 4, 8);
    EXPECT_EQ(engine.FindPieceAt(4, 8), 1);
}

TEST_F(Records, SettersWriteOnlyTheirFieldsAndIgnoreSlotsOutsideTheTables) {
    Start();
    const auto before = game.Pieces;
    // Turns a Blue Officer into a Red Pawn where it stands; side, kind and limits change but the
    // position does not.
    engine.SetPieceAttributes(5, kRed, kPawn, 1, 1, 3, 3);
    EXPECT_EQ(game.Pieces[5].Side, kRed);
    EXPECT_EQ(game.Pieces[5].Kind, kPawn);
    EXPECT_EQ(game.Pieces[5].X, before[5].X);
    engine.SetPiecePosition(5, 12500, 30000, 2, 7);
    EXPECT_EQ(game.Pieces[5].X, 12500);
    EXPECT_EQ(game.Pieces[5].PrevY, 7);
    EXPECT_EQ(game.Pieces[5].Kind, kPawn);

    const auto snapshot = game.Pieces;
    // Valid piece slots are 1 to 26. The list has both neighbours of that range and both ends of
    // int16, and none of them may write anything.
    for (int16 slot : {int16{0}, int16{-1}, int16{27}, int16{32767}, int16{-32768}}) {
        engine.SetPieceAttributes(slot, 1, 1, 1, 1, 1, 1);
        engine.SetPiecePosition(slot, 1, 1, 1, 1);
    }
    EXPECT_EQ(game.Pieces, snapshot);

    engine.SetJailEntry(27, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1);
    engine.SetJailEntry(-1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1);
    EXPECT_EQ(game.JailCount(), 0);
}

TEST_F(Records, JailEntriesWrittenFromSlotZeroUpReplaceTheOldJail) {
    Start();
    engine.SendToJail(20);
    engine.SendToJail(21);
    engine.SendToJail(22);
    // Slot 0 is a valid index in the jail table, unlike in the piece setters. Writing 0 and then 1
    // must leave one entry, although three pieces were jailed before.
    engine.SetJailEntry(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    // A captured piece carries its square negated, here (4, 7) as -4 and -7, which keeps it off
    // every board square.
    engine.SetJailEntry(1, kBlue, kOfficer, ToFixed(-4), ToFixed(-7), -4, -7, 2, 0, 2, 0);
    ASSERT_EQ(game.JailCount(), 1);
    EXPECT_EQ(game.Jail[1].Side, kBlue);
    EXPECT_EQ(game.Jail[1].Kind, kOfficer);
    EXPECT_EQ(game.Jail[1].Y, ToFixed(-7));
    EXPECT_EQ(game.Jail[1].MaxMove, 2);
}

TEST(SquareName, ColumnDigitThenRowLetterFromTheTop) {
    // Row 1 is A and row 8 is H, so the letter follows the row and the digit the column.
    EXPECT_EQ(SquareName(1, 1), "1A");
    EXPECT_EQ(SquareName(8, 8), "8H");
    EXPECT_EQ(SquareName(5, 8), "5H");
}

} // namespace
} // namespace dorvash::testing
