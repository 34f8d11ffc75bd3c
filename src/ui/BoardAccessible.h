// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The board as assistive technology sees it: a table of 64 cells, each named after its
// square and what stands there ("4E, Blue Pawn", "3C, empty"), the keyboard's square the
// focused one.

#include <QString>

#include <functional>

class QWidget;

namespace dorvash {

// Makes `board` report its squares; `name` gives a square's name (column and row 1..8).
// The board widget must outlive nothing the accessibility framework keeps: its interface is
// dropped with it.
void InstallBoardAccessible(QWidget* board, std::function<QString(int column, int row)> name);

// The keyboard's square moved to (column, row), or is not shown (0, 0): while the board has
// the focus, the square becomes the focused cell and assistive technology says its name.
void ShowCursorSquare(QWidget* board, int column, int row);

} // namespace dorvash
