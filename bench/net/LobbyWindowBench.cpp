// SPDX-License-Identifier: GPL-3.0-or-later
// What the lobby window pays for what a server (or a peer through it) can send: one very
// long line, a stream without line ends, lines once the transcript is full, and a users
// list emptied one removal at a time. Each input is fed the way the socket hands it over,
// read by read, with the window's events delivered between reads.
#include "FakeDialogService.h"
#include "FakeEngineHost.h"
#include "engine/Engine.h"
#include "net/Transcript.h"
#include "net/frmClient.h"
#include "net/protocol/CommandForm.h"
#include "net/protocol/LobbyState.h"

#include <QApplication>
#include <QListWidget>
#include <QTextDocument>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

using namespace dorvash;

namespace {

struct Lobby {
    Settings options;
    Game state;
    testing::FakeEngineHost host;
    Engine engine{state, options, host};
    testing::FakeDialogService dialogs;
    LobbyState lobby;
    std::unique_ptr<frmClient> client;

    Lobby() {
        options.Nickname = "Ann";
        options.UseNewUserSound = 0;
        engine.NewGame();
        client = std::make_unique<frmClient>(ClientEnvironment{
            lobby, state, options, engine, dialogs, "/nonexistent/", nullptr, nullptr});
        client->setAttribute(Qt::WA_DeleteOnClose, false);
        client->show();
        QApplication::processEvents();
    }
    // One read from the socket, then the events that follow it.
    void Read(const std::string& bytes) {
        client->Conversation().ProcessServerData(bytes);
        QApplication::processEvents();
    }
    // `bytes` handed over in reads of `readSize`.
    void ReadInPieces(const std::string& bytes, std::size_t readSize) {
        for (std::size_t at = 0; at < bytes.size(); at += readSize) {
            Read(bytes.substr(at, readSize));
        }
    }
    void Report(benchmark::State& state) const {
        const QTextDocument* document = client->txtRX[0]->document();
        state.counters["lines"] = document->blockCount();
        state.counters["chars"] = document->characterCount();
    }
};

constexpr std::size_t kRead = 64 * 1024;

// sys( and a line of one letter repeated, in one read.
void BM_LongSystemLine(benchmark::State& state) {
    const std::string bytes =
        FrameCommand("sys(" + std::string(static_cast<std::size_t>(state.range(0)), 'A') + ")");
    for (auto _ : state) {
        Lobby lobby;
        lobby.Read(bytes);
        lobby.Report(state);
    }
}
BENCHMARK(BM_LongSystemLine)
    ->Arg(16 << 10)
    ->Arg(64 << 10)
    ->Arg(256 << 10)
    ->Arg(1 << 20)
    ->Unit(benchmark::kMillisecond);

// Plain text without a line end: every read becomes a transcript line of its own. The
// same with closing parentheses that no "(" opened.
void BM_TextWithoutLineEnds(benchmark::State& state, char byte) {
    const std::string bytes(static_cast<std::size_t>(state.range(0)), byte);
    for (auto _ : state) {
        Lobby lobby;
        lobby.ReadInPieces(bytes, kRead);
        lobby.Report(state);
    }
}
BENCHMARK_CAPTURE(BM_TextWithoutLineEnds, letters, 'A')
    ->Arg(256 << 10)
    ->Arg(1 << 20)
    ->Arg(4 << 20)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_TextWithoutLineEnds, unbalanced_parens, ')')
    ->Arg(512 << 10)
    ->Arg(2 << 20)
    ->Unit(benchmark::kMillisecond);

// Chat lines of 300 bytes, one per read, into a transcript that already holds the first
// number of lines; at 10,000 it is full and drops its oldest line for each new one.
void BM_ChatLines(benchmark::State& state) {
    const std::string line = "Carl: " + std::string(292, 'x') + "\r\n";
    std::string fill;
    for (int i = 0; i < state.range(0); ++i) {
        fill += FrameCommand("sys(line " + std::to_string(i) + ")");
    }
    for (auto _ : state) {
        state.PauseTiming();
        Lobby lobby;
        lobby.Read(fill);
        state.ResumeTiming();
        for (int i = 0; i < state.range(1); ++i) {
            lobby.Read(line);
        }
        lobby.Report(state);
    }
}
BENCHMARK(BM_ChatLines)
    ->Args({0, 1000})
    ->Args({10000, 100})
    ->Args({10000, 1000})
    ->Unit(benchmark::kMillisecond);

// A users list filled, then emptied one removal at a time, about 100 commands a read:
// newest first (second argument 0) or oldest first (1).
void BM_UserRemovals(benchmark::State& state) {
    const int users = static_cast<int>(state.range(0));
    const bool oldestFirst = state.range(1) != 0;
    std::string adds, removals;
    for (int i = 0; i < users; ++i) {
        adds += FrameCommand("addnick(user" + std::to_string(i) + ",0)");
        const int removed = oldestFirst ? i : users - 1 - i;
        removals += FrameCommand("removenick(user" + std::to_string(removed) + ")");
    }
    for (auto _ : state) {
        state.PauseTiming();
        Lobby lobby;
        lobby.Read(adds);
        state.ResumeTiming();
        // A command cut between two reads is put together again.
        lobby.ReadInPieces(removals, 2048);
        if (lobby.client->lstUsers->count() != 0) {
            state.SkipWithError("users left in the list");
        }
    }
}
BENCHMARK(BM_UserRemovals)
    ->Args({3001, 0})
    ->Args({15001, 0})
    ->Args({15001, 1})
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    if (std::getenv("DISPLAY") == nullptr) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
