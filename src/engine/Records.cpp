// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/Engine.h"

namespace dorvash {

int16 Engine::FindPieceAt(int16 x, int16 y) const {
    for (int16 i = 1; i <= kPieceSlots; ++i) {
        const PieceRec& p = game_.Pieces[i];
        if (p.X == ToFixed(x) && p.Y == ToFixed(y)) {
            return i;
        }
    }
    return 0;
}

// The setters are fed from saved games and the network: a slot outside the tables is dropped.
void Engine::SetPieceAttributes(int16 slot, int16 side, int16 kind, int16 maxMove, int16 maxDiag,
                                int16 ctlMaxMove, int16 ctlMaxDiag) {
    if (!IsPieceSlot(slot)) {
        return;
    }
    PieceRec& p = game_.Pieces[slot];
    p.Side = side;
    p.Kind = kind;
    p.MaxMove = maxMove;
    p.MaxDiag = maxDiag;
    p.CtlMaxMove = ctlMaxMove;
    p.CtlMaxDiag = ctlMaxDiag;
}

void Engine::SetPiecePosition(int16 slot, Fixed x, Fixed y, int16 prevX, int16 prevY) {
    if (!IsPieceSlot(slot)) {
        return;
    }
    PieceRec& p = game_.Pieces[slot];
    p.X = x;
    p.Y = y;
    p.PrevX = prevX;
    p.PrevY = prevY;
}

void Engine::SetJailEntry(int16 slot, int16 side, int16 kind, Fixed x, Fixed y, int16 prevX,
                          int16 prevY, int16 maxMove, int16 maxDiag, int16 ctlMaxMove,
                          int16 ctlMaxDiag) {
    // The jail never holds more than every piece of the game.
    if (slot < 0 || slot > kPieceSlots) {
        return;
    }
    game_.Jail.resize(static_cast<std::size_t>(slot) + 1);
    PieceRec& p = game_.Jail[slot];
    p.Side = side;
    p.Kind = kind;
    p.X = x;
    p.Y = y;
    p.PrevX = prevX;
    p.PrevY = prevY;
    p.MaxMove = maxMove;
    p.MaxDiag = maxDiag;
    p.CtlMaxMove = ctlMaxMove;
    p.CtlMaxDiag = ctlMaxDiag;
}

} // namespace dorvash
