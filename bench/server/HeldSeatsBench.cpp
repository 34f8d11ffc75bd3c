// SPDX-License-Identifier: GPL-3.0-or-later
// What seats that wait for their dropped programs cost the lobby: the memory of one seat, and
// the time of a pair that joins, plays, drops and whose seats expire while many others wait,
// which should not grow with how many wait.
#include "Lobby.h"

#include <benchmark/benchmark.h>

#include <malloc.h>
#include <unistd.h>

#include <fstream>
#include <memory>
#include <string>

namespace {

using namespace dorvash::server;

class NullOutput : public LobbyOutput {
public:
    void Send(ConnectionId, std::string_view, Delivery) override {}
    void HoldInput(ConnectionId, Clock::duration) override {}
    void Close(ConnectionId, CloseMode, std::string_view) override {}
};

std::size_t HeapInUse() {
    return mallinfo2().uordblks;
}

std::size_t ResidentBytes() {
    std::ifstream statm("/proc/self/statm");
    std::size_t size = 0, resident = 0;
    statm >> size >> resident;
    return resident * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
}

// A lobby on a clock of its own, with a few users who stay and hear every notice.
class Crowd {
public:
    // Each new pair's seats wait `waitingPairs` steps of the clock.
    explicit Crowd(int waitingPairs) {
        ServerLimits limits;
        limits.ResumeSeconds = waitingPairs;
        lobby_ = std::make_unique<Lobby>(
            output_, limits, [this] { return now_; }, log_,
            [this] {
                return std::to_string(1000000000000000000ULL + ++tokens_) + "0123456789abcd";
            });
        for (int i = 0; i < 8; ++i) {
            Join("Stays" + std::to_string(i));
        }
    }

    // A pair that joins, is paired, and drops: two more seats wait.
    void AddWaitingPair() {
        const std::string n = std::to_string(next_);
        const ConnectionId a = Join("A" + n);
        const ConnectionId b = Join("B" + n);
        lobby_->Received(a, "\xA9invite(B" + n + ",A" + n + ")");
        lobby_->Received(b, "\xA9"
                            "accept(A" +
                                n + ",B" + n + ",ok)");
        lobby_->Disconnected(a);
        lobby_->Disconnected(b);
    }

    // One second on: the seats of the oldest pair expire once their wait is over.
    void Tick() {
        now_ += std::chrono::seconds(1);
        lobby_->Expire();
    }

    const Lobby& Seats() const { return *lobby_; }

private:
    ConnectionId Join(const std::string& nick) {
        const ConnectionId id = next_++;
        lobby_->Connected(id, "10.0." + std::to_string(id / 256 % 256) + "." +
                                  std::to_string(id % 256));
        lobby_->Received(id, "\xA9"
                             "clientver(2.6.4)\xA9keep(2)\xA9nick(" +
                                 nick + ")");
        return id;
    }

    Clock::time_point now_{};
    NullOutput output_;
    EventLog log_;
    std::unique_ptr<Lobby> lobby_;
    ConnectionId next_ = 1;
    unsigned long long tokens_ = 0;
};

// Memory of one waiting seat: the lobby's heap and the process's resident memory after
// `range(0)` seats are made, per seat. Resident memory is measured on the first run only,
// before freed pages can be used again.
void BM_MemoryPerHeldSeat(benchmark::State& state) {
    const auto seats = static_cast<int>(state.range(0));
    double heap = 0, resident = 0;
    bool first = true;
    for (auto _ : state) {
        malloc_trim(0);
        const std::size_t heapBefore = HeapInUse();
        const std::size_t residentBefore = ResidentBytes();
        {
            Crowd crowd(1000000);
            for (int i = 0; i < seats / 2; ++i) {
                crowd.AddWaitingPair();
            }
            benchmark::DoNotOptimize(crowd.Seats().UserCount());
            heap = static_cast<double>(HeapInUse() - heapBefore) / seats;
            if (first) {
                resident = static_cast<double>(ResidentBytes() - residentBefore) / seats;
                first = false;
            }
        }
    }
    state.counters["heap_B_per_seat"] = heap;
    state.counters["rss_B_per_seat"] = resident;
}
BENCHMARK(BM_MemoryPerHeldSeat)->Arg(20000)->Iterations(3)->Unit(benchmark::kMillisecond);

// One pair joins, plays and drops, and the oldest pair's seats expire, while `range(0)`
// seats wait: the time of one such round.
void BM_RoundWhileSeatsWait(benchmark::State& state) {
    const auto waitingPairs = static_cast<int>(state.range(0) / 2);
    Crowd crowd(waitingPairs);
    for (int i = 0; i < waitingPairs; ++i) {
        crowd.AddWaitingPair();
        crowd.Tick();
    }
    for (auto _ : state) {
        crowd.AddWaitingPair();
        crowd.Tick();
    }
    state.counters["users"] = static_cast<double>(crowd.Seats().UserCount());
}
BENCHMARK(BM_RoundWhileSeatsWait)->Arg(0)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

} // namespace
