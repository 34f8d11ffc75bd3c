// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The computer's three levels and how each chooses its move.

#include "ai/Search.h"

#include <chrono>
#include <cstdint>

namespace dorvash::ai {

enum class Level { Easy = 1, Medium = 2, Hard = 3 };

// Thinking time per move on one core. Easy does not search: one ply, the evaluation and
// some noise, answered at once.
inline constexpr std::chrono::milliseconds kMediumBudget{200};
inline constexpr std::chrono::milliseconds kHardBudget{1000};
// The largest random amount added to Easy's move values (a Pawn is worth 45).
inline constexpr int kEasyNoise = 60;

// A level from the settings file's number; anything but 1..3 is Medium.
Level LevelFromNumber(int number);

struct Choice {
    bool HasMove = false;
    Move Best;
    SearchResult Stats;
};

// The move `level` plays in `pos`. `timeScale` shortens or lengthens the budgets (the
// tournament tool's option); `seed` drives Easy's noise.
Choice ChooseMove(Searcher& searcher, const Position& pos, Level level, std::uint64_t seed,
                  const std::atomic<bool>* cancel = nullptr, double timeScale = 1.0);

// The free square for a piece of `kind` the side to move brings back from the jail, for a
// return the search did not plan (the side was handed to the computer mid-move): the square
// whose position evaluates best for that side. kNoSquare when none is free.
Square ChooseReturnSquare(const Position& pos, int kind);

// A uniformly random legal move, picked as a player sees it: a pick and place pair, then a
// return choice when the capture earns one. For the tournament tool's opening noise and its
// random player.
Choice RandomMove(const Position& pos, std::uint64_t seed);

} // namespace dorvash::ai
