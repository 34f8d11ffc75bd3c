// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Nodes of a cluster lobby fed from one log kept in memory, in one thread: each node's
// copy of the lobby, its feed and a server stand-in that records what each of its
// connections was sent. Next to it, one plain lobby fed the same client actions, so a
// test can compare the two.

#include "ClusterFeed.h"
#include "ReplicatedLobby.h"

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace dorvash::cluster::test {

using server::Clock;
using server::ConnectionId;

// A server's side of the lobby's output: bytes per connection, and which were closed.
class RecordingServer : public server::LobbyOutput {
public:
    void Send(ConnectionId id, std::string_view bytes, server::Delivery) override {
        Sent[id].append(bytes);
    }
    void HoldInput(ConnectionId id, Clock::duration) override { Held.insert(id); }
    void Close(ConnectionId id, server::CloseMode, std::string_view reason) override {
        Closed[id] = std::string(reason);
    }
    void WakeAt(Clock::time_point when) override { Wake = when; }

    std::map<ConnectionId, std::string> Sent;
    std::map<ConnectionId, std::string> Closed;
    std::set<ConnectionId> Held;
    Clock::time_point Wake{};
};

class MemoryCluster {
public:
    explicit MemoryCluster(int nodes, server::ServerLimits limits = {});

    // A node that starts reading the log at `position` (1: its start), as one that joins
    // after the log before it was emptied.
    int AddNode(std::uint64_t position);
    // The node writes an entry of its own making (a mark, say).
    void Write(int node, const std::string& entry);
    // The log positions of the marks the node's copy found true.
    const std::vector<std::uint64_t>& MarksHeld(int node) const { return nodes_[node]->Marks; }

    // A client of `node` with the server's number `id`: connects, sends, goes.
    void Connect(int node, ConnectionId id);
    void Send(int node, ConnectionId id, std::string_view bytes);
    void Drop(int node, ConnectionId id);
    // The server's hold on the connection's reading is over.
    void Resume(int node, ConnectionId id, std::size_t unread = 0);
    // A heartbeat `after` the last entry (nodes beat once a second).
    void Beat(int node, Clock::duration after = std::chrono::seconds(1));
    // Every node reads the log to its end (closes asked for by a lobby are carried out
    // as the server would, and read as well).
    void Settle();
    // The log time goes on.
    void Advance(Clock::duration by) { nowNs_ += std::chrono::nanoseconds(by).count(); }

    // Lose the next entry a node writes (NATS died with it on the way).
    void LoseNextOf(int node) { lose_.insert(node); }
    // Entries are written but no longer read by `node` until it is let back.
    void CutOff(int node) { cut_.insert(node); }
    void LetBack(int node) { cut_.erase(node); }

    RecordingServer& Server(int node) { return *nodes_[node]->Output; }
    ReplicatedLobby& Copy(int node) { return *nodes_[node]->Copy; }
    const std::string& Name(int node) const { return nodes_[node]->Name; }
    std::size_t LogSize() const { return log_.size(); }

private:
    struct Node {
        std::vector<std::uint64_t> Marks;
        std::string Name;
        std::unique_ptr<RecordingServer> Output;
        std::unique_ptr<ReplicatedLobby> Copy;
        std::unique_ptr<ClusterFeed> Feed;
        std::size_t Read = 0;
    };
    void Append(int node, const std::string& entry);

    server::ServerLimits limits_;
    std::vector<std::unique_ptr<Node>> nodes_;
    // Entry and its time.
    std::vector<std::pair<std::string, std::int64_t>> log_;
    std::int64_t nowNs_ = 1'000'000'000'000;
    std::set<int> lose_;
    std::set<int> cut_;
};

// One plain lobby and its clients, numbered as (node, id) pairs are in the cluster.
class OneLobby {
public:
    explicit OneLobby(server::ServerLimits limits = {});
    void Connect(int node, ConnectionId id);
    void Send(int node, ConnectionId id, std::string_view bytes);
    void Drop(int node, ConnectionId id);
    void Resume(int node, ConnectionId id, std::size_t unread = 0);
    void Advance(Clock::duration by) { now_ += by; }
    // What the client was sent.
    const std::string& Sent(int node, ConnectionId id);

private:
    ConnectionId Key(int node, ConnectionId id);
    void CarryOutCloses();

    std::map<std::pair<int, ConnectionId>, ConnectionId> keys_;
    RecordingServer output_;
    server::EventLog log_;
    Clock::time_point now_{std::chrono::seconds(1000)};
    server::Lobby lobby_;
};

} // namespace dorvash::cluster::test
