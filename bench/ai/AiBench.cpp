// SPDX-License-Identifier: GPL-3.0-or-later
// The computer player's speed on one core: legal-move lists per second and search nodes
// per second, from a fixed set of positions reached by seeded random games on both boards.
#include "ai/Levels.h"
#include "engine/Engine.h"
#include "support/FakeEngineHost.h"

#include <benchmark/benchmark.h>

namespace dorvash {
namespace {

// Positions after 0, 10, 20, ... random moves of a few seeded games on both boards.
const std::vector<ai::Position>& FixedPositions() {
    static const std::vector<ai::Position> positions = [] {
        std::vector<ai::Position> out;
        for (int16 board = 1; board <= 2; ++board) {
            Settings settings;
            settings.GameBoard = board;
            Game game;
            testing::FakeEngineHost host;
            Engine engine(game, settings, host);
            engine.NewGame();
            for (std::uint64_t seed = 1; seed <= 4; ++seed) {
                ai::Position pos;
                ai::PositionFromGame(game, pos);
                for (int ply = 0; ply < 60 && pos.Winner() == 0; ++ply) {
                    if (ply % 10 == 0) {
                        out.push_back(pos);
                    }
                    const ai::Choice c = ai::RandomMove(pos, seed * 100 + ply);
                    if (!c.HasMove) {
                        break;
                    }
                    pos = ai::ApplyMove(pos, c.Best);
                }
            }
        }
        return out;
    }();
    return positions;
}

void BM_LegalMoveLists(benchmark::State& state) {
    const auto& positions = FixedPositions();
    ai::MoveList moves;
    std::size_t i = 0;
    for (auto _ : state) {
        moves.clear();
        ai::GenerateMoves(positions[i], moves);
        benchmark::DoNotOptimize(moves.data());
        i = (i + 1) % positions.size();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LegalMoveLists);

// A fixed-depth search of every fixed position; the nodes/s counter is the search speed.
void BM_SearchDepth(benchmark::State& state) {
    const auto& positions = FixedPositions();
    ai::Searcher searcher(20);
    std::uint64_t nodes = 0;
    for (auto _ : state) {
        for (const ai::Position& pos : positions) {
            searcher.Clear();
            ai::SearchLimits limits;
            limits.MaxDepth = static_cast<int>(state.range(0));
            nodes += searcher.Search(pos, limits).Nodes;
        }
    }
    state.counters["nodes/s"] =
        benchmark::Counter(static_cast<double>(nodes), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SearchDepth)->Arg(3)->Arg(4)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace dorvash
