// SPDX-License-Identifier: GPL-3.0-or-later
// Why alpha-beta and not Monte Carlo tree search: the game is one of sharp tactics, where
// a single capture of a Master decides much and long random playouts say little (random
// sides give pieces away, so playout results are noise until late). A full-width search
// with a quiescence search over captures sees the tactics exactly, and the rules give a
// cheap, meaningful static evaluation (material against the two ways to lose, zones,
// threats). Iterative deepening lets the search stop at any time with the best move of the
// last finished depth and feeds its own move ordering; the transposition table catches the
// many move orders that reach one position; captures first (most valuable victim, least
// valuable mover), then killer moves and the history table, make the cut-offs come early.
// A capture that earns a return multiplies the moves by the free squares; only the most
// promising return squares of each capture are searched.
#include "ai/Search.h"

#include "ai/Evaluate.h"

#include <algorithm>
#include <climits>

namespace dorvash::ai {

namespace {

enum : std::uint8_t { kExact = 1, kLower = 2, kUpper = 3 };

constexpr int kMaxPly = 96;
constexpr int kQuiesceDepth = 8;
// Return squares searched per capture and return kind, in the main search and at its edge.
constexpr int kReturnsKept = 8;
constexpr int kReturnsKeptQuiet = 2;
constexpr int kInfinity = kWinScore + 1;

constexpr int KindValue(int kind) {
    return kind == kMaster ? 500 : kind == kOfficer ? 120 : 50;
}

int WinScore(const Position& pos, int ply) {
    const int winner = pos.Winner();
    if (winner == 0) {
        return 0;
    }
    return winner == pos.ToMove ? kWinScore - ply : -(kWinScore - ply);
}

// Scores stored in the table count plies from the node, not from the root.
int ToTable(int score, int ply) {
    return score > kWinBound ? score + ply : score < -kWinBound ? score - ply : score;
}
int FromTable(int score, int ply) {
    return score > kWinBound ? score - ply : score < -kWinBound ? score + ply : score;
}

// How good a free square is for a returned piece: near an opposing Master it threatens, in
// our zone it is covered, in theirs it may be taken over.
int ReturnSquareValue(const Position& pos, const Zone& ours, const Zone& theirs, int kind,
                      Square sq) {
    int value = ours[sq] != 0 ? 10 : 0;
    if (theirs[sq] != 0 && theirs[sq] < kind) {
        value -= 25;
    }
    const int x = ColumnOf(sq);
    const int y = RowOf(sq);
    for (int dy = -2; dy <= 2; ++dy) {
        for (int dx = -2; dx <= 2; ++dx) {
            if (!IsBoardSquare(x + dx, y + dy) || (dx == 0 && dy == 0)) {
                continue;
            }
            const int slot = pos.Board[SquareAt(x + dx, y + dy)];
            if (slot == 0 || pos.Side[slot] == pos.ToMove || pos.Kind[slot] != kMaster) {
                continue;
            }
            const bool reach =
                kind == kPawn ? std::max(std::abs(dx), std::abs(dy)) == 1 : (dx == 0 || dy == 0);
            if (reach) {
                value += 40;
            }
        }
    }
    return value;
}

} // namespace

Searcher::Searcher(int tableBits)
    : table_(std::size_t{1} << tableBits), mask_((std::uint64_t{1} << tableBits) - 1),
      moves_(kMaxPly + kQuiesceDepth + 2), scores_(kMaxPly + kQuiesceDepth + 2),
      killers_(kMaxPly + kQuiesceDepth + 2), history_(64 * 64) {}

void Searcher::Clear() {
    std::fill(table_.begin(), table_.end(), Entry{});
    std::fill(killers_.begin(), killers_.end(), std::array<Move, 2>{});
    std::fill(history_.begin(), history_.end(), 0);
}

bool Searcher::ShouldStop() {
    if (stop_) {
        return true;
    }
    if ((nodes_ & 63) != 0) {
        return false;
    }
    if (limits_.Cancel != nullptr && limits_.Cancel->load(std::memory_order_relaxed)) {
        stop_ = true;
    } else if (limits_.MaxNodes != 0 && nodes_ >= limits_.MaxNodes) {
        stop_ = true;
    } else if (limits_.Budget.count() > 0 &&
               (std::chrono::steady_clock::now() - start_) * 10 >= limits_.Budget * 9) {
        // A tenth is kept back for the machine's other work and the answer's way back.
        stop_ = true;
    }
    return stop_;
}

void Searcher::OrderMoves(const Position& pos, int ply, const Move& ttMove, int returnsKept) {
    MoveList& moves = moves_[ply];
    std::vector<int>& scores = scores_[ply];
    scores.assign(moves.size(), 0);
    bool hasReturns = false;
    for (const Move& m : moves) {
        hasReturns = hasReturns || m.ReturnKind != 0;
    }
    Zone ours{};
    Zone theirs{};
    if (hasReturns) {
        ours = ZoneOf(pos, pos.ToMove);
        theirs = ZoneOf(pos, Opponent(pos.ToMove));
    }
    for (std::size_t i = 0; i < moves.size(); ++i) {
        const Move& m = moves[i];
        int score = history_[m.From * 64 + m.To];
        const int victim = pos.Board[m.To];
        if (victim != 0) {
            const int mover = pos.Board[m.From];
            score = pos.Side[victim] == pos.ToMove
                        ? -100000 // a Master taking its own piece: last
                        : 1000000 + 10 * KindValue(pos.Kind[victim]) - KindValue(pos.Kind[mover]);
            if (m.ReturnKind != 0) {
                score += ReturnSquareValue(pos, ours, theirs, m.ReturnKind, m.ReturnTo) +
                         (m.ReturnKind == kOfficer ? 60 : 0);
            }
        } else if (m == killers_[ply][0]) {
            score = 900000;
        } else if (m == killers_[ply][1]) {
            score = 899999;
        }
        if (m == ttMove) {
            score = 2000000;
        }
        scores[i] = score;
    }
    // Sort moves and scores together, best first.
    std::vector<std::size_t> order(moves.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        order[i] = i;
    }
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return scores[a] > scores[b]; });
    MoveList sorted;
    sorted.reserve(moves.size());
    std::vector<int> sortedScores;
    sortedScores.reserve(moves.size());
    // Keep the best few return squares of each capture and kind.
    std::vector<std::pair<int, int>> kept; // (capture key, count)
    for (const std::size_t i : order) {
        const Move& m = moves[i];
        if (m.ReturnKind != 0 && !(m == ttMove)) {
            const int key = (m.From * 64 + m.To) * 4 + m.ReturnKind;
            auto it = std::find_if(kept.begin(), kept.end(),
                                   [key](const auto& k) { return k.first == key; });
            if (it == kept.end()) {
                kept.emplace_back(key, 1);
            } else if (++it->second > returnsKept) {
                continue;
            }
        }
        sorted.push_back(m);
        sortedScores.push_back(scores[i]);
    }
    moves.swap(sorted);
    scores.swap(sortedScores);
}

int Searcher::Quiesce(const Position& pos, int alpha, int beta, int ply, int qdepth) {
    ++nodes_;
    if (ShouldStop()) {
        return 0;
    }
    if (const int win = WinScore(pos, ply)) {
        return win;
    }
    const int standPat = Evaluate(pos);
    if (standPat >= beta || qdepth <= 0 || ply >= kMaxPly + kQuiesceDepth) {
        return standPat;
    }
    alpha = std::max(alpha, standPat);
    MoveList& moves = moves_[ply];
    moves.clear();
    GenerateMoves(pos, moves);
    // Only captures of opposing pieces: the quiet moves are the stand-pat's business.
    std::erase_if(moves, [&](const Move& m) {
        const int victim = pos.Board[m.To];
        return victim == 0 || pos.Side[victim] == pos.ToMove;
    });
    OrderMoves(pos, ply, Move{}, kReturnsKeptQuiet);
    for (std::size_t i = 0; i < moves_[ply].size(); ++i) {
        const Move m = moves_[ply][i];
        const int score = -Quiesce(ApplyMove(pos, m), -beta, -alpha, ply + 1, qdepth - 1);
        if (stop_) {
            return 0;
        }
        if (score >= beta) {
            return score;
        }
        alpha = std::max(alpha, score);
    }
    return alpha;
}

int Searcher::AlphaBeta(const Position& pos, int depth, int alpha, int beta, int ply) {
    if (const int win = WinScore(pos, ply)) {
        ++nodes_;
        return win;
    }
    if (depth <= 0 || ply >= kMaxPly) {
        return Quiesce(pos, alpha, beta, ply, kQuiesceDepth);
    }
    ++nodes_;
    if (ShouldStop()) {
        return 0;
    }
    const std::uint64_t key = pos.Hash();
    Entry& entry = table_[key & mask_];
    Move ttMove;
    if (entry.Key == key) {
        ttMove = entry.BestMove;
        if (entry.Depth >= depth && ply > 0) {
            const int score = FromTable(entry.Score, ply);
            if (entry.Bound == kExact || (entry.Bound == kLower && score >= beta) ||
                (entry.Bound == kUpper && score <= alpha)) {
                return score;
            }
        }
    }

    MoveList& moves = moves_[ply];
    moves.clear();
    GenerateMoves(pos, moves);
    if (moves.empty()) {
        return Evaluate(pos); // no legal move: the rules leave the side stuck
    }
    OrderMoves(pos, ply, ttMove, kReturnsKept);

    const int alphaIn = alpha;
    int best = -kInfinity;
    Move bestMove = moves_[ply][0];
    for (std::size_t i = 0; i < moves_[ply].size(); ++i) {
        const Move m = moves_[ply][i];
        const Position child = ApplyMove(pos, m);
        int score;
        if (i == 0) {
            score = -AlphaBeta(child, depth - 1, -beta, -alpha, ply + 1);
        } else {
            // Principal variation search: prove the later moves worse with a null window.
            score = -AlphaBeta(child, depth - 1, -alpha - 1, -alpha, ply + 1);
            if (score > alpha && score < beta && !stop_) {
                score = -AlphaBeta(child, depth - 1, -beta, -alpha, ply + 1);
            }
        }
        if (stop_) {
            return 0;
        }
        if (score > best) {
            best = score;
            bestMove = m;
            if (ply == 0) {
                rootBest_ = m; // finished and better: kept even if the depth is cut off
            }
        }
        if (score > alpha) {
            alpha = score;
        }
        if (alpha >= beta) {
            if (pos.Board[m.To] == 0) {
                if (!(killers_[ply][0] == m)) {
                    killers_[ply][1] = killers_[ply][0];
                    killers_[ply][0] = m;
                }
                history_[m.From * 64 + m.To] += depth * depth;
            }
            break;
        }
    }
    entry.Key = key;
    entry.BestMove = bestMove;
    entry.Score = static_cast<std::int16_t>(std::clamp(ToTable(best, ply), -32000, 32000));
    entry.Depth = static_cast<std::int8_t>(depth);
    entry.Bound = best >= beta ? kLower : best > alphaIn ? kExact : kUpper;
    return best;
}

SearchResult Searcher::Search(const Position& root, const SearchLimits& limits) {
    limits_ = limits;
    start_ = std::chrono::steady_clock::now();
    nodes_ = 0;
    stop_ = false;
    for (int& h : history_) {
        h /= 8;
    }

    SearchResult result;
    MoveList rootMoves;
    GenerateMoves(root, rootMoves);
    if (rootMoves.empty() || root.Winner() != 0) {
        return result;
    }
    result.HasMove = true;
    result.Best = rootMoves.front();
    rootBest_ = result.Best;

    const int maxDepth = std::clamp(limits.MaxDepth, 1, kMaxPly - 1);
    for (int depth = 1; depth <= maxDepth; ++depth) {
        const int score = AlphaBeta(root, depth, -kInfinity, kInfinity, 0);
        result.Best = rootBest_;
        if (stop_) {
            result.CutOff = true;
            break;
        }
        result.Score = score;
        result.Depth = depth;
        if (std::abs(score) > kWinBound) {
            break; // a forced win or loss: deeper search changes nothing
        }
        // The next depth costs several times this one: do not start what cannot finish.
        const auto elapsed = std::chrono::steady_clock::now() - start_;
        if (limits.Budget.count() > 0 && elapsed * 3 > limits.Budget) {
            break;
        }
    }
    result.Nodes = nodes_;
    result.Seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    return result;
}

} // namespace dorvash::ai
