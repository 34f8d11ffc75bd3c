#include "net/protocol/FrameCodec.h"

#include "net/protocol/CommandForm.h"
#include "net/protocol/ItemParser.h"

#include <algorithm>

namespace dorvash {

namespace {

bool IsAsciiLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Position just past the letters that follow the separator at `p`.
std::size_t EndOfName(std::string_view buffer, std::size_t p) {
    std::size_t e = p + 1;
    while (e < buffer.size() && IsAsciiLetter(buffer[e])) {
        ++e;
    }
    return e;
}

// Server mode: only a separator followed by letters and "(" starts a command.
bool StartsCommand(std::string_view buffer, std::size_t p) {
    const std::size_t e = EndOfName(buffer, p);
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
    scan_ = {};
    std::string buffer = std::move(held_);
    held_.clear();
    buffer.append(chunk);
    const std::string_view view(buffer);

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
        if (TailScan tail; StillUnfinished(view.substr(p + 1), tail)) {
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
