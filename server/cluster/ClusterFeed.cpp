// SPDX-License-Identifier: GPL-3.0-or-later
#include "ClusterFeed.h"

#include "ClusterBus.h"
#include "ReplicatedLobby.h"

#include <algorithm>

namespace dorvash::cluster {

namespace {

// A message stays well below what NATS takes (1 MiB by default).
constexpr std::size_t kMessageBytes = 256 * 1024;
constexpr std::size_t kMessageEntries = 4096;

} // namespace

using server::Clock;
using server::ConnectionId;

// An empty `flushSoon` is allowed and switches batching off: each entry is then appended as soon
// as it is written.
ClusterFeed::ClusterFeed(std::string self, std::function<void(const std::string&)> append,
                         server::LobbyOutput& server, FeedSettings settings,
                         std::function<Clock::time_point()> now, std::function<void()> flushSoon)
    : self_(std::move(self)), append_(std::move(append)), server_(server), settings_(settings),
      now_(std::move(now)), flushSoon_(std::move(flushSoon)) {}

// An id that is still listed gets a new budget instead of keeping what its predecessor had spent.
void ClusterFeed::Connected(ConnectionId id, std::string address) {
    budgets_.insert_or_assign(
        id, server::TokenBucket(settings_.ByteBurst, settings_.BytesPerSecond, now_()));
    Write(LogEntry::Kind::Connected, id, std::move(address));
}

// The bytes are logged in any case; the limits only delay reading more from that connection. The
// longer of two waits applies: the connection's own byte budget, and a fixed pause while too many
// of this server's entries are unconfirmed.
void ClusterFeed::Received(ConnectionId id, std::string_view bytes) {
    Write(LogEntry::Kind::Received, id, std::string(bytes));
    Clock::duration wait = Clock::duration::zero();
    const auto budget = budgets_.find(id);
    if (budget != budgets_.end()) {
        wait = budget->second.Spend(static_cast<double>(bytes.size()), now_());
    }
    if (pendingBytes_ > settings_.MaxPendingBytes) {
        wait = std::max<Clock::duration>(wait, settings_.PendingWait);
    }
    if (wait > Clock::duration::zero()) {
        server_.HoldInput(id, wait);
    }
}

void ClusterFeed::ResumeInput(ConnectionId id, std::size_t unread) {
    Write(LogEntry::Kind::Resumed, id, std::to_string(unread));
}

void ClusterFeed::InputCaughtUp(ConnectionId id) {
    Write(LogEntry::Kind::CaughtUp, id, {});
}

void ClusterFeed::Disconnected(ConnectionId id) {
    budgets_.erase(id);
    Write(LogEntry::Kind::Disconnected, id, {});
}

void ClusterFeed::Expire() {
    Write(LogEntry::Kind::Expire, 0, {});
}

// Each entry gets the next sequence number and is held twice: in pending_ until Confirm sees it
// come back, and in the message being built.
void ClusterFeed::Write(LogEntry::Kind kind, ConnectionId id, std::string data) {
    const LogEntry entry{kind, self_, next_++, id, std::move(data)};
    pending_.push_back({entry.Sequence, EncodeEntry(entry), now_()});
    pendingBytes_ += pending_.back().Entry.size();
    AddToMessage(message_, pending_.back().Entry);
    // Asked for once per message, at its first entry. The callback has to lead to a later Flush,
    // since the following entries do not ask again.
    if (++inMessage_ == 1 && flushSoon_) {
        flushSoon_();
    }
    if (!flushSoon_ || message_.size() >= kMessageBytes || inMessage_ >= kMessageEntries) {
        Flush();
    }
}

void ClusterFeed::Flush() {
    if (inMessage_ == 0) {
        return;
    }
    TryAppend(message_);
    // Cleared even when the append failed: the entries are still in pending_, and Resend builds
    // new messages from there.
    message_.clear();
    inMessage_ = 0;
}

bool ClusterFeed::TryAppend(const std::string& message) {
    try {
        append_(message);
        return true;
    } catch (const ClusterError&) {
        // Kept: written again once NATS is back.
        return false;
    }
}

// Confirmation is cumulative: with 5, 6 and 7 pending, confirming 6 drops 5 and 6. Sizes are
// subtracted just as Write added them, which keeps pendingBytes_ exact.
void ClusterFeed::Confirm(std::uint64_t sequence, bool gap) {
    while (!pending_.empty() && pending_.front().Sequence <= sequence) {
        pendingBytes_ -= pending_.front().Entry.size();
        pending_.pop_front();
    }
    // At once for each loss, but once: the entries behind the missing one all find it
    // missing, until the copies sent again arrive.
    if (gap && !pending_.empty() &&
        (pending_.front().Sequence != resentFrom_ || now_() - resent_ >= settings_.ResendAfter)) {
        // If 7 is lost and 8 and 9 arrive, both report a gap. The first resends from 7 and sets
        // resentFrom_ to 7; the second finds the same front within ResendAfter and does nothing.
        Resend();
    }
}

void ClusterFeed::Beat() const {
    std::string beat;
    // A beat has sequence 0 and leaves next_ alone, so losing one opens no gap in the numbering.
    AddToMessage(beat, EncodeEntry({LogEntry::Kind::Beat, self_, 0, 0, {}}));
    try {
        append_(beat);
    } catch (const ClusterError&) {
        // Not kept: a heartbeat that cannot go says what it should.
    }
}

void ClusterFeed::Tick() {
    // Checking the oldest entry is enough, as entries are kept in the order written. Resend renews
    // its time, so the next retry waits the full ResendAfter again.
    if (!pending_.empty() && now_() - pending_.front().Written >= settings_.ResendAfter) {
        Resend();
    }
}

// Needs a non-empty pending_, because it reads the front; both callers check that.
void ClusterFeed::Resend() {
    // The message begun holds kept entries only: they all go again now, in order.
    message_.clear();
    inMessage_ = 0;
    resent_ = now_();
    resentFrom_ = pending_.front().Sequence;
    for (Kept& kept : pending_) {
        kept.Written = resent_;
        AddToMessage(message_, kept.Entry);
        if (message_.size() >= kMessageBytes || ++inMessage_ >= kMessageEntries) {
            if (!TryAppend(message_)) {
                // Stops at the first failure; what was not sent stays in pending_ for a later
                // attempt.
                break;
            }
            message_.clear();
            inMessage_ = 0;
        }
    }
    if (inMessage_ != 0) {
        TryAppend(message_);
    }
    message_.clear();
    inMessage_ = 0;
}

ReplicatedLobbyResult TakeEntry(ReplicatedLobby& copy, ClusterFeed& feed, std::string_view payload,
                                std::uint64_t position, std::int64_t writtenNs) {
    // Applied first, because the confirmation reads how far the copy has got with this server's
    // own entries.
    const ReplicatedLobbyResult result = copy.Apply(payload, position, writtenNs);
    if (result.Own) {
        feed.Confirm(copy.AppliedFrom(copy.Self()), result.OwnGap);
    }
    return result;
}

} // namespace dorvash::cluster
