#include "NickClaims.h"

#include "NickRules.h"
#include "NodeMembership.h"

#include <thread>

namespace dorvash::cluster {

using namespace std::chrono_literals;

namespace {

// An entry's value: the owner's identity, a newline, the name as its user wrote it.
std::string OwnerOf(const std::string& value) {
    return value.substr(0, value.find('\n'));
}

} // namespace

BucketConfig NickBucket(int replicas) {
    return {"dorvash_names", std::chrono::milliseconds(0), replicas};
}

NickClaims::NickClaims(KvBucket& bucket, std::string owner,
                       std::function<bool(const std::string& owner)> ownerLive,
                       std::chrono::milliseconds settle, std::chrono::milliseconds patience)
    : bucket_(bucket), owner_(std::move(owner)), ownerLive_(std::move(ownerLive)), settle_(settle),
      patience_(patience) {}

std::optional<std::string> NickClaims::Claim(std::string_view wanted) {
    try {
        return server::MakeNick(wanted,
                                [this](std::string_view name) { return !ClaimExact(name); });
    } catch (const ClusterError&) {
        return std::nullopt;
    }
}

bool NickClaims::ClaimExact(std::string_view name) {
    const std::string key = HexKey(server::FoldCase(name));
    const auto deadline = std::chrono::steady_clock::now() + patience_;
    for (;;) {
        try {
            return TryOnce(key, name);
        } catch (const ClusterError&) {
            // A NATS node down or a leader being elected: ask again until patience runs out.
            if (std::chrono::steady_clock::now() >= deadline) {
                throw;
            }
            std::this_thread::sleep_for(100ms);
        }
    }
}

bool NickClaims::TryOnce(const std::string& key, std::string_view name) {
    const std::string value = owner_ + "\n" + std::string(name);
    std::uint64_t revision = 0;
    // A name never used takes one write; only a conflict costs the read.
    bool written = bucket_.WriteIf(key, value, 0, &revision);
    if (!written) {
        const std::optional<KvRecord> last = bucket_.Last(key);
        if (last && !last->Deleted) {
            const std::string holder = OwnerOf(last->Value);
            const bool young = std::chrono::system_clock::now() - last->Written < settle_;
            if (holder != owner_ && (young || ownerLive_(holder))) {
                return false;
            }
            std::lock_guard lock(mutex_);
            if (holder == owner_ && held_.count(key) != 0) {
                return false; // one of our own users has it
            }
        }
        // Someone wrote between our read and our write: their claim stands.
        written = bucket_.WriteIf(key, value, last ? last->Revision : 0, &revision);
    }
    if (written) {
        std::lock_guard lock(mutex_);
        held_[key] = {revision, std::string(name)};
    }
    return written;
}

void NickClaims::Release(std::string_view name) {
    const std::string key = HexKey(server::FoldCase(name));
    std::uint64_t revision = 0;
    {
        std::lock_guard lock(mutex_);
        const auto found = held_.find(key);
        if (found == held_.end()) {
            return;
        }
        revision = found->second.Revision;
        held_.erase(found);
    }
    try {
        // Only our own claim: a name taken over meanwhile stays with its new owner.
        bucket_.DeleteIf(key, revision);
    } catch (const ClusterError&) {
        // Unreachable now; the entry names this node, and others take it over once this
        // node is gone.
    }
}

void NickClaims::ReleaseAll() {
    std::map<std::string, Held> held;
    {
        std::lock_guard lock(mutex_);
        held.swap(held_);
    }
    for (const auto& [key, claim] : held) {
        try {
            bucket_.DeleteIf(key, claim.Revision);
        } catch (const ClusterError&) {
        }
    }
}

std::vector<std::string> NickClaims::TakenOver() {
    std::map<std::string, Held> held;
    {
        std::lock_guard lock(mutex_);
        held = held_;
    }
    std::vector<std::string> lost;
    for (const auto& [key, claim] : held) {
        try {
            const std::optional<KvRecord> last = bucket_.Last(key);
            if (last && last->Revision != claim.Revision && !last->Deleted &&
                OwnerOf(last->Value) != owner_) {
                lost.push_back(claim.Name);
                std::lock_guard lock(mutex_);
                held_.erase(key);
            }
        } catch (const ClusterError&) {
            // Asked again on the next reconnect.
        }
    }
    return lost;
}

} // namespace dorvash::cluster
