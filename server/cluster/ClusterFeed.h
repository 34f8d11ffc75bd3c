// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What this node's connections do, written into the lobby's log instead of straight into
// a lobby. Each entry is kept until this node has seen it applied; one that went missing
// (a NATS server died while it was on its way) is written again with all that followed it,
// so the log has each node's entries once and in order.
//
// What the connections do in one turn of the server's loop goes out as one message of the
// log (the log's cost is mostly per message).
//
// A connection's bytes also go through a budget before the log, so that one client cannot
// fill the log of the whole cluster: over it, its reading waits (TCP pushes back), as it
// does for the lobby's command rate.

#include "Lobby.h"
#include "LogEntry.h"

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <unordered_map>

namespace dorvash::cluster {

struct FeedSettings {
    // A connection's bytes per second into the log, and how many may come at once.
    double BytesPerSecond = 256 * 1024;
    double ByteBurst = 1024 * 1024;
    // An entry not seen applied after this is written again.
    std::chrono::milliseconds ResendAfter{1000};
    // While this much waits to be seen applied (NATS is away), connections are read no
    // further, a short wait at a time.
    std::size_t MaxPendingBytes = 64 * 1024 * 1024;
    std::chrono::milliseconds PendingWait{200};
};

class ClusterFeed : public server::LobbyInput {
public:
    // `append` writes one message to the log (it may throw when NATS is away: its entries
    // are then written again later); `server` holds a connection's reading back.
    // `flushSoon` is called when a message is begun, and is to have Flush called soon
    // after; without it each entry goes out at once.
    ClusterFeed(std::string self, std::function<void(const std::string&)> append,
                server::LobbyOutput& server, FeedSettings settings = {},
                std::function<server::Clock::time_point()> now = server::Clock::now,
                std::function<void()> flushSoon = {});

    void Connected(server::ConnectionId id, std::string address) override;
    void Received(server::ConnectionId id, std::string_view bytes) override;
    void ResumeInput(server::ConnectionId id, std::size_t unread) override;
    void InputCaughtUp(server::ConnectionId id) override;
    void Disconnected(server::ConnectionId id) override;
    void Expire() override;

    // This node's entries up to `sequence` are applied. `gap`: one after it was found
    // missing its predecessor, so what is kept is written again.
    void Confirm(std::uint64_t sequence, bool gap);
    // Writes again the entries that have waited too long.
    void Tick();
    // Writes a heartbeat. Touches nothing else of the feed: it may run on its own thread,
    // so that a node busy with a backlog of the log still beats.
    void Beat() const;
    // Writes the message begun.
    void Flush();

    std::size_t Pending() const { return pending_.size(); }
    std::size_t PendingBytes() const { return pendingBytes_; }

private:
    struct Kept {
        std::uint64_t Sequence;
        std::string Entry;
        server::Clock::time_point Written;
    };

    void Write(LogEntry::Kind kind, server::ConnectionId id, std::string data);
    void Resend();
    bool TryAppend(const std::string& message);

    const std::string self_;
    std::function<void(const std::string&)> append_;
    server::LobbyOutput& server_;
    const FeedSettings settings_;
    std::function<server::Clock::time_point()> now_;
    std::function<void()> flushSoon_;
    // The message begun, and its number of entries.
    std::string message_;
    std::size_t inMessage_ = 0;
    std::uint64_t next_ = 1;
    std::deque<Kept> pending_;
    std::size_t pendingBytes_ = 0;
    // The first entry of the last resend, and when it was.
    std::uint64_t resentFrom_ = 0;
    server::Clock::time_point resent_{};
    std::unordered_map<server::ConnectionId, server::TokenBucket> budgets_;
};

class ReplicatedLobby;
struct ReplicatedLobbyResult;

// Applies an entry read from the log to this node's copy of the lobby, and tells its feed
// how far its own entries have got.
ReplicatedLobbyResult TakeEntry(ReplicatedLobby& copy, ClusterFeed& feed, std::string_view payload,
                                std::uint64_t position, std::int64_t writtenNs);

} // namespace dorvash::cluster
