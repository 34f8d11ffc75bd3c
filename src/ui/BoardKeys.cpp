// SPDX-License-Identifier: GPL-3.0-or-later
// Playing the board from the keyboard: every key ends in the same calls a mouse makes.
#include "ui/MainWindow.h"

#include "ui/BoardAccessible.h"

#include <algorithm>

namespace dorvash {

namespace {

// The engine takes positions in the board's pixels; the middle of a square is never on
// the border between two.
double SquareMiddle(int square, int size) {
    return (square - 1) * size + size / 2.0;
}

} // namespace

void frmMain::PlaceCursor() {
    const int size = display_.SquareSize();
    shpCursor->setGeometry((cursorX_ - 1) * size, (cursorY_ - 1) * size, size, size);
    // Above the last-move outlines, beneath the selection.
    shpCursor->raise();
    Shape1->raise();
}

void frmMain::ShowCursor() {
    const bool shown = keyboardUser_ && picDisplay->hasFocus();
    shpCursor->setVisible(shown);
    PlaceCursor();
    ShowCursorSquare(picDisplay, shown ? cursorX_ : 0, shown ? cursorY_ : 0);
}

bool frmMain::BoardKeyPressed(int key, bool repeated) {
    const int size = display_.SquareSize();
    const double x = SquareMiddle(cursorX_, size);
    const double y = SquareMiddle(cursorY_, size);
    switch (key) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
        cursorX_ = std::clamp(cursorX_ + (key == Qt::Key_Right) - (key == Qt::Key_Left), 1, 8);
        cursorY_ = std::clamp(cursorY_ + (key == Qt::Key_Down) - (key == Qt::Key_Up), 1, 8);
        keyboardUser_ = true;
        ShowCursor();
        return true;
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (!repeated) {
            engine_.BoardMouseDown(MouseButton::Left, x, y);
            engine_.BoardMouseUp(MouseButton::Left, x, y);
        }
        return true;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        // The board may be the only control that takes the focus: the first Tab shows its
        // square, the next ones go on as usual.
        if (keyboardUser_ && shpCursor->isVisible()) {
            return false;
        }
        keyboardUser_ = true;
        ShowCursor();
        return true;
    case Qt::Key_Escape:
        // Clicking the picked piece again puts it back.
        if (game_.GameState == kStatePlacePiece && game_.SelX >= 1 && game_.SelY >= 1) {
            const double selX = SquareMiddle(game_.SelX, size);
            const double selY = SquareMiddle(game_.SelY, size);
            engine_.BoardMouseDown(MouseButton::Left, selX, selY);
            engine_.BoardMouseUp(MouseButton::Left, selX, selY);
            return true;
        }
        return false;
    case Qt::Key_Z:
        // The key is the keyboard's own way to a zone, whatever the mouse option says.
        if (!repeated) {
            engine_.ShowZoneAt(x, y);
        }
        return true;
    default:
        return false;
    }
}

void frmMain::BoardKeyReleased(int key, bool repeated) {
    if (key == Qt::Key_Z && !repeated) {
        const int size = display_.SquareSize();
        engine_.BoardMouseUp(MouseButton::Right, SquareMiddle(cursorX_, size),
                             SquareMiddle(cursorY_, size));
    }
}

} // namespace dorvash
