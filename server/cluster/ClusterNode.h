// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One dorvash-server's place in a cluster: its NATS connection and its heartbeat among the
// other nodes.

#include "ClusterBus.h"
#include "NodeMembership.h"

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace dorvash::cluster {

// Three copies of the cluster's state, so that it outlives one NATS node.
inline constexpr int kReplicas = 3;
inline constexpr std::chrono::seconds kJoinPatience{10};

struct ClusterSettings {
    std::vector<std::string> Urls;
    std::string NodeName;
    MembershipSettings Membership;
};

class ClusterNode {
public:
    // Connects and registers the node; throws ClusterError when NATS or JetStream cannot be
    // reached. `notice` gets one log line per cluster event, on any thread.
    ClusterNode(const ClusterSettings& settings, std::function<void(const std::string&)> notice);
    // Leaves, so the others see it go at once.
    ~ClusterNode();
    ClusterNode(const ClusterNode&) = delete;
    ClusterNode& operator=(const ClusterNode&) = delete;

    // "joined cluster as NODE via URL, peers: A, B" (or "no peers").
    std::string JoinedLine() const;
    const NodeId& Self() const { return self_; }
    NodeMembership& Members() { return *members_; }
    ClusterBus& Bus() { return *bus_; }

private:
    void Join(const ClusterSettings& settings);
    std::unique_ptr<KvBucket> Open(const BucketConfig& wanted);

    NodeId self_;
    std::function<void(const std::string&)> notice_;
    std::unique_ptr<ClusterBus> bus_;
    std::unique_ptr<KvBucket> nodesBucket_;
    std::unique_ptr<NodeMembership> members_;
};

} // namespace dorvash::cluster
