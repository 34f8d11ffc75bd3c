// SPDX-License-Identifier: GPL-3.0-or-later
#include "ai/MoveGen.h"

namespace dorvash::ai {

namespace {

// Turns a position into the moves a side can make and plays a chosen one on a copy. ForPlacements
// walks the side's own pieces and the opposing ones its zone controls, and ForPieceMoves hands
// each pick and place pair to a callback. GenerateMoves builds a list from these, with AddCapture
// expanding captures that earn a return, while ReachOf only tallies them. ApplyMove does not check
// the move; it keeps board, slots, jail counts and piece key in step.
struct Step {
    int Dx;
    int Dy;
};

constexpr std::array<Step, 4> kStraight{{{0, -1}, {1, 0}, {0, 1}, {-1, 0}}};
constexpr std::array<Step, 4> kDiagonal{{{1, -1}, {1, 1}, {-1, 1}, {-1, -1}}};

// The zone offsets of a new game, clockwise from straight up.
constexpr std::array<Step, 8> kMasterZone{
    {{0, -2}, {1, -1}, {2, 0}, {1, 1}, {0, 2}, {-1, 1}, {-2, 0}, {-1, -1}}};
constexpr std::array<Step, 8> kOfficerZone{
    {{0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}}};

// A lower kind number is stronger, so where zones overlap the smaller non-zero value stays and the
// order in which pieces are added does not matter. Offsets that leave the board are dropped.
void AddZone(Zone& zone, Square from, int kind) {
    const auto& offsets = kind == kMaster ? kMasterZone : kOfficerZone;
    const int x = ColumnOf(from);
    const int y = RowOf(from);
    for (const Step& s : offsets) {
        const int nx = x + s.Dx;
        const int ny = y + s.Dy;
        if (!IsBoardSquare(nx, ny)) {
            continue;
        }
        std::int8_t& cell = zone[SquareAt(nx, ny)];
        if (cell == 0 || cell > kind) {
            cell = static_cast<std::int8_t>(kind);
        }
    }
}

// `controlled` means the mover is an opposing piece moved by the other side. It may then take only
// pieces of its own side, the enemies of its controller. An uncontrolled piece takes opposing
// ones, and a Master may take its own side too.
bool CaptureAllowed(const Position& pos, int mover, int victim, bool controlled) {
    const bool sameSide = pos.Side[victim] == pos.Side[mover];
    return (!sameSide && !controlled) || (sameSide && controlled) ||
           (sameSide && !controlled && pos.Kind[mover] == kMaster);
}

// A capture of `victim` by the side to move: the plain capture, or one move per return
// choice and free square.
void AddCapture(const Position& pos, const Move& capture, int victim, MoveList& out) {
    const int side = pos.ToMove;
    const int kind = pos.Kind[victim];
    if (pos.Side[victim] == side || kind == kPawn) {
        out.push_back(capture);
        return;
    }
    Position after = pos;
    ++after.Jailed[pos.Side[victim]][kind];
    if (after.Winner() != 0) {
        out.push_back(capture); // the win ends the game before any return
        return;
    }
    // Asking `pos` instead of `after` is enough: the victim is an opposing piece, so this side's
    // own jail is unchanged. An Officer comes back only for a captured Master.
    const bool pawn = pos.CanReturn(side, kPawn);
    const bool officer = kind == kMaster && pos.CanReturn(side, kOfficer);
    if (!pawn && !officer) {
        out.push_back(capture);
        return;
    }
    // The square the mover leaves is free for the return. With 20 pieces on the board, 19 remain
    // after the capture, so 45 squares are free and a Master capture with both kinds available
    // gives 90 moves.
    after.Board[capture.From] = 0;
    after.Board[capture.To] = 1; // occupied by the mover
    for (const int returnKind : {kOfficer, kPawn}) {
        if ((returnKind == kPawn && !pawn) || (returnKind == kOfficer && !officer)) {
            continue;
        }
        for (Square sq = 0; sq < 64; ++sq) {
            if (after.Board[sq] == 0) {
                out.push_back({capture.From, capture.To, static_cast<std::int8_t>(returnKind), sq});
            }
        }
    }
}

// Calls sink(move, victim) for every pick and place pair of the piece in `slot`.
template <typename Sink>
void ForPieceMoves(const Position& pos, int slot, bool controlled, Sink&& sink) {
    const Square from = pos.At[slot];
    const int limit = controlled ? pos.CtlMaxMove[slot] : pos.MaxMove[slot];
    const bool diagonal = controlled ? pos.CtlMaxDiag[slot] : pos.MaxDiag[slot];
    const int x = ColumnOf(from);
    const int y = RowOf(from);
    const auto walk = [&](const Step& s) {
        for (int d = 1; d <= limit; ++d) {
            const int nx = x + s.Dx * d;
            const int ny = y + s.Dy * d;
            if (!IsBoardSquare(nx, ny)) {
                return;
            }
            const Square to = SquareAt(nx, ny);
            const int target = pos.Board[to];
            // The previous square is skipped but does not block. A piece on column 1 with limit 3
            // that came from column 3 may still go to column 2 or 4 if the way is empty.
            if (to != pos.Prev[slot] &&
                (target == 0 || CaptureAllowed(pos, slot, target, controlled))) {
                sink(Move{from, to}, target);
            }
            if (target != 0) {
                return; // it blocks every longer move this way
            }
        }
    };
    for (const Step& s : kStraight) {
        walk(s);
    }
    if (diagonal) {
        for (const Step& s : kDiagonal) {
            walk(s);
        }
    }
}

// Every pick and place pair of `side` as if it were to move.
template <typename Sink> void ForPlacements(const Position& pos, int side, Sink&& sink) {
    const Zone zone = ZoneOf(pos, side);
    const bool power = pos.HasPower(side);
    for (int slot = 1; slot <= kPieceSlots; ++slot) {
        const Square at = pos.At[slot];
        if (at == kNoSquare || pos.Board[at] != slot) {
            continue;
        }
        if (pos.Side[slot] == side) {
            ForPieceMoves(pos, slot, false, sink);
        } else if (power && zone[at] != 0 && zone[at] < pos.Kind[slot]) {
            // Control needs a strictly stronger kind projecting onto the square, so an Officer's
            // zone cannot move an opposing Officer, and a Master is never controlled.
            ForPieceMoves(pos, slot, true, sink);
        }
    }
}

} // namespace

Zone ZoneOf(const Position& pos, int side) {
    Zone zone{};
    for (int slot = 1; slot <= kPieceSlots; ++slot) {
        if (pos.Side[slot] == side && pos.At[slot] != kNoSquare && pos.Kind[slot] != kPawn) {
            AddZone(zone, pos.At[slot], pos.Kind[slot]);
        }
    }
    return zone;
}

void GenerateMoves(const Position& pos, MoveList& out) {
    ForPlacements(pos, pos.ToMove, [&](const Move& m, int victim) {
        if (victim == 0) {
            out.push_back(m);
        } else {
            AddCapture(pos, m, victim, out);
        }
    });
}

Reach ReachOf(const Position& pos, int side) {
    Reach r;
    ForPlacements(pos, side, [&](const Move& m, int victim) {
        // Pairs are counted before returns are expanded, so a capture with many return squares
        // adds one here but many entries in GenerateMoves.
        ++r.Placements;
        if (victim != 0 && pos.Side[victim] != side) {
            ++r.Captures;
            if (pos.Kind[victim] == kMaster) {
                r.MastersHit |= 1u << victim;
            }
        } else if (victim != 0 && pos.Kind[victim] == kMaster) {
            r.MastersHit |= 1u << victim; // a controlled piece or a Master taking its own
        }
        (void)m;
    });
    return r;
}

Position ApplyMove(const Position& pos, const Move& move) {
    const ZobristKeys& z = Zobrist();
    Position q = pos;
    const int slot = q.Board[move.From];
    const int victim = q.Board[move.To];
    if (victim != 0) {
        q.At[victim] = kNoSquare;
        ++q.Jailed[q.Side[victim]][q.Kind[victim]];
        q.PieceKey ^= z.Piece[q.Side[victim]][q.Kind[victim]][move.To];
    }
    q.Board[move.From] = 0;
    q.Board[move.To] = static_cast<std::int8_t>(slot);
    q.At[slot] = move.To;
    q.PieceKey ^= z.Piece[q.Side[slot]][q.Kind[slot]][move.From] ^
                  z.Piece[q.Side[slot]][q.Kind[slot]][move.To];
    // After every move each piece but the mover has its own square as its previous square.
    q.Prev = q.At;
    // Keeps the mover, whichever side owns it, from going straight back on the next turn; the
    // following ApplyMove lifts this by copying the squares afresh.
    q.Prev[slot] = move.From;
    if (move.ReturnKind != 0) {
        for (int i = 1; i <= kPieceSlots; ++i) {
            if (q.Side[i] == q.ToMove && q.Kind[i] == move.ReturnKind && q.At[i] == kNoSquare) {
                // Prev was copied while this piece was still off the board, so it stays kNoSquare
                // and forbids the returned piece nothing.
                q.At[i] = move.ReturnTo;
                q.Board[move.ReturnTo] = static_cast<std::int8_t>(i);
                --q.Jailed[q.ToMove][move.ReturnKind];
                q.PieceKey ^= z.Piece[q.ToMove][move.ReturnKind][move.ReturnTo];
                break;
            }
        }
    }
    // Flipped last, because the return above looks up pieces of the side that has just moved.
    q.ToMove = Opponent(q.ToMove);
    return q;
}

} // namespace dorvash::ai
