// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Nicknames: what a valid one is, and how a wanted name becomes one.
//
// A valid name has 1 to 16 bytes, no control bytes, none of , ( ) : | " and neither of the
// bytes 169 and 174: those split the lobby's commands, chat lines and users list.

#include <functional>
#include <string>
#include <string_view>

namespace dorvash::server {

inline constexpr std::size_t kMaxNickBytes = 16;

// Latin-1 letter case folded, for comparing names without regard to case.
std::string FoldCase(std::string_view text);

// Leading and trailing blanks (space, tab) removed.
std::string_view TrimBlanks(std::string_view text);

bool IsValidNick(std::string_view name);

// A valid name made from `wanted` for which `taken` is false: the forbidden bytes removed,
// cut to the length limit, then, if taken or empty, a number appended ("Guest" when nothing
// is left).
std::string MakeNick(std::string_view wanted, const std::function<bool(std::string_view)>& taken);

} // namespace dorvash::server
