// SPDX-License-Identifier: GPL-3.0-or-later
#include "net/protocol/FrameCodec.h"

#include "net/protocol/CommandForm.h"
#include "net/protocol/ItemParser.h"

#include <algorithm>

namespace dorvash {

namespace {

bool IsAsciiLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Position of the first byte from `from` on that is not a letter, or the size.
std::size_t LettersEnd(std::string_view bytes, std::size_t from = 0) {
    return static_cast<std::size_t>(
        std::find_if_not(bytes.begin() + from, bytes.end(), IsAsciiLetter) - bytes.begin());
}

// Server mode: only a separator followed by letters and "(" starts a command.
bool StartsCommand(std::string_view buffer, std::size_t p) {
    const std::size_t e = LettersEnd(buffer, p + 1);
    return e > p + 1 && e < buffer.size() && buffer[e] == '(';
}

} // namespace

bool FrameCodec::StillUnfinished(std::string_view bytes, TailScan& scan) {
    for (const char c : bytes) {
        if (scan.InArguments) {
            if (c == '(') {
                ++scan.Depth;
            } else if (c == ')' && --scan.Depth == 0) {
                return false;
            }
        } else if (IsAsciiLetter(c)) {
            ++scan.NameLength;
        } else if (c == '(' && scan.NameLength > 0) {
            scan.InArguments = true;
            scan.Depth = 1;
        } else {
            return false;
        }
    }
    return true;
}

std::vector<FrameEvent> FrameCodec::Push(std::string_view chunk) {
    if (!held_.empty() && !scan_.InArguments) {
        // A name never holds a separator: a new one ends the held tail, which is then handled
        // as a chunk of its own that ends there.
        const std::size_t end = LettersEnd(chunk);
        if (end < chunk.size() && chunk[end] == kCommandSeparator) {
            std::string tail = std::move(held_);
            Reset();
            tail.append(chunk.substr(0, end));
            std::vector<FrameEvent> events = Frame(tail, false);
            std::vector<FrameEvent> rest = Frame(chunk.substr(end), true);
            events.insert(events.end(), std::make_move_iterator(rest.begin()),
                          std::make_move_iterator(rest.end()));
            return events;
        }
    }
    // A chunk that only continues the held command is added to it without reading the held
    // bytes again: a peer sending one byte at a time must not cost time quadratic in them.
    if (!held_.empty()) {
        TailScan next = scan_;
        if (StillUnfinished(chunk, next)) {
            if (held_.size() + chunk.size() <= options_.MaxHeld) {
                held_.append(chunk);
                scan_ = next;
            } else {
                Reset();
            }
            return {};
        }
    }
    std::string buffer = std::move(held_);
    Reset();
    buffer.append(chunk);
    return Frame(buffer, true);
}

std::vector<FrameEvent> FrameCodec::Frame(std::string_view view, bool holdTail) {
    std::vector<FrameEvent> events;
    std::string plain;
    // The loop ended in a way that shows the plain text even when it is empty.
    bool showEmpty = false;
    std::size_t pos = 0;
    while (pos < view.size()) {
        const std::size_t p = view.find(kCommandSeparator, pos);
        if (p == std::string_view::npos) {
            plain.append(view.substr(pos));
            break;
        }
        const std::string_view before = view.substr(pos, p - pos);
        if (TailScan tail; holdTail && StillUnfinished(view.substr(p + 1), tail)) {
            plain.append(before);
            if (view.size() - p <= options_.MaxHeld) {
                held_.assign(view.substr(p));
                scan_ = tail;
            }
            break;
        }
        if (options_.Mode == FramingMode::Server && !StartsCommand(view, p)) {
            plain.append(before);
            pos = p + 1;
            continue;
        }
        const std::size_t q = view.find('(', p + 1);
        if (q == std::string_view::npos) {
            // Everything, the text in front included, is dropped.
            plain.clear();
            showEmpty = true;
            break;
        }
        const std::string_view name = view.substr(p + 1, q - p - 1);
        const std::size_t r = FindCloseParen(view.substr(q + 1));
        plain.append(before);
        if (r == 0) {
            showEmpty = true;
            break;
        }
        const std::size_t rest = q + 1 + r;
        if (name.empty()) {
            plain.append(view.substr(rest));
            showEmpty = true;
            break;
        }
        events.push_back({FrameEvent::Kind::Command,
                          std::string(name),
                          std::string(view.substr(q + 1, r - 1)),
                          {}});
        pos = rest;
    }
    if (showEmpty || !plain.empty()) {
        events.push_back({FrameEvent::Kind::Text, {}, {}, std::move(plain)});
    }
    return events;
}

std::vector<std::string> SplitTranscriptLines(std::string_view text) {
    if (text.find_first_of("\r\n") == std::string_view::npos) {
        return {std::string(text)};
    }
    // Empty pieces are dropped, so CR LF needs no case of its own.
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = std::min(text.find_first_of("\r\n", start), text.size());
        if (end > start) {
            lines.emplace_back(text.substr(start, end - start));
        }
        start = end + 1;
    }
    return lines;
}

} // namespace dorvash
