// SPDX-License-Identifier: GPL-3.0-or-later
// Real dorvash-server nodes joining a NATS cluster, seen by a watching node in the test.
#include "ClusterFixture.h"
#include "NodeMembership.h"
#include "ServerProcess.h"

#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <mutex>
#include <optional>
#include <signal.h>
#include <sys/wait.h>
#include <thread>

namespace dorvash::cluster::test {
namespace {

using namespace std::chrono_literals;
using server::test::RunServer;
using server::test::RunServerWithSignals;
using server::test::ServerProcess;
using Kind = MemberEvent::Kind;

// The events one node sees, waited for in order.
class EventRecorder {
public:
    void Add(const MemberEvent& event) {
        std::lock_guard lock(mutex_);
        events_.push_back(event);
        changed_.notify_all();
    }

    // Waits at most `limit` for the event, and drops it and everything before it.
    bool WaitFor(Kind what, const std::string& node, std::chrono::milliseconds limit) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, limit, [&] {
            for (std::size_t i = 0; i < events_.size(); ++i) {
                if (events_[i].What == what && events_[i].Node == node) {
                    events_.erase(events_.begin(), events_.begin() + i + 1);
                    return true;
                }
            }
            return false;
        });
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<MemberEvent> events_;
};

// Waits at most 5 s for `text` in the node's log.
bool LogShows(const ServerProcess& node, const std::string& text) {
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (node.Log().find(text) == std::string::npos) {
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(20ms);
    }
    return true;
}

class MembershipTest : public ClusterTest {
protected:
    void Watch(int natsNode) { Watch(std::vector<std::string>{nats_->Url(natsNode)}); }
    void Watch(std::vector<std::string> urls) {
        bus_ = Connect(std::move(urls));
        bucket_ = bus_->OpenBucket(MembershipBucket(settings_, 3));
        members_ = std::make_unique<NodeMembership>(
            *bus_, *bucket_, NewNodeId("watcher"), settings_,
            [this](const MemberEvent& event) { events_.Add(event); });
        ASSERT_TRUE(members_->WaitReady(5s));
    }

    std::unique_ptr<ServerProcess> StartNode(const std::string& name, const std::string& urls) {
        return std::make_unique<ServerProcess>(
            std::vector<std::string>{"--cluster", urls, "--node", name});
    }

    MembershipSettings settings_;
    std::unique_ptr<ClusterBus> bus_;
    std::unique_ptr<KvBucket> bucket_;
    EventRecorder events_;
    std::unique_ptr<NodeMembership> members_;
};

TEST_F(MembershipTest, NodesAppearAndADeadNodeIsNoticedWithinFiveSeconds) {
    Watch(0);
    auto alpha = StartNode("alpha", nats_->Url(1));
    ASSERT_TRUE(events_.WaitFor(Kind::Joined, "alpha", 5s));
    EXPECT_NE(
        alpha->Log().find("joined cluster as alpha via " + nats_->Url(1) + ", peers: watcher"),
        std::string::npos)
        << alpha->Log();

    auto beta = StartNode("beta", nats_->Url(2));
    ASSERT_TRUE(events_.WaitFor(Kind::Joined, "beta", 5s));
    EXPECT_TRUE(LogShows(*alpha, "peer node beta joined")) << alpha->Log();
    EXPECT_EQ(members_->Peers(), (std::vector<std::string>{"alpha", "beta"}));

    // kill -9: no goodbye, only the heartbeats stop.
    const auto killed = std::chrono::steady_clock::now();
    beta.reset();
    ASSERT_TRUE(events_.WaitFor(Kind::Lost, "beta", 5s));
    std::cout << "dead node noticed after "
              << std::chrono::duration_cast<std::chrono::milliseconds>(
                     std::chrono::steady_clock::now() - killed)
                     .count()
              << " ms\n";
    EXPECT_TRUE(LogShows(*alpha, "peer node beta lost")) << alpha->Log();
    EXPECT_EQ(members_->Peers(), std::vector<std::string>{"alpha"});

    // A clean stop says goodbye: seen at once rather than after the expiry.
    const auto stopped = std::chrono::steady_clock::now();
    EXPECT_EQ(alpha->Terminate(), 0);
    ASSERT_TRUE(events_.WaitFor(Kind::Lost, "alpha", 5s));
    EXPECT_LT(std::chrono::steady_clock::now() - stopped, settings_.Expiry);
}

TEST_F(MembershipTest, ANodeRidesOutTheDeathOfItsNatsServer) {
    // The watcher may be on the server that dies, too: it rides it out the same way.
    Watch(nats_->Urls());
    auto alpha = StartNode("alpha", nats_->UrlList());
    ASSERT_TRUE(events_.WaitFor(Kind::Joined, "alpha", 5s));
    int victim = 0;
    for (int i = 1; i < 3; ++i) {
        if (alpha->Log().find("via " + nats_->Url(i) + ",") != std::string::npos) {
            victim = i;
        }
    }
    ASSERT_NE(alpha->Log().find("via " + nats_->Url(victim) + ","), std::string::npos);
    nats_->Kill(victim);
    EXPECT_TRUE(LogShows(*alpha, "NATS connection lost")) << alpha->Log();
    EXPECT_TRUE(LogShows(*alpha, "NATS reconnected to nats://")) << alpha->Log();
    // Heartbeats on the plain subject go on while JetStream elects new leaders: nobody
    // is taken for gone, neither by the watcher nor by alpha.
    EXPECT_FALSE(events_.WaitFor(Kind::Lost, "alpha", settings_.Expiry + 1s));
    EXPECT_EQ(members_->Peers(), std::vector<std::string>{"alpha"});
    EXPECT_EQ(alpha->Log().find("peer node watcher lost"), std::string::npos) << alpha->Log();
}

TEST_F(MembershipTest, ANodeThatFallsSilentIsLostAndComesBackWhenItSpeaksAgain) {
    Watch(0);
    auto alpha = StartNode("alpha", nats_->Url(1));
    ASSERT_TRUE(events_.WaitFor(Kind::Joined, "alpha", 5s));
    // Frozen, as if cut off: its connection stays open but nothing comes from it.
    ASSERT_EQ(kill(alpha->Pid(), SIGSTOP), 0);
    const bool lost = events_.WaitFor(Kind::Lost, "alpha", 5s);
    ASSERT_EQ(kill(alpha->Pid(), SIGCONT), 0);
    EXPECT_TRUE(lost);
    EXPECT_TRUE(events_.WaitFor(Kind::Joined, "alpha", 5s));
    EXPECT_EQ(members_->Peers(), std::vector<std::string>{"alpha"});
}

TEST_F(MembershipTest, ANameInUseIsRefusedAndACrashedNodesNameIsFreeAgain) {
    Watch(0);
    auto alpha = StartNode("alpha", nats_->Url(1));
    ASSERT_TRUE(events_.WaitFor(Kind::Joined, "alpha", 5s));
    const auto twin = RunServer(
        {"--bind", "127.0.0.1", "--port", "0", "--cluster", nats_->Url(2), "--node", "alpha"});
    EXPECT_EQ(twin.ExitStatus, 1);
    EXPECT_NE(twin.Errors.find("node name alpha is in use by another server"), std::string::npos)
        << twin.Errors;

    // After a crash the name is free again, for a new incarnation.
    alpha.reset();
    alpha = StartNode("alpha", nats_->Url(2));
    EXPECT_TRUE(LogShows(*alpha, "joined cluster as alpha")) << alpha->Log();
    EXPECT_EQ(members_->Peers(), std::vector<std::string>{"alpha"});
}

TEST(ClusterCommandLine, OneNatsServerIsEnoughWithoutCopies) {
    if (!NatsCluster::Available()) {
        GTEST_SKIP() << "nats-server is not installed (Debian package nats-server)";
    }
    NatsCluster single(1);
    ServerProcess node({"--cluster", single.Url(0), "--node", "solo"});
    EXPECT_TRUE(LogShows(node, "lobby log kept on one NATS server only")) << node.Log();
    EXPECT_TRUE(LogShows(node, "joined cluster as solo via " + single.Url(0) + ", no peers"))
        << node.Log();
}

TEST(ClusterCommandLine, AnUnreachableClusterIsWaitedForAndSignalsStillAct) {
    // A node started before NATS tries again, waiting longer each time; a SIGHUP meanwhile
    // does not kill it (systemctl reload right after a start), and SIGTERM stops it cleanly.
    const auto run = RunServerWithSignals(
        {"--config", "/dev/null", "--bind", "127.0.0.1", "--port", "0", "--cluster",
         "nats://127.0.0.1:1"},
        {{"; trying again in 1 s", SIGHUP}, {"; trying again in 2 s", SIGTERM}});
    EXPECT_EQ(run.ExitStatus, 0) << run.Errors;
    EXPECT_NE(run.Errors.find("cannot join the cluster: cannot connect to nats://127.0.0.1:1"),
              std::string::npos)
        << run.Errors;
    EXPECT_NE(run.Errors.find("stopping"), std::string::npos) << run.Errors;
    EXPECT_EQ(run.Output.find("listening on"), std::string::npos);
}

TEST(ClusterCommandLine, ANodeStartedWithOtherLimitsTakesTheClustersAndSaysSo) {
    if (!NatsCluster::Available()) {
        GTEST_SKIP() << "nats-server is not installed (Debian package nats-server)";
    }
    NatsCluster single(1);
    ServerProcess first({"--cluster", single.Url(0), "--node", "first"});
    ServerProcess same({"--cluster", single.Url(0), "--node", "same"});
    ServerProcess other({"--cluster", single.Url(0), "--node", "other", "--chat-rate", "5"});
    EXPECT_TRUE(LogShows(other, "limits of the cluster used instead of this server's own"))
        << other.Log();
    EXPECT_EQ(same.Log().find("limits of the cluster"), std::string::npos) << same.Log();
}

TEST(ClusterCommandLine, PasswordsInNatsAddressesAreNeverShown) {
    const std::pair<const char*, const char*> cases[] = {
        {"nats://127.0.0.1:4222", "nats://127.0.0.1:4222"},
        {"nats://dorvash:s3cret@10.0.0.1:4222", "nats://***@10.0.0.1:4222"},
        {"tls://token@nats.example:4443", "tls://***@nats.example:4443"},
        {"user:pw@host:4222", "***@host:4222"},
        {"nats://host:4222/path@x", "nats://host:4222/path@x"},
    };
    for (const auto& [url, shown] : cases) {
        EXPECT_EQ(ShownUrl(url), shown) << url;
    }
    // Nor when NATS cannot be reached.
    const auto run = RunServerWithSignals({"--config", "/dev/null", "--bind", "127.0.0.1", "--port",
                                           "0", "--cluster", "nats://dorvash:s3cret@127.0.0.1:1"},
                                          {{"trying again", SIGTERM}});
    EXPECT_EQ(run.ExitStatus, 0);
    EXPECT_NE(run.Errors.find("cannot connect to nats://***@127.0.0.1:1"), std::string::npos)
        << run.Errors;
    EXPECT_EQ(run.Errors.find("s3cret"), std::string::npos) << run.Errors;
}

TEST(ClusterCommandLine, AServerWithoutItsClusterModuleSaysSo) {
    // A copy of the server alone in a folder: neither beside it nor in ../lib/dorvash.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("dorvash-alone-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder / "bin");
    const std::filesystem::path copy = folder / "bin" / "dorvash-server";
    std::filesystem::copy_file(DORVASH_SERVER_PATH, copy);
    const std::filesystem::path errors = folder / "errors";
    const std::string command = copy.string() +
                                " --config /dev/null --bind 127.0.0.1 --port 0 --cluster "
                                "nats://127.0.0.1:1 >/dev/null 2>" +
                                errors.string();
    const int status = std::system(command.c_str());
    std::ifstream in(errors);
    const std::string said((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(WEXITSTATUS(status), 2) << said;
    EXPECT_NE(said.find("dorvash-server: cluster support is not installed ("), std::string::npos)
        << said;
    EXPECT_EQ(WEXITSTATUS(std::system((copy.string() + " --version >/dev/null").c_str())), 0);
    std::filesystem::remove_all(folder);
}

} // namespace
} // namespace dorvash::cluster::test
