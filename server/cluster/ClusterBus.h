// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One connection to a NATS cluster, wrapped so that every C handle has exactly one owner.
// Callbacks (subscriptions, connection notices) run on the NATS client's own threads.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

struct __natsConnection;
struct __natsSubscription;
struct __jsCtx;
struct __kvStore;
struct __kvWatcher;

namespace dorvash::cluster {

// A failure to reach NATS or JetStream; what() says what and why.
class ClusterError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Another running server already holds this node's name: waiting does not help.
class NodeNameInUse : public ClusterError {
public:
    using ClusterError::ClusterError;
};

// Runs `attempt` again while it throws ClusterError, for at most `patience`: JetStream that
// is still electing its leaders (a cluster started together with its servers, a new bucket,
// a busy machine) refuses for a moment. `notice` hears of each retry. NodeNameInUse and the
// last error go through.
void Patiently(const std::function<void()>& attempt, std::chrono::milliseconds patience,
               const std::function<void(const std::string&)>& notice);

// `url` fit for a log: a user name and password in it become "***".
std::string ShownUrl(std::string_view url);

struct BusOptions {
    std::vector<std::string> Urls;
    // Shown by the NATS server for this connection.
    std::string Name;
    std::chrono::milliseconds RequestTimeout{2000};
    // Connection notices ("NATS connection lost", "NATS reconnected to URL").
    std::function<void(const std::string&)> Notice;
};

struct BucketConfig {
    std::string Name;
    // Entries older than this vanish; zero keeps them.
    std::chrono::milliseconds Ttl{0};
    int Replicas = 1;
};

// The latest record of one key.
struct KvRecord {
    std::string Value;
    std::uint64_t Revision = 0;
    bool Deleted = false;
    std::chrono::system_clock::time_point Written;
};

struct StreamConfig {
    std::string Name;
    // The one subject the stream stores.
    std::string Subject;
    int Replicas = 1;
};

// One message read from a stream.
struct StreamMessage {
    std::string_view Data;
    // Its place in the stream, from 1.
    std::uint64_t Position = 0;
    // When the stream stored it, nanoseconds since the epoch.
    std::int64_t WrittenNs = 0;
};

// A change seen by a watcher.
struct KvChange {
    std::string Key;
    std::string Value;
    bool Deleted = false;
    std::chrono::system_clock::time_point Written;
};

class KvWatcher {
public:
    explicit KvWatcher(__kvWatcher* watcher);
    ~KvWatcher();
    KvWatcher(const KvWatcher&) = delete;
    KvWatcher& operator=(const KvWatcher&) = delete;

    enum class Result { Change, InitialDone, Nothing };
    // Waits at most `timeout` for the next change; InitialDone once the stored entries are
    // through. Throws ClusterError when the watcher broke.
    Result Next(std::chrono::milliseconds timeout, KvChange& change);

private:
    __kvWatcher* watcher_;
};

class KvBucket {
public:
    KvBucket(__natsConnection* connection, __jsCtx* js, __kvStore* store, std::string name);
    ~KvBucket();
    KvBucket(const KvBucket&) = delete;
    KvBucket& operator=(const KvBucket&) = delete;

    const std::string& Name() const { return name_; }
    // The latest record of `key`, none when it was never written (or expired).
    std::optional<KvRecord> Last(const std::string& key);
    // Writes `value` only if the key's latest revision is `expected` (0: never written).
    // False when another write came first; throws ClusterError when it cannot tell.
    bool WriteIf(const std::string& key, std::string_view value, std::uint64_t expected,
                 std::uint64_t* revision = nullptr);
    // Deletes `key` only if its latest revision is still `expected`.
    bool DeleteIf(const std::string& key, std::uint64_t expected);
    // Sends the write without waiting for it to be stored: for heartbeats, which must not
    // hold up their sender while NATS is away.
    void PutNoWait(const std::string& key, std::string_view value);
    void Delete(const std::string& key);
    std::unique_ptr<KvWatcher> WatchAll();

private:
    bool Publish(const std::string& key, std::string_view value, std::uint64_t expected,
                 bool deletion, std::uint64_t* revision);

    __natsConnection* connection_;
    __jsCtx* js_;
    __kvStore* store_;
    std::string name_;
};

class Subscription {
public:
    struct Handler;
    Subscription(__natsSubscription* subscription, std::unique_ptr<Handler> handler);
    ~Subscription();
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;

private:
    __natsSubscription* subscription_;
    std::unique_ptr<Handler> handler_;
};

class ClusterBus {
public:
    // Connects to the first reachable URL; throws ClusterError when none answers.
    explicit ClusterBus(BusOptions options);
    ~ClusterBus();
    ClusterBus(const ClusterBus&) = delete;
    ClusterBus& operator=(const ClusterBus&) = delete;

    std::string ConnectedUrl() const;
    void Publish(const std::string& subject, std::string_view data);
    // Delivers each message on `subject` (wildcards allowed) to `onMessage`.
    std::unique_ptr<Subscription>
    Subscribe(const std::string& subject,
              std::function<void(const std::string& subject, std::string_view data)> onMessage);
    // Binds to the bucket, creating it when it does not exist yet.
    std::unique_ptr<KvBucket> OpenBucket(const BucketConfig& config);
    // Creates the stream when it does not exist yet; returns the position of its last
    // message (0 when empty).
    std::uint64_t OpenStream(const StreamConfig& config);
    // Removes the stream's messages before `position`.
    void PurgeBefore(const StreamConfig& config, std::uint64_t position);
    // Delivers the messages of the stream from position `from` (1: the first) on, in order,
    // to `onMessage` (on one NATS thread).
    std::unique_ptr<Subscription> ReadStream(const StreamConfig& config, std::uint64_t from,
                                             std::function<void(const StreamMessage&)> onMessage);

private:
    struct Callbacks;

    BusOptions options_;
    // Owned by the NATS client's callback thread until its last callback has run.
    Callbacks* callbacks_ = nullptr;
    __natsConnection* connection_ = nullptr;
    __jsCtx* js_ = nullptr;
};

} // namespace dorvash::cluster
