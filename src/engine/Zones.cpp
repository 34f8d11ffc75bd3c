// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/Engine.h"

namespace dorvash {

// Decides which squares the side to move controls and whether a clicked piece may be selected.
// PickPiece starts from a zeroed grid, and CurrentSideZOC runs over the piece slots so that
// ComputeZOC can mark the squares around each Master or Officer of that side. A cell holds 0 for
// no zone, else the smallest kind number reaching it, so the order of the slots does not matter.
// Own pieces need no zone; an opposing one needs a suitable zone and then HasPower.
void Engine::ComputeZOC(int16 slot, ZOCGrid& grid) const {
    if (!IsPieceSlot(slot)) {
        return;
    }
    const PieceRec& p = game_.Pieces[slot];
    const int16 k = p.Kind;
    // Only Masters and Officers project a zone; a kind from a bad record projects none.
    if (k != kMaster && k != kOfficer) {
        return;
    }
    const std::int64_t x = FixedToWhole(p.X);
    const std::int64_t y = FixedToWhole(p.Y);
    for (int d = 1; d <= 8; ++d) {
        const std::int64_t nx = x + game_.ZOCOffsets[k][d][1];
        const std::int64_t ny = y + game_.ZOCOffsets[k][d][2];
        // Squares run from 1 to 8: a piece at x 8 with an offset of 1 gives 9 and is skipped. The
        // test must come before the grid is indexed.
        if (nx < 1 || nx > 8 || ny < 1 || ny > 8) {
            continue;
        }
        int16& cell = grid[nx][ny];
        if (cell == 0 || cell > k) {
            cell = k;
        }
    }
}

void Engine::AddZOCIfCurrent(int16 slot, ZOCGrid& grid) const {
    if (IsPieceSlot(slot) && game_.Pieces[slot].Side == game_.CurPlayer) {
        ComputeZOC(slot, grid);
    }
}

void Engine::CurrentSideZOC(ZOCGrid& grid) const {
    for (int16 i = 1; i <= kPieceSlots; ++i) {
        AddZOCIfCurrent(i, grid);
    }
}

bool Engine::HasPower() const {
    int pawns = 0;
    int officers = 0;
    for (int j = 1; j <= game_.JailCount(); ++j) {
        const PieceRec& p = game_.Jail[j];
        if (p.Side != game_.CurPlayer) {
            continue;
        }
        if (p.Kind == kPawn) {
            ++pawns;
        } else if (p.Kind == kOfficer) {
            ++officers;
        }
    }
    // Either count alone loses the power: six jailed pawns and no officer give false, five pawns
    // and three officers give true.
    return pawns != 6 && officers != 4;
}

void Engine::PickPiece() {
    if (game_.Animating) {
        return;
    }
    ZOCGrid grid{};
    CurrentSideZOC(grid);
    const int16 t = FindPieceAt(game_.ClickX, game_.ClickY);
    if (t == 0) {
        game_.SelPiece = 0;
        return;
    }
    if (game_.Pieces[t].Side == game_.CurPlayer) {
        game_.SelPiece = t;
    } else {
        // A record placed off the board by a bad board message lies in no zone.
        const int16 z =
            IsBoardSquare(game_.ClickX, game_.ClickY) ? grid[game_.ClickX][game_.ClickY] : int16{0};
        // The zone's kind must be strictly smaller than the target's: a cell of 2 admits kind 3
        // but refuses kind 2. As the cell keeps the smallest kind, overlapping zones never make a
        // piece harder to take.
        if (z == 0 || z >= game_.Pieces[t].Kind) {
            game_.SelPiece = 0;
            ShowMessage("Not in a valid zone of control");
        } else if (!HasPower()) {
            game_.SelPiece = 0;
            ShowMessage("Can't control opposing pieces (Lost Power rule).");
        } else {
            game_.SelPiece = t;
        }
    }
    // Each path to here has set or cleared SelPiece for this click, so an earlier selection cannot
    // slip through.
    if (game_.SelPiece != 0) {
        game_.SelX = game_.ClickX;
        game_.SelY = game_.ClickY;
        const PixelSize inner = host_.BoardInnerSize();
        const int w = static_cast<int>(RoundHalfEven(inner.Width, 8));
        const int h = static_cast<int>(RoundHalfEven(inner.Height, 8));
        // Squares count from 1 and pixels from 0: with w at 50, column 3 starts at 100.
        host_.PlaceSelection((game_.SelX - 1) * w, (game_.SelY - 1) * h, w, h);
        SetGameState(kStatePlacePiece);
    }
}

} // namespace dorvash
