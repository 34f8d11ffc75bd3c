// Nickname claims per second through a three-node NATS cluster with JetStream, started here
// on 127.0.0.1: free names from one connection, from one connection per NATS node, and
// every name wanted by three nodes at once. Run by hand: cluster_claim_rate [names]
#include "NatsCluster.h"
#include "NickClaims.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <latch>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace dorvash::cluster;
using namespace std::chrono_literals;

namespace {

struct Node {
    std::unique_ptr<ClusterBus> Bus;
    std::unique_ptr<KvBucket> Bucket;
    std::unique_ptr<NickClaims> Claims;
};

Node Connect(const std::string& url, const std::string& owner) {
    Node node;
    node.Bus = std::make_unique<ClusterBus>(BusOptions{{url}, owner, 2000ms, nullptr});
    node.Bucket = node.Bus->OpenBucket(NickBucket(3));
    node.Claims =
        std::make_unique<NickClaims>(*node.Bucket, owner, [](const std::string&) { return true; });
    return node;
}

// Runs `threads` threads per node, each claiming its share of `names`; claims per second.
double Run(std::vector<Node>& nodes, int threads, int names, const std::string& prefix,
           bool contended) {
    std::latch start(static_cast<std::ptrdiff_t>(nodes.size()) * threads + 1);
    std::vector<std::thread> workers;
    for (std::size_t n = 0; n < nodes.size(); ++n) {
        for (int t = 0; t < threads; ++t) {
            workers.emplace_back([&, n, t] {
                start.arrive_and_wait();
                for (int i = t; i < names; i += threads) {
                    // Contended: every node wants the same names; else each its own.
                    const std::string name =
                        prefix + (contended ? "" : std::to_string(n) + "n") + std::to_string(i);
                    if (!nodes[n].Claims->Claim(name)) {
                        std::fprintf(stderr, "claim failed\n");
                        std::exit(1);
                    }
                }
            });
        }
    }
    const auto begun = std::chrono::steady_clock::now();
    start.arrive_and_wait();
    for (auto& worker : workers) {
        worker.join();
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - begun).count();
    return static_cast<double>(names) * static_cast<double>(nodes.size()) / seconds;
}

} // namespace

int main(int argc, char** argv) {
    const int names = argc > 1 ? std::atoi(argv[1]) : 600;
    if (!test::NatsCluster::Available() || names <= 0) {
        std::fprintf(stderr, "needs /usr/sbin/nats-server and a positive count\n");
        return 1;
    }
    test::NatsCluster nats(3);
    std::vector<Node> one;
    one.push_back(Connect(nats.Url(0), "solo/1"));
    std::vector<Node> three;
    for (int i = 0; i < 3; ++i) {
        three.push_back(Connect(nats.Url(i), "node" + std::to_string(i) + "/1"));
    }
    std::printf("%-48s %10s\n", "case", "claims/s");
    std::printf("%-48s %10.0f\n", "1 connection, 1 thread, free names",
                Run(one, 1, names, "a", false));
    std::printf("%-48s %10.0f\n", "1 connection, 8 threads, free names",
                Run(one, 8, names, "b", false));
    std::printf("%-48s %10.0f\n", "3 connections x 8 threads, free names",
                Run(three, 8, names, "c", false));
    std::printf("%-48s %10.0f\n", "3 connections x 8 threads, same names (race)",
                Run(three, 8, names, "d", true));
    return 0;
}
