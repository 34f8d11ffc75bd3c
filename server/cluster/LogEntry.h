// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One entry of the lobby's log, the ordered stream every node of a cluster feeds its copy
// of the lobby from: what happened to one connection of one node, or a node's heartbeat.
// A message of the log holds one or more entries, each as its length in decimal, " ", and
// its bytes: a node writes what its connections did in one turn of its loop as one message.
//
//   entry      = kind "|" node "|" sequence "|" connection "|" data
//   kind       = "c" connected (data: the client's address) | "r" received (data: the bytes)
//              | "h" held input may go on (data: the bytes still unread in the kernel, in
//                decimal; none from older nodes) | "u" input caught up | "d" disconnected
//              | "x" a seat's wait may be over | "b" heartbeat
//              | "m" mark: the lobby is empty here, and data are the count of entries
//                applied from each node: counts = [node "=" number *(";" node "=" number)]
//   node       = the writer's NodeId text (names never hold "|")
//   sequence   = the writer's count of its entries, from 1; 0 for heartbeats and marks,
//                which are never sent again
//   connection = the writer's own number for the connection (0 when none)
//   data       = kept byte for byte

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace dorvash::cluster {

struct LogEntry {
    enum class Kind { Connected, Received, Resumed, CaughtUp, Disconnected, Expire, Beat, Mark };
    Kind What = Kind::Beat;
    std::string Node;
    std::uint64_t Sequence = 0;
    std::uint64_t Connection = 0;
    std::string Data;

    bool operator==(const LogEntry&) const = default;
};

std::string EncodeEntry(const LogEntry& entry);
// Entries in a message: each has its place in the log, the message's position times this
// plus its index in the message.
inline constexpr std::uint64_t kEntriesPerMessage = 1 << 16;
void AddToMessage(std::string& message, std::string_view entry);
// Gives each entry of `message` to `take`, in order, at most kEntriesPerMessage; false when
// the message is malformed (the entries before the fault have been given).
bool ForEachEntry(std::string_view message, const std::function<void(std::string_view)>& take);
// Counts of applied entries by node, as a mark holds them.
std::string EncodeCounts(const std::map<std::string, std::uint64_t>& counts);
std::optional<std::map<std::string, std::uint64_t>> DecodeCounts(std::string_view text);
// None for anything that is not a well-formed entry (skipped by the reader).
std::optional<LogEntry> DecodeEntry(std::string_view payload);

} // namespace dorvash::cluster
