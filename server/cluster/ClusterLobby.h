// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The server's lobby as one of a cluster's: its connections' input goes into the lobby's log
// (a JetStream stream, replicated), and its copy of the lobby is fed from that log, on the
// server's own thread. Also writes the node's heartbeats and shares the lobby's limits and
// token secret with the other nodes.

#include "ClusterBus.h"
#include "ClusterFeed.h"
#include "ReplicatedLobby.h"
#include "Server.h"

#include <asio.hpp>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace dorvash::cluster {

// The cluster's shared settings: the first node's limits and a random secret.
struct LobbyTerms {
    server::ServerLimits Limits;
    std::string Secret;
};
std::string EncodeTerms(const LobbyTerms& terms);
std::optional<LobbyTerms> DecodeTerms(std::string_view text);

class ClusterLobby {
public:
    // Throws ClusterError when the log or the shared settings cannot be reached.
    ClusterLobby(asio::io_context& io, ClusterBus& bus, const std::string& self,
                 server::Server& server, server::ServerLimits limits, server::EventLog& log,
                 int replicas);
    ~ClusterLobby();
    ClusterLobby(const ClusterLobby&) = delete;
    ClusterLobby& operator=(const ClusterLobby&) = delete;

    // Stops reading the log (before the server stops).
    void Stop();

private:
    void Take(const std::string& entry, std::uint64_t position, std::int64_t writtenNs);
    void Tick();
    // The log was emptied before what this node had read: a new copy, from the mark.
    void StartOver(std::uint64_t position);
    void Mark();
    std::unique_ptr<Subscription> NewReader(std::uint64_t from);
    // Replaces the readers: asking NATS, and letting a reader go, may wait, and the
    // server's thread must not.
    void RunReaders(std::unique_ptr<Subscription> first);

    asio::io_context& io_;
    ClusterBus& bus_;
    const std::string self_;
    server::Server& server_;
    server::EventLog& log_;
    LobbyTerms terms_;
    std::unique_ptr<ReplicatedLobby> copy_;
    std::unique_ptr<ClusterFeed> feed_;
    StreamConfig stream_;
    // The last entry applied, and when (or when a new reader was asked for).
    std::uint64_t position_ = 0;
    std::chrono::steady_clock::time_point read_;
    std::mutex mutex_;
    std::condition_variable wake_;
    // A new reader is wanted from this position (0: none).
    std::uint64_t readFrom_ = 0;
    // The log may be emptied before this position (0: no).
    std::uint64_t purgeBefore_ = 0;
    // The last mark that held, and when this node last wrote one.
    std::uint64_t marked_ = 0;
    std::chrono::steady_clock::time_point markWritten_{};
    bool quit_ = false;
    std::thread readers_;
    // Heartbeats on a thread of their own: a node busy applying a backlog of the log is not
    // gone, and must not be taken for gone.
    std::thread beats_;
    asio::steady_timer beat_;
    // The log's length at start-up, which this node has to read before it is up to date.
    std::uint64_t backlog_ = 0;
    bool stopped_ = false;
    // Reader callbacks check this before they reach the lobby.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace dorvash::cluster
