// SPDX-License-Identifier: GPL-3.0-or-later
#include "storage/NumberText.h"

#include "storage/Blanks.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace dorvash {
namespace {

// Parses decimal text by hand and writes numbers back as text. ReadDecimal splits the input into a
// sign, whole digits and fraction digits without converting anything; LeadingScaled then builds an
// exact scaled integer from those pieces, while LeadingNumber builds a double. LeadingInt32 goes
// its own way and skips no blanks. The writers put a blank where a minus sign would stand, and
// ReadDecimal skips it again on the way back in.
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

struct DecimalText {
    bool Negative = false;
    std::string_view Whole;
    std::string_view Fraction;
};

// The returned pieces are views into the caller's text, which must outlive them. "-.5x" gives
// Negative, an empty Whole and the Fraction "5".
DecimalText ReadDecimal(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) {
        text.remove_prefix(1);
    }
    DecimalText d;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        d.Negative = text.front() == '-';
        text.remove_prefix(1);
    }
    std::size_t n = 0;
    while (n < text.size() && IsDigit(text[n])) {
        ++n;
    }
    d.Whole = text.substr(0, n);
    text.remove_prefix(n);
    if (!text.empty() && text.front() == '.') {
        text.remove_prefix(1);
        n = 0;
        while (n < text.size() && IsDigit(text[n])) {
            ++n;
        }
        d.Fraction = text.substr(0, n);
    }
    return d;
}

// On overflow this returns false and leaves a wrapped number in `value`, so callers must drop it.
bool AppendDigit(std::int64_t& value, char digit) {
    return !__builtin_mul_overflow(value, 10, &value) &&
           !__builtin_add_overflow(value, digit - '0', &value);
}

} // namespace

std::optional<std::int32_t> LeadingInt32(std::string_view text) {
    bool negative = false;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    std::int64_t value = 0;
    for (const char c : text) {
        if (!IsDigit(c)) {
            break;
        }
        value = value * 10 + (c - '0');
        // Stopping just past 2147483648 keeps `value` far from 64-bit overflow however many digits
        // follow. That one extra step is let through because "-2147483648" is valid; without the
        // minus sign the check after the loop rejects it.
        if (value > std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1) {
            return std::nullopt;
        }
    }
    if (negative) {
        value = -value;
    }
    if (value > std::numeric_limits<std::int32_t>::max()) {
        return std::nullopt;
    }
    return static_cast<std::int32_t>(value);
}

std::optional<std::int64_t> LeadingScaled(std::string_view text, int decimals) {
    const DecimalText d = ReadDecimal(text);
    // Magnitude, built from the whole digits and the first `decimals` fraction digits.
    std::int64_t value = 0;
    for (const char c : d.Whole) {
        if (!AppendDigit(value, c)) {
            return std::nullopt;
        }
    }
    // Missing fraction digits count as zeros: "7" with two decimals becomes 700.
    for (int i = 0; i < decimals; ++i) {
        const char c = i < static_cast<int>(d.Fraction.size()) ? d.Fraction[i] : '0';
        if (!AppendDigit(value, c)) {
            return std::nullopt;
        }
    }
    const std::string_view rest = d.Fraction.size() > static_cast<std::size_t>(decimals)
                                      ? d.Fraction.substr(static_cast<std::size_t>(decimals))
                                      : std::string_view{};
    if (!rest.empty()) {
        const bool beyondHalf = rest.find_first_not_of('0', 1) != std::string_view::npos;
        const char first = rest.front();
        // Only an exact half looks at whether the kept digits are odd. With two decimals, "2.345"
        // stays 234, "2.355" goes from 235 to 236, and "2.3451" is past half and becomes 235.
        if (first > '5' || (first == '5' && (beyondHalf || value % 2 != 0))) {
            if (__builtin_add_overflow(value, 1, &value)) {
                return std::nullopt;
            }
        }
    }
    return d.Negative ? -value : value;
}

double LeadingNumber(std::string_view text) {
    const DecimalText d = ReadDecimal(text);
    if (d.Whole.empty() && d.Fraction.empty()) {
        return 0;
    }
    std::string clean(d.Whole.empty() ? "0" : d.Whole);
    if (!d.Fraction.empty()) {
        clean.append(".").append(d.Fraction);
    }
    double value = 0;
    std::from_chars(clean.data(), clean.data() + clean.size(), value);
    // The limit applies to the magnitude before the sign returns, so "-3000000000" gives
    // -2147483647.
    if (!std::isfinite(value) || value > std::numeric_limits<std::int32_t>::max()) {
        value = std::numeric_limits<std::int32_t>::max();
    }
    return d.Negative ? -value : value;
}

std::string FieldForm(std::int64_t value) {
    return (value < 0 ? "" : " ") + std::to_string(value);
}

std::string FieldFormFixed(Fixed value) {
    std::string text = value < 0 ? "-" : " ";
    // Work on the magnitude without overflowing on the most negative value.
    const std::uint64_t magnitude =
        value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    text += std::to_string(magnitude / kFixedScale);
    std::uint64_t fraction = magnitude % kFixedScale;
    if (fraction != 0) {
        // Adding the scale keeps the fraction's leading zeros, which works only while the scale is
        // a power of ten. With a scale of 10000, a fraction of 50 becomes "10050", then "0050",
        // then "005" once the trailing zero is cut.
        std::string digits = std::to_string(fraction + kFixedScale).substr(1);
        digits.erase(digits.find_last_not_of('0') + 1);
        text += "." + digits;
    }
    return text;
}

std::string ListForm(std::int64_t value) {
    return FieldForm(value) + " ";
}

// Fixed notation matters because ReadDecimal stops at an exponent: "1e+20" would be read back as
// 1.
std::string GeometryText(double value) {
    if (!std::isfinite(value) || value == 0) {
        value = 0; // also turns -0 into 0
    }
    // Room for the longest fixed-notation double (about 330 characters).
    char buffer[400];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    const std::string text = result.ec == std::errc{} ? std::string(buffer, result.ptr) : "0";
    return value < 0 ? text : " " + text;
}

} // namespace dorvash
