// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The board as assistive technology sees it: a table of 64 cells, each named after its
// square and what stands there ("4E, Blue Pawn", "3C, empty").

#include <QString>

#include <functional>

class QWidget;

namespace dorvash {

// Makes `board` report its squares; `name` gives a square's name (column and row 1..8).
// The board widget must outlive nothing the accessibility framework keeps: its interface is
// dropped with it.
void InstallBoardAccessible(QWidget* board, std::function<QString(int column, int row)> name);

// Tells assistive technology what just happened on the board.
void AnnounceOnBoard(QWidget* board, const QString& text);

} // namespace dorvash
