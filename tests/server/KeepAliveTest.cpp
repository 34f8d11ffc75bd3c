// SPDX-License-Identifier: GPL-3.0-or-later
// The keep-alive of kept games version 2, through the real server: a program that falls
// silent counts as dropped and its seat waits; one that pings stays and is pinged while the
// server has nothing else for it; version-1 and original programs see none of it.
#include "LobbyFixture.h"

#include <thread>

namespace dorvash::server::test {
namespace {

using namespace std::chrono_literals;
using SteadyClock = std::chrono::steady_clock;

const std::string kPing = Cmd("ping()");
const std::string kSilentLine = "nothing received within the silence limit";

std::size_t Occurrences(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}

class KeepAliveTest : public LobbyTest {
protected:
    // Short enough for a test, with room for a loaded machine between the pings.
    std::vector<std::string> ServerOptions() const override {
        return {"--ping-after", "0.3", "--drop-after", "3", "--resume-seconds", "20"};
    }

    std::unique_ptr<TestClient> Joined(const std::string& nick, int version) {
        auto client = std::make_unique<TestClient>(server_->Port());
        client->KeepTranscript();
        EXPECT_TRUE(client->Expect(Cmd("update(2.6.4)")));
        const std::string name =
            version < 0 ? client->Join(nick) : client->JoinKeeping(nick, {}, version);
        EXPECT_EQ(name, nick);
        EXPECT_TRUE(client->Expect(Cmd("addnick(" + nick + ",0)")));
        return client;
    }

    // Sends a ping from each of `pinging` every 100 ms until `watched` has received
    // `expected` or `wait` has passed.
    static ::testing::AssertionResult ExpectWhilePinging(TestClient& watched,
                                                         const std::string& expected,
                                                         std::vector<TestClient*> pinging,
                                                         std::chrono::milliseconds wait) {
        const auto deadline = SteadyClock::now() + wait;
        for (;;) {
            for (TestClient* client : pinging) {
                client->Send(kPing);
            }
            if (watched.Expect(expected, nullptr, 100ms)) {
                return ::testing::AssertionSuccess();
            }
            if (SteadyClock::now() > deadline) {
                return watched.Expect(expected, nullptr, 0ms);
            }
        }
    }

    // Pings from `pinging` for `how long`.
    static void PingFor(std::vector<TestClient*> pinging, std::chrono::milliseconds howLong) {
        const auto until = SteadyClock::now() + howLong;
        while (SteadyClock::now() < until) {
            for (TestClient* client : pinging) {
                client->Send(kPing);
            }
            std::this_thread::sleep_for(100ms);
        }
    }
};

TEST_F(KeepAliveTest, SilentProgramCountsAsDroppedAndItsSeatWaits) {
    auto ann = Joined("Ann", 2);
    // Bob speaks version 1: he never pings, and is never dropped for it.
    auto bob = Joined("Bob", 1);
    EXPECT_NE(ann->Transcript().find(Cmd("keep(2)") + Cmd("alive(300,3000)")), std::string::npos)
        << "the keep-alive is announced right after the version";
    // Ann falls silent after her invitation, as a black hole makes her: the server drops her
    // and tells Bob.
    const auto cut = SteadyClock::now();
    Pair(*ann, *bob);
    const std::string& heard = ann->Transcript();
    const std::size_t at = heard.find(Cmd("seat(")) + Cmd("seat(").size();
    const std::string seat = heard.substr(at, heard.find(',', at) - at);
    ASSERT_EQ(seat.size(), 32u) << heard;
    ASSERT_TRUE(
        bob->Expect(Cmd("sys(Ann lost the connection; waiting up to 20 seconds.)"), nullptr, 15s));
    const auto noticed = SteadyClock::now() - cut;
    EXPECT_GE(noticed, 2900ms) << "dropped before the silence limit";
    EXPECT_TRUE(ann->ExpectClosed());
    EXPECT_GE(Occurrences(ann->Transcript(), kPing), 3u) << "pinged while silent";
    EXPECT_NE(server_->Log().find(kSilentLine), std::string::npos);
    // Her program comes back on a new path and takes the seat.
    TestClient back(server_->Port());
    ASSERT_TRUE(back.Expect(Cmd("update(2.6.4)")));
    EXPECT_EQ(back.JoinKeeping("Ann", seat), "Ann");
    EXPECT_TRUE(back.Expect(Cmd("resumed(Bob)")));
    EXPECT_TRUE(bob->Expect(Cmd("sys(Ann is back.)")));
    EXPECT_EQ(bob->Transcript().find("ping("), std::string::npos);
    EXPECT_EQ(bob->Transcript().find("alive("), std::string::npos);
}

TEST_F(KeepAliveTest, PingingProgramStaysAndOnlyVersionTwoIsPinged) {
    auto ann = Joined("Ann", 2);
    auto bob = Joined("Bob", 2);
    auto old = Joined("Cid", 1);
    auto original = Joined("Dee", -1);
    Pair(*ann, *bob);
    // Twice the silence limit, with nothing to say but pings.
    PingFor({ann.get(), bob.get()}, 6s);
    // Game data still goes both ways, and nobody was dropped.
    ann->Send(Cmd("play(Bob,M(4, 5))"));
    ASSERT_TRUE(ExpectWhilePinging(*bob, Cmd("play(Bob,M(4, 5))"), {ann.get(), bob.get()}, 5s));
    for (TestClient* client : {old.get(), original.get()}) {
        const std::string before = client->Sync();
        EXPECT_EQ(before.find("lost the connection"), std::string::npos) << before;
        EXPECT_EQ(client->Transcript().find("ping("), std::string::npos) << client->Nick();
        EXPECT_EQ(client->Transcript().find("alive("), std::string::npos) << client->Nick();
    }
    // The server pinged the idle pair about every 0.3 s, and never while it had other output.
    ann->Sync();
    EXPECT_GE(Occurrences(ann->Transcript(), kPing), 8u);
    EXPECT_LE(Occurrences(ann->Transcript(), kPing), 30u);
    EXPECT_EQ(server_->Log().find(kSilentLine), std::string::npos) << server_->Log();
}

} // namespace
} // namespace dorvash::server::test
