// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The squares of the last move, read from the move history: its from- and to-square, and
// after a capture that earned a return, the square the returned piece came back to.

#include <string>
#include <vector>

namespace dorvash {

struct BoardSquare {
    int X = 0; // column 1..8
    int Y = 0; // row 1..8
    bool operator==(const BoardSquare&) const = default;
};

// At most three squares, in the order the lines name them; none for an empty history.
std::vector<BoardSquare> LastMoveSquares(const std::vector<std::string>& history);

// A history line in words, for assistive technology: "Blue Pawn 4E to 4D, captures Red
// Pawn", "Blue Officer returns to 8H"; a line of another shape comes back as it is.
std::string SpokenMove(const std::string& line);

// "Blue", "Red"; "Master", "Officer", "Pawn".
std::string SideWord(int side);
std::string KindWord(int kind);

} // namespace dorvash
