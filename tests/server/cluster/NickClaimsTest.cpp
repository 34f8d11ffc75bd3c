// Nicknames claimed through different NATS connections at once stay unique, case folded.
#include "NickClaims.h"
#include "ClusterFixture.h"
#include "NickRules.h"

#include <iostream>
#include <latch>
#include <set>
#include <thread>

namespace dorvash::cluster::test {
namespace {

using namespace std::chrono_literals;

// One node's claims on its own connection to its own NATS server.
struct Claimer {
    std::unique_ptr<ClusterBus> Bus;
    std::unique_ptr<KvBucket> Bucket;
    std::unique_ptr<NickClaims> Claims;
};

class NickClaimsTest : public ClusterTest {
protected:
    // `settle`: how young a claim of an owner not known to be alive still stands.
    Claimer Make(const std::string& owner, std::vector<std::string> urls,
                 std::chrono::milliseconds settle = 0ms) {
        Claimer c;
        c.Bus = Connect(std::move(urls));
        c.Bucket = c.Bus->OpenBucket(NickBucket(3));
        c.Claims = std::make_unique<NickClaims>(
            *c.Bucket, owner, [this](const std::string& o) { return dead_.count(o) == 0; }, settle);
        return c;
    }

    std::set<std::string> dead_;
};

TEST_F(NickClaimsTest, SimultaneousClaimsOfOneNameGiveOneTheNameAndTheOthersNumbers) {
    // Three nodes on three NATS servers; each name wanted by all three at once, in
    // different letter case.
    std::vector<Claimer> nodes;
    for (int i = 0; i < 3; ++i) {
        nodes.push_back(Make("node" + std::to_string(i) + "/1", {nats_->Url(i)}));
    }
    constexpr int kNames = 60;
    constexpr int kThreadsPerNode = 6;
    std::vector<std::vector<std::string>> got(3, std::vector<std::string>(kNames));
    std::latch start(3 * kThreadsPerNode);
    std::vector<std::thread> threads;
    for (int n = 0; n < 3; ++n) {
        for (int t = 0; t < kThreadsPerNode; ++t) {
            threads.emplace_back([&, n, t] {
                start.arrive_and_wait();
                for (int i = t; i < kNames; i += kThreadsPerNode) {
                    std::string wanted = "Racer" + std::to_string(i) + "x";
                    if (n == 1) {
                        wanted = server::FoldCase(wanted);
                    } else if (n == 2) {
                        wanted[0] = 'r';
                        wanted.back() = 'X';
                    }
                    got[n][i] = nodes[n].Claims->Claim(wanted).value_or("(none)");
                }
            });
        }
    }
    for (auto& thread : threads) {
        thread.join();
    }
    std::set<std::string> all;
    for (int i = 0; i < kNames; ++i) {
        const std::string base = server::FoldCase("Racer" + std::to_string(i) + "x");
        std::set<std::string> forName;
        for (int n = 0; n < 3; ++n) {
            forName.insert(server::FoldCase(got[n][i]));
            all.insert(server::FoldCase(got[n][i]));
        }
        EXPECT_EQ(forName, (std::set<std::string>{base, base + "1", base + "2"}))
            << got[0][i] << " " << got[1][i] << " " << got[2][i];
    }
    EXPECT_EQ(all.size(), 3u * kNames);
}

TEST_F(NickClaimsTest, ReleasedNamesAndNamesOfDeadNodesCanBeTakenAgain) {
    Claimer a = Make("a/1", {nats_->Url(0)});
    Claimer b = Make("b/1", {nats_->Url(1)});
    Claimer c = Make("c/1", {nats_->Url(2)});

    ASSERT_EQ(a.Claims->Claim("Kestrel"), "Kestrel");
    EXPECT_EQ(b.Claims->Claim("KESTREL"), "KESTREL1");
    // The same node's second user wanting the name is numbered too.
    EXPECT_EQ(a.Claims->Claim("kestrel"), "kestrel2");
    a.Claims->Release("Kestrel");
    EXPECT_TRUE(b.Claims->ClaimExact("kestrel"));
    EXPECT_FALSE(c.Claims->ClaimExact("Kestrel"));

    // A name whose owner is gone is free; the old owner's late release leaves it alone.
    ASSERT_EQ(a.Claims->Claim("Osprey"), "Osprey");
    EXPECT_FALSE(b.Claims->ClaimExact("Osprey"));
    dead_.insert("a/1");
    EXPECT_TRUE(b.Claims->ClaimExact("Osprey"));
    ASSERT_TRUE(a.Claims->ClaimExact("Wren"));
    EXPECT_EQ(a.Claims->TakenOver(), std::vector<std::string>{"Osprey"});
    a.Claims->Release("Osprey");
    EXPECT_FALSE(c.Claims->ClaimExact("osprey"));
    EXPECT_EQ(a.Claims->TakenOver(), std::vector<std::string>{});

    // A fresh claim by a node not heard from yet stands; once settled, it is free.
    Claimer late = Make("late/1", {nats_->Url(1)}, 1500ms);
    dead_.insert("c/1");
    ASSERT_TRUE(c.Claims->ClaimExact("Plover"));
    EXPECT_FALSE(late.Claims->ClaimExact("plover"));
    std::this_thread::sleep_for(1500ms);
    EXPECT_TRUE(late.Claims->ClaimExact("plover"));
    dead_.erase("c/1");

    // A clean stop gives every name back.
    ASSERT_TRUE(c.Claims->ClaimExact("Heron"));
    ASSERT_TRUE(c.Claims->ClaimExact("Egret"));
    c.Claims->ReleaseAll();
    EXPECT_TRUE(a.Claims->ClaimExact("heron"));
    EXPECT_TRUE(a.Claims->ClaimExact("egret"));
}

TEST_F(NickClaimsTest, ClaimsGoOnWhenTheirNatsServerDies) {
    Claimer a = Make("a/1", nats_->Urls());
    Claimer b = Make("b/1", nats_->Urls());
    for (int i = 0; i < 5; ++i) {
        ASSERT_EQ(a.Claims->Claim("Before" + std::to_string(i)), "Before" + std::to_string(i));
    }
    // Kill the server `a` talks to: it reconnects to another, and JetStream keeps the names
    // on the two left.
    const std::string url = a.Bus->ConnectedUrl();
    int victim = 0;
    while (nats_->Url(victim) != url && victim < 2) {
        ++victim;
    }
    ASSERT_EQ(nats_->Url(victim), url);
    nats_->Kill(victim);
    const auto killed = std::chrono::steady_clock::now();
    EXPECT_EQ(a.Claims->Claim("After"), "After");
    std::cout << "first claim after the kill took "
              << std::chrono::duration_cast<std::chrono::milliseconds>(
                     std::chrono::steady_clock::now() - killed)
                     .count()
              << " ms\n";
    for (int i = 0; i < 5; ++i) {
        const std::string name = "After" + std::to_string(i);
        EXPECT_EQ(a.Claims->Claim(name), name);
        EXPECT_EQ(b.Claims->Claim(name), name + "1");
        EXPECT_EQ(b.Claims->Claim("before" + std::to_string(i)),
                  "before" + std::to_string(i) + "1");
    }
    EXPECT_NE(a.Bus->ConnectedUrl(), url);
}

} // namespace
} // namespace dorvash::cluster::test
