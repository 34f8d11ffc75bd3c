// SPDX-License-Identifier: GPL-3.0-or-later
#include "ai/Levels.h"

#include "ai/Evaluate.h"

#include <random>

namespace dorvash::ai {

// Picks the computer's moves and the squares for pieces coming back from the jail. ChooseMove
// sends Easy to a one-ply scan with random noise and the other levels to the caller's Searcher
// under a time budget; both fill the same Choice, timed by the steady clock. ChooseReturnSquare
// and RandomMove stand apart from the levels. Nothing is kept between calls here, so a seed and a
// position fix what the random picks draw.
Level LevelFromNumber(int number) {
    return number == 1 ? Level::Easy : number == 3 ? Level::Hard : Level::Medium;
}

namespace {

Choice OnePly(const Position& pos, std::uint64_t seed) {
    Choice choice;
    MoveList moves;
    GenerateMoves(pos, moves);
    std::mt19937_64 rng(seed);
    std::uniform_int_distribution<int> noise(-kEasyNoise, kEasyNoise);
    int best = 0;
    for (const Move& m : moves) {
        const Position child = ApplyMove(pos, m);
        const int winner = child.Winner();
        // Evaluate speaks for the side to move, which in the child is the opponent, hence the
        // minus sign.
        int score = winner == 0 ? -Evaluate(child) : winner == pos.ToMove ? kWinScore : -kWinScore;
        // Two draws differ by at most 120, so a move 100 points worse can still win with +55
        // against -50, while a won game stays far ahead.
        score += noise(rng);
        if (!choice.HasMove || score > best) {
            choice.HasMove = true;
            choice.Best = m;
            best = score;
        }
    }
    choice.Stats.HasMove = choice.HasMove;
    choice.Stats.Best = choice.Best;
    choice.Stats.Depth = 1;
    choice.Stats.Nodes = moves.size();
    return choice;
}

} // namespace

Choice ChooseMove(Searcher& searcher, const Position& pos, Level level, std::uint64_t seed,
                  const std::atomic<bool>* cancel, double timeScale) {
    const auto start = std::chrono::steady_clock::now();
    Choice choice;
    if (level == Level::Easy) {
        choice = OnePly(pos, seed);
    } else {
        SearchLimits limits;
        const auto budget = level == Level::Hard ? kHardBudget : kMediumBudget;
        // Scaled in microseconds to keep fractions of a millisecond: 200 ms at 0.5 gives 100000
        // us.
        limits.Budget = std::chrono::microseconds(
            static_cast<std::int64_t>(std::chrono::microseconds(budget).count() * timeScale));
        limits.Cancel = cancel;
        choice.Stats = searcher.Search(pos, limits);
        choice.HasMove = choice.Stats.HasMove;
        choice.Best = choice.Stats.Best;
    }
    choice.Stats.Seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return choice;
}

Square ChooseReturnSquare(const Position& pos, int kind) {
    int slot = 0;
    for (int i = 1; i <= kPieceSlots && slot == 0; ++i) {
        // A piece off the board has no square. If none matches, slot stays 0, the next loop never
        // runs and kNoSquare is returned.
        if (pos.Side[i] == pos.ToMove && pos.Kind[i] == kind && pos.At[i] == kNoSquare) {
            slot = i;
        }
    }
    Square best = kNoSquare;
    int bestScore = 0;
    for (Square sq = 0; sq < 64 && slot != 0; ++sq) {
        if (pos.Board[sq] != 0) {
            continue;
        }
        Position after = pos;
        after.Board[sq] = static_cast<std::int8_t>(slot);
        after.At[slot] = sq;
        if (after.Jailed[pos.ToMove][kind] > 0) {
            --after.Jailed[pos.ToMove][kind];
        }
        after.ToMove = Opponent(pos.ToMove);
        const int score = -Evaluate(after);
        // The first free square is taken whatever its score, since all may be negative; ties keep
        // the lowest square.
        if (best == kNoSquare || score > bestScore) {
            best = sq;
            bestScore = score;
        }
    }
    return best;
}

Choice RandomMove(const Position& pos, std::uint64_t seed) {
    Choice choice;
    MoveList moves;
    GenerateMoves(pos, moves);
    // Must come before the draw below: with no pairs, size() - 1 would wrap round.
    if (moves.empty()) {
        return choice;
    }
    std::mt19937_64 rng(seed);
    // The distinct pick and place pairs first; their return variants follow one another.
    std::vector<std::size_t> pairs;
    for (std::size_t i = 0; i < moves.size(); ++i) {
        if (i == 0 || moves[i].From != moves[i - 1].From || moves[i].To != moves[i - 1].To) {
            pairs.push_back(i);
        }
    }
    const std::size_t pick = std::uniform_int_distribution<std::size_t>(0, pairs.size() - 1)(rng);
    const std::size_t first = pairs[pick];
    // A pair's variants run up to the next pair's start. For moves A A A B, pairs is {0, 3}: A and
    // B are equally likely, and A then draws from 0 to 2.
    const std::size_t last = pick + 1 < pairs.size() ? pairs[pick + 1] : moves.size();
    choice.HasMove = true;
    choice.Best = moves[std::uniform_int_distribution<std::size_t>(first, last - 1)(rng)];
    return choice;
}

} // namespace dorvash::ai
