// SPDX-License-Identifier: GPL-3.0-or-later
#include "ai/Evaluate.h"

#include "ai/MoveGen.h"

#include <bit>

namespace dorvash::ai {

namespace {

// What a side has lost: the third Master or the last of the Officers and Pawns loses the
// game, so each loss weighs more the nearer it brings that end.
int LossOf(const Position& pos, int side) {
    constexpr int kMastersLost[4] = {0, 420, 1100, kWinScore};
    const int officers = pos.Jailed[side][kOfficer];
    const int pawns = pos.Jailed[side][kPawn];
    int loss = kMastersLost[std::min(3, static_cast<int>(pos.Jailed[side][kMaster]))];
    loss += officers * 110 + pawns * 45;
    if (officers >= 4 || pawns >= 6) {
        loss += 150; // the Lost Power rule: no more controlled pieces
    }
    // All Officers and Pawns lose too: the last few are worth more.
    const int left = std::max(0, 4 - officers) + std::max(0, 6 - pawns);
    if (left <= 4) {
        loss += (5 - left) * 90;
    }
    // Jailed pieces may come back with a capture; a little of their value remains.
    if (pos.CanReturn(side, kPawn)) {
        loss -= 10;
    }
    return loss;
}

struct SideView {
    int ZoneSquares = 0;
    int Controllable = 0;
    std::uint32_t Masters = 0; // bits by slot
};

SideView ViewOf(const Position& pos, int side) {
    SideView v;
    const Zone zone = ZoneOf(pos, side);
    const bool power = pos.HasPower(side);
    for (Square sq = 0; sq < 64; ++sq) {
        if (zone[sq] == 0) {
            continue;
        }
        ++v.ZoneSquares;
        const int slot = pos.Board[sq];
        if (power && slot != 0 && pos.Side[slot] != side && zone[sq] < pos.Kind[slot]) {
            ++v.Controllable;
        }
    }
    for (int slot = 1; slot <= kPieceSlots; ++slot) {
        if (pos.Side[slot] == side && pos.Kind[slot] == kMaster && pos.At[slot] != kNoSquare) {
            v.Masters |= 1u << slot;
        }
    }
    return v;
}

} // namespace

int Evaluate(const Position& pos) {
    const int us = pos.ToMove;
    const int them = Opponent(us);
    int score = LossOf(pos, them) - LossOf(pos, us);

    const SideView mine = ViewOf(pos, us);
    const SideView theirs = ViewOf(pos, them);
    score += 3 * (mine.ZoneSquares - theirs.ZoneSquares);
    score += 12 * (mine.Controllable - theirs.Controllable);

    const Reach ourReach = ReachOf(pos, us);
    const Reach theirReach = ReachOf(pos, them);
    score += 2 * (ourReach.Placements - theirReach.Placements);
    // We move next: a Master of theirs within reach is nearly won, one of ours under threat
    // can still be saved unless two are.
    const int weHit = std::popcount(ourReach.MastersHit & theirs.Masters);
    const int theyHit = std::popcount(theirReach.MastersHit & mine.Masters);
    score += 150 * weHit;
    score -= theyHit >= 2 ? 300 : 60 * theyHit;
    return score;
}

} // namespace dorvash::ai
