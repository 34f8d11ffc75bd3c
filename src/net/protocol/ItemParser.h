// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The item parser: splits an argument text into items at separator characters, optionally
// protecting separators inside parentheses or double quotes. Used for every command's
// arguments, the game data and the server list.

#include <string>
#include <string_view>
#include <vector>

namespace dorvash {

// Option bits of ParseItems.
inline constexpr int kProtectParens = 1; // a separator inside "(" ... ")" does not split
inline constexpr int kProtectQuotes = 2; // a separator between double quotes does not split

// The items of one ParseItems call, numbered from 1. Each call returns its own list so that
// the server can parse for many connections at once.
class ItemList {
public:
    explicit ItemList(std::vector<std::string> items) : items_(std::move(items)) {}

    // Item n (n >= 1) unchanged, or "" when there is no such item.
    std::string GetItem(int n) const;
    // At least 1: an empty text is one empty item.
    int ItemCount() const { return static_cast<int>(items_.size()); }

private:
    std::vector<std::string> items_;
};

// Every character of `separators` separates items. A ")" without its "(" makes the depth
// negative, and separators do not split until it is back at 0.
ItemList ParseItems(std::string_view text, std::string_view separators, int options);

// Scans `text` with one "(" taken as already open; returns the 1-based position of the ")"
// that closes it, or 0 when none does. Quotes are not considered.
std::size_t FindCloseParen(std::string_view text);

} // namespace dorvash
