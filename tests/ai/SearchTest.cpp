// SPDX-License-Identifier: GPL-3.0-or-later
// The levels and the search on positions whose right answer is known, and the limits that
// stop a search: the cancel flag and the node budget.
#include "ai/Levels.h"
#include "engine/Engine.h"
#include "support/FakeEngineHost.h"

#include <gtest/gtest.h>

namespace dorvash::testing {
namespace {

using ai::Position;

// The Imperial Board with two Red Masters in the jail and the third on 4D, beside Blue's
// Pawn on 4E: Blue takes it and wins.
Position WinInOne() {
    Settings settings;
    Game game;
    FakeEngineHost host;
    Engine engine(game, settings, host);
    engine.NewGame();
    engine.SendToJail(14);
    engine.SendToJail(15);
    engine.SetPiecePosition(16, ToFixed(4), ToFixed(4), 4, 4);
    Position pos;
    EXPECT_TRUE(ai::PositionFromGame(game, pos));
    return pos;
}

class EveryLevel : public ::testing::TestWithParam<ai::Level> {};

TEST_P(EveryLevel, TakesTheThirdMasterWhenItCan) {
    const Position pos = WinInOne();
    ai::Searcher searcher(16);
    const ai::Choice choice = ai::ChooseMove(searcher, pos, GetParam(), 7, nullptr, 0.2);
    ASSERT_TRUE(choice.HasMove);
    EXPECT_EQ(ai::ApplyMove(pos, choice.Best).Winner(), kBlue);
}

INSTANTIATE_TEST_SUITE_P(Levels, EveryLevel,
                         ::testing::Values(ai::Level::Easy, ai::Level::Medium, ai::Level::Hard),
                         [](const auto& info) {
                             return std::string(info.param == ai::Level::Easy     ? "Easy"
                                                : info.param == ai::Level::Medium ? "Medium"
                                                                                  : "Hard");
                         });

TEST(Search, StopsAtTheCancelFlagOrTheNodeBudgetWithALegalMove) {
    Settings settings;
    Game game;
    FakeEngineHost host;
    Engine engine(game, settings, host);
    engine.NewGame();
    Position pos;
    ASSERT_TRUE(ai::PositionFromGame(game, pos));
    ai::MoveList legal;
    ai::GenerateMoves(pos, legal);

    ai::Searcher searcher(16);
    std::atomic<bool> cancel{true};
    ai::SearchLimits cancelled;
    cancelled.Cancel = &cancel; // no depth or time limit: only the flag can end it
    const ai::SearchResult a = searcher.Search(pos, cancelled);
    EXPECT_TRUE(a.HasMove && a.CutOff);
    EXPECT_LT(a.Nodes, 200u);
    EXPECT_NE(std::find(legal.begin(), legal.end(), a.Best), legal.end());

    ai::SearchLimits budget;
    budget.MaxNodes = 5000;
    const ai::SearchResult b = searcher.Search(pos, budget);
    EXPECT_TRUE(b.HasMove && b.CutOff);
    EXPECT_LE(b.Nodes, 5000u + 64u);
    EXPECT_GE(b.Depth, 1);
    EXPECT_NE(std::find(legal.begin(), legal.end(), b.Best), legal.end());
}

TEST(Search, NoMoveInAWonOrStuckPosition) {
    ai::Searcher searcher(16);
    Position won = ai::ApplyMove(WinInOne(), {ai::SquareAt(4, 5), ai::SquareAt(4, 4)});
    ASSERT_EQ(won.Winner(), kBlue);
    EXPECT_FALSE(searcher.Search(won, {}).HasMove);

    Position stuck = WinInOne();
    for (int slot = 1; slot <= 13; ++slot) { // Blue with nothing on the board
        if (stuck.At[slot] != ai::kNoSquare) {
            stuck.Board[stuck.At[slot]] = 0;
            stuck.At[slot] = ai::kNoSquare;
        }
    }
    EXPECT_FALSE(searcher.Search(stuck, {}).HasMove);
    EXPECT_FALSE(ai::ChooseMove(searcher, stuck, ai::Level::Easy, 1).HasMove);
}

} // namespace
} // namespace dorvash::testing
