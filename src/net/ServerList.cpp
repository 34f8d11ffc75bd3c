// SPDX-License-Identifier: GPL-3.0-or-later
#include "net/ServerList.h"

#include "net/protocol/ItemParser.h"
#include "storage/FileExists.h"

#include <fstream>

namespace dorvash {

namespace {

// Turns the text of a server list into address and name entries. ReadServerList loads a bounded
// part of the file and hands it to ParseServerList, which cuts it into lines, trims spaces (not
// tabs) from both ends, skips blank and comment lines and splits the rest at commas.
std::string_view TrimSpaces(std::string_view text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) {
        return {};
    }
    const auto last = text.find_last_not_of(' ');
    return text.substr(first, last - first + 1);
}

} // namespace

std::vector<ServerEntry> ParseServerList(std::string_view text) {
    std::vector<ServerEntry> servers;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        const std::string_view line = TrimSpaces(text.substr(start, end - start));
        start = end + 1;
        // Steps over the LF of a CR LF pair: in "a\r\nb" end is 1 and start becomes 3. The size
        // test comes first, so text is not indexed past its end.
        if (end + 1 < text.size() && text[end] == '\r' && text[end + 1] == '\n') {
            ++start;
        }
        if (line.empty() || line.front() == ';') {
            continue;
        }
        const ItemList items = ParseItems(line, ",", kProtectParens | kProtectQuotes);
        // A line without a second item gets an empty name; items after the second are ignored.
        servers.push_back({items.GetItem(1), items.ItemCount() >= 2 ? items.GetItem(2) : ""});
    }
    return servers;
}

std::vector<ServerEntry> ReadServerList(const std::string& path) {
    if (!FileExists(path)) {
        return {};
    }
    // A server list is a few lines; a huge file is read only as far as this.
    constexpr std::size_t kMaxBytes = 1 << 20;
    std::ifstream file(path, std::ios::binary);
    std::string text(kMaxBytes, '\0');
    file.read(text.data(), static_cast<std::streamsize>(text.size()));
    // gcount() holds the bytes really read, even when the file ends early: a 30-byte file leaves
    // 30 characters and no padding. If the file could not be opened it is 0, and the list is
    // empty.
    text.resize(static_cast<std::size_t>(file.gcount()));
    return ParseServerList(text);
}

std::string ServerDisplayText(const ServerEntry& entry) {
    return entry.Name + " (" + entry.Address + ")";
}

} // namespace dorvash
