// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The INI text rules on a file's bytes: "[Section]" lines open sections, "Key=Value" lines hold
// settings, lines starting with ";" are comments. Names match without regard to case and the
// first matching section and key count.

#include <deque>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace dorvash {

// Values read back are cut to this many characters.
inline constexpr std::size_t kIniValueMax = 254;

// The key's value: trimmed of blanks, freed of one pair of enclosing double or single quotes
// and cut to kIniValueMax; nullopt when the section or the key is missing.
std::optional<std::string> IniLookup(std::string_view text, std::string_view section,
                                     std::string_view key);

// `text` with "key=value" written into `section`: in place of the key's first line, else after
// the section's last non-blank line, else in a new section at the end. Every other line is
// kept as it was; lines end with CR LF.
std::string IniWithValue(std::string_view text, std::string_view section, std::string_view key,
                         std::string_view value);

// A file's text held for many look-ups and writes under the rules above: it is split and
// indexed once, so that a file of many megabytes costs one pass however many keys are read
// and written. Text() gives what the same IniWithValue calls in turn would have given.
class IniDocument {
public:
    explicit IniDocument(std::string text);
    IniDocument(const IniDocument&) = delete;
    IniDocument& operator=(const IniDocument&) = delete;

    std::optional<std::string> Lookup(std::string_view section, std::string_view key);
    // Writes "key=value" as IniWithValue does; a line that already reads so is left alone.
    void Set(std::string_view section, std::string_view key, std::string_view value);
    // Some Set changed the text.
    bool Changed() const { return changed_; }
    std::string Text() const;

private:
    struct KeyAt {
        std::size_t Line = 0;         // a line of the original text, when Added is null
        std::string* Added = nullptr; // a line written since
    };
    struct SectionIndex {
        std::size_t Header = 0;
        std::size_t End = 0;      // one past the section's last original line
        bool KeysRead = false;    // Keys holds the original lines' keys
        std::size_t InsertAt = 0; // new keys go before this original line
        std::vector<std::string*>* AppendedLines = nullptr; // a section added at the end
        std::unordered_map<std::string, KeyAt> Keys;
    };

    SectionIndex* FindSection(std::string_view section);
    std::optional<KeyAt> FindKey(SectionIndex& index, std::string_view key);
    std::string_view LineText(const KeyAt& at) const;
    std::string* NewLine(std::string text);

    std::string text_;
    std::vector<std::string_view> lines_;
    // First section of each name, by lower-case name.
    std::unordered_map<std::string, SectionIndex> sections_;
    std::map<std::size_t, std::string*> replaced_;
    // Lines added before original line i (i = lines_.size(): at the end, before new sections).
    std::map<std::size_t, std::vector<std::string*>> insertedBefore_;
    // Sections added at the end, in order: header first.
    std::deque<std::vector<std::string*>> appended_;
    std::deque<std::string> owned_;
    bool changed_ = false;
};

} // namespace dorvash
