// SPDX-License-Identifier: GPL-3.0-or-later
#include "ai/Position.h"

#include <random>

namespace dorvash::ai {

// Builds the compact position from the engine's game and answers questions about it: its hash key,
// the winner, whether a side may control pieces and whether a return is possible. PositionFromGame
// sets up the piece part of the key square by square, and Hash() folds in the side to move, jail
// counts and previous squares on request. The random keys are drawn once, from a fixed seed and in
// a fixed order, so they are the same in every run.
const ZobristKeys& Zobrist() {
    static const ZobristKeys keys = [] {
        ZobristKeys k;
        std::mt19937_64 rng(0x5D0B7A5Eu);
        for (auto& side : k.Piece) {
            for (auto& kind : side) {
                for (auto& key : kind) {
                    key = rng();
                }
            }
        }
        k.BlueToMove = rng();
        for (auto& side : k.Jail) {
            for (auto& kind : side) {
                for (auto& key : kind) {
                    key = rng();
                }
            }
        }
        for (auto& from : k.Reflection) {
            for (auto& key : from) {
                key = rng();
            }
        }
        return k;
    }();
    return keys;
}

std::uint64_t Position::Hash() const {
    const ZobristKeys& z = Zobrist();
    std::uint64_t h = PieceKey;
    if (ToMove == kBlue) {
        h ^= z.BlueToMove;
    }
    for (int side = 1; side <= 2; ++side) {
        for (int kind = 1; kind <= 3; ++kind) {
            // The mask keeps the index within the 16 keys held per side and kind. A count of zero
            // has a key of its own too.
            h ^= z.Jail[side][kind][Jailed[side][kind] & 15];
        }
    }
    for (int slot = 1; slot <= kPieceSlots; ++slot) {
        // A previous square equal to the current one forbids nothing, so it adds no key and hashes
        // like a missing one.
        if (At[slot] != kNoSquare && Prev[slot] != kNoSquare && Prev[slot] != At[slot]) {
            h ^= z.Reflection[At[slot]][Prev[slot]];
        }
    }
    return h;
}

int Position::Winner() const {
    // The engine's four tests in its order; a later test that holds decides.
    int winner = 0;
    // If both sides had three Masters jailed, the Red test further down would overwrite this
    // result and Blue would win.
    if (Jailed[kBlue][kMaster] == 3) {
        winner = kRed;
    }
    if (Jailed[kBlue][kPawn] == 6 && Jailed[kBlue][kOfficer] == 4) {
        winner = kRed;
    }
    if (Jailed[kRed][kMaster] == 3) {
        winner = kBlue;
    }
    if (Jailed[kRed][kPawn] == 6 && Jailed[kRed][kOfficer] == 4) {
        winner = kBlue;
    }
    return winner;
}

bool Position::HasPower(int side) const {
    // Either count alone ends control, whereas Winner() needs both. A return lowers the count, so
    // going from 6 jailed pawns to 5 restores the power unless 4 Officers are jailed.
    return Jailed[side][kPawn] != 6 && Jailed[side][kOfficer] != 4;
}

bool Position::CanReturn(int side, int kind) const {
    if (Jailed[side][kind] == 0) {
        return false;
    }
    // The jail count starts from the jail records and the captured slots from the piece table, so
    // both are tested; ApplyMove needs such a slot to put a piece back.
    for (int slot = 1; slot <= kPieceSlots; ++slot) {
        if (Side[slot] == side && Kind[slot] == kind && At[slot] == kNoSquare) {
            return true;
        }
    }
    return false;
}

bool PositionFromGame(const Game& game, Position& out) {
    // `out` is filled while the checks run, so after a false result it holds only part of a
    // position.
    out = Position{};
    const ZobristKeys& z = Zobrist();
    for (int slot = 1; slot <= kPieceSlots; ++slot) {
        const PieceRec& p = game.Pieces[slot];
        if (p.Kind < kMaster || p.Kind > kPawn || (p.Side != kBlue && p.Side != kRed)) {
            return false;
        }
        if (p.MaxMove < 0 || p.MaxMove > 7 || p.CtlMaxMove < 0 || p.CtlMaxMove > 7) {
            return false;
        }
        out.Kind[slot] = static_cast<std::int8_t>(p.Kind);
        out.Side[slot] = static_cast<std::int8_t>(p.Side);
        out.MaxMove[slot] = static_cast<std::int8_t>(p.MaxMove);
        out.MaxDiag[slot] = p.MaxDiag != 0;
        out.CtlMaxMove[slot] = static_cast<std::int8_t>(p.CtlMaxMove);
        out.CtlMaxDiag[slot] = p.CtlMaxDiag != 0;
        out.At[slot] = kNoSquare;
        if (p.X < 0) {
            // Captured: negative coordinates never reach a square, nor project a zone.
            if (p.Y >= 0) {
                return false;
            }
        } else {
            if (p.X % kFixedScale != 0 || p.Y % kFixedScale != 0) {
                return false;
            }
            const Fixed x = p.X / kFixedScale;
            const Fixed y = p.Y / kFixedScale;
            if (x < 1 || x > 8 || y < 1 || y > 8) {
                return false;
            }
            const Square sq = SquareAt(static_cast<int>(x), static_cast<int>(y));
            if (out.Board[sq] != 0) {
                return false;
            }
            out.Board[sq] = static_cast<std::int8_t>(slot);
            out.At[slot] = sq;
            out.PieceKey ^= z.Piece[p.Side][p.Kind][sq];
        }
        out.Prev[slot] = IsBoardSquare(p.PrevX, p.PrevY) ? SquareAt(p.PrevX, p.PrevY) : kNoSquare;
    }
    for (int j = 1; j <= game.JailCount(); ++j) {
        const PieceRec& p = game.Jail[j];
        // A jail record with another kind or side is skipped and does not fail the build, unlike a
        // bad entry in the piece table.
        if (p.Kind >= kMaster && p.Kind <= kPawn && (p.Side == kBlue || p.Side == kRed)) {
            ++out.Jailed[p.Side][p.Kind];
        }
    }
    if (game.CurPlayer != kBlue && game.CurPlayer != kRed) {
        return false;
    }
    out.ToMove = game.CurPlayer;
    return true;
}

} // namespace dorvash::ai
