// SPDX-License-Identifier: GPL-3.0-or-later
// The move generator against the click path: over many positions reached by random games
// from both start layouts, every pick square times every place square (and every return
// square) tried through the real engine must give exactly the generator's list; and the
// generator's next position must be the engine's.
#include "ClickPath.h"
#include "ai/ComputerInput.h"

#include <gtest/gtest.h>

#include <random>

namespace dorvash::testing {
namespace {

using ai::Position;

std::string Describe(const Game& game) {
    std::string text = "to move " + std::to_string(game.CurPlayer) + ", history:";
    for (const std::string& line : game.History) {
        text += " [" + line + "]";
    }
    return text;
}

void ExpectSamePosition(const Position& a, const Position& b) {
    EXPECT_EQ(a.Board, b.Board);
    EXPECT_EQ(a.At, b.At);
    EXPECT_EQ(a.Prev, b.Prev);
    EXPECT_EQ(a.Jailed, b.Jailed);
    EXPECT_EQ(a.ToMove, b.ToMove);
    EXPECT_EQ(a.Hash(), b.Hash());
}

// What the random games went through, so that the test knows it saw the rules that matter.
struct Coverage {
    int Positions = 0;
    int ControlledMoves = 0;
    int LostPower = 0;
    int ReturnSquares = 0;
    int TwoReturnKinds = 0;
    int OwnCaptures = 0;
    int Wins = 0;
};

void Note(const Position& pos, const MoveTable& table, Coverage& seen) {
    ++seen.Positions;
    if (!pos.HasPower(pos.ToMove)) {
        ++seen.LostPower;
    }
    for (const auto& [placement, returns] : table) {
        const int mover = pos.Board[placement.first];
        const int victim = pos.Board[placement.second];
        seen.ControlledMoves += pos.Side[mover] != pos.ToMove;
        seen.OwnCaptures += victim != 0 && pos.Side[victim] == pos.ToMove;
        std::set<int> kinds;
        for (const ReturnChoice& r : returns) {
            if (r.first != 0) {
                ++seen.ReturnSquares;
                kinds.insert(r.first);
            }
        }
        seen.TwoReturnKinds += kinds.size() == 2;
    }
}

class GeneratorAgainstClickPath : public ::testing::TestWithParam<int16> {};

TEST_P(GeneratorAgainstClickPath, EveryPickPlaceAndReturnAgreesOverRandomGames) {
    Settings settings;
    settings.AnimateMoves = 0;
    settings.GameBoard = GetParam();
    std::mt19937 rng(1234 + GetParam());
    Coverage seen;
    constexpr int kGames = 40;
    constexpr int kMaxPlies = 90;
    for (int g = 0; g < kGames; ++g) {
        Game game;
        FakeEngineHost host;
        Engine engine(game, settings, host);
        engine.NewGame();
        // Half the games feed their moves through the opponent input queues, as the
        // computer does; the rest click as a user at the machine.
        const bool queued = g % 2 == 1;
        for (int ply = 0; ply < kMaxPlies && game.GameState == kStatePickPiece; ++ply) {
            Position pos;
            ASSERT_TRUE(ai::PositionFromGame(game, pos)) << Describe(game);
            const MoveTable expected = ClickPathMoves(game, settings);
            const MoveTable generated = GeneratorMoves(pos);
            ASSERT_EQ(generated, expected) << Describe(game);
            Note(pos, generated, seen);
            if (generated.empty()) {
                break;
            }

            ai::MoveList moves;
            ai::GenerateMoves(pos, moves);
            // Captures are favoured so that games reach the jail-heavy endings.
            std::vector<ai::Move> captures;
            for (const ai::Move& m : moves) {
                const int victim = pos.Board[m.To];
                if (victim != 0 && pos.Side[victim] != pos.ToMove) {
                    captures.push_back(m);
                }
            }
            const auto& pool = !captures.empty() && rng() % 3 != 0 ? captures : moves;
            const ai::Move move = pool[rng() % pool.size()];

            if (queued) {
                game.ComputerSide = game.CurPlayer;
                ai::QueueClicks(game, move);
                for (int i = 0; i < 20 && engine.HasPendingWork(); ++i) {
                    engine.RunPass();
                    if (game.GameState == kStateReturnPiece && game.NetClickX.empty()) {
                        ASSERT_TRUE(ai::QueueReturn(game, move)) << Describe(game);
                    }
                }
                EXPECT_TRUE(host.ReturnDialogs.empty()) << "the computer's return asked the user";
                game.ComputerSide = 0;
            } else {
                ASSERT_TRUE(PlayByClicks(engine, host, move)) << Describe(game);
            }
            if (game.GameState == kStateGameOver) {
                ++seen.Wins;
                break;
            }
            Position next;
            ASSERT_TRUE(ai::PositionFromGame(game, next)) << Describe(game);
            ExpectSamePosition(ai::ApplyMove(pos, move), next);
        }
    }
    // The games went through the rules that make the generator hard.
    EXPECT_GT(seen.Positions, 300);
    EXPECT_GT(seen.ControlledMoves, 0);
    EXPECT_GT(seen.LostPower, 0);
    EXPECT_GT(seen.ReturnSquares, 0);
    EXPECT_GT(seen.TwoReturnKinds, 0);
    EXPECT_GT(seen.OwnCaptures, 0);
    EXPECT_GT(seen.Wins, 0);
}

INSTANTIATE_TEST_SUITE_P(BothLayouts, GeneratorAgainstClickPath, ::testing::Values(1, 2),
                         [](const auto& info) {
                             return info.param == 1 ? std::string("Imperial")
                                                    : std::string("OmbrelCrown");
                         });

} // namespace
} // namespace dorvash::testing
