// SPDX-License-Identifier: GPL-3.0-or-later
#include "NodeMembership.h"

#include <algorithm>
#include <random>

namespace dorvash::cluster {

using namespace std::chrono_literals;

// Writes two digits for each byte, high half first, so "n1" (bytes 6e 31) becomes "6e31".
// FromHexKey undoes it.
std::string HexKey(std::string_view text) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string key;
    for (const char c : text) {
        // Plain char may be signed: without the cast a byte of 0x80 or more would shift to a
        // negative index into kDigits.
        const auto byte = static_cast<unsigned char>(c);
        key.push_back(kDigits[byte >> 4]);
        key.push_back(kDigits[byte & 0xF]);
    }
    return key;
}

// Returns empty for an odd length or for anything but lowercase hex digits, so "6E31" is refused
// as a whole. An empty key gives the same result, and Apply skips both.
std::string FromHexKey(std::string_view key) {
    const auto digit = [](char c) -> int {
        if (c >= '0' && c <= '9') {
            return c - '0';
        }
        if (c >= 'a' && c <= 'f') {
            return c - 'a' + 10;
        }
        return -1;
    };
    std::string text;
    // Testing i + 1 keeps an odd last digit from pairing with a byte past the end; the return
    // below then refuses such a key.
    for (std::size_t i = 0; i + 1 < key.size(); i += 2) {
        const int high = digit(key[i]);
        const int low = digit(key[i + 1]);
        if (high < 0 || low < 0) {
            return {};
        }
        text.push_back(static_cast<char>(high * 16 + low));
    }
    return key.size() % 2 == 0 ? text : std::string();
}

// The incarnation is the 16 hex digits of 64 random bits, in the machine's byte order, which does
// not matter because incarnations are only compared for equality. Holding neither "/" nor "|", it
// can be cut off the end of an identity or a heartbeat.
NodeId NewNodeId(std::string name) {
    std::random_device random;
    const std::uint64_t value = (std::uint64_t{random()} << 32) | random();
    return {std::move(name),
            HexKey(std::string_view(reinterpret_cast<const char*>(&value), sizeof value))};
}

BucketConfig MembershipBucket(const MembershipSettings& settings, int replicas) {
    return {"dorvash_nodes", settings.Expiry, replicas};
}

namespace {

constexpr const char* kBeatSubject = "dorvash.nodes";

} // namespace

NodeMembership::NodeMembership(ClusterBus& bus, KvBucket& bucket, NodeId self,
                               MembershipSettings settings,
                               std::function<void(const MemberEvent&)> onEvent)
    : bus_(bus), bucket_(bucket), self_(std::move(self)), key_(HexKey(self_.Name)),
      settings_(settings), onEvent_(std::move(onEvent)), ownEcho_(Clock::now()) {
    // Must come before the first heartbeat: once this node writes the entry itself, a changed
    // revision no longer points to another server.
    RefuseNameInUse();
    watcher_ = bucket_.WatchAll();
    beats_ = bus_.Subscribe(
        kBeatSubject, [this](const std::string&, std::string_view payload) { OnBeat(payload); });
    // Started last, because Run uses the watcher and the other members from its first turn.
    thread_ = std::thread([this] { Run(); });
}

NodeMembership::~NodeMembership() {
    stopping_ = true;
    // Joining before the goodbye means no heartbeat of this run is sent after its "leave", which
    // would make the others add the node again.
    thread_.join();
    beats_.reset();
    try {
        bus_.Publish(kBeatSubject, "leave|" + self_.Name + "|" + self_.Incarnation);
    } catch (const ClusterError&) {
    }
    // Tried apart from the publish, so a failed goodbye does not keep the entry from being
    // deleted.
    try {
        bucket_.Delete(key_);
    } catch (const ClusterError&) {
        // Gone from NATS anyway: the entry expires.
    }
}

// Compares the entry's revision across one and a half heartbeats, 1500 ms by default, long enough
// for a running server to write at least once. With no entry, or a deleted one, it returns without
// waiting.
void NodeMembership::RefuseNameInUse() {
    const std::optional<KvRecord> before = bucket_.Last(key_);
    if (!before || before->Deleted) {
        return;
    }
    // A server still running under this name rewrites its entry every heartbeat; one that
    // crashed has stopped, and its entry is about to expire.
    std::this_thread::sleep_for(settings_.Heartbeat + settings_.Heartbeat / 2);
    const std::optional<KvRecord> after = bucket_.Last(key_);
    if (after && !after->Deleted && after->Revision != before->Revision) {
        throw NodeNameInUse("node name " + self_.Name + " is in use by another server");
    }
}

bool NodeMembership::WaitReady(std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    // The predicate covers a ready_ set before the wait began as well as spurious wakeups.
    return readyChanged_.wait_for(lock, timeout, [this] { return ready_; });
}

std::vector<std::string> NodeMembership::Peers() const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> names;
    for (const auto& [name, member] : members_) {
        names.push_back(name);
    }
    return names;
}

bool NodeMembership::IsLive(const std::string& nodeIdText) const {
    // Splits at the last slash, so a name may hold slashes itself: "a/b/0f" is name "a/b",
    // incarnation "0f".
    const auto slash = nodeIdText.rfind('/');
    if (slash == std::string::npos) {
        return false;
    }
    const std::string name = nodeIdText.substr(0, slash);
    const std::string incarnation = nodeIdText.substr(slash + 1);
    // This node is never in members_, since Apply and OnBeat leave out its name. An earlier run
    // under the same name counts as gone.
    if (name == self_.Name) {
        return incarnation == self_.Incarnation;
    }
    std::lock_guard lock(mutex_);
    const auto found = members_.find(name);
    return found != members_.end() && found->second.Incarnation == incarnation;
}

void NodeMembership::Run() {
    auto nextBeat = Clock::now();
    while (!stopping_) {
        if (Clock::now() >= nextBeat) {
            Beat();
            // Counted from the end of the beat, so a slow one delays the next instead of causing a
            // burst.
            nextBeat = Clock::now() + settings_.Heartbeat;
        }
        try {
            if (!watcher_) {
                watcher_ = bucket_.WatchAll();
            }
            KvChange change;
            // The short wait bounds each turn, so that heartbeats, expiry and stopping_ are looked
            // at even when nothing changes.
            switch (watcher_->Next(100ms, change)) {
            case KvWatcher::Result::Change:
                Apply(change);
                break;
            case KvWatcher::Result::InitialDone: {
                std::lock_guard lock(mutex_);
                ready_ = true;
                readyChanged_.notify_all();
                break;
            }
            case KvWatcher::Result::Nothing:
                break;
            }
        } catch (const ClusterError&) {
            // The next turn opens a new watcher; the pause keeps a lasting failure from spinning
            // the loop.
            watcher_.reset();
            std::this_thread::sleep_for(100ms);
        }
        // Our own heartbeat always comes back through a working watcher: when it has not
        // for the expiry, start a new watcher.
        if (watcher_ && Clock::now() - ownEcho_ > settings_.Expiry) {
            watcher_.reset();
            // Gives the new watcher a full expiry to show our heartbeat; otherwise it would be
            // replaced on the next turn.
            ownEcho_ = Clock::now();
        }
        ExpireOld();
    }
}

void NodeMembership::Beat() {
    try {
        bucket_.PutNoWait(key_, self_.Incarnation);
        bus_.Publish(kBeatSubject, "beat|" + self_.Name + "|" + self_.Incarnation);
    } catch (const ClusterError&) {
        // NATS away: the others will miss this node, as they should.
    }
}

void NodeMembership::Apply(const KvChange& change) {
    const std::string name = FromHexKey(change.Key);
    if (name.empty()) {
        return;
    }
    if (name == self_.Name) {
        // Only this run's value counts as the echo, not an entry left by an earlier run.
        if (!change.Deleted && change.Value == self_.Incarnation) {
            ownEcho_ = Clock::now();
        }
        return;
    }
    if (change.Deleted) {
        Seen(name, {}, {});
        return;
    }
    // Written comes from another clock, which may be ahead of ours, so a negative age is raised to
    // zero.
    const auto age = std::max(std::chrono::system_clock::duration::zero(),
                              std::chrono::system_clock::now() - change.Written);
    // An empty value must not reach Seen, which would take it for a leave.
    if (age < settings_.Expiry && !change.Value.empty()) {
        Seen(name, change.Value, std::chrono::duration_cast<Clock::duration>(age));
    }
}

void NodeMembership::OnBeat(std::string_view payload) {
    const auto first = payload.find('|');
    const auto last = payload.rfind('|');
    // Needs two separate bars, as in "beat|n1|0f"; with fewer the payload is dropped.
    if (first == std::string_view::npos || first == last) {
        return;
    }
    const std::string_view kind = payload.substr(0, first);
    const std::string name(payload.substr(first + 1, last - first - 1));
    const std::string incarnation(payload.substr(last + 1));
    if (name.empty() || name == self_.Name || incarnation.empty()) {
        return;
    }
    if (kind == "beat") {
        Seen(name, incarnation, {});
    } else if (kind == "leave") {
        // Only that run's goodbye: a restart under the name may already be here.
        std::unique_lock lock(mutex_);
        const auto found = members_.find(name);
        if (found != members_.end() && found->second.Incarnation == incarnation) {
            // Seen locks mutex_ itself, and a std::mutex cannot be locked twice by one thread.
            lock.unlock();
            Seen(name, {}, {});
        }
    }
}

// Changes members_ under the lock but emits only after releasing it, since Emit takes the same
// mutex. A leave of an unknown name causes no event.
void NodeMembership::Seen(const std::string& name, const std::string& incarnation,
                          Clock::duration age) {
    std::vector<MemberEvent::Kind> events;
    {
        std::lock_guard lock(mutex_);
        const auto found = members_.find(name);
        if (incarnation.empty()) {
            if (found != members_.end()) {
                members_.erase(found);
                events.push_back(MemberEvent::Kind::Lost);
            }
        } else {
            // Backdating keeps a replayed entry from looking fresh: one written 2 s ago has 1 s
            // left of a 3 s expiry.
            const Member seen{incarnation, Clock::now() - age};
            if (found == members_.end()) {
                members_.emplace(name, seen);
                events.push_back(MemberEvent::Kind::Joined);
            } else if (found->second.Incarnation != incarnation) {
                // Restarted under the same name before its old entry expired.
                found->second = seen;
                events = {MemberEvent::Kind::Lost, MemberEvent::Kind::Joined};
            } else {
                // Bucket and subject report the same node separately, so an older report arriving
                // late must not move LastSeen back.
                found->second.LastSeen = std::max(found->second.LastSeen, seen.LastSeen);
            }
        }
    }
    for (const auto kind : events) {
        Emit(kind, name);
    }
}

// Applies to members from either source, and runs even while the watcher is down, when beats on
// the subject can still keep a node listed.
void NodeMembership::ExpireOld() {
    std::vector<std::string> lost;
    {
        std::lock_guard lock(mutex_);
        const auto now = Clock::now();
        for (auto it = members_.begin(); it != members_.end();) {
            if (now - it->second.LastSeen > settings_.Expiry) {
                lost.push_back(it->first);
                it = members_.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (const std::string& name : lost) {
        Emit(MemberEvent::Kind::Lost, name);
    }
}

void NodeMembership::Emit(MemberEvent::Kind kind, const std::string& node) {
    bool ready = false;
    {
        std::lock_guard lock(mutex_);
        ready = ready_;
    }
    // The nodes already there when this one came are its starting view, not news.
    if (ready && onEvent_) {
        // A mutex of its own, so onEvent_ may call Peers or IsLive, which lock mutex_. The
        // callback should be quick: on Run's thread it holds up the next heartbeat.
        std::lock_guard lock(emitting_);
        onEvent_({kind, node});
    }
}

} // namespace dorvash::cluster
