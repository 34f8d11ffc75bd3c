// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The outgoing command form and the two bytes with a role on the wire.

#include <string>
#include <string_view>

namespace dorvash {

// Starts every command on the wire (byte 0xA9).
inline constexpr char kCommandSeparator = '\xA9';
// Follows a nickname in the users list when the server marks the user (byte 0xAE).
inline constexpr char kUserMark = '\xAE';

// name "(" arguments ")": the command text the sink's SendCommand takes.
std::string CommandText(std::string_view name, std::string_view arguments);

// `text` with every "(" and ")" that has no partner left out. Text typed by a user goes
// into a command unquoted; a lone parenthesis would end the command early or hold it open
// and swallow the commands after it.
std::string WithoutUnmatchedParens(std::string_view text);

// The bytes of one command as sent: the separator, then the command text; nothing follows.
std::string FrameCommand(std::string_view commandText);

} // namespace dorvash
