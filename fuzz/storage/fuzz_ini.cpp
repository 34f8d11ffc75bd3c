// SPDX-License-Identifier: GPL-3.0-or-later
// Any bytes as an INI file: lookups must not fail, and a written key must read back while
// every other key keeps its value.

#include "storage/IniText.h"
#include "storage/NumberText.h"

#include <array>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

constexpr std::array<std::string_view, 3> kSections{"Options", "pictures", "x"};
constexpr std::array<std::string_view, 4> kKeys{"GameBoard", "nickname", "Blue1", "R"};

void Require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    // The last byte picks what to write, so that every section and key gets written.
    const std::size_t pick = size == 0 ? 0 : data[size - 1];
    const std::string_view section = kSections[pick % kSections.size()];
    const std::string_view key = kKeys[(pick / kSections.size()) % kKeys.size()];

    std::array<std::array<std::optional<std::string>, kKeys.size()>, kSections.size()> before;
    for (std::size_t s = 0; s < kSections.size(); ++s) {
        for (std::size_t k = 0; k < kKeys.size(); ++k) {
            before[s][k] = dorvash::IniLookup(text, kSections[s], kKeys[k]);
            if (before[s][k]) {
                Require(before[s][k]->size() <= dorvash::kIniValueMax);
                (void)dorvash::LeadingInt32(*before[s][k]);
                (void)dorvash::LeadingNumber(*before[s][k]);
            }
        }
    }

    const std::string written = dorvash::IniWithValue(text, section, key, "fuzz value");
    Require(dorvash::IniLookup(written, section, key) == "fuzz value");
    for (std::size_t s = 0; s < kSections.size(); ++s) {
        for (std::size_t k = 0; k < kKeys.size(); ++k) {
            if (kSections[s] == section && kKeys[k] == key) {
                continue;
            }
            Require(dorvash::IniLookup(written, kSections[s], kKeys[k]) == before[s][k]);
        }
    }
    return 0;
}
