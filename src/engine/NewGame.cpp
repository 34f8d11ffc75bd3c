// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/Engine.h"

namespace dorvash {

namespace {

// Sets up a new game: piece kinds, move limits, zone offsets and start squares. NewGame drives it:
// InitGame empties the record and fills in what does not depend on the board variant, SetupBoard
// then places the pieces, and NextTurn gives Blue the first move. The tables are indexed by slot,
// kind or direction, with index 0 as an unused filler where slots and directions count from 1.
struct Square {
    int16 X;
    int16 Y;
};

// Start squares by slot 1..26 (index 0 unused). Within a kind the slots run from the side's
// back row toward the centre, left to right; Red is Blue turned half a turn.
constexpr std::array<Square, kPieceSlots + 1> kImperialBoard{{
    {0, 0}, {4, 8}, {5, 8}, {6, 8}, {4, 7}, {5, 7}, {6, 7}, {5, 6}, {3, 6},
    {4, 6}, {6, 6}, {7, 6}, {4, 5}, {6, 5}, {3, 1}, {4, 1}, {5, 1}, {3, 2},
    {4, 2}, {5, 2}, {4, 3}, {2, 3}, {3, 3}, {5, 3}, {6, 3}, {3, 4}, {5, 4},
}};

// The half turn holds for each kind as a group, not slot by slot: slot 1 at (3, 8) turns to (6,
// 1), which is slot 16 and not 14.
constexpr std::array<Square, kPieceSlots + 1> kOmbrelCrownBoard{{
    {0, 0}, {3, 8}, {5, 8}, {7, 8}, {4, 8}, {6, 8}, {5, 7}, {5, 6}, {3, 7},
    {4, 7}, {6, 7}, {7, 7}, {2, 6}, {8, 6}, {2, 1}, {4, 1}, {6, 1}, {3, 1},
    {5, 1}, {4, 2}, {4, 3}, {2, 2}, {3, 2}, {5, 2}, {6, 2}, {1, 3}, {7, 3},
}};

struct Limits {
    int16 MaxMove;
    int16 MaxDiag;
    int16 CtlMaxMove;
    int16 CtlMaxDiag;
};

// PlacePiece uses the Diag values only as yes or no; the length of a diagonal move is bound by
// MaxMove or CtlMaxMove.
constexpr Limits LimitsOf(int16 kind) {
    switch (kind) {
    case kMaster:
        return {3, 0, 3, 0};
    case kOfficer:
        return {2, 0, 2, 0};
    default:
        return {1, 1, 3, 3};
    }
}

// Valid for Blue's slots 1..13 only: slot 14, a Red Master, would come out as a Pawn. InitGame
// therefore copies Red's kinds from Blue.
constexpr int16 KindOfSlot(int slot) {
    return slot <= 3 ? kMaster : slot <= 7 ? kOfficer : kPawn;
}

// Zone offsets (dx, dy) by direction 1..8, clockwise from straight up.
constexpr int16 kMasterZone[9][2] = {{0, 0}, {0, -2}, {1, -1}, {2, 0},  {1, 1},
                                     {0, 2}, {-1, 1}, {-2, 0}, {-1, -1}};
// An Officer's zone is the eight squares around it; a Master's differs by reaching two squares
// along rows and columns.
constexpr int16 kOfficerZone[9][2] = {{0, 0}, {0, -1}, {1, -1}, {1, 0},  {1, 1},
                                      {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}};

} // namespace

void Engine::NewGame() {
    host_.SetMessage("");
    // The log is requested while History still holds the old game's lines; they are cleared right
    // after.
    host_.WriteGameLog();
    game_.History.clear();
    host_.HistoryCleared();
    InitGame();
    SetupBoard();
    host_.DrawBoard();
    // CurPlayer is 0 here, so this picks Blue without a second redraw. It comes before SendBoard
    // so that the side to move is already set when the board goes out.
    NextTurn();
    host_.SendBoard();
    host_.SetMessage("To begin play: click on the piece you'd like to move, then click on the "
                     "location where you'd like to place the selected piece. To deselect a "
                     "selected piece, click it again.");
}

void Engine::InitGame() {
    game_.CurPlayer = 0;
    game_.GameState = kStateNone;
    game_.GameFileName.clear();
    game_.GameFilePath.clear();
    host_.SetCaption("Dorvash");
    game_.ClickX = 0;
    game_.ClickY = 0;
    game_.ClearOpponentInput();
    // One empty record must stay as slot 0, since JailCount is the size less one.
    game_.Jail.assign(1, PieceRec{});
    game_.Pieces.fill(PieceRec{});
    for (int16 i = 1; i <= 13; ++i) {
        const int16 kind = KindOfSlot(i);
        const Limits l = LimitsOf(kind);
        SetPieceAttributes(i, kBlue, kind, l.MaxMove, l.MaxDiag, l.CtlMaxMove, l.CtlMaxDiag);
        // Red's slot is a copy of Blue's with the side changed: slot 4 gives slot 17, both
        // Officers.
        game_.Pieces[i + 13] = game_.Pieces[i];
        game_.Pieces[i + 13].Side = kRed;
    }
    game_.ZOCOffsets = ZOCTable{};
    for (int d = 1; d <= 8; ++d) {
        for (int c = 0; c < 2; ++c) {
            // Component 1 holds dx and component 2 dy; component 0 and the Pawn's entries stay 0.
            game_.ZOCOffsets[kMaster][d][c + 1] = kMasterZone[d][c];
            game_.ZOCOffsets[kOfficer][d][c + 1] = kOfficerZone[d][c];
        }
    }
}

void Engine::SetupBoard() {
    // Any GameBoard value other than 1 selects the second layout.
    const auto& layout = settings_.GameBoard == 1 ? kImperialBoard : kOmbrelCrownBoard;
    for (int i = 1; i <= kPieceSlots; ++i) {
        game_.Pieces[i].X = ToFixed(layout[i].X);
        game_.Pieces[i].Y = ToFixed(layout[i].Y);
    }
}

} // namespace dorvash
