// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/Engine.h"

namespace dorvash {

namespace {

const char* ReturnNameOf(int16 kind) {
    return kind == kPawn ? "Pawn" : "Officer";
}

// Whether a piece of that side and kind is captured in the piece table.
bool HasCapturedPiece(const Game& game, int16 side, int16 kind) {
    for (int16 i = 1; i <= kPieceSlots; ++i) {
        const PieceRec& p = game.Pieces[i];
        if (p.Side == side && p.Kind == kind && p.X < 0) {
            return true;
        }
    }
    return false;
}

} // namespace

void Engine::Capture(int16 mover, int16 victim, int16 tx, int16 ty) {
    if (!IsPieceSlot(mover) || !IsPieceSlot(victim)) {
        return;
    }
    game_.CapturedPiece = victim;
    PieceRec& m = game_.Pieces[mover];
    m.PrevX = static_cast<int16>(FixedToWhole(m.X));
    m.PrevY = static_cast<int16>(FixedToWhole(m.Y));
    MovePieceTo(mover, tx, ty);
    RecordCapture(mover, victim);
    SendToJail(victim);
    ShowMessage(game_.CurPlayer == kBlue ? "Blue captured the piece." : "Red captured the piece.");
    if (game_.Pieces[victim].Kind >= kPawn) {
        SetGameState(kStateEndOfTurn);
    } else {
        host_.DrawBoard();
        SetGameState(kStateAllowReturn);
    }
}

void Engine::SendToJail(int16 slot) {
    if (!IsPieceSlot(slot)) {
        return;
    }
    PieceRec& p = game_.Pieces[slot];
    p.X = -p.X;
    p.Y = -p.Y;
    game_.Jail.push_back(p);
}

void Engine::AllowReturn() {
    if (game_.OpponentToMove()) {
        SetGameState(kStateReturnPiece);
    }
    // The remote program decides its own returns. This asks InGame alone, so a game whose
    // server connection dropped still leaves the choice to the remote side.
    // The computer's choice comes through the input queues in the same way.
    const bool remoteSide = (game_.InGame && ((game_.CurPlayer == kBlue && !game_.LocalIsBlue) ||
                                              (game_.CurPlayer == kRed && game_.LocalIsBlue))) ||
                            game_.ComputerToMove();
    bool possible = true;
    const int16 captured = game_.CapturedPiece;
    if (!IsPieceSlot(captured) || game_.Pieces[captured].Side == game_.CurPlayer) {
        possible = false;
    } else {
        const bool afterMaster = game_.Pieces[captured].Kind == kMaster;
        int16 pawnSlot = 0;
        int16 officerSlot = 0;
        // ReturnPieceToPlay brings back a captured piece of the table; a jail record with
        // none behind it (a hand-made file, a peer's board) could never be placed.
        for (int16 j = 1; j <= game_.JailCount(); ++j) {
            const PieceRec& p = game_.Jail[j];
            if (p.Side != game_.CurPlayer || !HasCapturedPiece(game_, game_.CurPlayer, p.Kind)) {
                continue;
            }
            if (afterMaster && p.Kind == kOfficer && officerSlot == 0) {
                officerSlot = j;
            } else if (p.Kind == kPawn && pawnSlot == 0) {
                pawnSlot = j;
            }
        }
        int16 chosen = kPawn;
        if (!afterMaster || officerSlot == 0) {
            possible = pawnSlot != 0;
        } else if (pawnSlot == 0) {
            chosen = kOfficer;
        } else {
            game_.ReturnChoice = 0;
            if (remoteSide) {
                game_.ReturnChoice = 1; // the remote user's choice comes with the return record
            } else {
                game_.ReturnChoice = host_.AskReturnChoice(game_.CurPlayer);
            }
            chosen = game_.ReturnChoice == 1 ? kPawn : kOfficer;
        }
        if (possible) {
            game_.ReturnKind = chosen;
            game_.ReturnSlot = chosen == kPawn ? pawnSlot : officerSlot;
            game_.ReturnName = ReturnNameOf(chosen);
        }
    }

    if (possible) {
        ShowMessage(remoteSide ? "Waiting for opponent's piece to be returned to the board."
                               : "Please click on the position where you'd like to return your " +
                                     game_.ReturnName + " to play.");
        SetGameState(kStateReturnPiece);
    } else {
        SetGameState(kStateEndOfTurn);
    }
}

bool Engine::ReturnIsPlayable(int16 kind, int16 slot, const std::string& name, int16 x,
                              int16 y) const {
    if ((kind != kPawn && kind != kOfficer) || name != ReturnNameOf(kind)) {
        return false;
    }
    if (slot < 1 || slot > game_.JailCount() || game_.Jail[slot].Side != game_.CurPlayer ||
        game_.Jail[slot].Kind != kind) {
        return false;
    }
    if (!IsBoardSquare(x, y) || FindPieceAt(x, y) != 0) {
        return false;
    }
    return HasCapturedPiece(game_, game_.CurPlayer, kind);
}

void Engine::ReturnPieceToPlay() {
    // Guards both the local click and a return record from the opponent.
    if (!ReturnIsPlayable(game_.ReturnKind, game_.ReturnSlot, game_.ReturnName, game_.ClickX,
                          game_.ClickY)) {
        return;
    }
    int16 i = 1;
    while (!(game_.Pieces[i].Side == game_.CurPlayer && game_.Pieces[i].Kind == game_.ReturnKind &&
             game_.Pieces[i].X < 0)) {
        ++i;
    }
    game_.Pieces[i].X = ToFixed(game_.ClickX);
    game_.Pieces[i].Y = ToFixed(game_.ClickY);
    if (game_.IsNetworkGame() && !game_.FromNet) {
        host_.SendGameData("R(" + std::to_string(game_.ClickX) + "," +
                           std::to_string(game_.ClickY) + "," + std::to_string(i) + "," +
                           std::to_string(game_.ReturnSlot) + ")");
    }
    RecordReturn(game_.ClickX, game_.ClickY);
    game_.Jail[game_.ReturnSlot] = game_.Jail.back();
    game_.Jail.pop_back();
    ShowMessage((game_.CurPlayer == kBlue ? "Blue " : "Red ") + game_.ReturnName +
                " returned to play.");
    SetGameState(kStateEndOfTurn);
}

} // namespace dorvash
