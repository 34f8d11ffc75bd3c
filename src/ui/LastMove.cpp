// SPDX-License-Identifier: GPL-3.0-or-later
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

std::string SideWord(int side) {
    return side == 1 ? "Blue" : "Red";
}

std::string KindWord(int kind) {
    return kind == 1 ? "Master" : kind == 2 ? "Officer" : "Pawn";
}

namespace {

// The words for the letters of a side and a kind ("BO"), or "" when they are not that.
std::string PieceWords(char side, char kind) {
    const int sideCode = side == 'B' ? 1 : side == 'R' ? 2 : 0;
    const int kindCode = kind == 'M' ? 1 : kind == 'O' ? 2 : kind == 'P' ? 3 : 0;
    if (sideCode == 0 || kindCode == 0) {
        return {};
    }
    return SideWord(sideCode) + " " + KindWord(kindCode);
}

} // namespace

std::string SpokenMove(const std::string& line) {
    // "  BO r8H": a return.
    if (IsReturnLine(line) && line.size() >= 8 && line[5] == 'r') {
        const std::string piece = PieceWords(line[2], line[3]);
        if (!piece.empty()) {
            return piece + " returns to " + line.substr(6, 2);
        }
    }
    // "B:BP 4E-4D" and, after a capture, " cRP".
    if (line.size() >= 10 && line[1] == ':' && line[4] == ' ' && line[7] == '-') {
        const std::string piece = PieceWords(line[2], line[3]);
        if (!piece.empty()) {
            std::string words = piece + " " + line.substr(5, 2) + " to " + line.substr(8, 2);
            if (line.size() >= 14 && line[11] == 'c') {
                const std::string victim = PieceWords(line[12], line[13]);
                if (!victim.empty()) {
                    words += ", captures " + victim;
                }
            }
            return words;
        }
    }
    return line;
}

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
