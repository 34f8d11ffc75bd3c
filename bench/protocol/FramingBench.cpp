// SPDX-License-Identifier: GPL-3.0-or-later
// Framing cost: a chunk of many whole commands, and a long command that arrives one byte
// per chunk (what a slow or hostile peer can do), which must not cost more per byte as the
// held command grows.

#include "net/protocol/CommandForm.h"
#include "net/protocol/FrameCodec.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

using namespace dorvash;

void BM_ChunkOfWholeCommands(benchmark::State& state) {
    std::string chunk;
    while (chunk.size() < 64 * 1024) {
        chunk += FrameCommand("play(Bob,P(8,1,3,3,5,3,7,1,1,0,0))");
    }
    for (auto _ : state) {
        FrameCodec codec;
        benchmark::DoNotOptimize(codec.Push(chunk));
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(chunk.size()));
}
BENCHMARK(BM_ChunkOfWholeCommands);

void BM_LongCommandByteByByte(benchmark::State& state) {
    const auto length = static_cast<std::size_t>(state.range(0));
    const std::string command = FrameCommand("sys(" + std::string(length, 'x') + ")");
    for (auto _ : state) {
        FrameCodec codec;
        for (char c : command) {
            benchmark::DoNotOptimize(codec.Push(std::string_view(&c, 1)));
        }
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(command.size()));
}
BENCHMARK(BM_LongCommandByteByByte)->Arg(1024)->Arg(8 * 1024)->Arg(60 * 1024);

} // namespace
