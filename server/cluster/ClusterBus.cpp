// SPDX-License-Identifier: GPL-3.0-or-later
#include "ClusterBus.h"

#include <nats/nats.h>

#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

namespace dorvash::cluster {

namespace {

// The key-value conventions of JetStream: a bucket is a stream of these subjects.
constexpr const char* kOperationHeader = "KV-Operation";
// A write carrying this header is refused by JetStream unless the last message on its subject has
// the given sequence number, which turns a plain publish into a compare-and-set.
constexpr const char* kExpectedSequenceHeader = "Nats-Expected-Last-Subject-Sequence";

// The client keeps its last error per thread and a later call can replace it, so this must run on
// the thread that saw the failure and before the next client call. The detail is added in
// parentheses only when there is one.
std::string Describe(natsStatus status) {
    const char* last = nats_GetLastError(nullptr);
    return std::string(natsStatus_GetText(status)) +
           (last != nullptr && *last != '\0' ? std::string(" (") + last + ")" : std::string());
}

void Check(natsStatus status, const std::string& what) {
    if (status != NATS_OK) {
        throw ClusterError(what + ": " + Describe(status));
    }
}

// The C client gives times as nanoseconds since the epoch. The cast drops whatever is finer than
// the tick of this platform's system clock.
std::chrono::system_clock::time_point FromNanoseconds(std::int64_t ns) {
    return std::chrono::system_clock::time_point(
        std::chrono::duration_cast<std::chrono::system_clock::duration>(
            std::chrono::nanoseconds(ns)));
}

// Lets a message be owned by a unique_ptr, so that an exception from Check or from a callback
// still frees it.
struct MsgDeleter {
    void operator()(natsMsg* msg) const { natsMsg_Destroy(msg); }
};
using MsgPtr = std::unique_ptr<natsMsg, MsgDeleter>;

} // namespace

std::string ShownUrl(std::string_view url) {
    const std::size_t scheme = url.find("://");
    const std::size_t from = scheme == std::string_view::npos ? 0 : scheme + 3;
    const std::size_t at = url.find('@', from);
    // Without an '@' there is nothing to hide, and one that follows a slash belongs to the path.
    // When no slash is found the search yields npos, which is larger than any index, so the '@'
    // then counts as the end of the credentials.
    if (at == std::string_view::npos || url.find('/', from) < at) {
        return std::string(url);
    }
    return std::string(url.substr(0, from)) + "***" + std::string(url.substr(at));
}

// The attempt runs at least once, even with a patience of zero, because the deadline is looked at
// only after a failure. With 1000 ms and attempts that fail at once, they run at about 0, 250,
// 500, 750 and 1000 ms, and the last one's error is thrown. Exceptions other than ClusterError
// pass straight through.
void Patiently(const std::function<void()>& attempt, std::chrono::milliseconds patience,
               const std::function<void(const std::string&)>& notice) {
    // The steady clock keeps the deadline right when the system time is changed meanwhile.
    const auto deadline = std::chrono::steady_clock::now() + patience;
    for (;;) {
        try {
            attempt();
            return;
        } catch (const NodeNameInUse&) {
            // This handler has to stand before the one for ClusterError, its base class, which
            // would otherwise catch it and retry.
            throw;
        } catch (const ClusterError& error) {
            if (std::chrono::steady_clock::now() >= deadline) {
                throw;
            }
            if (notice) {
                notice(std::string("cluster not ready (") + error.what() + "), trying again");
            }
            // The calling thread sleeps here, so a caller must be able to afford being blocked for
            // the whole patience.
            std::this_thread::sleep_for(std::chrono::milliseconds(250));
        }
    }
}

// --- watcher ---

KvWatcher::KvWatcher(kvWatcher* watcher) : watcher_(watcher) {}

// The watcher owns its handle: it is stopped first, then freed.
KvWatcher::~KvWatcher() {
    kvWatcher_Stop(watcher_);
    kvWatcher_Destroy(watcher_);
}

// Only Result::Change fills `change`; with the other results it keeps what it held before, so
// callers must look at the result first.
KvWatcher::Result KvWatcher::Next(std::chrono::milliseconds timeout, KvChange& change) {
    kvEntry* entry = nullptr;
    const natsStatus status = kvWatcher_Next(&entry, watcher_, timeout.count());
    // A timeout is the normal outcome of a quiet bucket and is sorted out before Check, which
    // would throw for it.
    if (status == NATS_TIMEOUT) {
        return Result::Nothing;
    }
    Check(status, "watching");
    // Success without an entry is the client's mark that the values stored when the watch began
    // have all been handed over. What follows are live changes.
    if (entry == nullptr) {
        return Result::InitialDone;
    }
    change.Key = kvEntry_Key(entry);
    // The value is copied by its length, since it may contain zero bytes and its memory goes with
    // the entry freed below.
    change.Value.assign(static_cast<const char*>(kvEntry_Value(entry)),
                        static_cast<std::size_t>(kvEntry_ValueLen(entry)));
    // A delete and a purge both count as a deletion; only a put carries a value.
    change.Deleted = kvEntry_Operation(entry) != kvOp_Put;
    change.Written = FromNanoseconds(kvEntry_Created(entry));
    kvEntry_Destroy(entry);
    return Result::Change;
}

// --- bucket ---

KvBucket::KvBucket(natsConnection* connection, jsCtx* js, kvStore* store, std::string name)
    : connection_(connection), js_(js), store_(store), name_(std::move(name)) {}

// Only the store handle is freed; the bucket on the servers stays. The connection and JetStream
// context are borrowed from the ClusterBus that opened this bucket, so the bucket must not be used
// after that bus is gone.
KvBucket::~KvBucket() {
    kvStore_Destroy(store_);
}

// Reads the last message of the key's subject straight from the stream behind the bucket. A
// key-value get would report a deleted key as not found, whereas here its marker comes back as a
// record with Deleted set and a Revision, which the next WriteIf has to pass as `expected`.
std::optional<KvRecord> KvBucket::Last(const std::string& key) {
    natsMsg* raw = nullptr;
    jsErrCode code = static_cast<jsErrCode>(0);
    const std::string subject = "$KV." + name_ + "." + key;
    const natsStatus status =
        js_GetLastMsg(&raw, js_, ("KV_" + name_).c_str(), subject.c_str(), nullptr, &code);
    // Taken over before the status is examined, so each way out frees the message. A null pointer
    // is fine, as unique_ptr then skips the deleter.
    MsgPtr msg(raw);
    // Absence may show in the status or in the JetStream error code; both mean there is no record.
    // Other failures throw, so that an unreachable server is not mistaken for a free key.
    if (status == NATS_NOT_FOUND || code == JSNoMessageFoundErr) {
        return std::nullopt;
    }
    Check(status, "reading " + key + " in " + name_);
    KvRecord record;
    record.Value.assign(natsMsg_GetData(msg.get()),
                        static_cast<std::size_t>(natsMsg_GetDataLength(msg.get())));
    // The revision of a key is the stream sequence of its last message. It therefore grows across
    // the whole bucket, and two successive writes of one key need not have neighbouring numbers.
    record.Revision = natsMsg_GetSequence(msg.get());
    record.Written = FromNanoseconds(natsMsg_GetTime(msg.get()));
    const char* operation = nullptr;
    // A plain put has no operation header, so a missing header means a live value. A header other
    // than "PUT", such as the "DEL" written by Publish, marks a deletion.
    record.Deleted = natsMsgHeader_Get(msg.get(), kOperationHeader, &operation) == NATS_OK &&
                     operation != nullptr && std::strcmp(operation, "PUT") != 0;
    return record;
}

// The one path for conditional writes and deletions. True means stored, false means the key's
// revision was not `expected`, and an exception leaves the outcome open: after a timeout the write
// may have been stored all the same. `revision` may be null and is set only on success.
bool KvBucket::Publish(const std::string& key, std::string_view value, std::uint64_t expected,
                       bool deletion, std::uint64_t* revision) {
    const std::string subject = "$KV." + name_ + "." + key;
    natsMsg* raw = nullptr;
    Check(natsMsg_Create(&raw, subject.c_str(), nullptr, value.data(),
                         static_cast<int>(value.size())),
          "building a write");
    MsgPtr msg(raw);
    // If Last gave revision 17 and another node has since written revision 20, the server compares
    // 17 with 20 and refuses. Zero demands a subject with no message at all, so it does not match
    // a key whose last message is a deletion marker.
    Check(natsMsgHeader_Set(msg.get(), kExpectedSequenceHeader, std::to_string(expected).c_str()),
          "building a write");
    if (deletion) {
        // A deletion is itself a message, with no data and this header. It takes the place of the
        // old value and has its own revision.
        Check(natsMsgHeader_Set(msg.get(), kOperationHeader, "DEL"), "building a write");
    }
    jsPubAck* ack = nullptr;
    jsErrCode code = static_cast<jsErrCode>(0);
    // Waits for the server's acknowledgement. The message stays ours afterwards, and MsgPtr frees
    // it.
    const natsStatus status = js_PublishMsg(&ack, js_, msg.get(), nullptr, &code);
    if (status == NATS_OK && ack != nullptr && revision != nullptr) {
        *revision = ack->Sequence;
    }
    // Freed before the outcome is sorted out, because the lines below may return early or throw.
    jsPubAck_Destroy(ack);
    // Only this error code proves that another write came first. It must be tested before Check,
    // which would turn a lost race into an exception.
    if (status != NATS_OK && code == JSStreamWrongLastSequenceErr) {
        return false;
    }
    Check(status, "writing " + key + " in " + name_);
    return true;
}

bool KvBucket::WriteIf(const std::string& key, std::string_view value, std::uint64_t expected,
                       std::uint64_t* revision) {
    return Publish(key, value, expected, false, revision);
}

bool KvBucket::DeleteIf(const std::string& key, std::uint64_t expected) {
    return Publish(key, {}, expected, true, nullptr);
}

// Publishes on the key's subject without a JetStream acknowledgement or an expected revision, so
// the latest write wins. An exception reports only what the client itself refuses; a write that is
// lost or rejected later goes unnoticed.
void KvBucket::PutNoWait(const std::string& key, std::string_view value) {
    const std::string subject = "$KV." + name_ + "." + key;
    Check(natsConnection_Publish(connection_, subject.c_str(), value.data(),
                                 static_cast<int>(value.size())),
          "writing " + key + " in " + name_);
}

// Deletes whatever revision is current. Where another node may have taken the key over meanwhile,
// DeleteIf is the one that checks.
void KvBucket::Delete(const std::string& key) {
    Check(kvStore_Delete(store_, key.c_str()), "deleting " + key + " in " + name_);
}

// The watcher first yields the entries already stored, then InitialDone, then changes as they
// happen, so one loop over Next can both build a copy and keep it current.
std::unique_ptr<KvWatcher> KvBucket::WatchAll() {
    kvWatcher* watcher = nullptr;
    Check(kvStore_WatchAll(&watcher, store_, nullptr), "watching " + name_);
    return std::make_unique<KvWatcher>(watcher);
}

// --- subscription ---

struct Subscription::Handler {
    std::function<void(natsMsg*)> OnMessage;

    // The C client calls this with the Handler as its closure and hands over ownership of the
    // message. The message is freed when OnMessage returns, so a callback must copy whatever it
    // wants to keep.
    static void Deliver(natsConnection*, natsSubscription*, natsMsg* raw, void* self) {
        MsgPtr msg(raw);
        static_cast<Handler*>(self)->OnMessage(msg.get());
    }
};

namespace {

// The view borrows the message's memory and is valid only as long as the message.
std::string_view DataOf(natsMsg* msg) {
    return {natsMsg_GetData(msg), static_cast<std::size_t>(natsMsg_GetDataLength(msg))};
}

} // namespace

Subscription::Subscription(natsSubscription* subscription, std::unique_ptr<Handler> handler)
    : subscription_(subscription), handler_(std::move(handler)) {}

Subscription::~Subscription() {
    // Draining waits for a running callback, so the handler outlives every delivery.
    if (natsSubscription_Drain(subscription_) == NATS_OK) {
        natsSubscription_WaitForDrainCompletion(subscription_, 2000);
    } else {
        // Draining can be refused, for example when the connection is already closed; then the
        // subscription is simply dropped.
        natsSubscription_Unsubscribe(subscription_);
    }
    natsSubscription_Destroy(subscription_);
}

// --- connection ---

// What the connection callbacks reach. NATS delivers them on its own thread, the closed
// callback last, so the bus waits for that one before this may go.
struct ClusterBus::Callbacks {
    std::function<void(const std::string&)> Notice;
    natsConnection* Connection = nullptr;
    // Guards Closing and Closed, and is also held while Notice runs.
    std::mutex Mutex;
    std::condition_variable Changed;
    // Set by the bus's destructor before it closes the connection, so that a deliberate shutdown
    // is not announced as a lost connection.
    bool Closing = false;
    bool Closed = false;

    // Notice is called with the mutex held. Once the destructor has set Closing under the same
    // mutex, no notice is running and none will start. In return, a notice must not destroy the
    // bus, which would lock this mutex a second time on the same thread.
    void Tell(const std::string& line) {
        std::lock_guard lock(Mutex);
        if (!Closing && Notice) {
            Notice(line);
        }
    }

    static void OnDisconnected(natsConnection*, void* self) {
        static_cast<Callbacks*>(self)->Tell("NATS connection lost");
    }

    static void OnReconnected(natsConnection* nc, void* self) {
        // Zeroed so that a failed lookup, whose status is ignored, leaves an empty string to
        // print.
        char url[256] = {};
        natsConnection_GetConnectedUrl(nc, url, sizeof url);
        static_cast<Callbacks*>(self)->Tell("NATS reconnected to " + ShownUrl(url));
    }

    static void OnClosed(natsConnection*, void* self) {
        auto* callbacks = static_cast<Callbacks*>(self);
        std::lock_guard lock(callbacks->Mutex);
        callbacks->Closed = true;
        // Notified while the mutex is still held. Otherwise the destructor could wake by itself,
        // see Closed and delete this object before notify_all had touched it.
        callbacks->Changed.notify_all();
    }
};

ClusterBus::ClusterBus(BusOptions options) : options_(std::move(options)) {
    natsOptions* raw = nullptr;
    Check(natsOptions_Create(&raw), "NATS options");
    std::unique_ptr<natsOptions, void (*)(natsOptions*)> opts(raw, natsOptions_Destroy);
    std::vector<const char*> urls;
    for (const std::string& url : options_.Urls) {
        // These pointers borrow from options_.Urls, which stays unchanged during the call that
        // reads them.
        urls.push_back(url.c_str());
    }
    Check(natsOptions_SetServers(opts.get(), urls.data(), static_cast<int>(urls.size())),
          "NATS server list");
    if (!options_.Name.empty()) {
        natsOptions_SetName(opts.get(), options_.Name.c_str());
    }
    natsOptions_SetTimeout(opts.get(), options_.RequestTimeout.count());
    // Only the servers the operator named: a node cut off from them is cut off, rather than
    // finding its way through addresses the cluster announces (which may be private to it).
    natsOptions_SetIgnoreDiscoveredServers(opts.get(), true);
    // The lobby's log gathers a turn of the loop into one message itself, and a click waits
    // for its message: no further buffering in the client.
    natsOptions_SetSendAsap(opts.get(), true);
    // Keep trying for ever: a node outlives a NATS restart.
    natsOptions_SetMaxReconnect(opts.get(), -1);
    natsOptions_SetReconnectWait(opts.get(), 250);
    natsOptions_SetPingInterval(opts.get(), 1000);
    // With a ping each second and two allowed to go unanswered, a silently dead connection is
    // given up at the third tick, after about three seconds, and reconnecting begins. Raising
    // either number delays that in proportion.
    natsOptions_SetMaxPingsOut(opts.get(), 2);
    // Held by a unique_ptr until the connection stands, so a failed connect frees the callbacks
    // with the exception.
    auto callbacks = std::make_unique<Callbacks>();
    callbacks->Notice = options_.Notice;
    natsOptions_SetDisconnectedCB(opts.get(), &Callbacks::OnDisconnected, callbacks.get());
    natsOptions_SetReconnectedCB(opts.get(), &Callbacks::OnReconnected, callbacks.get());
    natsOptions_SetClosedCB(opts.get(), &Callbacks::OnClosed, callbacks.get());
    std::string joined;
    for (const std::string& url : options_.Urls) {
        // The joined list ends up in an error text, so each URL is masked before it is added.
        joined += (joined.empty() ? "" : ",") + ShownUrl(url);
    }
    Check(natsConnection_Connect(&connection_, opts.get()), "cannot connect to " + joined);
    // From here the connection may call back at any time until it is closed, so the callbacks are
    // no longer tied to this scope. The destructor deletes them.
    callbacks_ = callbacks.release();
    jsOptions js;
    jsOptions_Init(&js);
    // The time limit for JetStream requests made through this context, in milliseconds.
    js.Wait = options_.RequestTimeout.count();
    const natsStatus status = natsConnection_JetStream(&js_, connection_, &js);
    if (status != NATS_OK) {
        // The callbacks stay: the connection may still call them while it goes.
        natsConnection_Destroy(connection_);
        Check(status, "JetStream");
    }
}

// The order matters: flush while the connection is open, free the context, silence the notices,
// close, wait for the closed callback, and only then free the connection and the callbacks.
// Buckets and subscriptions made by this bus use its connection and should be gone before.
ClusterBus::~ClusterBus() {
    // What was published last (the leaving connections of a server that stops) goes out.
    natsConnection_FlushTimeout(connection_, 1000);
    jsCtx_Destroy(js_);
    {
        std::lock_guard lock(callbacks_->Mutex);
        callbacks_->Closing = true;
    }
    // Called without the mutex, which the closed callback needs to report that it has run.
    natsConnection_Close(connection_);
    bool closed = false;
    {
        std::unique_lock lock(callbacks_->Mutex);
        // The predicate also covers a closed callback that ran before the wait began; without it
        // that notification would be missed and the full five seconds spent.
        closed = callbacks_->Changed.wait_for(lock, std::chrono::seconds(5),
                                              [this] { return callbacks_->Closed; });
    }
    natsConnection_Destroy(connection_);
    // Never told it is closed: a late callback may still come, so the callbacks stay.
    if (closed) {
        delete callbacks_;
    }
}

// Empty while there is no connected server, for instance during a reconnect.
std::string ClusterBus::ConnectedUrl() const {
    char url[256] = {};
    if (natsConnection_GetConnectedUrl(connection_, url, sizeof url) != NATS_OK) {
        return {};
    }
    return ShownUrl(url);
}

// Returning means that the client took the message, not that a subscriber received it. Nothing is
// stored, so only those subscribed at the time get it.
void ClusterBus::Publish(const std::string& subject, std::string_view data) {
    Check(natsConnection_Publish(connection_, subject.c_str(), data.data(),
                                 static_cast<int>(data.size())),
          "publishing on " + subject);
}

std::unique_ptr<Subscription> ClusterBus::Subscribe(
    const std::string& subject,
    std::function<void(const std::string& subject, std::string_view data)> onMessage) {
    auto handler = std::make_unique<Subscription::Handler>();
    // The subject is copied into a string for the call, but the data is a view into the message
    // and ends with the callback.
    handler->OnMessage = [onMessage = std::move(onMessage)](natsMsg* msg) {
        onMessage(natsMsg_GetSubject(msg), DataOf(msg));
    };
    natsSubscription* subscription = nullptr;
    // The client keeps the raw handler pointer. Moving the unique_ptr into the Subscription below
    // does not change that address. Messages may arrive before this method has returned, so the
    // callback must be ready beforehand.
    Check(natsConnection_Subscribe(&subscription, connection_, subject.c_str(),
                                   &Subscription::Handler::Deliver, handler.get()),
          "subscribing to " + subject);
    return std::make_unique<Subscription>(subscription, std::move(handler));
}

// Ttl and Replicas take effect only when this call creates the bucket; an existing one is used
// with the settings it has.
std::unique_ptr<KvBucket> ClusterBus::OpenBucket(const BucketConfig& config) {
    kvStore* store = nullptr;
    if (js_KeyValue(&store, js_, config.Name.c_str()) != NATS_OK) {
        kvConfig kv;
        kvConfig_Init(&kv);
        kv.Bucket = config.Name.c_str();
        // One revision per key: a new write replaces the previous one, and Last and the watchers
        // need no more.
        kv.History = 1;
        kv.TTL = std::chrono::nanoseconds(config.Ttl).count(); // the C client takes nanoseconds
        kv.Replicas = config.Replicas;
        // Another node may create it at the same moment: then bind to theirs.
        const natsStatus created = js_CreateKeyValue(&store, js_, &kv);
        if (created != NATS_OK) {
            // Described before the second lookup, which may replace the client's last error. The
            // exception should tell why creating failed, not why the lookup did.
            const std::string why = Describe(created);
            if (js_KeyValue(&store, js_, config.Name.c_str()) != NATS_OK) {
                throw ClusterError("creating bucket " + config.Name + ": " + why);
            }
        }
    }
    return std::make_unique<KvBucket>(connection_, js_, store, config.Name);
}

// As with OpenBucket, an existing stream keeps its own settings. Whichever of the three calls
// succeeds fills `info`, so past the throw it is set.
std::uint64_t ClusterBus::OpenStream(const StreamConfig& config) {
    jsStreamInfo* info = nullptr;
    jsErrCode code = static_cast<jsErrCode>(0);
    natsStatus status = js_GetStreamInfo(&info, js_, config.Name.c_str(), nullptr, &code);
    if (status != NATS_OK) {
        jsStreamConfig stream;
        jsStreamConfig_Init(&stream);
        stream.Name = config.Name.c_str();
        const char* subjects[] = {config.Subject.c_str()};
        stream.Subjects = subjects;
        stream.SubjectsLen = 1;
        stream.Storage = js_FileStorage;
        stream.Replicas = config.Replicas;
        status = js_AddStream(&info, js_, &stream, nullptr, &code);
        if (status != NATS_OK) {
            // Another node may have created it at the same moment.
            const std::string why = Describe(status);
            if (js_GetStreamInfo(&info, js_, config.Name.c_str(), nullptr, &code) != NATS_OK) {
                throw ClusterError("creating stream " + config.Name + ": " + why);
            }
        }
    }
    // Sequence numbers are not reused after a purge, so this still counts the messages that
    // PurgeBefore has removed.
    const std::uint64_t last = info->State.LastSeq;
    jsStreamInfo_Destroy(info);
    return last;
}

void ClusterBus::PurgeBefore(const StreamConfig& config, std::uint64_t position) {
    jsOptions options;
    jsOptions_Init(&options);
    // The bound itself is kept: with position 5000, messages up to 4999 go and 5000 becomes the
    // first.
    options.Stream.Purge.Sequence = position;
    jsErrCode code = static_cast<jsErrCode>(0);
    Check(js_PurgeStream(js_, config.Name.c_str(), &options, &code),
          "emptying stream " + config.Name);
}

std::unique_ptr<Subscription>
ClusterBus::ReadStream(const StreamConfig& config, std::uint64_t from,
                       std::function<void(const StreamMessage&)> onMessage) {
    auto handler = std::make_unique<Subscription::Handler>();
    handler->OnMessage = [onMessage = std::move(onMessage)](natsMsg* msg) {
        jsMsgMetaData* meta = nullptr;
        // Only messages delivered by JetStream carry this metadata; without it there is no
        // position to report, so the message is skipped.
        if (natsMsg_GetMetaData(&meta, msg) != NATS_OK) {
            return;
        }
        // Data points into the message and the two numbers are copied, so the metadata can be
        // freed before the callback, which might throw.
        const StreamMessage message{DataOf(msg), meta->Sequence.Stream, meta->Timestamp};
        jsMsgMetaData_Destroy(meta);
        onMessage(message);
    };
    jsSubOptions options;
    jsSubOptions_Init(&options);
    options.Stream = config.Name.c_str();
    // An ordered consumer: no acknowledgements, and the client itself starts it again
    // after the last message seen when it breaks.
    options.Ordered = true;
    // The client starts the consumer again once two of its heartbeats are missed: after a
    // NATS server's death that should take seconds, not the default's tens of seconds.
    options.Config.Heartbeat = std::chrono::nanoseconds(std::chrono::seconds(1)).count();
    // A `from` of 0 or 1 reads all that is stored. With 42, delivery begins at sequence 42, or at
    // the next one still present if that has been purged.
    if (from > 1) {
        options.Config.DeliverPolicy = js_DeliverByStartSequence;
        options.Config.OptStartSeq = from;
    } else {
        options.Config.DeliverPolicy = js_DeliverAll;
    }
    natsSubscription* subscription = nullptr;
    jsErrCode code = static_cast<jsErrCode>(0);
    Check(js_Subscribe(&subscription, js_, config.Subject.c_str(), &Subscription::Handler::Deliver,
                       handler.get(), nullptr, &options, &code),
          "reading stream " + config.Name);
    // The reader hands each message on at once; a log that is read whole at start-up must
    // not be cut by the client's default limits.
    natsSubscription_SetPendingLimits(subscription, -1, -1);
    return std::make_unique<Subscription>(subscription, std::move(handler));
}

} // namespace dorvash::cluster
