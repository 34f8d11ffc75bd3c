#include "storage/IniText.h"

#include "storage/Blanks.h"
#include "storage/TextLines.h"

#include <vector>

namespace dorvash {
namespace {

enum class LineKind { Other, Section, Key };

struct IniLine {
    LineKind Kind = LineKind::Other;
    std::string_view Name; // section name or key, trimmed
    std::string_view Value;
};

IniLine Classify(std::string_view line) {
    const std::string_view body = TrimBlanks(line);
    if (body.empty() || body.front() == ';') {
        return {};
    }
    if (body.front() == '[') {
        std::string_view name = body.substr(1);
        name = name.substr(0, name.find(']'));
        return {LineKind::Section, TrimBlanks(name), {}};
    }
    const std::size_t eq = body.find('=');
    if (eq == std::string_view::npos) {
        return {};
    }
    return {LineKind::Key, TrimBlanks(body.substr(0, eq)), TrimBlanks(body.substr(eq + 1))};
}

// Index of the first line of the first matching section's header, or lines.size().
std::size_t FindSection(const std::vector<std::string_view>& lines, std::string_view section) {
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const IniLine line = Classify(lines[i]);
        if (line.Kind == LineKind::Section && EqualsNoCase(line.Name, section)) {
            return i;
        }
    }
    return lines.size();
}

// One past the last line of the section whose header is at `header`.
std::size_t SectionEnd(const std::vector<std::string_view>& lines, std::size_t header) {
    std::size_t i = header + 1;
    while (i < lines.size() && Classify(lines[i]).Kind != LineKind::Section) {
        ++i;
    }
    return i;
}

std::size_t FindKey(const std::vector<std::string_view>& lines, std::size_t header, std::size_t end,
                    std::string_view key) {
    for (std::size_t i = header + 1; i < end; ++i) {
        const IniLine line = Classify(lines[i]);
        if (line.Kind == LineKind::Key && EqualsNoCase(line.Name, key)) {
            return i;
        }
    }
    return end;
}

std::string_view Unquoted(std::string_view value) {
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front()) {
        return value.substr(1, value.size() - 2);
    }
    return value;
}

} // namespace

std::optional<std::string> IniLookup(std::string_view text, std::string_view section,
                                     std::string_view key) {
    section = TrimBlanks(section);
    key = TrimBlanks(key);
    const std::vector<std::string_view> lines = SplitLines(text);
    const std::size_t header = FindSection(lines, section);
    if (header == lines.size()) {
        return std::nullopt;
    }
    const std::size_t end = SectionEnd(lines, header);
    const std::size_t at = FindKey(lines, header, end, key);
    if (at == end) {
        return std::nullopt;
    }
    return std::string(Unquoted(Classify(lines[at]).Value).substr(0, kIniValueMax));
}

std::string IniWithValue(std::string_view text, std::string_view section, std::string_view key,
                         std::string_view value) {
    section = TrimBlanks(section);
    key = TrimBlanks(key);
    std::vector<std::string_view> lines = SplitLines(text);
    std::string entry;
    entry.append(key).append("=").append(value);
    std::string header;
    header.append("[").append(section).append("]");

    const std::size_t at = FindSection(lines, section);
    if (at == lines.size()) {
        lines.push_back(header);
        lines.push_back(entry);
    } else {
        const std::size_t end = SectionEnd(lines, at);
        const std::size_t existing = FindKey(lines, at, end, key);
        if (existing != end) {
            lines[existing] = entry;
        } else {
            std::size_t last = end;
            while (last > at + 1 && TrimBlanks(lines[last - 1]).empty()) {
                --last;
            }
            lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(last), entry);
        }
    }

    std::string out;
    out.reserve(text.size() + entry.size() + header.size() + 8);
    for (const std::string_view line : lines) {
        out.append(line).append("\r\n");
    }
    return out;
}

} // namespace dorvash
