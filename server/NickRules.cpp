// SPDX-License-Identifier: GPL-3.0-or-later
#include "NickRules.h"

namespace dorvash::server {

namespace {

// Checks and repairs nicknames as Latin-1 bytes. IsValidNick only judges a name, while MakeNick
// builds an acceptable one, asking its caller through taken whether a candidate is in use. Both
// rely on this byte test and on TrimBlanks.
bool IsForbiddenNickByte(unsigned char c) {
    return c < 0x20 || c == 0x7F || c == 0xA9 || c == 0xAE || c == ',' || c == '(' || c == ')' ||
           c == ':' || c == '|' || c == '"';
}

} // namespace

std::string FoldCase(std::string_view text) {
    std::string folded(text);
    for (char& ch : folded) {
        const auto c = static_cast<unsigned char>(ch);
        // ASCII capitals and the Latin-1 capitals except the multiplication sign.
        if ((c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7)) {
            // Capitals and small letters lie 0x20 apart in both ranges: 0x41 becomes 0x61 and 0xC4
            // becomes 0xE4.
            ch = static_cast<char>(c + 0x20);
        }
    }
    return folded;
}

// The result is a view into text, so it must not outlive the bytes behind it.
std::string_view TrimBlanks(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) {
        return {};
    }
    const auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

bool IsValidNick(std::string_view name) {
    // A name that trimming would shorten is refused; blanks inside it are allowed.
    if (name.empty() || name.size() > kMaxNickBytes || TrimBlanks(name).size() != name.size()) {
        return false;
    }
    for (char c : name) {
        if (IsForbiddenNickByte(static_cast<unsigned char>(c))) {
            return false;
        }
    }
    return true;
}

std::string MakeNick(std::string_view wanted, const std::function<bool(std::string_view)>& taken) {
    std::string base;
    for (char c : wanted) {
        if (!IsForbiddenNickByte(static_cast<unsigned char>(c))) {
            base.push_back(c);
        }
    }
    // Trimmed after the cut, since cutting can leave a blank at the end.
    base = std::string(TrimBlanks(base.substr(0, kMaxNickBytes)));
    if (!base.empty() && !taken(base)) {
        return base;
    }
    if (base.empty()) {
        base = "Guest";
    }
    // Some number is always free: there are fewer users than numbers.
    for (unsigned long n = 1;; ++n) {
        const std::string suffix = std::to_string(n);
        // Makes room for the number: with 10 as suffix, a 16-byte base keeps 14 bytes.
        std::string stem = base.substr(0, kMaxNickBytes - suffix.size());
        stem = std::string(TrimBlanks(stem));
        std::string candidate = stem + suffix;
        if (!taken(candidate)) {
            return candidate;
        }
    }
}

} // namespace dorvash::server
