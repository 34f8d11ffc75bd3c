// SPDX-License-Identifier: GPL-3.0-or-later
#include "storage/TextLines.h"

namespace dorvash {

// Cuts text into views of the caller's buffer, which must outlive them; empty lines are kept.
std::vector<std::string_view> SplitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c != '\r' && c != '\n') {
            ++i;
            continue;
        }
        lines.push_back(text.substr(start, i - start));
        // CR LF is taken as one ending, or it would add an empty line.
        i += (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ? 2 : 1;
        start = i;
    }
    if (start < text.size()) {
        lines.push_back(text.substr(start));
    }
    return lines;
}

} // namespace dorvash
