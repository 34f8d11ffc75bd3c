#pragma once
// The INI text rules on a file's bytes: "[Section]" lines open sections, "Key=Value" lines hold
// settings, lines starting with ";" are comments. Names match without regard to case and the
// first matching section and key count.

#include <optional>
#include <string>
#include <string_view>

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

} // namespace dorvash
