// SPDX-License-Identifier: GPL-3.0-or-later
// The lobby's flood control on a clock of its own: input over the command rate waits and is
// then handled in order; a client that never catches up is closed.
#include "Lobby.h"

#include <gtest/gtest.h>

#include <map>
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

class LobbyHoldTest : public ::testing::Test {
protected:
    static constexpr ConnectionId kAnn = 1, kBob = 2;

    LobbyHoldTest() {
        limits_.CommandBurst = 4;
        limits_.CommandsPerSecond = 10;
        limits_.FloodSeconds = 1;
        lobby_ = std::make_unique<Lobby>(
            output_, limits_, [this] { return now_; }, log_);
        lobby_->Connected(kAnn, "127.0.0.1");
        lobby_->Connected(kBob, "127.0.0.1");
        lobby_->Received(kAnn, "\xA9nick(Ann)");
        lobby_->Received(kBob, "\xA9nick(Bob)");
        lobby_->Received(kAnn, "\xA9invite(Bob,Ann)");
        lobby_->Received(kBob, "\xA9"
                               "accept(Ann,Bob,ok)");
        // A full burst again.
        now_ += 10s;
        output_.sent.clear();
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
        lobby_->ResumeInput(id);
    }

    Clock::time_point now_{};
    ServerLimits limits_;
    RecordingOutput output_;
    EventLog log_;
    std::unique_ptr<Lobby> lobby_;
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

TEST_F(LobbyHoldTest, OnlyAClientThatNeverCatchesUpIsClosed) {
    // Each time its input is all handled, more is already waiting: it sends too fast.
    const auto flood = [&](bool caughtUpBetween) {
        int sent = 0;
        for (int round = 0; round < 20 && output_.closed.empty(); ++round) {
            lobby_->Received(kAnn, Moves(sent, sent + 6));
            sent += 6;
            while (output_.holds.count(kAnn) == 1 && output_.closed.empty()) {
                Resume(kAnn);
            }
            if (caughtUpBetween) {
                lobby_->InputCaughtUp(kAnn);
            }
        }
    };
    flood(true);
    EXPECT_TRUE(output_.closed.empty());
    EXPECT_EQ(output_.sent[kBob], Moves(0, 120));

    flood(false);
    ASSERT_EQ(output_.closed.count(kAnn), 1u);
    EXPECT_EQ(output_.closed[kAnn], "flooding");
    EXPECT_EQ(output_.closed.count(kBob), 0u);
}

} // namespace
} // namespace dorvash::server
