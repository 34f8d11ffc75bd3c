// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Every legal move of the side to move, as the click path accepts it: a pick square, a place
// square and, when the capture earns a return, the kind that comes back and its free square.

#include "ai/Position.h"

#include <array>
#include <vector>

namespace dorvash::ai {

struct Move {
    Square From = kNoSquare;
    Square To = kNoSquare;
    // kPawn or kOfficer when a jailed piece comes back; 0 for none.
    std::int8_t ReturnKind = 0;
    Square ReturnTo = kNoSquare;

    bool operator==(const Move&) const = default;
};

using MoveList = std::vector<Move>;

// The zone grid of `side`, by square: 0 none, else the strongest kind projecting there.
using Zone = std::array<std::int8_t, 64>;
Zone ZoneOf(const Position& pos, int side);

// Appends every legal move of the side to move to `out` (not cleared first). A capture that
// earns a return appears once per return kind the side may choose and per free square; a
// capture that ends the game earns none.
void GenerateMoves(const Position& pos, MoveList& out);

// What `side` could do if it were to move: the number of pick and place pairs, the captures
// among them and the set of Masters (bits by slot) it could take, of either side.
struct Reach {
    int Placements = 0;
    int Captures = 0;
    std::uint32_t MastersHit = 0;
};
Reach ReachOf(const Position& pos, int side);

// The position after `move`, which must be one GenerateMoves gave for `pos`.
Position ApplyMove(const Position& pos, const Move& move);

// The victim of a move (0 for a move to an empty square).
inline int VictimOf(const Position& pos, const Move& move) {
    return pos.Board[move.To];
}

} // namespace dorvash::ai
