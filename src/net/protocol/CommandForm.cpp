// SPDX-License-Identifier: GPL-3.0-or-later
#include "net/protocol/CommandForm.h"

#include <vector>

namespace dorvash {

// Builds the text and wire bytes of outgoing commands. CommandText inserts the arguments as they
// stand, so user text has to go through WithoutUnmatchedParens first; FrameCommand comes last.
std::string CommandText(std::string_view name, std::string_view arguments) {
    std::string text;
    text.reserve(name.size() + arguments.size() + 2);
    text.append(name).append("(").append(arguments).append(")");
    return text;
}

std::string WithoutUnmatchedParens(std::string_view text) {
    std::vector<bool> drop(text.size(), false);
    std::vector<std::size_t> open;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '(') {
            open.push_back(i);
        } else if (text[i] == ')') {
            // With nothing open, this ")" has no partner: "a)b" becomes "ab".
            if (open.empty()) {
                drop[i] = true;
            } else {
                open.pop_back();
            }
        }
    }
    // Whatever is still open never found its ")": in "(a(b)" the ")" pairs with the inner "(", so
    // index 0 is dropped, leaving "a(b)".
    for (const std::size_t i : open) {
        drop[i] = true;
    }
    std::string kept;
    kept.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (!drop[i]) {
            kept.push_back(text[i]);
        }
    }
    return kept;
}

std::string FrameCommand(std::string_view commandText) {
    std::string bytes(1, kCommandSeparator);
    bytes.append(commandText);
    return bytes;
}

} // namespace dorvash
