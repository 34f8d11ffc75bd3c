// SPDX-License-Identifier: GPL-3.0-or-later
#include "ReplicatedLobby.h"

#include <openssl/evp.h>

#include <array>
#include <charconv>
#include <system_error>
#include <utility>
#include <vector>

namespace dorvash::cluster {

using server::Clock;

ReplicatedLobby::ReplicatedLobby(std::string self, server::LobbyOutput& local,
                                 server::ServerLimits limits, server::EventLog& log,
                                 std::string secret)
    : self_(std::move(self)), local_(local), log_(log), lobbyLog_(log), secret_(std::move(secret)),
      lobby_(
          *this, limits, [this] { return now_; }, lobbyLog_, [this] { return NextToken(); }) {}

ReplicatedLobby::Result ReplicatedLobby::Apply(std::string_view message, std::uint64_t position,
                                               std::int64_t writtenNs) {
    // Stored times come from whichever NATS server leads the stream: never let them go back.
    const Clock::time_point written{std::chrono::nanoseconds(writtenNs)};
    if (written > now_) {
        now_ = written;
    }
    Result result;
    std::uint64_t index = 0;
    ForEachEntry(message, [&](std::string_view payload) {
        bool own = false;
        const Outcome outcome = ApplyOne(payload, position * kEntriesPerMessage + index++, own);
        result.Mark |= outcome == Outcome::Mark;
        result.Own |= own;
        result.OwnGap |= own && outcome == Outcome::Gap;
    });
    return result;
}

ReplicatedLobby::Outcome ReplicatedLobby::ApplyOne(std::string_view payload, std::uint64_t place,
                                                   bool& own) {
    const std::optional<LogEntry> entry = DecodeEntry(payload);
    if (!entry) {
        return Outcome::Malformed;
    }
    position_ = place;
    tokensAtPosition_ = 0;
    own = entry->Node == self_;
    lobbyLog_.Mute(!own);
    if (entry->What == LogEntry::Kind::Mark) {
        return TakeMark(entry->Data) ? Outcome::Mark : Outcome::Applied;
    }
    fresh_ = false;
    Node& node = nodes_[entry->Node];
    if (entry->What == LogEntry::Kind::Beat) {
        Beat(entry->Node);
        return Outcome::Applied;
    }
    if (entry->Sequence <= node.Applied) {
        return Outcome::Duplicate;
    }
    if (entry->Sequence != node.Applied + 1) {
        return Outcome::Gap;
    }
    node.Applied = entry->Sequence;
    ApplyEntry(node, *entry, place);
    return Outcome::Applied;
}

void ReplicatedLobby::ApplyEntry(Node& node, const LogEntry& entry, std::uint64_t position) {
    using Kind = LogEntry::Kind;
    if (entry.What == Kind::Expire) {
        lobby_.Expire();
        return;
    }
    if (entry.What == Kind::Connected) {
        // Entries of a node taken for gone that come late are of connections it has
        // dropped since; a connection it opens later is a new one.
        if (node.Connections.count(entry.Connection) != 0) {
            return;
        }
        // The log position orders connections by arrival across the whole cluster.
        const ConnectionId id = position;
        node.Connections.emplace(entry.Connection, id);
        if (entry.Node == self_) {
            own_.emplace(id, entry.Connection);
        }
        lobby_.Connected(id, entry.Data);
        return;
    }
    const auto known = node.Connections.find(entry.Connection);
    if (known == node.Connections.end()) {
        return;
    }
    const ConnectionId id = known->second;
    switch (entry.What) {
    case Kind::Received:
        lobby_.Received(id, entry.Data);
        break;
    case Kind::Resumed: {
        // Entries of older nodes hold no count: nothing known to wait.
        std::size_t unread = 0;
        std::from_chars(entry.Data.data(), entry.Data.data() + entry.Data.size(), unread);
        lobby_.ResumeInput(id, unread);
        break;
    }
    case Kind::CaughtUp:
        lobby_.InputCaughtUp(id);
        break;
    case Kind::Disconnected:
        node.Connections.erase(known);
        own_.erase(id);
        lobby_.Disconnected(id);
        break;
    default:
        break;
    }
}

std::map<std::string, std::uint64_t> ReplicatedLobby::Counts() const {
    std::map<std::string, std::uint64_t> counts;
    for (const auto& [name, node] : nodes_) {
        if (node.Applied > 0) {
            counts.emplace(name, node.Applied);
        }
    }
    return counts;
}

std::string ReplicatedLobby::MarkEntry() const {
    return EncodeEntry({LogEntry::Kind::Mark, self_, 0, 0, EncodeCounts(Counts())});
}

void ReplicatedLobby::CloseOwn(std::string_view reason) {
    for (const auto& [id, local] : own_) {
        local_.Close(local, server::CloseMode::Now, reason);
    }
    own_.clear();
}

bool ReplicatedLobby::TakeMark(const std::string& text) {
    const auto counts = DecodeCounts(text);
    if (!counts) {
        return false;
    }
    if (std::exchange(fresh_, false)) {
        // Read from the mark on: the log before it is gone, and this is where it stood.
        for (const auto& [name, count] : *counts) {
            nodes_[name].Applied = count;
        }
        return true;
    }
    // Anything applied since the mark was written makes it untrue, for every copy alike.
    return Empty() && *counts == Counts();
}

void ReplicatedLobby::Beat(const std::string& name) {
    Node& beating = nodes_[name];
    beating.Missed.clear();
    if (beating.Lost) {
        beating.Lost = false;
        log_.Write("lobby: node " + name + " is back");
    }
    if (beating.Beat && now_ - *beating.Beat < kBeatSpacing) {
        return;
    }
    beating.Beat = now_;
    for (auto& [other, node] : nodes_) {
        if (other != name && !node.Lost && ++node.Missed[name] >= kMissedBeats) {
            DropNode(other, node);
        }
    }
}

void ReplicatedLobby::DropNode(const std::string& name, Node& node) {
    node.Lost = true;
    node.Missed.clear();
    const std::map<ConnectionId, ConnectionId> connections = std::move(node.Connections);
    node.Connections.clear();
    log_.Write("lobby: node " + name + " lost, " + std::to_string(connections.size()) +
               " connections dropped");
    for (const auto& [theirs, id] : connections) {
        const auto own = own_.find(id);
        if (own != own_.end()) {
            // Cut off from the others long enough to be taken for gone: the lobby has
            // let these go, so must the server.
            const ConnectionId localId = own->second;
            own_.erase(own);
            local_.Close(localId, server::CloseMode::Now, "cut off from the cluster");
        }
        lobby_.Disconnected(id);
    }
}

std::uint64_t ReplicatedLobby::AppliedFrom(const std::string& node) const {
    const auto it = nodes_.find(node);
    return it == nodes_.end() ? 0 : it->second.Applied;
}

bool ReplicatedLobby::IsLost(const std::string& node) const {
    const auto it = nodes_.find(node);
    return it != nodes_.end() && it->second.Lost;
}

std::string ReplicatedLobby::NextToken() {
    return DerivedToken(secret_, position_, tokensAtPosition_++);
}

ConnectionId ReplicatedLobby::Local(ConnectionId id) const {
    const auto it = own_.find(id);
    return it == own_.end() ? 0 : it->second;
}

void ReplicatedLobby::Send(ConnectionId id, std::string_view bytes, server::Delivery delivery) {
    if (const ConnectionId local = Local(id)) {
        local_.Send(local, bytes, delivery);
    }
}

void ReplicatedLobby::SendShared(ConnectionId id, const server::SharedBytes& notice) {
    if (const ConnectionId local = Local(id)) {
        local_.SendShared(local, notice);
    }
}

void ReplicatedLobby::HoldInput(ConnectionId id, Clock::duration wait) {
    if (const ConnectionId local = Local(id)) {
        local_.HoldInput(local, wait);
    }
}

void ReplicatedLobby::Close(ConnectionId id, server::CloseMode mode, std::string_view reason) {
    if (const ConnectionId local = Local(id)) {
        local_.Close(local, mode, reason);
    }
}

void ReplicatedLobby::KeepAlive(ConnectionId id, Clock::duration ping, Clock::duration silent) {
    // The node that holds the connection watches it; the copies elsewhere only know of it.
    if (const ConnectionId local = Local(id)) {
        local_.KeepAlive(local, ping, silent);
    }
}

void ReplicatedLobby::WakeAt(Clock::time_point when) {
    // Every node sets its timer; whichever writes the expiry first ends the wait for all.
    local_.WakeAt(Clock::now() + (when > now_ ? when - now_ : Clock::duration::zero()));
}

std::string ReplicatedLobby::LogName(ConnectionId id) const {
    // This node's own connections by the numbers of its connect lines; lines about the
    // others are written by their own nodes.
    const ConnectionId local = Local(id);
    return local != 0 ? local_.LogName(local) : "#" + std::to_string(id) + "@log";
}

std::string DerivedToken(std::string_view secret, std::uint64_t position, unsigned index) {
    std::string input(secret);
    input += '|' + std::to_string(position) + '|' + std::to_string(index);
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int length = 0;
    if (EVP_Digest(input.data(), input.size(), digest.data(), &length, EVP_sha256(), nullptr) !=
            1 ||
        length < 16) {
        throw std::system_error(std::make_error_code(std::errc::io_error), "SHA-256");
    }
    static constexpr char kHex[] = "0123456789abcdef";
    std::string token;
    for (unsigned i = 0; i < 16; ++i) {
        token += kHex[digest[i] >> 4];
        token += kHex[digest[i] & 15];
    }
    return token;
}

} // namespace dorvash::cluster
