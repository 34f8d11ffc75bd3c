// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/Engine.h"
#include "engine/StartLayout.h"

namespace dorvash {

namespace {

// Zone offsets (dx, dy) by direction 1..8, clockwise from straight up.
constexpr int16 kMasterZone[9][2] = {{0, 0}, {0, -2}, {1, -1}, {2, 0},  {1, 1},
                                     {0, 2}, {-1, 1}, {-2, 0}, {-1, -1}};
constexpr int16 kOfficerZone[9][2] = {{0, 0}, {0, -1}, {1, -1}, {1, 0},  {1, 1},
                                      {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}};

} // namespace

void Engine::NewGame() {
    host_.SetMessage("");
    host_.WriteGameLog();
    game_.History.clear();
    host_.HistoryCleared();
    InitGame();
    SetupBoard();
    host_.DrawBoard();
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
    game_.Jail.assign(1, PieceRec{});
    game_.Pieces.fill(PieceRec{});
    for (int16 i = 1; i <= 13; ++i) {
        const int16 kind = KindOfSlot(i);
        const Limits l = LimitsOf(kind);
        SetPieceAttributes(i, kBlue, kind, l.MaxMove, l.MaxDiag, l.CtlMaxMove, l.CtlMaxDiag);
        game_.Pieces[i + 13] = game_.Pieces[i];
        game_.Pieces[i + 13].Side = kRed;
    }
    game_.ZOCOffsets = ZOCTable{};
    for (int d = 1; d <= 8; ++d) {
        for (int c = 0; c < 2; ++c) {
            game_.ZOCOffsets[kMaster][d][c + 1] = kMasterZone[d][c];
            game_.ZOCOffsets[kOfficer][d][c + 1] = kOfficerZone[d][c];
        }
    }
}

void Engine::SetupBoard() {
    const auto& layout = settings_.GameBoard == 1 ? kImperialBoard : kOmbrelCrownBoard;
    for (int i = 1; i <= kPieceSlots; ++i) {
        game_.Pieces[i].X = ToFixed(layout[i].X);
        game_.Pieces[i].Y = ToFixed(layout[i].Y);
    }
}

} // namespace dorvash
