#pragma once
// Nicknames unique across every node, without regard to case. Each name in use is one
// entry of a shared bucket, keyed by the case-folded name, holding its owner node. A claim
// is one conditional write (it succeeds only if the entry is still what the claimer read),
// so of two nodes claiming one free name at the same moment exactly one gets it; the other
// numbers the name the way a single server numbers a taken one. A name whose owner node is
// gone, or that its owner released, can be claimed again.

#include "ClusterBus.h"

#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dorvash::cluster {

BucketConfig NickBucket(int replicas);

class NickClaims {
public:
    // `owner`: this node's identity text; `ownerLive` tells whether another owner is alive.
    // A claim younger than `settle` stands even when its owner is not known to be alive: a
    // node that just started may not have been heard from yet.
    // `patience`: how long one claim keeps retrying while JetStream elects a new leader
    // (5 to 8 s were seen after killing the leader's NATS server). Claims block: call them
    // off the server's network thread.
    NickClaims(KvBucket& bucket, std::string owner,
               std::function<bool(const std::string& owner)> ownerLive,
               std::chrono::milliseconds settle = std::chrono::milliseconds(3000),
               std::chrono::milliseconds patience = std::chrono::milliseconds(20000));
    NickClaims(const NickClaims&) = delete;
    NickClaims& operator=(const NickClaims&) = delete;

    // The name a user wanting `wanted` gets, now held by this node: `wanted` made valid
    // and, when taken anywhere, numbered. None when the cluster could not be asked.
    std::optional<std::string> Claim(std::string_view wanted);
    // Takes exactly `name` (already valid); false when someone else holds it. Throws
    // ClusterError when the cluster could not be asked.
    bool ClaimExact(std::string_view name);
    // Gives the name back, if this node still holds it.
    void Release(std::string_view name);
    // Gives back every name this node holds (a clean stop).
    void ReleaseAll();
    // The names this node held but another node has taken over meanwhile (it was cut off
    // long enough to be taken for gone), now dropped from what it holds. Names it could not
    // check stay held. For after a reconnect: their users need new names.
    std::vector<std::string> TakenOver();

private:
    bool TryOnce(const std::string& key, std::string_view name);

    KvBucket& bucket_;
    const std::string owner_;
    std::function<bool(const std::string&)> ownerLive_;
    const std::chrono::milliseconds settle_;
    const std::chrono::milliseconds patience_;
    std::mutex mutex_;
    struct Held {
        std::uint64_t Revision = 0;
        std::string Name;
    };
    // Folded-name key -> our claim.
    std::map<std::string, Held> held_;
};

} // namespace dorvash::cluster
