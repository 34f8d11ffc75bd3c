// SPDX-License-Identifier: GPL-3.0-or-later
#include "LogEntry.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <utility>

namespace dorvash::cluster {

namespace {

// The letters are what stands in the log, and nodes read entries others wrote, so a letter must
// keep its meaning.
constexpr std::array<std::pair<LogEntry::Kind, char>, 8> kKinds = {{
    {LogEntry::Kind::Connected, 'c'},
    {LogEntry::Kind::Received, 'r'},
    {LogEntry::Kind::Resumed, 'h'},
    {LogEntry::Kind::CaughtUp, 'u'},
    {LogEntry::Kind::Disconnected, 'd'},
    {LogEntry::Kind::Expire, 'x'},
    {LogEntry::Kind::Beat, 'b'},
    {LogEntry::Kind::Mark, 'm'},
}};

// The field up to the next "|", taken off `rest`; none when there is no "|".
std::optional<std::string_view> TakeField(std::string_view& rest) {
    const std::size_t bar = rest.find('|');
    if (bar == std::string_view::npos) {
        return std::nullopt;
    }
    const std::string_view field = rest.substr(0, bar);
    rest.remove_prefix(bar + 1);
    return field;
}

// Takes digits only, all of them: a sign, an empty text, anything left over or a number beyond 64
// bits gives none.
std::optional<std::uint64_t> ReadNumber(std::string_view text) {
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

} // namespace

// Entry 7 of node n/1, bytes "a|b" received on connection 3, becomes "r|n/1|7|3|a|b". The data is
// last and may hold any bytes; the node's name must not hold a "|".
std::string EncodeEntry(const LogEntry& entry) {
    char kind = 'b';
    for (const auto& [what, letter] : kKinds) {
        if (what == entry.What) {
            kind = letter;
        }
    }
    std::string text;
    text.reserve(entry.Node.size() + entry.Data.size() + 32);
    text += kind;
    text += '|';
    text += entry.Node;
    text += '|';
    text += std::to_string(entry.Sequence);
    text += '|';
    text += std::to_string(entry.Connection);
    text += '|';
    text += entry.Data;
    return text;
}

std::optional<LogEntry> DecodeEntry(std::string_view payload) {
    std::string_view rest = payload;
    const auto kind = TakeField(rest);
    const auto node = TakeField(rest);
    const auto sequence = TakeField(rest);
    const auto connection = TakeField(rest);
    // A missing "|" anywhere among the first four fields ends here. What is left in `rest` is the
    // data, which may be empty.
    if (!kind || !node || !sequence || !connection || kind->size() != 1 || node->empty()) {
        return std::nullopt;
    }
    LogEntry entry;
    bool known = false;
    for (const auto& [what, letter] : kKinds) {
        if (letter == kind->front()) {
            entry.What = what;
            known = true;
        }
    }
    const auto number = ReadNumber(*sequence);
    const auto id = ReadNumber(*connection);
    if (!known || !number || !id) {
        return std::nullopt;
    }
    entry.Node = std::string(*node);
    entry.Sequence = *number;
    entry.Connection = *id;
    entry.Data = std::string(rest);
    return entry;
}

// The length in front, as in "5 hello", lets entries follow each other without a separator and
// hold any bytes.
void AddToMessage(std::string& message, std::string_view entry) {
    message += std::to_string(entry.size());
    message += ' ';
    message += entry;
}

// "5 hello3 abc" hands over "hello" and then "abc". False means the message broke off or holds
// more than kEntriesPerMessage entries; those before that point have already been taken. Each view
// points into the message and lasts no longer than it does.
bool ForEachEntry(std::string_view message, const std::function<void(std::string_view)>& take) {
    for (std::uint64_t count = 0; !message.empty(); ++count) {
        const std::size_t space = message.find(' ');
        const auto length =
            space == std::string_view::npos ? std::nullopt : ReadNumber(message.substr(0, space));
        // Without a space there is no length, so the subtraction is not reached. Comparing with
        // what remains, rather than adding to the length, keeps a huge number from wrapping round.
        if (!length || *length > message.size() - space - 1 || count == kEntriesPerMessage) {
            return false;
        }
        take(message.substr(space + 1, *length));
        message.remove_prefix(space + 1 + *length);
    }
    return true;
}

// The map is sorted by node, so equal counts give equal text, such as "a/1=5;b/2=9". No counts
// give an empty text.
std::string EncodeCounts(const std::map<std::string, std::uint64_t>& counts) {
    std::string text;
    for (const auto& [node, count] : counts) {
        text += (text.empty() ? "" : ";") + node + "=" + std::to_string(count);
    }
    return text;
}

std::optional<std::map<std::string, std::uint64_t>> DecodeCounts(std::string_view text) {
    std::map<std::string, std::uint64_t> counts;
    while (!text.empty()) {
        const std::size_t end = std::min(text.find(';'), text.size());
        const std::string_view item = text.substr(0, end);
        // The last "=" is the one before the count, so a node's name may hold one: "a=b=5" is node
        // "a=b" with 5.
        const std::size_t equals = item.rfind('=');
        const auto count =
            equals == std::string_view::npos ? std::nullopt : ReadNumber(item.substr(equals + 1));
        // An item without a node or a count, or a node named twice, makes the whole text
        // unreadable.
        if (!count || equals == 0 ||
            !counts.emplace(std::string(item.substr(0, equals)), *count).second) {
            return std::nullopt;
        }
        // The last item has no ";" after it, so the step is held to what is left.
        text.remove_prefix(std::min(end + 1, text.size()));
    }
    return counts;
}

} // namespace dorvash::cluster
