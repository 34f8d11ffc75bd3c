// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/Engine.h"

#include <cstdlib>

namespace dorvash {

namespace {

// Judges and carries out the second click of a move, the one that names the target square.
// PlacePiece checks geometry, distance, blockers, reflection and capture rights in that order, and
// a refusal leaves the piece and the state as they were. Once a click is accepted it is sent
// first, then the board changes. The PrevX/PrevY fields link one move to the next: they hold the
// square just left, for the Rule of Reflection.
int Sign(std::int64_t v) {
    return (v > 0) - (v < 0);
}

const char* SideWord(int16 side) {
    return side == kBlue ? " Blue" : " Red";
}

const char* KindWord(int16 kind) {
    return kind == kMaster ? " Master" : kind == kOfficer ? " Officer" : " Pawn";
}

} // namespace

void Engine::MovePieceTo(int16 slot, int16 tx, int16 ty) {
    // The record still holds the old square while the animation runs; the new one is stored
    // afterwards.
    if (IsOn(settings_.AnimateMoves)) {
        host_.AnimateMove(slot, tx, ty);
    }
    game_.Pieces[slot].X = ToFixed(tx);
    game_.Pieces[slot].Y = ToFixed(ty);
}

void Engine::PlacePiece() {
    if (game_.Animating) {
        return;
    }
    const int16 s = game_.SelPiece;
    if (!IsPieceSlot(s)) {
        return; // no selection to place (a state set from outside the pick)
    }
    host_.SetMessage("");
    PieceRec& piece = game_.Pieces[s];
    const std::int64_t x0 = FixedToWhole(piece.X);
    const std::int64_t y0 = FixedToWhole(piece.Y);
    const int16 tx = game_.ClickX;
    const int16 ty = game_.ClickY;
    // Clicking the piece's own square deselects it. This click is sent too, so that the opponent's
    // board drops the selection as well.
    if (tx == x0 && ty == y0) {
        SendCarriedOutClick();
        SetGameState(kStatePickPiece);
        return;
    }

    // A piece of the other side moves under its Ctl limits: a Pawn goes 1 square for its owner but
    // up to 3 when controlled.
    const bool controlled = piece.Side != game_.CurPlayer;
    const int16 limit = controlled ? piece.CtlMaxMove : piece.MaxMove;
    const bool diagonalAllowed = (controlled ? piece.CtlMaxDiag : piece.MaxDiag) != 0;
    const std::int64_t dx = tx - x0;
    const std::int64_t dy = ty - y0;
    const bool straight = (dx == 0) != (dy == 0);
    // On a diagonal both differences have the same size, so dx alone gives the length; a mismatch
    // such as (1, 2) is refused before the distance is used.
    const std::int64_t distance = dx == 0 ? std::llabs(dy) : std::llabs(dx);

    if (!straight && !diagonalAllowed) {
        ShowMessage("Illegal move (diagonal not allowed).");
        return;
    }
    if (!straight && std::llabs(dx) != std::llabs(dy)) {
        ShowMessage("Illegal move (bad diagonal).");
        return;
    }
    if (distance > limit) {
        ShowMessage("Illegal move (too many squares).");
        return;
    }

    // The last blocker found is the one nearest the target.
    int16 blocker = 0;
    // Only squares strictly between start and target are looked at: from column 4 to 7 these are 5
    // and 6. A piece on the target is a matter for the capture rules.
    for (std::int64_t step = 1; step < distance; ++step) {
        const std::int64_t px = x0 + step * Sign(dx);
        const std::int64_t py = y0 + step * Sign(dy);
        if (px < 1 || px > 8 || py < 1 || py > 8) {
            continue; // only a piece misplaced by a bad record starts off the board
        }
        if (const int16 found = FindPieceAt(static_cast<int16>(px), static_cast<int16>(py))) {
            blocker = found;
        }
    }
    if (blocker != 0) {
        const PieceRec& b = game_.Pieces[blocker];
        ShowMessage(std::string("There is a") + SideWord(b.Side) + KindWord(b.Kind) +
                    " blocking your move.");
        return;
    }

    // PrevX/PrevY are 0 in a new game, which matches no square, so a first move is never refused
    // here.
    if (tx == piece.PrevX && ty == piece.PrevY) {
        ShowMessage("Illegal move (Rule of Reflection).");
        return;
    }

    const int16 t = FindPieceAt(tx, ty);
    if (t == 0) {
        SendCarriedOutClick();
        // The square left must be stored before MovePieceTo overwrites the position; RecordMove
        // then reads both.
        piece.PrevX = static_cast<int16>(x0);
        piece.PrevY = static_cast<int16>(y0);
        MovePieceTo(s, tx, ty);
        RecordMove(s);
        SetGameState(kStateEndOfTurn);
        ResetPrevPositions();
        return;
    }
    const bool sameSide = game_.Pieces[t].Side == piece.Side;
    // In effect the player may take enemy pieces with an own or a controlled piece, and own pieces
    // only with an own Master. A controlled Red piece moved by Blue can therefore take Red pieces
    // but not Blue ones.
    const bool allowed = (!sameSide && !controlled) || (sameSide && controlled) ||
                         (sameSide && !controlled && piece.Kind == kMaster);
    if (!allowed) {
        ShowMessage("You can't capture that piece.");
        return;
    }
    SendCarriedOutClick();
    Capture(s, t, tx, ty);
    ResetPrevPositions();
}

void Engine::ResetPrevPositions() {
    for (int16 i = 1; i <= kPieceSlots; ++i) {
        // The piece just moved keeps the square it left, so the next move cannot put it straight
        // back. Once another piece has moved, this loop lifts the ban.
        if (i == game_.SelPiece) {
            continue;
        }
        PieceRec& p = game_.Pieces[i];
        p.PrevX = static_cast<int16>(FixedToWhole(p.X));
        p.PrevY = static_cast<int16>(FixedToWhole(p.Y));
    }
}

} // namespace dorvash
