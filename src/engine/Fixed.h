// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Fixed-point coordinates and the one rounding rule of the game.

#include <cmath>
#include <cstdint>

namespace dorvash {

// A coordinate with four decimal places, held as an integer scaled by 10 000.
using Fixed = std::int64_t;

inline constexpr Fixed kFixedScale = 10000;

constexpr Fixed ToFixed(std::int64_t whole) {
    return whole * kFixedScale;
}

// num / den rounded to the nearest integer, ties to the even neighbour; den must not be 0.
constexpr std::int64_t RoundHalfEven(std::int64_t num, std::int64_t den) {
    if (den < 0) {
        num = -num;
        den = -den;
    }
    std::int64_t q = num / den;
    std::int64_t r = num % den;
    if (r < 0) { // make the remainder non-negative so that q is the floor
        r += den;
        --q;
    }
    const std::int64_t twice = 2 * r;
    if (twice > den || (twice == den && (q % 2 != 0))) {
        ++q;
    }
    return q;
}

// A fixed-point value rounded to a whole number, ties to even.
constexpr std::int64_t FixedToWhole(Fixed f) {
    return RoundHalfEven(f, kFixedScale);
}

// A fraction (a pointer position) rounded to the nearest integer, ties to even. Values
// beyond +-1e15, and NaN, are clamped first so that the conversion stays defined.
inline std::int64_t RoundHalfEven(double value) {
    constexpr double kLimit = 1e15;
    if (!(value > -kLimit)) { // also catches NaN
        value = -kLimit;
    } else if (value > kLimit) {
        value = kLimit;
    }
    // The default floating-point environment rounds to nearest, ties to even.
    return static_cast<std::int64_t>(std::nearbyint(value));
}

} // namespace dorvash
