// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Which dorvash-server nodes are alive: each node keeps one entry (its name, value its
// incarnation) in a bucket whose entries expire, and rewrites it every heartbeat. A node
// that stops writing is taken for gone once no heartbeat came for the expiry; a node that
// stops cleanly deletes its entry, which the others see at once.
//
// Each heartbeat also goes out on a plain subject, which keeps flowing while JetStream
// elects a new leader for the bucket (some seconds after a NATS server dies):
//   subject "dorvash.nodes", payload ("beat" | "leave") "|" name "|" incarnation

#include "ClusterBus.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace dorvash::cluster {

struct MembershipSettings {
    std::chrono::milliseconds Heartbeat{1000};
    // Also the bucket's entry lifetime.
    std::chrono::milliseconds Expiry{3000};
};

struct MemberEvent {
    enum class Kind { Joined, Lost };
    Kind What = Kind::Joined;
    std::string Node;
};

// A node's identity for one run: its name, and a random incarnation that tells a restart
// with the same name from the run before.
struct NodeId {
    std::string Name;
    std::string Incarnation;
    std::string Text() const { return Name + "/" + Incarnation; }
};

NodeId NewNodeId(std::string name);

// The bucket every node shares.
BucketConfig MembershipBucket(const MembershipSettings& settings, int replicas);

class NodeMembership {
public:
    // Starts heartbeating into `bucket` and on `bus`, and watching both. `onEvent` runs on
    // a thread of the cluster layer (one at a time), for other nodes only. Throws ClusterError when
    // a running server already uses this name (after watching its entry for a heartbeat and a
    // half).
    NodeMembership(ClusterBus& bus, KvBucket& bucket, NodeId self, MembershipSettings settings,
                   std::function<void(const MemberEvent&)> onEvent);
    // Deletes this node's entry, so the others see it leave at once.
    ~NodeMembership();
    NodeMembership(const NodeMembership&) = delete;
    NodeMembership& operator=(const NodeMembership&) = delete;

    // Waits at most `timeout` for the entries already stored; false when they did not come.
    bool WaitReady(std::chrono::milliseconds timeout);
    // Other live nodes by name, sorted.
    std::vector<std::string> Peers() const;
    // Whether the node of this identity (NodeId::Text) is alive, this one included.
    bool IsLive(const std::string& nodeIdText) const;

private:
    using Clock = std::chrono::steady_clock;
    struct Member {
        std::string Incarnation;
        Clock::time_point LastSeen;
    };

    void RefuseNameInUse();
    void Run();
    void Beat();
    void Apply(const KvChange& change);
    void OnBeat(std::string_view payload);
    // A heartbeat of `name` from `age` ago; a leave when `incarnation` is empty.
    void Seen(const std::string& name, const std::string& incarnation, Clock::duration age);
    void ExpireOld();
    void Emit(MemberEvent::Kind kind, const std::string& node);

    ClusterBus& bus_;
    KvBucket& bucket_;
    const NodeId self_;
    const std::string key_;
    const MembershipSettings settings_;
    std::function<void(const MemberEvent&)> onEvent_;
    std::unique_ptr<KvWatcher> watcher_;
    mutable std::mutex mutex_;
    std::condition_variable readyChanged_;
    bool ready_ = false;
    std::map<std::string, Member> members_;
    Clock::time_point ownEcho_;
    std::atomic<bool> stopping_{false};
    // Events go out one at a time, whichever thread noticed them.
    std::mutex emitting_;
    std::thread thread_;
    std::unique_ptr<Subscription> beats_;
};

// Bucket keys allow few bytes: names are written as lowercase hex.
std::string HexKey(std::string_view text);
std::string FromHexKey(std::string_view key);

} // namespace dorvash::cluster
