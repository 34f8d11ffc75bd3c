// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/PositionDigest.h"

#include <cstdio>

namespace dorvash {

namespace {

// Reduces a position to a 64-bit FNV-1a value and its text form. PositionDigest feeds the pieces,
// the jail and the side to move into one running hash, so the order of the Add calls is part of
// the result: programs that compare digests must keep the same order.
class Fnv1a {
public:
    // Each value counts as eight bytes whatever its own type, with negative numbers sign-extended.
    void Add(std::int64_t value) {
        // Little-endian bytes, so that the digest is the same on every machine.
        for (int i = 0; i < 8; ++i) {
            hash_ ^= static_cast<std::uint8_t>(static_cast<std::uint64_t>(value) >> (8 * i));
            hash_ *= 0x100000001b3ULL;
        }
    }
    void Add(const PieceRec& rec) {
        Add(rec.Side);
        Add(rec.Kind);
        Add(rec.X);
        Add(rec.Y);
    }
    std::uint64_t Value() const { return hash_; }

private:
    std::uint64_t hash_ = 0xcbf29ce484222325ULL;
};

} // namespace

std::uint64_t PositionDigest(const Game& game) {
    Fnv1a hash;
    for (int slot = 1; slot <= kPieceSlots; ++slot) {
        hash.Add(game.Pieces[slot]);
    }
    hash.Add(game.JailCount());
    for (int slot = 1; slot <= game.JailCount(); ++slot) {
        hash.Add(game.Jail[slot]);
    }
    hash.Add(game.CurPlayer);
    return hash.Value();
}

std::string PositionDigestText(const Game& game) {
    // Sixteen digits and the terminating zero; %016 keeps leading zeros, so the length is fixed.
    char text[17];
    std::snprintf(text, sizeof text, "%016llx",
                  static_cast<unsigned long long>(PositionDigest(game)));
    return text;
}

} // namespace dorvash
