// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The server list "servers.txt": one server per line, "address" or "address,name";
// lines starting with ";" are comments.

#include <string>
#include <string_view>
#include <vector>

namespace dorvash {

struct ServerEntry {
    std::string Address;
    std::string Name; // may be empty

    bool operator==(const ServerEntry&) const = default;
};

// The servers of the list text, in file order. Lines end at CR, LF or CR LF.
std::vector<ServerEntry> ParseServerList(std::string_view text);

// The servers of the file at `path`; none when it does not exist or cannot be read.
std::vector<ServerEntry> ReadServerList(const std::string& path);

// The drop-down list's text for a server: name & " (" & address & ")".
std::string ServerDisplayText(const ServerEntry& entry);

} // namespace dorvash
