// SPDX-License-Identifier: GPL-3.0-or-later
#include "MemoryCluster.h"

namespace dorvash::cluster::test {

namespace {

// Drives the nodes by hand. Client calls go into a node's feed, and what the feed writes ends up
// in the shared log through Append. No copy of the lobby sees an entry until Settle reads the log,
// so a test acts first, then settles, then looks at the output. OneLobby has no log: it applies
// each action at once.
server::EventLog quiet;

const std::string kSecret = "a secret the nodes share";

} // namespace

MemoryCluster::MemoryCluster(int nodes, server::ServerLimits limits) : limits_(limits) {
    for (int i = 0; i < nodes; ++i) {
        AddNode(1);
    }
}

int MemoryCluster::AddNode(std::uint64_t position) {
    const int i = static_cast<int>(nodes_.size());
    auto node = std::make_unique<Node>();
    node->Name = "n" + std::to_string(i) + "/" + std::to_string(1000 + i);
    node->Output = std::make_unique<RecordingServer>();
    node->Copy =
        std::make_unique<ReplicatedLobby>(node->Name, *node->Output, limits_, quiet, kSecret);
    node->Feed = std::make_unique<ClusterFeed>(
        node->Name, [this, i](const std::string& entry) { Append(i, entry); }, *node->Output,
        FeedSettings{}, [this] { return Clock::time_point(std::chrono::nanoseconds(nowNs_)); });
    // Read counts the entries already passed, so it is also the index of the next one: position 1
    // gives 0, position 5 skips the first four. Position 0 would wrap around and leave the node
    // reading nothing.
    node->Read = position - 1;
    nodes_.push_back(std::move(node));
    return i;
}

void MemoryCluster::Write(int node, const std::string& entry) {
    std::string message;
    AddToMessage(message, entry);
    Append(node, message);
}

void MemoryCluster::Append(int node, const std::string& entry) {
    // The erase uses up the request, so one entry is lost and takes no position in the log.
    if (lose_.erase(node) != 0) {
        return;
    }
    log_.emplace_back(entry, nowNs_);
}

void MemoryCluster::Connect(int node, ConnectionId id) {
    nodes_[node]->Feed->Connected(id, "127.0.0.1");
}

void MemoryCluster::Send(int node, ConnectionId id, std::string_view bytes) {
    nodes_[node]->Feed->Received(id, bytes);
}

void MemoryCluster::Drop(int node, ConnectionId id) {
    nodes_[node]->Feed->Disconnected(id);
}

void MemoryCluster::Resume(int node, ConnectionId id, std::size_t unread) {
    nodes_[node]->Feed->ResumeInput(id, unread);
}

void MemoryCluster::Beat(int node, Clock::duration after) {
    // Time moves first, so that whatever the beat writes carries the new time.
    Advance(after);
    nodes_[node]->Feed->Beat();
    nodes_[node]->Feed->Tick();
}

void MemoryCluster::Settle() {
    std::map<int, std::set<ConnectionId>> dropped;
    // A close can add an entry after earlier nodes have finished reading, so another pass follows
    // each one that had a new close.
    for (bool more = true; more;) {
        more = false;
        for (std::size_t i = 0; i < nodes_.size(); ++i) {
            Node& node = *nodes_[i];
            // Read stays where it is, so a node let back catches up from there.
            if (cut_.count(static_cast<int>(i)) != 0) {
                continue;
            }
            while (node.Read < log_.size()) {
                // A copy, not a reference: the feed can append while it takes the entry, which may
                // move the log's storage.
                const auto [entry, written] = log_[node.Read];
                ++node.Read;
                if (TakeEntry(*node.Copy, *node.Feed, entry, node.Read, written).Mark) {
                    node.Marks.push_back(node.Read);
                }
            }
            // The server notices each close it was asked for, once.
            for (const auto& [id, reason] : node.Output->Closed) {
                if (dropped[static_cast<int>(i)].insert(id).second) {
                    node.Feed->Disconnected(id);
                    more = true;
                }
            }
        }
    }
}

OneLobby::OneLobby(server::ServerLimits limits)
    : lobby_(
          output_, limits, [this] { return now_; }, log_) {}

ConnectionId OneLobby::Key(int node, ConnectionId id) {
    // Numbered by arrival, as the cluster's log numbers them.
    const auto [it, added] = keys_.emplace(std::pair{node, id}, keys_.size() + 1);
    return it->second;
}

void OneLobby::Connect(int node, ConnectionId id) {
    lobby_.Connected(Key(node, id), "127.0.0.1");
}

void OneLobby::Send(int node, ConnectionId id, std::string_view bytes) {
    lobby_.Received(Key(node, id), bytes);
    CarryOutCloses();
}

void OneLobby::Drop(int node, ConnectionId id) {
    lobby_.Disconnected(Key(node, id));
}

void OneLobby::Resume(int node, ConnectionId id, std::size_t unread) {
    lobby_.ResumeInput(Key(node, id), unread);
    CarryOutCloses();
}

void OneLobby::CarryOutCloses() {
    // Copied and cleared first, as Disconnected may ask for further closes during the loop; those
    // wait for the next call.
    const auto closed = output_.Closed;
    output_.Closed.clear();
    for (const auto& [id, reason] : closed) {
        lobby_.Disconnected(id);
    }
}

const std::string& OneLobby::Sent(int node, ConnectionId id) {
    return output_.Sent[Key(node, id)];
}

} // namespace dorvash::cluster::test
