// SPDX-License-Identifier: GPL-3.0-or-later
#include "ChatText.h"

#include "NickRules.h"
#include "net/protocol/CommandForm.h"

namespace dorvash::server {

namespace {

std::string WithoutControlAndSeparator(std::string_view text) {
    std::string kept;
    kept.reserve(text.size());
    for (char ch : text) {
        // Where char is signed, every byte from 0x80 up would be negative and fail the test
        // against 0x20, so all text outside ASCII would be lost.
        const auto c = static_cast<unsigned char>(ch);
        if (c >= 0x20 && c != 0x7F && c != 0xA9) {
            kept.push_back(ch);
        }
    }
    return kept;
}

} // namespace

std::string CleanChatLine(std::string_view line) {
    std::string kept = WithoutControlAndSeparator(line);
    std::string_view trimmed = TrimBlanks(kept);
    // Trimmed before the cut so that leading blanks use up none of the bytes allowed, and again
    // after it because the cut may fall just behind a blank.
    return std::string(TrimBlanks(trimmed.substr(0, kMaxChatBytes)));
}

bool IsResultLine(std::string_view line) {
    return line.substr(0, 4) == "*** ";
}

std::string CleanCommandText(std::string_view text) {
    return WithoutUnmatchedParens(WithoutControlAndSeparator(text));
}

} // namespace dorvash::server
