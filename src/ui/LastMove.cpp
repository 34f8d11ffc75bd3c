#include "ui/LastMove.h"

#include <cctype>

namespace dorvash {

namespace {

// Square names are the column digit and the row letter ("4E"); side and kind letters never
// follow a digit.
void AddSquares(const std::string& line, std::vector<BoardSquare>& squares) {
    for (std::size_t i = 0; i + 1 < line.size(); ++i) {
        const char column = line[i];
        const char row = line[i + 1];
        const bool afterDigit = i > 0 && std::isdigit(static_cast<unsigned char>(line[i - 1]));
        if (column >= '1' && column <= '8' && row >= 'A' && row <= 'H' && !afterDigit) {
            squares.push_back({column - '0', row - 'A' + 1});
            ++i;
        }
    }
}

// A return stands on a line of its own, indented under the capture that earned it.
bool IsReturnLine(const std::string& line) {
    return line.rfind("  ", 0) == 0;
}

} // namespace

std::vector<BoardSquare> LastMoveSquares(const std::vector<std::string>& history) {
    std::vector<BoardSquare> squares;
    if (history.empty()) {
        return squares;
    }
    const std::string& last = history.back();
    if (IsReturnLine(last) && history.size() >= 2) {
        AddSquares(history[history.size() - 2], squares);
    }
    AddSquares(last, squares);
    if (squares.size() > 3) {
        squares.erase(squares.begin(), squares.end() - 3);
    }
    return squares;
}

} // namespace dorvash
