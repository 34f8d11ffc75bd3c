// SPDX-License-Identifier: GPL-3.0-or-later
#include "net/protocol/ItemParser.h"

namespace dorvash {

// Splits argument text at separator characters and finds the parenthesis that closes one already
// open. ParseItems walks the text once, tracking depth and quotes as the options ask, and hands
// the pieces to an ItemList. The list is numbered from 1 and answers "" outside its range.
std::string ItemList::GetItem(int n) const {
    if (n < 1 || n > ItemCount()) {
        return {};
    }
    return items_[static_cast<std::size_t>(n - 1)];
}

ItemList ParseItems(std::string_view text, std::string_view separators, int options) {
    std::vector<std::string> items;
    long depth = 0;
    bool quoted = false;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '(' && (options & kProtectParens)) {
            ++depth;
        } else if (c == ')' && (options & kProtectParens)) {
            --depth;
        } else if (c == '"' && (options & kProtectQuotes)) {
            quoted = !quoted;
        }
        if (depth == 0 && !quoted && separators.find(c) != std::string_view::npos) {
            items.emplace_back(text.substr(start, i - start));
            start = i + 1;
        }
    }
    // What follows the last separator is an item even when empty, so "a," gives "a" and "".
    items.emplace_back(text.substr(start));
    return ItemList(std::move(items));
}

std::size_t FindCloseParen(std::string_view text) {
    long depth = 1;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '(') {
            ++depth;
        } else if (text[i] == ')' && --depth == 0) {
            return i + 1;
        }
    }
    return 0;
}

} // namespace dorvash
