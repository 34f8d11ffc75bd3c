// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The computer's search: alpha-beta over the legal moves with iterative deepening, a
// transposition table and move ordering, cut off by a time budget, a node budget or a
// cancel flag. Search.cpp says why this and not another search.

#include "ai/MoveGen.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <vector>

namespace dorvash::ai {

struct SearchLimits {
    int MaxDepth = 64;
    // Zero: no limit of that kind.
    std::chrono::microseconds Budget{0};
    std::uint64_t MaxNodes = 0;
    // Set from another thread to stop the search; the best move found so far is kept.
    const std::atomic<bool>* Cancel = nullptr;
};

struct SearchResult {
    bool HasMove = false;
    Move Best;
    int Score = 0;
    // The deepest iteration that finished.
    int Depth = 0;
    std::uint64_t Nodes = 0;
    double Seconds = 0;
    // The search stopped on the budget, the node limit or the cancel flag.
    bool CutOff = false;
};

class Searcher {
public:
    // A transposition table of 2^tableBits entries (16 bytes each).
    explicit Searcher(int tableBits = 20);

    SearchResult Search(const Position& root, const SearchLimits& limits);

    // Forgets the table, the killers and the history (a new game).
    void Clear();

private:
    struct Entry {
        std::uint64_t Key = 0;
        Move BestMove;
        std::int16_t Score = 0;
        std::int8_t Depth = -1;
        std::uint8_t Bound = 0;
    };

    int AlphaBeta(const Position& pos, int depth, int alpha, int beta, int ply);
    int Quiesce(const Position& pos, int alpha, int beta, int ply, int qdepth);
    // Orders the moves of the buffer at `ply` best first and marks the return variants
    // beyond the first `returnsKept` of each capture as skipped.
    void OrderMoves(const Position& pos, int ply, const Move& ttMove, int returnsKept);
    bool ShouldStop();

    std::vector<Entry> table_;
    std::uint64_t mask_ = 0;
    std::vector<MoveList> moves_;
    std::vector<std::vector<int>> scores_;
    std::vector<std::array<Move, 2>> killers_;
    std::vector<int> history_;
    SearchLimits limits_;
    std::chrono::steady_clock::time_point start_;
    std::uint64_t nodes_ = 0;
    bool stop_ = false;
    // The best root move of the depth being searched, once one has finished.
    Move rootBest_;
};

} // namespace dorvash::ai
