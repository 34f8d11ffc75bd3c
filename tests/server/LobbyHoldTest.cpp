// SPDX-License-Identifier: GPL-3.0-or-later
// The lobby's flood control on a clock of its own: input over the command rate waits and is
// then handled in order; only a client that sends over its rate is closed, whatever backlog
// a stalled server leaves.
#include "Lobby.h"

#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <set>

namespace dorvash::server {
namespace {

using namespace std::chrono_literals;

class RecordingOutput : public LobbyOutput {
public:
    void Send(ConnectionId id, std::string_view bytes, Delivery) override {
        sent[id].append(bytes);
    }
    void Close(ConnectionId id, CloseMode, std::string_view why) override {
        closed[id] = std::string(why);
    }
    void HoldInput(ConnectionId id, Clock::duration wait) override { holds[id] = wait; }

    std::map<ConnectionId, std::string> sent;
    std::map<ConnectionId, std::string> closed;
    std::map<ConnectionId, Clock::duration> holds;
};

// A lobby on its own clock with Ann and Bob paired, and a full burst again.
struct PairedLobby {
    static constexpr ConnectionId kAnn = 1, kBob = 2;

    void Pair(const std::string& bobAddress) {
        lobby_ = std::make_unique<Lobby>(
            output_, limits_, [this] { return now_; }, log_);
        lobby_->Connected(kAnn, "127.0.0.1");
        lobby_->Connected(kBob, bobAddress);
        lobby_->Received(kAnn, "\xA9nick(Ann)");
        lobby_->Received(kBob, "\xA9nick(Bob)");
        lobby_->Received(kAnn, "\xA9invite(Bob,Ann)");
        lobby_->Received(kBob, "\xA9"
                               "accept(Ann,Bob,ok)");
        now_ += 10s;
        output_.sent.clear();
    }

    Clock::time_point now_{};
    ServerLimits limits_;
    RecordingOutput output_;
    EventLog log_;
    std::unique_ptr<Lobby> lobby_;
};

class LobbyHoldTest : public ::testing::Test, protected PairedLobby {
protected:
    LobbyHoldTest() {
        limits_.CommandBurst = 4;
        limits_.CommandsPerSecond = 10;
        limits_.FloodSeconds = 1;
        Pair("127.0.0.1");
    }

    static std::string Moves(int from, int to) {
        std::string moves;
        for (int i = from; i < to; ++i) {
            moves += "\xA9play(Bob,M(" + std::to_string(i) + ", 1))";
        }
        return moves;
    }

    // Lets the time asked for pass and goes on, as the server's timer does.
    void Resume(ConnectionId id) {
        const auto wait = output_.holds.at(id);
        output_.holds.erase(id);
        now_ += wait;
        lobby_->ResumeInput(id, 0);
    }
};

TEST_F(LobbyHoldTest, InputOverTheRateWaitsAndKeepsItsOrder) {
    lobby_->Received(kAnn, Moves(0, 10) + "chat behind the moves\r\n");
    EXPECT_EQ(output_.sent[kBob], Moves(0, 4));
    // The burst's four tokens back before reading on, not one wake-up per token.
    ASSERT_EQ(output_.holds.count(kAnn), 1u);
    EXPECT_EQ(output_.holds[kAnn], 400ms);
    Resume(kAnn);
    EXPECT_EQ(output_.sent[kBob], Moves(0, 8));
    Resume(kAnn);
    EXPECT_EQ(output_.sent[kBob], Moves(0, 10) + "Ann: chat behind the moves\r\n");
    EXPECT_EQ(output_.holds.count(kAnn), 0u);
    EXPECT_TRUE(output_.closed.empty());
}

// A client that sends one move every 1/rate seconds and a server that reads it as a
// connection does: through the kernel's buffer, never while stopped, nor while its input is
// held back; after a hold, whether the client has caught up is judged by what still waits.
struct StallCase {
    const char* name;
    double movesPerSecond;
    // The server stops for this long from the third second on.
    double stallSeconds;
    bool flooding;
};

void PrintTo(const StallCase& c, std::ostream* out) {
    *out << c.name;
}

class LobbyStallTest : public ::testing::TestWithParam<StallCase>, protected PairedLobby {
protected:
    // What the kernel holds for a connection the server does not read: the client waits
    // with the rest.
    static constexpr std::size_t kKernelBytes = 64 * 1024;
    static constexpr std::size_t kReadBytes = 16 * 1024;

    LobbyStallTest() {
        limits_.CommandBurst = 8;
        limits_.CommandsPerSecond = 40;
        limits_.FloodSeconds = 1.5;
        Pair("127.0.0.2");
    }

    // Runs `seconds` of the server reading, in steps of 5 ms, with the client sending all
    // but the last two; returns how many moves were sent.
    int Run(const StallCase& c, double seconds) {
        const auto step = 5ms;
        const auto start = now_;
        const auto stallFrom = start + 3s;
        const auto stallUntil = stallFrom + std::chrono::duration_cast<Clock::duration>(
                                                std::chrono::duration<double>(c.stallSeconds));
        std::string client, kernel;
        int sent = 0;
        bool held = false;
        Clock::time_point heldUntil{};
        for (auto t = start; t < start + std::chrono::duration_cast<Clock::duration>(
                                             std::chrono::duration<double>(seconds));
             t += step) {
            now_ = t;
            const double since = std::chrono::duration<double>(t - start).count();
            while (since < seconds - 2 && sent < c.movesPerSecond * since) {
                client += "\xA9play(Bob,M(" + std::to_string(sent++) + ", 1))";
            }
            const std::size_t room = kKernelBytes - kernel.size();
            kernel += client.substr(0, room);
            client.erase(0, room);
            if ((t >= stallFrom && t < stallUntil) || output_.closed.count(kAnn) != 0) {
                continue;
            }
            if (output_.holds.count(kAnn) != 0) {
                ++holds_;
                held = true;
                heldUntil = t + output_.holds[kAnn];
                output_.holds.erase(kAnn);
            }
            if (held && t >= heldUntil) {
                held = false;
                lobby_->ResumeInput(kAnn, kernel.size());
                if (output_.holds.count(kAnn) == 0 && kernel.empty()) {
                    lobby_->InputCaughtUp(kAnn);
                }
            }
            if (!held && output_.holds.count(kAnn) == 0 && !kernel.empty()) {
                const std::string read = kernel.substr(0, kReadBytes);
                kernel.erase(0, read.size());
                lobby_->Received(kAnn, read);
            }
        }
        return sent;
    }

    int holds_ = 0;
};

TEST_P(LobbyStallTest, OnlyAClientOverItsRateIsClosed) {
    const StallCase& c = GetParam();
    // Long enough for the backlog of the stall to drain at what the rate leaves spare.
    const double spare = limits_.CommandsPerSecond - c.movesPerSecond;
    const double drain = spare > 0 ? c.movesPerSecond * c.stallSeconds / spare : 0;
    const double seconds = 8 + c.stallSeconds + 1.5 * drain;
    const int sent = Run(c, seconds);
    if (c.flooding) {
        ASSERT_EQ(output_.closed.count(kAnn), 1u);
        EXPECT_EQ(output_.closed[kAnn], "flooding");
        return;
    }
    EXPECT_EQ(output_.closed.count(kAnn), 0u) << output_.closed[kAnn];
    // The stall left more than the burst, which had to wait.
    EXPECT_GT(holds_, 0);
    // Late, not lost: every move reached Bob, in order, once the backlog drained.
    std::string expected;
    for (int i = 0; i < sent; ++i) {
        expected += "\xA9play(Bob,M(" + std::to_string(i) + ", 1))";
    }
    EXPECT_EQ(output_.sent[kBob].size(), expected.size());
    EXPECT_TRUE(output_.sent[kBob] == expected);
}

INSTANTIATE_TEST_SUITE_P(
    Clients, LobbyStallTest,
    ::testing::Values(StallCase{"WithinTheRateThroughAShortStall", 30, 5, false},
                      StallCase{"SlowThroughALongStall", 10, 60, false},
                      StallCase{"NearTheRateThroughAStall", 38, 3, false},
                      StallCase{"OverTheRateWithoutAStall", 60, 0, true},
                      StallCase{"OverTheRateThroughAStall", 60, 5, true}),
    [](const ::testing::TestParamInfo<StallCase>& info) { return info.param.name; });

} // namespace
} // namespace dorvash::server
