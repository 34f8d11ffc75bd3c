// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a new game puts on the board: the kind of each slot, the move limits of each kind and
// the start squares of both board variants. The lobby server judges received boards by them.

#include "GameState.h"

#include <array>

namespace dorvash {

struct StartSquare {
    int16 X;
    int16 Y;
};

// Start squares by slot 1..26 (index 0 unused). Within a kind the slots run from the side's
// back row toward the centre, left to right; Red is Blue turned half a turn.
inline constexpr std::array<StartSquare, kPieceSlots + 1> kImperialBoard{{
    {0, 0}, {4, 8}, {5, 8}, {6, 8}, {4, 7}, {5, 7}, {6, 7}, {5, 6}, {3, 6},
    {4, 6}, {6, 6}, {7, 6}, {4, 5}, {6, 5}, {3, 1}, {4, 1}, {5, 1}, {3, 2},
    {4, 2}, {5, 2}, {4, 3}, {2, 3}, {3, 3}, {5, 3}, {6, 3}, {3, 4}, {5, 4},
}};

inline constexpr std::array<StartSquare, kPieceSlots + 1> kOmbrelCrownBoard{{
    {0, 0}, {3, 8}, {5, 8}, {7, 8}, {4, 8}, {6, 8}, {5, 7}, {5, 6}, {3, 7},
    {4, 7}, {6, 7}, {7, 7}, {2, 6}, {8, 6}, {2, 1}, {4, 1}, {6, 1}, {3, 1},
    {5, 1}, {4, 2}, {4, 3}, {2, 2}, {3, 2}, {5, 2}, {6, 2}, {1, 3}, {7, 3},
}};

struct Limits {
    int16 MaxMove;
    int16 MaxDiag;
    int16 CtlMaxMove;
    int16 CtlMaxDiag;

    bool operator==(const Limits&) const = default;
};

constexpr Limits LimitsOf(int16 kind) {
    switch (kind) {
    case kMaster:
        return {3, 0, 3, 0};
    case kOfficer:
        return {2, 0, 2, 0};
    default:
        return {1, 1, 3, 3};
    }
}

// Slots 1..26: each side's 3 Masters, 4 Officers and 6 Pawns, Blue first.
constexpr int16 KindOfSlot(int slot) {
    const int own = slot > 13 ? slot - 13 : slot;
    return own <= 3 ? kMaster : own <= 7 ? kOfficer : kPawn;
}

constexpr int16 SideOfSlot(int slot) {
    return slot > 13 ? kRed : kBlue;
}

} // namespace dorvash
