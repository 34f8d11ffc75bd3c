// SPDX-License-Identifier: GPL-3.0-or-later
// Replays the scripted game of the engine tests through the main-loop pass, the way the
// program drives the engine: a board release, then passes until nothing is left to do.

#include "engine/Engine.h"
#include "engine/ScriptedGame.h"
#include "support/FakeEngineHost.h"

#include <benchmark/benchmark.h>

namespace dorvash {
namespace {

using testing::FakeEngineHost;
using testing::kScriptedGame;

void PlayScriptedGame(Engine& engine) {
    for (const auto& click : kScriptedGame) {
        engine.BoardMouseUp(MouseButton::Left, (click.X - 1) * 32 + 16, (click.Y - 1) * 32 + 16);
        while (engine.HasPendingWork()) {
            engine.RunPass();
        }
    }
}

void BM_ScriptedGame(benchmark::State& state) {
    Settings settings;
    settings.AnimateMoves = 0;
    for (auto _ : state) {
        Game game;
        FakeEngineHost host;
        Engine engine(game, settings, host);
        engine.NewGame();
        PlayScriptedGame(engine);
        if (game.GameState != kStateGameOver) {
            state.SkipWithError("the scripted game did not end in a win");
            break;
        }
        benchmark::DoNotOptimize(game.Jail.data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kScriptedGame.size()));
}
BENCHMARK(BM_ScriptedGame);

// A game just started, Blue to pick.
struct FreshGame {
    Settings settings;
    Game game;
    FakeEngineHost host;
    Engine engine{game, settings, host};
    FreshGame() { engine.NewGame(); }
};

// One idle pass: what the program pays when an event wakes it with nothing to do.
void BM_IdlePass(benchmark::State& state) {
    FreshGame fresh;
    for (auto _ : state) {
        fresh.engine.RunPass();
    }
}
BENCHMARK(BM_IdlePass);

// The zone of the side to move, built by every pick.
void BM_CurrentSideZOC(benchmark::State& state) {
    FreshGame fresh;
    for (auto _ : state) {
        ZOCGrid grid{};
        fresh.engine.CurrentSideZOC(grid);
        benchmark::DoNotOptimize(grid);
    }
}
BENCHMARK(BM_CurrentSideZOC);

// A flood of opponent clicks queued at once (clicks beside the board, which are dropped),
// taken off one per pass: each must cost the same however long the queue is.
void BM_QueuedOpponentClicks(benchmark::State& state) {
    std::string queue;
    for (int i = 0; i < state.range(0); ++i) {
        queue += "9|";
    }
    for (auto _ : state) {
        state.PauseTiming();
        FreshGame fresh;
        fresh.game.NetClickX = queue;
        fresh.game.NetClickY = queue;
        state.ResumeTiming();
        while (!fresh.game.NetClickX.empty()) {
            fresh.engine.RunPass();
        }
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_QueuedOpponentClicks)->Arg(700000)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace dorvash
