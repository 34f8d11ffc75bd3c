// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Numbers as the settings and saved-game files write them: decimal text, the saved game's
// field and list forms, and the leading number of a line.

#include "engine/Fixed.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace dorvash {

// The leading integer of `text` (optional sign, decimal digits, stops at anything else); 0 when
// there are no digits, nullopt when it does not fit 32 bits.
std::optional<std::int32_t> LeadingInt32(std::string_view text);

// The decimal number at the start of `text` after blanks (sign, digits, optional fraction),
// rounded half to even to `decimals` places and returned scaled by 10^decimals; 0 when there
// is no number, nullopt when it does not fit 64 bits.
std::optional<std::int64_t> LeadingScaled(std::string_view text, int decimals);

// The same number as a double (0 when there is none), held to the 32-bit range.
double LeadingNumber(std::string_view text);

// Decimal text with one leading blank when not negative: " 3", "-3".
std::string FieldForm(std::int64_t value);
// A fixed-point value the same way, with a decimal point only when it has a fraction.
std::string FieldFormFixed(Fixed value);
// Field form followed by one more blank: " 26 ".
std::string ListForm(std::int64_t value);
// A window geometry value: the shortest decimal text, with one leading blank when not negative.
std::string GeometryText(double value);

} // namespace dorvash
