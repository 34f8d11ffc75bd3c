// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The message of the day: a text file whose lines each client gets after the greeting, as
// system lines (sys commands), which the lobby window shows in its system colour.

#include <string>
#include <vector>

namespace dorvash::server {

// At most this many lines of at most kMaxChatBytes each reach the clients.
inline constexpr std::size_t kMaxMotdLines = 50;

struct MotdText {
    // The sys commands, framed, in file order; empty lines kept, trailing ones dropped.
    std::string Commands;
    std::size_t Lines = 0;
    // Non-empty when the file cannot be read.
    std::string Error;
};

// The lines made safe to stand inside a sys command (see CleanCommandText).
MotdText MotdFromText(const std::string& text);
MotdText ReadMotd(const std::string& path);

} // namespace dorvash::server
