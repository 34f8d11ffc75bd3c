// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// This node's copy of the cluster's one lobby. Every node applies the same log entries in
// the same order to its own Lobby, with the log's time as the lobby's clock and resume
// tokens derived from a secret the cluster shares, so every copy holds the same users,
// names, invitations and kept games. Output meant for this node's connections goes to them;
// the rest is dropped, since the node holding those connections writes it.
//
// A node is taken for gone when another node has written kMissedBeats heartbeats since its
// last one: every copy decides that at the same place in the log, and disconnects its
// connections there, as one server does when they drop. Counting the others' heartbeats
// rather than time keeps a pause of the whole log (a NATS server electing a new leader)
// from losing everyone. A node that finds itself taken for gone closes those connections.
//
// What the lobby logs is logged once in the cluster, by the node whose entry caused it.
//
// The log would grow for ever: where the lobby is empty, a node writes a mark with the count
// of entries applied from each node. Where every copy finds the mark true, all before it
// can go, and a copy that starts reading at the mark starts from those counts.

#include "Lobby.h"
#include "LogEntry.h"

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

namespace dorvash::cluster {

using server::ConnectionId;

inline constexpr int kMissedBeats = 3;
// A node's heartbeats closer together than this in the log count as one: NATS holds a
// node's writes while it reconnects and lets them go at once.
inline constexpr std::chrono::milliseconds kBeatSpacing{500};

enum class LogOutcome {
    Applied,
    // Already applied: a copy sent again.
    Duplicate,
    // An entry of its writer is missing before it; the writer sends them again.
    Gap,
    Malformed,
    // A mark that holds: the log before it is no longer needed.
    Mark,
};

// What a message of the log held.
struct ReplicatedLobbyResult {
    // A mark that holds.
    bool Mark = false;
    // An entry written by this node; one of them found one of its own missing before it.
    bool Own = false;
    bool OwnGap = false;
};

class ReplicatedLobby : private server::LobbyOutput {
public:
    // `self`: this node's NodeId text; `local`: its server, which owns its connections.
    ReplicatedLobby(std::string self, server::LobbyOutput& local, server::ServerLimits limits,
                    server::EventLog& log, std::string secret);

    using Outcome = LogOutcome;
    using Result = ReplicatedLobbyResult;
    // Applies the message stored at `position` of the log at `writtenNs` (nanoseconds since
    // the epoch).
    Result Apply(std::string_view message, std::uint64_t position, std::int64_t writtenNs);

    server::Lobby& Lobby() { return lobby_; }
    const std::string& Self() const { return self_; }
    // The last entry of `node` applied here (0: none).
    std::uint64_t AppliedFrom(const std::string& node) const;
    // Whether the node is taken for gone.
    bool IsLost(const std::string& node) const;
    // No users, not even seats waiting: what a mark may say.
    bool Empty() const { return lobby_.UserCount() == 0; }
    // The mark entry this node would write now.
    std::string MarkEntry() const;
    // Closes this node's connections the copy knows (it is being replaced).
    void CloseOwn(std::string_view reason);

private:
    struct Node {
        std::uint64_t Applied = 0;
        // The writer's number of each connection -> the lobby's.
        std::map<ConnectionId, ConnectionId> Connections;
        // Heartbeats of each other node since this one's last.
        std::map<std::string, int> Missed;
        bool Lost = false;
        // The log time of its last heartbeat that counted.
        std::optional<server::Clock::time_point> Beat;
    };

    // One entry at its place in the log; whether it was this node's.
    Outcome ApplyOne(std::string_view payload, std::uint64_t place, bool& own);
    void ApplyEntry(Node& node, const LogEntry& entry, std::uint64_t position);
    bool TakeMark(const std::string& counts);
    std::map<std::string, std::uint64_t> Counts() const;
    void Beat(const std::string& name);
    void DropNode(const std::string& name, Node& node);
    std::string NextToken();
    // The lobby's number for a connection of this node, or 0.
    ConnectionId Local(ConnectionId id) const;

    // --- LobbyOutput: the copy's output, kept for this node's own connections.
    void Send(ConnectionId id, std::string_view bytes, server::Delivery delivery) override;
    void SendShared(ConnectionId id, const server::SharedBytes& notice) override;
    void HoldInput(ConnectionId id, server::Clock::duration wait) override;
    void Close(ConnectionId id, server::CloseMode mode, std::string_view reason) override;
    void KeepAlive(ConnectionId id, server::Clock::duration ping,
                   server::Clock::duration silent) override;
    void WakeAt(server::Clock::time_point when) override;
    std::string LogName(ConnectionId id) const override;

    const std::string self_;
    server::LobbyOutput& local_;
    server::EventLog& log_;
    // The node's log, muted while another node's entry is applied.
    server::EventLog lobbyLog_;
    const std::string secret_;
    server::Clock::time_point now_{};
    std::uint64_t position_ = 0;
    // Nothing applied yet: a mark read first gives the counts.
    bool fresh_ = true;
    unsigned tokensAtPosition_ = 0;
    std::map<std::string, Node> nodes_;
    // The lobby's numbers of this node's connections -> the server's.
    std::unordered_map<ConnectionId, ConnectionId> own_;
    server::Lobby lobby_;
};

// 128 bits as 32 hexadecimal digits, from `secret`, the log position and a count within
// it: the same on every node, and unguessable without the secret.
std::string DerivedToken(std::string_view secret, std::uint64_t position, unsigned index);

} // namespace dorvash::cluster
