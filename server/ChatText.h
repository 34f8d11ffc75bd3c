// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Texts from one user that the server passes on to others: chat lines, and the free texts
// inside the commands it forwards.

#include <cstddef>
#include <string>
#include <string_view>

namespace dorvash::server {

inline constexpr std::size_t kMaxChatBytes = 400;

// A chat line as relayed: byte 169 and control bytes removed, blanks trimmed, at most 400
// bytes. Empty when nothing is left, and then the line is dropped.
std::string CleanChatLine(std::string_view line);

// The line that both players' programs send when a game is won.
bool IsResultLine(std::string_view line);

// A text to be put inside a command that the server sends: byte 169 and control bytes
// removed, and every parenthesis without its partner, so that the receiver finds the
// command's own ")" where the server put it and nothing after it can pass for a command.
std::string CleanCommandText(std::string_view text);

} // namespace dorvash::server
