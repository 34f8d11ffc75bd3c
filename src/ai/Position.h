// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A compact copy of a game position for the computer player: who stands on each square, the
// previous squares that the Rule of Reflection tests, the jail counts and the side to move.
// It is built from the engine's Game and answers the same questions the click path asks.

#include "engine/Engine.h"

#include <array>
#include <cstdint>

namespace dorvash::ai {

// Squares 0..63, index (row - 1) * 8 + (column - 1); kNoSquare for none.
using Square = std::int8_t;
inline constexpr Square kNoSquare = -1;

constexpr Square SquareAt(int column, int row) {
    return static_cast<Square>((row - 1) * 8 + (column - 1));
}
constexpr int ColumnOf(Square sq) {
    return sq % 8 + 1;
}
constexpr int RowOf(Square sq) {
    return sq / 8 + 1;
}

constexpr int Opponent(int side) {
    return side == kBlue ? kRed : kBlue;
}

struct Position {
    // The slot standing on each square, 0 for an empty square.
    std::array<std::int8_t, 64> Board{};
    // Per slot 1..26: square on the board (kNoSquare when captured), previous square
    // (kNoSquare when it is not a board square), kind, side and the four move limits.
    std::array<Square, kPieceSlots + 1> At{};
    std::array<Square, kPieceSlots + 1> Prev{};
    std::array<std::int8_t, kPieceSlots + 1> Kind{};
    std::array<std::int8_t, kPieceSlots + 1> Side{};
    std::array<std::int8_t, kPieceSlots + 1> MaxMove{};
    std::array<bool, kPieceSlots + 1> MaxDiag{};
    std::array<std::int8_t, kPieceSlots + 1> CtlMaxMove{};
    std::array<bool, kPieceSlots + 1> CtlMaxDiag{};
    // Jail records by (side, kind), which the Lost Power rule and the win tests count.
    std::array<std::array<std::int8_t, 4>, 3> Jailed{};
    int ToMove = kBlue;
    // Zobrist key of the pieces on their squares; Hash() adds the rest.
    std::uint64_t PieceKey = 0;

    // The whole key: pieces, side to move, jail counts and the square the Rule of Reflection
    // forbids.
    std::uint64_t Hash() const;

    // The game is won by one side: 1 Blue, 2 Red, 0 not over. Same tests as the engine.
    int Winner() const;
    // The side may control opposing pieces (the Lost Power rule).
    bool HasPower(int side) const;
    // A captured piece of that side and kind waits in the piece table, so a return of that
    // kind can be carried out.
    bool CanReturn(int side, int kind) const;
};

// Builds the position of `game`. False when the game holds something the compact form does
// not describe exactly (a piece between squares, two pieces on one square, a kind or side
// outside the tables); the caller then falls back to the click path.
bool PositionFromGame(const Game& game, Position& out);

// Zobrist keys, the same for every search.
struct ZobristKeys {
    std::array<std::array<std::array<std::uint64_t, 64>, 4>, 3> Piece{};
    std::uint64_t BlueToMove = 0;
    std::array<std::array<std::array<std::uint64_t, 16>, 4>, 3> Jail{};
    std::array<std::array<std::uint64_t, 64>, 64> Reflection{};
};
const ZobristKeys& Zobrist();

} // namespace dorvash::ai
