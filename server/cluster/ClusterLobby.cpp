// SPDX-License-Identifier: GPL-3.0-or-later
#include "ClusterLobby.h"

#include "ClusterNode.h"

#include "ResumeTokens.h"

#include <array>
#include <charconv>
#include <cmath>
#include <vector>

namespace dorvash::cluster {

namespace {

constexpr const char* kStreamName = "DORVASH_LOBBY";
constexpr const char* kStreamSubject = "dorvash.log";
constexpr const char* kTermsBucket = "dorvash-lobby";
constexpr const char* kTermsKey = "terms";
// DecodeTerms refuses any other value in the first field, so this has to change whenever the
// layout of the text does.
constexpr const char* kTermsVersion = "1";
constexpr std::chrono::milliseconds kBeat{1000};
// This node's own heartbeat comes back every kBeat: a reader that has brought nothing for
// this long is stuck (its NATS server died with the consumer on it), or the log is paused,
// and a new one does no harm either way.
constexpr std::chrono::milliseconds kReaderPatience{3000};
// An empty lobby is marked once this many entries have come since the last mark that held,
// at most this often.
constexpr std::uint64_t kMarkAfter = 1000;
constexpr std::chrono::seconds kMarkEvery{10};

// to_chars gives the shortest text that reads back as the same double, so equal limits give equal
// text and AgreeTerms can compare encoded terms.
std::string Number(double value) {
    std::array<char, 32> text{};
    const auto end = std::to_chars(text.data(), text.data() + text.size(), value).ptr;
    return std::string(text.data(), end);
}

// The whole text has to be a number: an empty one, or one with anything left over such as "12x",
// gives none. "inf" does parse, so callers check ranges themselves.
std::optional<double> ReadNumber(std::string_view text) {
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

// The limits every copy of the lobby applies, in a fixed order; the output queue's limit
// is each server's own.
std::vector<double*> SharedLimits(server::ServerLimits& limits) {
    // The order here is the order of the fields in the encoded terms, used for writing and reading
    // alike. Adding or moving one changes the format for every node of the cluster.
    return {&limits.CommandBurst, &limits.CommandsPerSecond,  &limits.FloodSeconds,
            &limits.ChatBurst,    &limits.ChatLinesPerSecond, &limits.ResumeSeconds};
}

// Any ClusterError leads to a second try with one replica, as a single NATS server keeps no more.
// If that fails too, the error goes to the caller.
std::unique_ptr<KvBucket> OpenTerms(ClusterBus& bus, int replicas) {
    try {
        return bus.OpenBucket({kTermsBucket, std::chrono::milliseconds(0), replicas});
    } catch (const ClusterError&) {
        return bus.OpenBucket({kTermsBucket, std::chrono::milliseconds(0), 1});
    }
}

// The first node's terms hold for the cluster: one atomic create decides which are first.
LobbyTerms AgreeTerms(ClusterBus& bus, int replicas, const server::ServerLimits& mine,
                      server::EventLog& log) {
    const std::unique_ptr<KvBucket> bucket = OpenTerms(bus, replicas);
    LobbyTerms proposed{mine, server::NewResumeToken() + server::NewResumeToken()};
    // Expecting revision 0 makes this succeed only while the key does not exist. Of several nodes
    // starting together one gets through, and the others go on to read what it stored.
    if (bucket->WriteIf(kTermsKey, EncodeTerms(proposed), 0)) {
        return proposed;
    }
    const std::optional<KvRecord> stored = bucket->Last(kTermsKey);
    std::optional<LobbyTerms> terms = stored ? DecodeTerms(stored->Value) : std::nullopt;
    if (!terms) {
        throw ClusterError("the cluster's lobby settings cannot be read");
    }
    // The queue limit is not part of the encoded terms, so the decoded ones lack this server's
    // value and it is put back here.
    server::ServerLimits limits = terms->Limits;
    limits.MaxQueuedBytes = mine.MaxQueuedBytes;
    LobbyTerms wanted{mine, terms->Secret};
    // Both sides carry the same secret and leave the queue limit out, so the texts differ only
    // when a shared limit does.
    if (EncodeTerms(wanted) != EncodeTerms({limits, terms->Secret})) {
        log.Write("limits of the cluster used instead of this server's own");
    }
    terms->Limits = limits;
    return *terms;
}

} // namespace

// Writes version, secret, the two byte limits and then the shared limits, all split by "|". The
// secret goes in as it is, so it must not hold a "|". The limits are copied because SharedLimits
// hands out pointers that are not const.
std::string EncodeTerms(const LobbyTerms& terms) {
    server::ServerLimits limits = terms.Limits;
    std::string text = std::string(kTermsVersion) + "|" + terms.Secret + "|" +
                       std::to_string(limits.MaxCommandBytes) + "|" +
                       std::to_string(limits.MaxPendingBytes);
    for (const double* value : SharedLimits(limits)) {
        text += "|" + Number(*value);
    }
    return text;
}

// Reads what EncodeTerms writes and gives none for anything else, so a node never runs with
// half-read limits.
std::optional<LobbyTerms> DecodeTerms(std::string_view text) {
    std::vector<std::string_view> fields;
    for (std::size_t start = 0;;) {
        const std::size_t bar = text.find('|', start);
        fields.push_back(text.substr(start, bar == std::string_view::npos ? bar : bar - start));
        if (bar == std::string_view::npos) {
            break;
        }
        start = bar + 1;
    }
    LobbyTerms terms;
    // These point into `terms` itself: writing through them further down fills in its limits.
    std::vector<double*> shared = SharedLimits(terms.Limits);
    // Four leading fields and six shared limits make ten. Checking the count first keeps every
    // index used below in range.
    if (fields.size() != 4 + shared.size() || fields[0] != kTermsVersion || fields[1].empty()) {
        return std::nullopt;
    }
    terms.Secret = std::string(fields[1]);
    const auto command = ReadNumber(fields[2]);
    const auto pending = ReadNumber(fields[3]);
    if (!command || !pending) {
        return std::nullopt;
    }
    // Checked before the casts, since converting a double that does not fit a size_t is undefined.
    if (*command < 16 || *pending < 16 || *command > 1e12 || *pending > 1e12) {
        return std::nullopt;
    }
    terms.Limits.MaxCommandBytes = static_cast<std::size_t>(*command);
    terms.Limits.MaxPendingBytes = static_cast<std::size_t>(*pending);
    for (std::size_t i = 0; i < shared.size(); ++i) {
        const auto value = ReadNumber(fields[4 + i]);
        if (!value || !std::isfinite(*value) || *value < 0) {
            return std::nullopt;
        }
        *shared[i] = *value;
    }
    // What the options themselves refuse: no burst below one, no rate of nothing.
    const server::ServerLimits& l = terms.Limits;
    if (l.CommandBurst < 1 || l.ChatBurst < 1 || l.CommandsPerSecond <= 0 ||
        l.ChatLinesPerSecond <= 0 || l.FloodSeconds <= 0) {
        return std::nullopt;
    }
    return terms;
}

// The order matters: the terms are agreed before the copy is built from them, the stream is opened
// before anything is published to it or read from it, and the server is diverted to the feed and
// the copy before the first reader can bring an entry.
ClusterLobby::ClusterLobby(asio::io_context& io, ClusterBus& bus, const std::string& self,
                           server::Server& server, server::ServerLimits limits,
                           server::EventLog& log, int replicas)
    : io_(io), bus_(bus), self_(self), server_(server), log_(log), beat_(io) {
    const auto notice = [&log](const std::string& line) { log.Write(line); };
    LobbyTerms& terms = terms_;
    Patiently([&] { terms = AgreeTerms(bus, replicas, limits, log); }, kJoinPatience, notice);
    StreamConfig& stream = stream_;
    stream = {kStreamName, kStreamSubject, replicas};
    Patiently(
        [&] {
            try {
                backlog_ = bus.OpenStream(stream);
            } catch (const ClusterError&) {
                // A single NATS server keeps no replicas.
                StreamConfig single = stream;
                single.Replicas = 1;
                backlog_ = bus.OpenStream(single);
                // Kept in stream_ as well, so that later readers and purges name the stream with
                // the settings it was really opened with.
                stream = single;
                log.Write("lobby log kept on one NATS server only");
            }
        },
        kJoinPatience, notice);
    copy_ = std::make_unique<ReplicatedLobby>(self_, server, terms.Limits, log, terms.Secret);
    feed_ = std::make_unique<ClusterFeed>(
        self_, [&bus](const std::string& message) { bus.Publish(kStreamSubject, message); }, server,
        FeedSettings{}, server::Clock::now,
        [this] {
            // After the other input that is ready now: one message for all of it.
            asio::post(io_, [this, alive = alive_] {
                // The handler holds its own share of the flag, so it can still ask after Stop
                // whether feed_ may be touched.
                if (*alive) {
                    feed_->Flush();
                }
            });
        });
    server.Divert(*feed_, copy_->Lobby());
    if (backlog_ > 0) {
        log.Write("reading the lobby log up to " + std::to_string(backlog_));
    }
    read_ = std::chrono::steady_clock::now();
    // The first reader is made on this thread, before the new thread starts, so a failure to read
    // the log is thrown from the constructor. From then on RunReaders owns it.
    readers_ = std::thread(&ClusterLobby::RunReaders, this, NewReader(1));
    // The mutex is let go while the heartbeat is written, so a slow NATS does not hold up the
    // server's thread when it asks for a reader or a purge. Waiting on quit_ lets Stop end the
    // pause at once.
    beats_ = std::thread([this] {
        std::unique_lock lock(mutex_);
        while (!quit_) {
            lock.unlock();
            feed_->Beat();
            lock.lock();
            wake_.wait_for(lock, kBeat, [this] { return quit_; });
        }
    });
    Tick();
}

// The callback only copies the message and posts it: Take, and with it the lobby, runs on the
// thread of io_. The data is copied because the handler runs after the callback has returned.
std::unique_ptr<Subscription> ClusterLobby::NewReader(std::uint64_t from) {
    return bus_.ReadStream(stream_, from, [this, alive = alive_](const StreamMessage& message) {
        asio::post(io_, [this, alive, data = std::string(message.Data), position = message.Position,
                         written = message.WrittenNs] {
            if (*alive) {
                Take(data, position, written);
            }
        });
    });
}

void ClusterLobby::RunReaders(std::unique_ptr<Subscription> reader) {
    std::unique_lock lock(mutex_);
    for (;;) {
        // The condition is checked before waiting, so a request made while this thread was busy
        // below is found at once, although its notify woke nobody.
        wake_.wait(lock, [this] { return quit_ || readFrom_ != 0 || purgeBefore_ != 0; });
        if (quit_) {
            break;
        }
        // Taken and cleared under the lock. A request that comes during the work is kept for the
        // next round, and of several only the latest counts.
        const std::uint64_t from = std::exchange(readFrom_, 0);
        const std::uint64_t purge = std::exchange(purgeBefore_, 0);
        lock.unlock();
        std::vector<std::string> lines;
        if (from != 0) {
            try {
                // The old reader is replaced only once the new one exists, so a failure leaves the
                // old one in place. For a moment both may deliver the same entries; Take drops the
                // second of each.
                std::unique_ptr<Subscription> fresh = NewReader(from);
                reader = std::move(fresh);
                lines.push_back("lobby log read again from " + std::to_string(from));
            } catch (const ClusterError& error) {
                lines.push_back(std::string("lobby log not readable: ") + error.what());
            }
        }
        if (purge != 0) {
            try {
                bus_.PurgeBefore(stream_, purge);
                lines.push_back("lobby log emptied before " + std::to_string(purge));
            } catch (const ClusterError& error) {
                lines.push_back(std::string("lobby log not emptied: ") + error.what());
            }
        }
        // The lines are posted so that the log is written on the server's thread, and not at all
        // after Stop.
        asio::post(io_, [this, alive = alive_, lines] {
            for (const std::string& line : lines) {
                if (*alive) {
                    log_.Write(line);
                }
            }
        });
        lock.lock();
    }
    // Letting a reader go may wait, so it is done without the mutex.
    lock.unlock();
    reader.reset();
}

ClusterLobby::~ClusterLobby() {
    Stop();
}

// Turns the handlers off first, then wakes and joins both threads. The flag behind alive_ is a
// plain bool that handlers read on the thread of io_, so call this on that thread or when io_ no
// longer runs. A second call, such as the destructor's after an explicit one, does nothing.
void ClusterLobby::Stop() {
    if (stopped_) {
        return;
    }
    stopped_ = true;
    *alive_ = false;
    beat_.cancel();
    {
        // Set under the mutex, so that a thread which has just found quit_ false cannot miss the
        // notify before it begins to wait.
        std::lock_guard lock(mutex_);
        quit_ = true;
    }
    wake_.notify_all();
    if (readers_.joinable()) {
        readers_.join();
    }
    if (beats_.joinable()) {
        beats_.join();
    }
}

void ClusterLobby::Take(const std::string& entry, std::uint64_t position, std::int64_t writtenNs) {
    // A new reader starts where the old one was; each entry is applied once.
    if (position <= position_) {
        return;
    }
    // With position_ at 40, entry 41 is the next one, 40 is dropped above, and 57 means that 41 to
    // 56 are gone. At 0 nothing has been read, so a new node may begin at any position.
    if (position_ != 0 && position > position_ + 1) {
        StartOver(position);
    }
    position_ = position;
    read_ = std::chrono::steady_clock::now();
    const ReplicatedLobbyResult result = TakeEntry(*copy_, *feed_, entry, position, writtenNs);
    // The mark has come back through the log and held. Every node notes it, but only the one that
    // wrote it asks for the purge, which is left to RunReaders because it may wait. The mark
    // itself stays, as the entry a new copy starts from.
    if (result.Mark) {
        marked_ = position;
        if (result.Own) {
            {
                std::lock_guard lock(mutex_);
                purgeBefore_ = position;
            }
            wake_.notify_all();
        }
    }
    if (backlog_ > 0 && position >= backlog_) {
        log_.Write("lobby log read up to " + std::to_string(position));
        backlog_ = 0;
    }
}

// Replaces the copy but keeps the feed, so this node's own entries go on with the same numbering.
void ClusterLobby::StartOver(std::uint64_t position) {
    log_.Write("lobby log emptied while this node read it: its copy starts again at " +
               std::to_string(position));
    // Only connections the lobby had let go before the mark are still known to the old copy.
    copy_->CloseOwn("cut off from the cluster");
    auto fresh =
        std::make_unique<ReplicatedLobby>(self_, server_, terms_.Limits, log_, terms_.Secret);
    // The server must point at the new lobby before the assignment below destroys the old one.
    server_.Divert(*feed_, fresh->Lobby());
    copy_ = std::move(fresh);
}

// Offers a point from which the log can be read afresh. With the last mark at 5000 none is written
// before position 6000. Nor is one written while entries of this node still wait to be seen
// applied, as the copy does not show them yet.
void ClusterLobby::Mark() {
    const auto now = std::chrono::steady_clock::now();
    if (!copy_->Empty() || position_ < marked_ + kMarkAfter || feed_->Pending() != 0 ||
        now - markWritten_ < kMarkEvery) {
        return;
    }
    // Set before publishing, so a failed try also waits the ten seconds. marked_ is left alone
    // here: Take sets it when the mark comes back and holds.
    markWritten_ = now;
    try {
        std::string message;
        AddToMessage(message, copy_->MarkEntry());
        bus_.Publish(kStreamSubject, message);
    } catch (const ClusterError&) {
        // The next one, then.
    }
}

void ClusterLobby::Tick() {
    feed_->Tick();
    Mark();
    if (std::chrono::steady_clock::now() - read_ > kReaderPatience) {
        // Restarts the patience, so the new reader gets its own three seconds before another is
        // asked for.
        read_ = std::chrono::steady_clock::now();
        {
            std::lock_guard lock(mutex_);
            // At least 1, which leaves 0 free to mean that no reader is wanted.
            readFrom_ = position_ + 1;
        }
        wake_.notify_all();
    }
    beat_.expires_after(kBeat);
    beat_.async_wait([this](const asio::error_code& error) {
        if (!error && !stopped_) {
            Tick();
        }
    });
}

} // namespace dorvash::cluster
