// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/Engine.h"

namespace dorvash {

// Turns pointer positions into board squares, for clicks and for zone marks. A left release that
// passes the checks leaves its square in ClickX and ClickY, while one off the board or refused
// resets both to 0. Zone marks set ZOCShown, and the next release of any button clears it and
// redraws before the click itself is judged.
int16 Engine::PointerSquare(double position, int extent) const {
    const std::int64_t squareSize = RoundHalfEven(extent, 8);
    // An extent of 4 rounds to 0 squares' width, which must not reach the division below.
    if (squareSize <= 0) {
        return 0;
    }
    // With an extent of 320 a square is 40 wide: 39.4 rounds to 39 and gives square 1, 39.5 rounds
    // to 40 and gives square 2.
    const std::int64_t square = RoundHalfEven(position) / squareSize + 1;
    // Far outside the board: any value outside 1..8 serves, but it must fit 16 bits.
    if (square < -1 || square > 9) {
        return square < 0 ? -1 : 9;
    }
    return static_cast<int16>(square);
}

void Engine::BoardMouseUp(MouseButton button, double x, double y) {
    if (game_.ZOCShown) {
        game_.ZOCShown = false;
        host_.DrawBoard();
    }
    if (game_.GameState == kStateGameOver) {
        return;
    }
    if (button == MouseButton::Left && game_.RemoteToMove()) {
        ShowMessage("Not your turn.");
        return;
    }
    if (button != MouseButton::Left) {
        return;
    }
    const PixelSize inner = host_.BoardInnerSize();
    game_.ClickX = PointerSquare(x, inner.Width);
    game_.ClickY = PointerSquare(y, inner.Height);
    if (!IsBoardSquare(game_.ClickX, game_.ClickY)) {
        game_.ClickX = 0;
        game_.ClickY = 0;
        return;
    }
    // Dropping the click leaves the return state unchanged, so the player can choose another
    // square.
    if (game_.GameState == kStateReturnPiece && !IsSquareFree()) {
        ShowMessage("That position is not free. Please click on the position where you'd like "
                    "to return your " +
                    game_.ReturnName + " to play.");
        game_.ClickX = 0;
        game_.ClickY = 0;
    }
}

void Engine::BoardMouseDown(MouseButton button, double x, double y) {
    if (button == MouseButton::Right && IsOn(settings_.ZOCRight)) {
        ShowZoneAt(x, y);
    }
}

void Engine::ShowZoneAt(double x, double y) {
    // Set before the lookup, so even a press that finds no piece causes a redraw on release.
    game_.ZOCShown = true;
    const PixelSize inner = host_.BoardInnerSize();
    const int16 slot = FindPieceAt(PointerSquare(x, inner.Width), PointerSquare(y, inner.Height));
    if (slot == 0) {
        return;
    }
    ZOCGrid grid{};
    ComputeZOC(slot, grid);
    for (int16 c = 1; c <= 8; ++c) {
        for (int16 r = 1; r <= 8; ++r) {
            if (grid[c][r] != 0) {
                host_.MarkZoneSquare(c, r, game_.Pieces[slot].Kind);
            }
        }
    }
}

} // namespace dorvash
