// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The static value of a position for the side to move, built from the rules: what each side
// has lost to the jail (measured against the two ways to lose and the Lost Power rule), the
// squares its zones cover and the opposing pieces it can control there, how freely it moves,
// and the Masters each side can take on its next move.

#include "ai/Position.h"

namespace dorvash::ai {

// A won game is worth this much less the number of plies to reach it.
inline constexpr int kWinScore = 100000;
// Scores beyond this are wins or losses found by the search.
inline constexpr int kWinBound = kWinScore - 1000;

int Evaluate(const Position& pos);

} // namespace dorvash::ai
