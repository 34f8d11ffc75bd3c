// SPDX-License-Identifier: GPL-3.0-or-later
// Flood control judges the rate a client sends at: input the server could not read in time
// (it was stopped, or busy) is late, not fast, and game data within the rate is never lost.
#include "LobbyFixture.h"

#include <csignal>
#include <thread>

namespace dorvash::server::test {
namespace {

using namespace std::chrono_literals;
using SteadyClock = std::chrono::steady_clock;

class FloodControlTest : public LobbyTest {
protected:
    // A small burst, so that a short stall already makes a backlog larger than it.
    std::vector<std::string> ServerOptions() const override {
        return {"--command-burst", "8", "--command-rate", "40", "--flood-time", "1.5"};
    }

    static std::string Move(int i) { return "play(Bob,M(" + std::to_string(i) + ", 1))"; }
    static std::string Relayed(int i) { return Cmd("play(Bob,M(" + std::to_string(i) + ", 1))"); }

    static int CountPlays(const std::string& input) {
        int count = 0;
        for (auto at = input.find("play("); at != std::string::npos;
             at = input.find("play(", at + 1)) {
            ++count;
        }
        return count;
    }
};

TEST_F(FloodControlTest, MovesSentWithinTheRateSurviveAStalledServer) {
    auto ann = Join("Ann");
    auto bob = Join("Bob");
    Pair(*ann, *bob);
    // 30 moves a second, within the rate of 40; for one second of it the server is stopped,
    // so that about 30 moves wait for it, and their backlog drains at the 10 a second the
    // rate leaves spare: for longer than the flood time, while the client keeps sending.
    std::string expected;
    for (int i = 0; i < 150; ++i) {
        if (i == 15) {
            // Stopped as if it were busy elsewhere.
            server_->Signal(SIGSTOP);
        } else if (i == 45) {
            server_->Signal(SIGCONT);
        }
        ann->Send(Cmd(Move(i)));
        expected += Relayed(i);
        std::this_thread::sleep_for(33ms);
    }
    std::string before;
    EXPECT_TRUE(bob->Expect(expected, &before));
    EXPECT_EQ(before, "");
}

TEST_F(FloodControlTest, ClientOverItsRateIsHeldBackAndLosesNothing) {
    auto ann = Join("Ann");
    auto bob = Join("Bob");
    Pair(*ann, *bob);
    std::string burst, expected;
    for (int i = 0; i < 48; ++i) {
        burst += Cmd(Move(i));
        expected += Relayed(i);
    }
    const auto sent = SteadyClock::now();
    ann->Send(burst);
    std::this_thread::sleep_for(250ms);
    std::string early = bob->TakeInput(0ms);
    const double seconds = std::chrono::duration<double>(SteadyClock::now() - sent).count();
    // The server has had the burst for no longer than we have been waiting.
    EXPECT_LE(CountPlays(early), 8 + 40 * seconds + 1) << "after " << seconds << " s";
    // Held back, not dropped: the rest follows in order, well within the flood time.
    early += bob->TakeInput(0ms);
    std::string before;
    ASSERT_TRUE(bob->Expect(expected.substr(early.size()), &before));
    EXPECT_EQ(early, expected.substr(0, early.size()));
    EXPECT_EQ(before, "");
    // Chat sent behind the held moves keeps its place behind them.
    auto carl = Join("Carl");
    ann->Send(burst + "after the moves");
    EXPECT_TRUE(carl->Expect("Ann: after the moves\r\n"));
    EXPECT_TRUE(bob->Expect(expected + "Ann: after the moves\r\n"));
}

TEST_F(FloodControlTest, ClientThatKeepsFloodingIsClosedAlone) {
    auto ann = Join("Ann");
    auto bob = Join("Bob");
    auto mallory = Join("Mallory");
    Pair(*mallory, *bob);
    // Five times the rate for two and a half seconds: over the rate all along.
    for (int i = 0; i < 500;) {
        std::string tenth;
        for (int k = 0; k < 20; ++k) {
            tenth += Cmd(Move(i++));
        }
        mallory->Send(tenth);
        std::this_thread::sleep_for(100ms);
    }
    EXPECT_TRUE(mallory->ExpectClosed());
    EXPECT_TRUE(bob->Expect(Cmd("end(Bob,Mallory)")));
    ann->Send("still talking");
    EXPECT_TRUE(bob->Expect("Ann: still talking\r\n"));
    EXPECT_NE(server_->Log().find(": flooding"), std::string::npos) << server_->Log();
}

} // namespace
} // namespace dorvash::server::test
