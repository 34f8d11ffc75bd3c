// SPDX-License-Identifier: GPL-3.0-or-later
// The cluster losing a part: a lobby node killed in the middle of a kept game, a NATS server
// killed while the lobby chats, a node cut off from NATS and coming back.
#include "LobbyNodes.h"
#include "NodeProxy.h"
#include "ShortGame.h"

#include <algorithm>
#include <csignal>

namespace dorvash::server::test {
namespace {

using namespace std::chrono_literals;
using cluster::test::Discovery;
using cluster::test::NatsCluster;
using SteadyClock = std::chrono::steady_clock;

// A node whose heartbeats stop is taken for gone after 3 s; its users' going shows by this.
constexpr auto kGoneWithin = 5s;

class NodeLoss : public ::testing::Test {
protected:
    void SetUp() override {
        if (!NatsCluster::Available()) {
            GTEST_SKIP() << "nats-server is not installed (Debian package nats-server)";
        }
    }
};

std::chrono::milliseconds Until(SteadyClock::time_point deadline) {
    return std::max(
        0ms, std::chrono::duration_cast<std::chrono::milliseconds>(deadline - SteadyClock::now()));
}

// Input until each of `wanted` is in it, or the deadline; what came is added to `seen`.
::testing::AssertionResult Gather(TestClient& client, const std::vector<std::string>& wanted,
                                  SteadyClock::time_point deadline, std::string& seen) {
    for (;;) {
        const auto missing = std::find_if(wanted.begin(), wanted.end(), [&](auto& w) {
            return seen.find(w) == std::string::npos;
        });
        if (missing == wanted.end()) {
            return ::testing::AssertionSuccess();
        }
        if (SteadyClock::now() >= deadline) {
            return ::testing::AssertionFailure() << client.Nick() << " has not had "
                                                 << TranscriptLines(*missing).front() << "; got:\n"
                                                 << ::testing::PrintToString(TranscriptLines(seen));
        }
        seen += client.TakeInput(std::min(Until(deadline), std::chrono::milliseconds(100)));
    }
}

// A program with the kept-games extension on `port`; with a token it takes its seat back.
std::unique_ptr<TestClient> Arrive(unsigned short port, const std::string& nick,
                                   const std::string& token = {}) {
    auto client = std::make_unique<TestClient>(port);
    EXPECT_TRUE(client->Expect(Cmd("update(2.6.4)")));
    EXPECT_EQ(client->JoinKeeping(nick, token), nick);
    return client;
}

// The kept game's seats wait 30 s for a program that dropped.
const std::vector<std::string> kKeeping = {"--resume-seconds", "30"};

std::string SeatToken(TestClient& player) {
    std::string token;
    EXPECT_TRUE(player.Expect(Cmd("seat(")));
    EXPECT_TRUE(player.Expect(",30)", &token));
    return token;
}

// Ann invites Bob, Bob accepts, Ann sends her board; each one's resume token.
std::pair<std::string, std::string> StartShortGame(TestClient& ann, TestClient& bob) {
    ann.Send(Cmd("invite(Bob,Ann)"));
    EXPECT_TRUE(bob.Expect(Cmd("invite(Bob,Ann)")));
    bob.Send(Cmd("accept(Ann,Bob,Bob has accepted your invitation. Play may begin.)"));
    const std::string annToken = SeatToken(ann);
    const std::string bobToken = SeatToken(bob);
    std::string board;
    for (const std::string& message : ShortGameBoard()) {
        board += Play("Bob", message);
    }
    ann.Send(board);
    EXPECT_TRUE(bob.Expect(Play("Bob", "C(play)")));
    return {annToken, bobToken};
}

// The clicks [from, to) of the short game, each relayed before the next.
void PlayClicks(TestClient& ann, TestClient& bob, std::size_t from, std::size_t to) {
    for (std::size_t i = from; i < to; ++i) {
        const GameClick& click = kShortGameClicks[i];
        TestClient& sender = click.Seat == 0 ? ann : bob;
        TestClient& receiver = click.Seat == 0 ? bob : ann;
        sender.Send(Play(receiver.Nick(), click.Data));
        EXPECT_TRUE(receiver.Expect(Play(receiver.Nick(), click.Data))) << click.Data;
    }
}

// A digest that cannot match has the lobby send the player its kept board.
std::vector<std::string> KeptBoardOf(TestClient& player) {
    player.Send(Cmd("digest(1,00000000000000ff)"));
    return KeptBoardIn(player.Sync(), player.Nick());
}

// `player` gets its kept board again, then the notice that `back` is back.
void ExpectBoardAndReturn(TestClient& player, const std::string& back,
                          const std::vector<std::string>& board) {
    std::string seen;
    EXPECT_TRUE(player.Expect(Cmd("sys(" + back + " is back.)"), &seen)) << player.Nick();
    EXPECT_EQ(KeptBoardIn(seen, player.Nick()), board) << player.Nick();
}

// `player`, whose board is the kept one, hears that `back` is back and nothing else.
void ExpectReturnAlone(TestClient& player, const std::string& back) {
    std::string seen;
    EXPECT_TRUE(player.Expect(Cmd("sys(" + back + " is back.)"), &seen)) << player.Nick();
    EXPECT_EQ(seen.find("play("), std::string::npos) << player.Nick() << ": " << seen;
}

// The program of `nick` takes its seat back with `token`, on whichever node `port` leads
// to, and hears the name of its opponent, its kept board and its return.
std::unique_ptr<TestClient> ComeBack(unsigned short port, const std::string& nick,
                                     const std::string& token, const std::string& opponent,
                                     const std::vector<std::string>& board) {
    auto player = Arrive(port, nick, token);
    std::string greeting;
    EXPECT_TRUE(player->Expect(Cmd("resumed(" + opponent + ")"), &greeting)) << nick;
    ExpectBoardAndReturn(*player, nick, board);
    return player;
}

// Red picks its Pawn, and the node dies before Red places it.
constexpr std::size_t kClicksBeforeKill = 3;

// Each seat's kept board after the first clicks and at the end, on one server that had the
// same clicks without a break.
struct ReferenceBoards {
    std::vector<std::string> AtKill[2];
    std::vector<std::string> AtEnd[2];
};

void PlayOnOneServer(ReferenceBoards& boards) {
    OneServer one(kKeeping);
    auto ann = Arrive(one.Port(0), "Ann");
    auto bob = Arrive(one.Port(0), "Bob");
    StartShortGame(*ann, *bob);
    PlayClicks(*ann, *bob, 0, kClicksBeforeKill);
    boards.AtKill[0] = KeptBoardOf(*ann);
    boards.AtKill[1] = KeptBoardOf(*bob);
    PlayClicks(*ann, *bob, kClicksBeforeKill, std::size(kShortGameClicks));
    boards.AtEnd[0] = KeptBoardOf(*ann);
    boards.AtEnd[1] = KeptBoardOf(*bob);
    ASSERT_FALSE(boards.AtKill[0].empty());
    ASSERT_NE(boards.AtKill[0], boards.AtEnd[0]);
    ASSERT_EQ(boards.AtKill[1].back(), "M(6, 3)") << "the pick comes after the board";
}

// A cluster behind a balancer, to kill n0 of, and the boards the game has on one server.
class KilledNode : public NodeLoss {
protected:
    void SetUp() override {
        NodeLoss::SetUp();
        if (IsSkipped()) {
            return;
        }
        ASSERT_NO_FATAL_FAILURE(PlayOnOneServer(reference));
        cluster = std::make_unique<ClusterLobby>(kKeeping);
        balancer = std::make_unique<NodeProxy>(
            std::vector{cluster->Port(0), cluster->Port(1), cluster->Port(2)});
    }
    void TearDown() override {
        if (HasFailure() && cluster) {
            ADD_FAILURE() << cluster->Logs();
        }
    }
    // kill -9 of n0; when it was.
    SteadyClock::time_point KillNodeZero() {
        cluster->Node(0).Signal(SIGKILL);
        return SteadyClock::now();
    }

    ReferenceBoards reference;
    std::unique_ptr<ClusterLobby> cluster;
    std::unique_ptr<NodeProxy> balancer;
};

TEST_F(KilledNode, KeptGameOfBothPlayersIsFinishedOnTheOthers) {
    auto ann = Arrive(balancer->Port(), "Ann");
    auto cleo = Arrive(balancer->Port(), "Cleo");
    auto dan = Arrive(balancer->Port(), "Dan");
    auto bob = Arrive(balancer->Port(), "Bob");
    // Eve has no seat to wait for: her going shows that n0 is taken for gone.
    auto eve = Arrive(cluster->Port(0), "Eve");
    ASSERT_EQ(balancer->Routes(), (std::vector<int>{0, 1, 2, 0})) << "Ann and Bob on n0";
    const auto [annToken, bobToken] = StartShortGame(*ann, *bob);
    PlayClicks(*ann, *bob, 0, kClicksBeforeKill);

    const auto killed = KillNodeZero();
    for (TestClient* watcher : {cleo.get(), dan.get()}) {
        EXPECT_TRUE(watcher->Expect(Cmd("removenick(Eve)"), nullptr, Until(killed + kGoneWithin)))
            << watcher->Nick();
    }
    EXPECT_TRUE(ann->ExpectClosed());
    EXPECT_TRUE(bob->ExpectClosed());

    // Both come back through the balancer, on n1 and n2, and find the game where it was.
    auto annBack = ComeBack(balancer->Port(), "Ann", annToken, "Bob", reference.AtKill[0]);
    auto bobBack = ComeBack(balancer->Port(), "Bob", bobToken, "Ann", reference.AtKill[1]);
    ExpectReturnAlone(*annBack, "Bob");
    EXPECT_EQ(balancer->Routes(), (std::vector<int>{0, 1, 2, 0, 1, 2}));

    PlayClicks(*annBack, *bobBack, kClicksBeforeKill, std::size(kShortGameClicks));
    EXPECT_EQ(KeptBoardOf(*annBack), reference.AtEnd[0]);
    EXPECT_EQ(KeptBoardOf(*bobBack), reference.AtEnd[1]);
    annBack->Send(kShortGameResult);
    EXPECT_TRUE(dan->Expect(Cmd(std::string("sys(") + kShortGameResult + ")")));
}

TEST_F(KilledNode, PlayerComesBackToItsOpponentThroughAnother) {
    auto ann = Arrive(balancer->Port(), "Ann");
    auto bob = Arrive(balancer->Port(), "Bob");
    ASSERT_EQ(balancer->Routes(), (std::vector<int>{0, 1})) << "Ann on n0, Bob on n1";
    const std::string annToken = StartShortGame(*ann, *bob).first;
    PlayClicks(*ann, *bob, 0, kClicksBeforeKill);

    const auto killed = KillNodeZero();
    EXPECT_TRUE(bob->Expect(Cmd("sys(Ann lost the connection; waiting up to 30 seconds.)"), nullptr,
                            Until(killed + kGoneWithin)));
    EXPECT_TRUE(ann->ExpectClosed());

    // Ann comes back on n2 and her board is put right; Bob's is the kept one.
    auto annBack = ComeBack(balancer->Port(), "Ann", annToken, "Bob", reference.AtKill[0]);
    EXPECT_EQ(balancer->Routes(), (std::vector<int>{0, 1, 2}));
    ExpectReturnAlone(*bob, "Ann");

    PlayClicks(*annBack, *bob, kClicksBeforeKill, std::size(kShortGameClicks));
    EXPECT_EQ(KeptBoardOf(*annBack), reference.AtEnd[0]);
    EXPECT_EQ(KeptBoardOf(*bob), reference.AtEnd[1]);
}

// Each client says `word` once; every client must hear all of it, in one order for all.
void ChatRound(std::vector<std::unique_ptr<TestClient>>& clients, const std::string& word,
               SteadyClock::time_point deadline) {
    std::vector<std::string> lines;
    for (auto& client : clients) {
        client->Send(word + " from " + client->Nick() + "\r\n");
        lines.push_back(client->Nick() + ": " + word + " from " + client->Nick() + "\r\n");
    }
    std::vector<std::string> firstOrder;
    for (auto& client : clients) {
        std::string seen;
        const ::testing::AssertionResult all = Gather(*client, lines, deadline, seen);
        EXPECT_TRUE(all) << word;
        if (!all) {
            continue;
        }
        std::vector<std::pair<std::size_t, std::string>> order;
        for (const std::string& line : lines) {
            order.emplace_back(seen.find(line), line);
        }
        std::sort(order.begin(), order.end());
        std::vector<std::string> heard;
        for (const auto& [at, line] : order) {
            heard.push_back(line);
        }
        if (firstOrder.empty()) {
            firstOrder = heard;
        }
        EXPECT_EQ(heard, firstOrder) << client->Nick() << " heard " << word << " in another order";
    }
}

TEST_F(NodeLoss, LobbyChatsOnWhileANatsServerIsKilled) {
    ClusterLobby cluster;
    std::vector<std::unique_ptr<TestClient>> clients;
    for (const char* nick : {"Ann", "Bob", "Cleo", "Dan", "Eve", "Finn"}) {
        clients.push_back(cluster.Join(static_cast<int>(clients.size()) % 3, nick));
    }
    for (auto& client : clients) {
        client->Sync();
    }
    ChatRound(clients, "before", SteadyClock::now() + 3s);
    cluster.Nats().Kill(0);
    // The log waits while JetStream elects new leaders, which can take many seconds: the
    // lines may be late, but none is lost and all come in one order.
    ChatRound(clients, "during", SteadyClock::now() + 20s);
    ChatRound(clients, "after", SteadyClock::now() + 3s);
    if (HasFailure()) {
        ADD_FAILURE() << cluster.Logs();
    }
}

TEST_F(NodeLoss, NodeCutOffFromNatsIsDroppedAndServesAgainOnceBack) {
    // n2 reaches NATS only through the cable, and learns of no other NATS server.
    std::unique_ptr<NodeProxy> cable;
    ClusterLobby cluster(
        {},
        [&cable](const NatsCluster& nats, int node) {
            if (node != 2) {
                return nats.UrlList();
            }
            cable = std::make_unique<NodeProxy>(std::vector{PortOfUrl(nats.Url(2))});
            return "nats://127.0.0.1:" + std::to_string(cable->Port());
        },
        Discovery::Hidden);
    auto ann = cluster.Join(0, "Ann");
    auto bob = cluster.Join(1, "Bob");
    auto cleo = cluster.Join(2, "Cleo");
    auto dan = cluster.Join(2, "Dan");
    for (auto* client : {ann.get(), bob.get(), cleo.get(), dan.get()}) {
        client->Sync();
    }

    cable->Cut();
    const auto cut = SteadyClock::now();
    // Said while cut off: it must not come out of the node's buffers later on.
    cleo->Send("lost words\r\n");
    std::string annSaw;
    for (TestClient* watcher : {ann.get(), bob.get()}) {
        std::string seen;
        EXPECT_TRUE(Gather(*watcher, {Cmd("removenick(Cleo)"), Cmd("removenick(Dan)")},
                           cut + kGoneWithin, seen));
        annSaw += watcher == ann.get() ? seen : "";
    }

    cable->Restore();
    EXPECT_TRUE(cleo->ExpectClosed());
    EXPECT_TRUE(dan->ExpectClosed());
    auto eve = cluster.Connect(2);
    ASSERT_EQ(eve->Join("Eve"), "Eve");
    EXPECT_TRUE(eve->Expect(Cmd("addnick(Ann,0)") + Cmd("addnick(Bob,0)") + Cmd("addnick(Eve,0)")));
    eve->Send("back again\r\n");
    std::string annLater;
    EXPECT_TRUE(ann->Expect("Eve: back again\r\n", &annLater));
    annSaw += annLater + ann->Sync();
    EXPECT_EQ(annSaw.find("lost words"), std::string::npos);
    if (HasFailure()) {
        ADD_FAILURE() << cluster.Logs();
    }
}

} // namespace
} // namespace dorvash::server::test
