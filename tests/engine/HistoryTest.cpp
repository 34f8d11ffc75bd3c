// SPDX-License-Identifier: GPL-3.0-or-later
#include "EngineFixture.h"

#include <vector>

namespace dorvash::testing {
namespace {

using History = EngineFixture;

// The first game leaves a line for 4F-5E. The second Start has to remove it from the game's
// history and from the host's list, or the comparison with a single line fails.
TEST_F(History, TheFirstPawnMoveOfAGameIsTheOnlyLineAfterANewGame) {
    Start();
    Move({4, 6}, {5, 5});
    Start();
    Move({4, 5}, {4, 4});
    EXPECT_EQ(game.History, std::vector<std::string>{"B:BP 4E-4D"});
    EXPECT_EQ(host.History, game.History) << "the list mirrors every line";
}

TEST_F(History, LettersFallBackToRedAndPawnForUnknownCodes) {
    Start();
    game.CurPlayer = 0;
    engine.SetPieceAttributes(5, 7, 9, 2, 0, 2, 0);
    engine.SetPiecePosition(5, ToFixed(8), ToFixed(1), 8, 8);
    // A line runs from the previous square to the current one: (8, 8) to (8, 1) reads 8H-8A.
    EXPECT_EQ(MoveText(game, 5), "R:RP 8H-8A");
    EXPECT_EQ(VictimText(game, 5), "cRP");
    EXPECT_EQ(VictimText(game, 1), "cBM");
    EXPECT_EQ(VictimText(game, 17), "cRO");
    // Slots run from 1 to 26, so 0 and 27 are the nearest values outside.
    EXPECT_EQ(MoveText(game, 0), "");
    EXPECT_EQ(MoveText(game, 27), "");
}

TEST_F(History, RecordersIgnoreSlotsOutsideTheTable) {
    Start();
    engine.RecordMove(0);
    engine.RecordMove(-4);
    engine.RecordCapture(1, 30);
    // The grid starts zeroed, so any write made for slot 99 would show in the comparison below.
    ZOCGrid grid{};
    engine.ComputeZOC(99, grid);
    engine.Capture(0, 14, 4, 4);
    engine.SendToJail(27);
    EXPECT_TRUE(game.History.empty());
    EXPECT_EQ(game.JailCount(), 0);
    EXPECT_EQ(grid, ZOCGrid{});
}

} // namespace
} // namespace dorvash::testing
