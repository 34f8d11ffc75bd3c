#include "ChatText.h"

#include "NickRules.h"

#include <vector>

namespace dorvash::server {

namespace {

std::string WithoutControlAndSeparator(std::string_view text) {
    std::string kept;
    kept.reserve(text.size());
    for (char ch : text) {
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
    return std::string(TrimBlanks(trimmed.substr(0, kMaxChatBytes)));
}

bool IsResultLine(std::string_view line) {
    return line.substr(0, 4) == "*** ";
}

std::string CleanCommandText(std::string_view text) {
    std::string kept = WithoutControlAndSeparator(text);
    std::vector<bool> drop(kept.size(), false);
    std::vector<std::size_t> open;
    for (std::size_t i = 0; i < kept.size(); ++i) {
        if (kept[i] == '(') {
            open.push_back(i);
        } else if (kept[i] == ')') {
            if (open.empty()) {
                drop[i] = true;
            } else {
                open.pop_back();
            }
        }
    }
    for (std::size_t i : open) {
        drop[i] = true;
    }
    std::string balanced;
    balanced.reserve(kept.size());
    for (std::size_t i = 0; i < kept.size(); ++i) {
        if (!drop[i]) {
            balanced.push_back(kept[i]);
        }
    }
    return balanced;
}

} // namespace dorvash::server
