// SPDX-License-Identifier: GPL-3.0-or-later
#include "storage/IniText.h"

#include "storage/Blanks.h"
#include "storage/TextLines.h"

#include <vector>

namespace dorvash {
namespace {

// Splits a text into lines, indexes its sections by lower-case name, and answers look-ups and
// writes from that index. The original lines are never altered: Set records replacements,
// insertions and new sections beside them, and Text merges these in order. Section keys are
// indexed at the first search in that section, and keys written later join the same index, so
// Lookup sees earlier Set calls. Line numbers always refer to the original text, so insertions do
// not shift them.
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
        // Without a "]" find gives npos and the rest of the line is the name, so "[Main" opens
        // Main.
        name = name.substr(0, name.find(']'));
        return {LineKind::Section, TrimBlanks(name), {}};
    }
    // Only the first "=" divides the line: "a=b=c" is key "a" with value "b=c".
    const std::size_t eq = body.find('=');
    if (eq == std::string_view::npos) {
        return {};
    }
    return {LineKind::Key, TrimBlanks(body.substr(0, eq)), TrimBlanks(body.substr(eq + 1))};
}

std::string LowerKey(std::string_view name) {
    std::string key(name);
    for (char& c : key) {
        c = LowerAscii(c);
    }
    return key;
}

std::string_view Unquoted(std::string_view value) {
    // The length test keeps a lone quote from counting as both ends of a pair.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front()) {
        return value.substr(1, value.size() - 2);
    }
    return value;
}

} // namespace

std::optional<std::string> IniLookup(std::string_view text, std::string_view section,
                                     std::string_view key) {
    return IniDocument(std::string(text)).Lookup(section, key);
}

std::string IniWithValue(std::string_view text, std::string_view section, std::string_view key,
                         std::string_view value) {
    IniDocument document{std::string(text)};
    document.Set(section, key, value);
    return document.Text();
}

// lines_ holds views into text_, so text_ must be initialized first and stay unchanged for the
// object's life.
IniDocument::IniDocument(std::string text) : text_(std::move(text)), lines_(SplitLines(text_)) {
    // The first section of a name, open until the next header of any name.
    SectionIndex* open = nullptr;
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        const IniLine line = Classify(lines_[i]);
        if (line.Kind != LineKind::Section) {
            continue;
        }
        if (open != nullptr) {
            open->End = i;
            open = nullptr;
        }
        auto [it, added] = sections_.try_emplace(LowerKey(line.Name));
        if (added) {
            it->second.Header = i;
            open = &it->second;
        }
    }
    if (open != nullptr) {
        open->End = lines_.size();
    }
}

IniDocument::SectionIndex* IniDocument::FindSection(std::string_view section) {
    const auto it = sections_.find(LowerKey(TrimBlanks(section)));
    return it == sections_.end() ? nullptr : &it->second;
}

std::optional<IniDocument::KeyAt> IniDocument::FindKey(SectionIndex& index, std::string_view key) {
    if (!index.KeysRead && index.AppendedLines == nullptr) {
        index.KeysRead = true;
        for (std::size_t i = index.Header + 1; i < index.End; ++i) {
            const IniLine line = Classify(lines_[i]);
            if (line.Kind == LineKind::Key) {
                // try_emplace keeps the first line of a repeated key.
                index.Keys.try_emplace(LowerKey(line.Name), KeyAt{i, nullptr});
            }
        }
    }
    const auto it = index.Keys.find(LowerKey(TrimBlanks(key)));
    if (it == index.Keys.end()) {
        return std::nullopt;
    }
    return it->second;
}

std::string_view IniDocument::LineText(const KeyAt& at) const {
    if (at.Added != nullptr) {
        return *at.Added;
    }
    const auto it = replaced_.find(at.Line);
    return it != replaced_.end() ? std::string_view(*it->second) : lines_[at.Line];
}

std::string* IniDocument::NewLine(std::string text) {
    // A deque does not move its elements when it grows at the end, so the pointers held in the
    // index and the line lists stay valid.
    owned_.push_back(std::move(text));
    return &owned_.back();
}

std::optional<std::string> IniDocument::Lookup(std::string_view section, std::string_view key) {
    SectionIndex* index = FindSection(section);
    if (index == nullptr) {
        return std::nullopt;
    }
    const std::optional<KeyAt> at = FindKey(*index, key);
    if (!at) {
        return std::nullopt;
    }
    // Quotes come off before the cut, so a quoted value of 300 characters yields 254 characters of
    // content, without the opening quote.
    return std::string(Unquoted(Classify(LineText(*at)).Value).substr(0, kIniValueMax));
}

void IniDocument::Set(std::string_view section, std::string_view key, std::string_view value) {
    section = TrimBlanks(section);
    key = TrimBlanks(key);
    std::string entry;
    entry.append(key).append("=").append(value);

    SectionIndex* index = FindSection(section);
    if (index == nullptr) {
        std::string header;
        header.append("[").append(section).append("]");
        appended_.emplace_back();
        // This reference is kept in AppendedLines; it survives later additions because appended_
        // is a deque too.
        std::vector<std::string*>& lines = appended_.back();
        lines.push_back(NewLine(std::move(header)));
        lines.push_back(NewLine(std::move(entry)));
        SectionIndex& added = sections_[LowerKey(section)];
        added.AppendedLines = &lines;
        added.KeysRead = true;
        added.Keys.emplace(LowerKey(key), KeyAt{0, lines.back()});
        changed_ = true;
        return;
    }
    if (const std::optional<KeyAt> at = FindKey(*index, key)) {
        const std::string_view now = LineText(*at);
        // Compares the whole line, so "Key = 1" is rewritten as "Key=1" although the value is the
        // same.
        if (now == entry) {
            return;
        }
        if (at->Added != nullptr) {
            *at->Added = std::move(entry);
        } else if (const auto it = replaced_.find(at->Line); it != replaced_.end()) {
            *it->second = std::move(entry);
        } else {
            replaced_.emplace(at->Line, NewLine(std::move(entry)));
        }
        changed_ = true;
        return;
    }
    std::string* line = NewLine(std::move(entry));
    if (index->AppendedLines != nullptr) {
        index->AppendedLines->push_back(line);
    } else {
        // Zero can mean "not set yet" because a real insertion point is at least Header + 1.
        if (!index->InsertAt) {
            // After the section's last non-blank line, once for all its new keys.
            std::size_t last = index->End;
            while (last > index->Header + 1 && TrimBlanks(lines_[last - 1]).empty()) {
                --last;
            }
            index->InsertAt = last;
        }
        insertedBefore_[index->InsertAt].push_back(line);
    }
    // Indexes the new line at once, so a second Set of this key changes it instead of adding
    // another.
    index->Keys.emplace(LowerKey(key), KeyAt{0, line});
    changed_ = true;
}

std::string IniDocument::Text() const {
    std::string out;
    out.reserve(text_.size() + lines_.size() + 64);
    const auto put = [&out](std::string_view line) { out.append(line).append("\r\n"); };
    const auto putInserted = [&](std::size_t before) {
        if (const auto it = insertedBefore_.find(before); it != insertedBefore_.end()) {
            for (const std::string* line : it->second) {
                put(*line);
            }
        }
    };
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        putInserted(i);
        const auto it = replaced_.find(i);
        put(it != replaced_.end() ? std::string_view(*it->second) : lines_[i]);
    }
    // The loop stops before index lines_.size(), where keys added to a last section that ends the
    // text are kept.
    putInserted(lines_.size());
    for (const std::vector<std::string*>& section : appended_) {
        for (const std::string* line : section) {
            put(*line);
        }
    }
    return out;
}

} // namespace dorvash
