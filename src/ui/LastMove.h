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

} // namespace dorvash
