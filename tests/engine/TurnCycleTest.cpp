// SPDX-License-Identifier: GPL-3.0-or-later
#include "EngineFixture.h"

#include <cmath>
#include <limits>
#include <vector>

namespace dorvash::testing {
namespace {

// Follows a turn through the engine's numbered states, from a pointer release on the board to the
// hand-over to the other side. A release becomes a square in ClickX and ClickY, or is refused
// there; RunPass later consumes it and acts on the current state, and HasPendingWork tells whether
// another pass would do anything. The tests set a state directly, run single passes, and read the
// results from the shared Game and the fake host. Parameter tables cover the states, the pointer
// arithmetic and the pending-work rule.
struct StateCase {
    int16 N;
    const char* Status; // nullptr: unchanged
    int Selection;      // 0 hidden, 1 shown, -1 unchanged
    BoardPointer Pointer;
    bool ClearsMessage;
};

class SetGameStateTest : public EngineFixture, public ::testing::WithParamInterface<StateCase> {};

TEST_P(SetGameStateTest, ShowsTheStatusSelectionAndPointerOfTheState) {
    const StateCase& c = GetParam();
    // Each display field starts with a marker value, so that a state which should leave a field
    // alone can be told from one that writes it.
    host.MoveStatus = "before";
    host.SelectionVisible = true;
    host.Pointer = BoardPointer::UpArrow;
    host.Message = "old";
    engine.SetGameState(c.N);
    EXPECT_EQ(game.GameState, c.N);
    EXPECT_EQ(host.MoveStatus, c.Status ? c.Status : "before");
    if (c.Selection >= 0) {
        EXPECT_EQ(host.SelectionVisible, c.Selection == 1);
    } else {
        // Here -1 means that the selection set above must still be visible.
        EXPECT_TRUE(host.SelectionVisible);
    }
    EXPECT_EQ(host.Pointer, c.Pointer);
    EXPECT_EQ(host.Message, c.ClearsMessage ? "" : "old");
}

// States 0, 5, 7 and 9 change neither status nor selection, but like all except 3 they put the
// pointer back to its default. Only state 2 clears the message, and 9, which has no meaning in
// this table, is still stored.
INSTANTIATE_TEST_SUITE_P(
    States, SetGameStateTest,
    ::testing::Values(StateCase{0, nullptr, -1, BoardPointer::Default, false},
                      StateCase{1, "Pick piece", 0, BoardPointer::Default, false},
                      StateCase{2, "Place piece", 1, BoardPointer::Default, true},
                      StateCase{3, "Return piece", 0, BoardPointer::UpArrow, false},
                      StateCase{4, "Allow Return", 0, BoardPointer::Default, false},
                      StateCase{5, nullptr, -1, BoardPointer::Default, false},
                      StateCase{6, "Get Board", -1, BoardPointer::Default, false},
                      StateCase{7, nullptr, -1, BoardPointer::Default, false},
                      StateCase{8, "Game Over", 0, BoardPointer::Default, false},
                      StateCase{9, nullptr, -1, BoardPointer::Default, false}),
    [](const auto& info) { return "State" + std::to_string(info.param.N); });

using TurnCycle = EngineFixture;

TEST_F(TurnCycle, SetPlayerShowsTheSideInItsColourAndAsksForAPick) {
    Start();
    // Starts from the placing state, so the change of player is seen to drop a half-made move and
    // go back to picking.
    engine.SetGameState(kStatePlacePiece);
    engine.SetPlayer(kRed);
    EXPECT_EQ(game.CurPlayer, kRed);
    EXPECT_EQ(host.CurPlayerText, "Red");
    EXPECT_EQ(host.CurPlayerColour, kColourRed);
    EXPECT_EQ(game.GameState, kStatePickPiece);
    engine.SetPlayer(kBlue);
    EXPECT_EQ(host.CurPlayerText, "Blue");
    EXPECT_EQ(host.CurPlayerColour, kColourBlue);
}

TEST_F(TurnCycle, EndOfTurnRedrawsAndHandsOverOnTheNextPassWithoutAClick) {
    Start();
    Move({4, 5}, {4, 4});
    EXPECT_EQ(game.CurPlayer, kRed);
    EXPECT_EQ(host.Draws, 1);
    // Red is to move at this point, so the hand-over under test goes to Blue.
    engine.SetGameState(kStateEndOfTurn);
    game.ClickX = 3; // a pending click holds the turn change back for one pass
    game.ClickY = 3;
    // This pass uses up the click; only the next one, with no click left, changes the player.
    engine.RunPass();
    EXPECT_EQ(game.CurPlayer, kRed);
    engine.RunPass();
    EXPECT_EQ(game.CurPlayer, kBlue);
}

struct PointerCase {
    const char* Name;
    PixelSize Inner;
    double X, Y;
    Sq Square; // {0, 0}: no click
};

class PointerToSquare : public EngineFixture, public ::testing::WithParamInterface<PointerCase> {};

TEST_P(PointerToSquare, RoundsTiesToEvenAndDropsPositionsOffTheBoard) {
    const PointerCase& c = GetParam();
    Start();
    host.InnerSize = c.Inner;
    // The expected squares follow from these steps: an eighth of the board's size is rounded to
    // give the square size, the position is rounded and divided by it with the fraction cut off,
    // and 1 is added. Unless both results lie in 1..8 there is no click.
    engine.BoardMouseUp(MouseButton::Left, c.X, c.Y);
    EXPECT_EQ((Sq{game.ClickX, game.ClickY}), c.Square);
}

// With 260 pixels a square is 32.5, rounded to 32, so 32.2 falls in column 2. With 268 it is 33.5,
// rounded to 34, so 33.2 stays in column 1 while 33.7 becomes 34 and reaches row 2. At -20 the cut
// toward zero still gives column 1, but -40 gives 0 and is dropped. A board of 3 pixels rounds to
// a square size of 0, which cannot be divided by.
INSTANTIATE_TEST_SUITE_P(
    Positions, PointerToSquare,
    ::testing::Values(PointerCase{"TopLeft", {256, 256}, 0, 0, {1, 1}},
                      PointerCase{"BottomRight", {256, 256}, 255.4, 255, {8, 8}},
                      PointerCase{"JustPastTheRightEdge", {256, 256}, 255.6, 100, {0, 0}},
                      PointerCase{"BelowTheBoard", {256, 256}, 10, 300, {0, 0}},
                      PointerCase{"PositionRoundsBeforeDividing", {256, 256}, 31.5, 0, {2, 1}},
                      PointerCase{"PositionHalfRoundsToEven", {264, 264}, 32.5, 0, {1, 1}},
                      PointerCase{"SquareSizeHalfRoundsToEven", {260, 260}, 32.2, 0, {2, 1}},
                      PointerCase{"SquareSizeHalfRoundsUpToEven", {268, 268}, 33.2, 33.7, {1, 2}},
                      PointerCase{"NonSquareBoard", {512, 256}, 70, 70, {2, 3}},
                      PointerCase{"LeftOfTheBoardTruncatesTowardZero", {256, 256}, -20, 0, {1, 1}},
                      PointerCase{"FarLeftOfTheBoard", {256, 256}, -40, 0, {0, 0}},
                      PointerCase{"BoardTooSmallForSquares", {3, 3}, 1, 1, {0, 0}},
                      PointerCase{"HugePosition", {256, 256}, 1e300, 1, {0, 0}},
                      PointerCase{"NotANumber", {256, 256}, std::nan(""), 1, {0, 0}}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(RoundHalfEven, FractionsGoToTheNearestAndTiesToTheEvenNeighbour) {
    const std::vector<std::pair<double, std::int64_t>> cases{
        {0.5, 0}, {1.5, 2}, {2.5, 2}, {2.4999, 2}, {2.5001, 3}, {-0.5, 0}, {-1.5, -2}, {-2.6, -3}};
    for (const auto& [value, expected] : cases) {
        EXPECT_EQ(RoundHalfEven(value), expected) << value;
    }
    // Infinity is held to a fixed bound, since converting it to an integer directly would be
    // undefined.
    EXPECT_EQ(RoundHalfEven(std::numeric_limits<double>::infinity()), 1'000'000'000'000'000);
    // The two-argument form rounds a quotient of integers: 65 / 10 is a tie between 6 and 7 and
    // goes to 6, while 75 / 10 goes to 8.
    EXPECT_EQ(RoundHalfEven(65, 10), 6);
    EXPECT_EQ(RoundHalfEven(75, 10), 8);
    EXPECT_EQ(RoundHalfEven(-65, 10), -6);
}

TEST_F(TurnCycle, AReleaseOnAFinishedBoardDoesNothingAtAll) {
    Start();
    engine.SetGameState(kStateGameOver);
    // A connected game with the opponent to move would normally answer with a notice; the finished
    // game has to be recognised before that test.
    game.Connected = game.InGame = true;
    game.LocalIsBlue = false; // the opponent would be to move
    engine.BoardMouseUp(MouseButton::Left, 100, 100);
    EXPECT_EQ(game.ClickX, 0);
    EXPECT_EQ(host.Beeps, 0);
}

TEST_F(TurnCycle, OnlyTheLeftButtonClicks) {
    Start();
    engine.BoardMouseUp(MouseButton::Right, 100, 100);
    engine.BoardMouseUp(MouseButton::Other, 100, 100);
    EXPECT_EQ(game.ClickX, 0);
    engine.BoardMouseUp(MouseButton::Left, 100, 100);
    // Pixel 100 on squares of 32 gives 100 / 32 = 3, plus 1, so column and row are both 4.
    EXPECT_EQ((Sq{game.ClickX, game.ClickY}), (Sq{4, 4}));
}

class NotYourTurn : public EngineFixture, public ::testing::WithParamInterface<int16> {};

TEST_P(NotYourTurn, ALeftReleaseWhileTheOpponentMovesBeepsInEveryStateButGameOver) {
    Start();
    game.Connected = game.InGame = true;
    // Blue moves first after a start, so a local Red player has to wait.
    game.LocalIsBlue = false;
    engine.SetGameState(GetParam());
    engine.BoardMouseUp(MouseButton::Left, 100, 100);
    EXPECT_EQ(host.Notices, std::vector<std::string>{"Not your turn."});
    EXPECT_EQ(game.ClickX, 0);
}

// State 8 is left out because a finished game stays silent, as tested above.
INSTANTIATE_TEST_SUITE_P(States, NotYourTurn, ::testing::Values(1, 2, 3, 4, 5, 6, 7));

TEST_F(TurnCycle, ReleaseOnAnOccupiedSquareInReturnStateIsDropped) {
    Start();
    // The notice names the piece being returned, so the name has to be set before the release.
    game.ReturnName = "Officer";
    engine.SetGameState(kStateReturnPiece);
    // A Blue Pawn stands on (4, 6). The click is refused at the release itself and never reaches a
    // pass.
    Release(4, 6);
    EXPECT_EQ(host.Notices,
              std::vector<std::string>{"That position is not free. Please click on the position "
                                       "where you'd like to return your Officer to play."});
    EXPECT_EQ(game.ClickX, 0);
    EXPECT_EQ(game.ClickY, 0);
    // The refusal leaves the state as it was, so a release on the empty (1, 5) is accepted
    // straight after it.
    Release(1, 5);
    EXPECT_EQ((Sq{game.ClickX, game.ClickY}), (Sq{1, 5}));
}

TEST_F(TurnCycle, GetBoardStateDropsClicksAndSkipsTheWinTest) {
    Start();
    // Slots 14 to 16 are all of Red's Masters. With them jailed Blue would have won, so staying in
    // the same state shows that no win test ran.
    for (int16 slot = 14; slot <= 16; ++slot) {
        engine.SendToJail(slot);
    }
    engine.SetGameState(kStateGetBoard);
    Release(4, 6);
    game.NetClickX = "4|";
    game.NetClickY = "6|";
    engine.RunPass(); // drops the local click, takes the queued one
    EXPECT_EQ(host.Message, "Getting updated board information.");
    EXPECT_EQ(host.Beeps, 0);
    EXPECT_EQ(game.ClickX, 4);
    engine.RunPass(); // drops the queued one
    EXPECT_EQ(game.ClickX, 0);
    EXPECT_EQ(game.SelPiece, 0);
    EXPECT_EQ(game.GameState, kStateGetBoard);
    EXPECT_FALSE(engine.HasPendingWork()) << "waiting for the board needs no passes";
}

TEST_F(TurnCycle, BoardReceivedRedrawsAndResumesPlay) {
    Start();
    engine.SetGameState(kStateBoardReceived);
    EXPECT_TRUE(engine.HasPendingWork());
    engine.RunPass();
    // The redraw shows the position just received before play goes on.
    EXPECT_EQ(host.Draws, 1);
    EXPECT_EQ(game.GameState, kStatePickPiece);
    EXPECT_EQ(host.MoveStatus, "Pick piece");
    EXPECT_EQ(host.Message, "Play may commence.");
    EXPECT_EQ(host.Beeps, 0);
}

TEST_F(TurnCycle, StateZeroEndsTheLoopAfterThePass) {
    Start();
    EXPECT_FALSE(engine.LoopEnded());
    engine.SetGameState(kStateNone);
    engine.RunPass();
    // The flag follows from running a pass in state 0; after a plain start it is still false.
    EXPECT_TRUE(engine.LoopEnded());
}

struct WorkCase {
    const char* Name;
    int16 State;
    int16 ClickX;
    const char* NetClickX;
    bool Work;
};

class PendingWork : public EngineFixture, public ::testing::WithParamInterface<WorkCase> {};

TEST_P(PendingWork, TellsWhenAPassWouldActWithoutANewEvent) {
    const WorkCase& c = GetParam();
    Start();
    // Written straight into the Game rather than through SetGameState, so only the fields named in
    // the case affect the answer.
    game.GameState = c.State;
    game.ClickX = c.ClickX;
    game.ClickY = c.ClickX;
    game.NetClickX = c.NetClickX;
    game.NetClickY = c.NetClickX;
    EXPECT_EQ(engine.HasPendingWork(), c.Work);
}

// States 4, 5 and 7 move on by themselves, so they count as work with no input. The others wait
// for the player or the network, and there only a stored click or a queued one makes a pass
// worthwhile.
INSTANTIATE_TEST_SUITE_P(States, PendingWork,
                         ::testing::Values(WorkCase{"IdlePick", 1, 0, "", false},
                                           WorkCase{"IdlePlace", 2, 0, "", false},
                                           WorkCase{"IdleReturn", 3, 0, "", false},
                                           WorkCase{"AllowReturn", 4, 0, "", true},
                                           WorkCase{"EndOfTurn", 5, 0, "", true},
                                           WorkCase{"GetBoard", 6, 0, "", false},
                                           WorkCase{"BoardReceived", 7, 0, "", true},
                                           WorkCase{"GameOver", 8, 0, "", false},
                                           WorkCase{"PendingClick", 1, 3, "", true},
                                           WorkCase{"QueuedClick", 2, 0, "3|", true}),
                         [](const auto& info) { return std::string(info.param.Name); });

} // namespace
} // namespace dorvash::testing
