// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/Engine.h"
#include "engine/Queue.h"

#include <utility>

namespace dorvash {

// Drives the game from click to click. RunPass is the core: it handles the one click in
// ClickX/ClickY, or with no click waiting moves a finished turn along, then loads the next
// opponent click for the following pass and tests for the end of the game. SetGameState and the
// player methods keep the host's display in step with the state. FromNet and clickToSend_ carry
// over whether a click is the opponent's and what to send for a local one.
void Engine::SetGameState(int16 n) {
    game_.GameState = n;
    // Reset on each change, so that the arrow of kStateReturnPiece goes away with that state.
    host_.SetBoardPointer(BoardPointer::Default);
    switch (n) {
    case kStatePickPiece:
        host_.SetMoveStatus("Pick piece");
        host_.ShowSelection(false);
        break;
    case kStatePlacePiece:
        host_.SetMoveStatus("Place piece");
        host_.ShowSelection(true);
        host_.SetMessage("");
        break;
    case kStateReturnPiece:
        host_.SetMoveStatus("Return piece");
        host_.ShowSelection(false);
        host_.SetBoardPointer(BoardPointer::UpArrow);
        break;
    case kStateAllowReturn:
        host_.SetMoveStatus("Allow Return");
        host_.ShowSelection(false);
        break;
    case kStateGetBoard:
        host_.SetMoveStatus("Get Board");
        break;
    case kStateGameOver:
        host_.SetMoveStatus("Game Over");
        host_.ShowSelection(false);
        break;
    default:
        break;
    }
}

void Engine::ShowCurPlayer() {
    if (game_.CurPlayer == kBlue) {
        host_.SetCurPlayerLabel("Blue", kColourBlue);
    } else {
        host_.SetCurPlayerLabel("Red", kColourRed);
    }
}

void Engine::SetPlayer(int16 side) {
    game_.CurPlayer = side;
    ShowCurPlayer();
    SetGameState(kStatePickPiece);
}

void Engine::NextTurn() {
    // With no player yet, as in a new game, the caller has drawn the board itself. Any side but
    // Blue, 0 included, is followed by Blue.
    if (game_.CurPlayer != 0) {
        host_.DrawBoard();
    }
    SetPlayer(game_.CurPlayer == kBlue ? kRed : kBlue);
}

void Engine::ShowMessage(const std::string& text) {
    host_.Beep();
    host_.SetMessage(text);
}

bool Engine::IsSquareFree() const {
    return FindPieceAt(game_.ClickX, game_.ClickY) == 0;
}

void Engine::RunPass() {
    if (game_.GameState == kStateGetBoard) {
        // Drops a waiting click, since the board it was aimed at is about to be replaced.
        game_.ClickX = 0;
        game_.ClickY = 0;
        host_.SetMessage("Getting updated board information.");
    } else if (game_.GameState == kStateBoardReceived) {
        host_.DrawBoard();
        SetGameState(kStatePickPiece);
        host_.SetMessage("Play may commence.");
    }

    // Turns move along only in a pass without a click; MoveCompleted comes after NextTurn, so the
    // host already finds the new side to move.
    if (game_.ClickX == 0) {
        if (game_.GameState == kStateAllowReturn) {
            AllowReturn();
        } else if (game_.GameState == kStateEndOfTurn) {
            NextTurn();
            host_.MoveCompleted();
        }
    }

    if (game_.ClickX > 0) {
        // A click that came from the opponent must not be sent back. A local click on column 4,
        // row 8 becomes "M(4, 8)".
        const bool send = game_.IsNetworkGame() && !game_.FromNet;
        switch (game_.GameState) {
        case kStatePickPiece:
        case kStatePlacePiece:
            // Judged before it is sent: only a click that this board carries out reaches the
            // opponent, so that no other board takes it against a position this one lacks.
            clickToSend_ = send ? "M(" + std::to_string(game_.ClickX) + ", " +
                                      std::to_string(game_.ClickY) + ")"
                                : "";
            if (game_.GameState == kStatePickPiece) {
                PickPiece();
                // PickPiece reports success through the state: only a pick that led to
                // kStatePlacePiece is sent. PlacePiece sends its own click, before it changes the
                // board.
                if (game_.GameState == kStatePlacePiece) {
                    SendCarriedOutClick();
                }
            } else {
                PlacePiece();
            }
            // A refused click leaves its text behind; clearing it keeps it from going out with a
            // later one.
            clickToSend_.clear();
            break;
        case kStateReturnPiece:
            // The other player's placement arrives through TakeOpponentInput, so a click here is
            // refused while that side is to move.
            if (game_.RemoteToMove()) {
                ShowMessage("Waiting for placement of returned piece.");
            } else {
                ReturnPieceToPlay();
            }
            break;
        default:
            break;
        }
    }
    game_.ClickX = 0;
    game_.ClickY = 0;

    // Must come before TakeOpponentInput, which sets the flag again for a click it loads. That
    // click is handled by the next pass.
    game_.FromNet = false;
    TakeOpponentInput();

    const int16 state = game_.GameState;
    // Without this, a finished game would be announced again on each pass.
    if (state == kStateGameOver || state == kStateGetBoard || state == kStateNone) {
        return;
    }
    if (CheckGameOver()) {
        SetGameState(kStateGameOver);
    }
}

void Engine::SendCarriedOutClick() {
    // The exchange empties the text as it is sent, so one click goes out at most once.
    if (!clickToSend_.empty()) {
        host_.SendGameData(std::exchange(clickToSend_, {}));
    }
}

void Engine::CompleteTurn() {
    // Two passes are enough for AllowReturn followed by EndOfTurn. A waiting click stops the loop,
    // since RunPass moves a turn along only without one.
    for (int pass = 0; pass < 2 && game_.ClickX == 0 &&
                       (game_.GameState == kStateAllowReturn || game_.GameState == kStateEndOfTurn);
         ++pass) {
        RunPass();
    }
}

void Engine::TakeOpponentInput() {
    if (game_.NetClickX.empty()) {
        return;
    }
    // X and Y are taken together to keep the two queues in step. The pair (0, 0) is no square but
    // announces a return: "0|4|" and "0|5|" mean a return to (4, 5).
    const int16 x = QueueNumber(PopQueueItem(game_.NetClickX));
    const int16 y = QueueNumber(PopQueueItem(game_.NetClickY));
    if (x == 0 && y == 0) {
        // A return to play: the square, then one item from each return queue. It is judged
        // whole before any of it is stored, so that a record the remote program should not
        // have sent is dropped without touching the pending return.
        const int16 returnX = QueueNumber(PopQueueItem(game_.NetClickX));
        const int16 returnY = QueueNumber(PopQueueItem(game_.NetClickY));
        const int16 kind = QueueNumber(PopQueueItem(game_.NetReturnKind));
        const int16 slot = QueueNumber(PopQueueItem(game_.NetReturnSlot));
        std::string name = PopQueueItem(game_.NetReturnName);
        // By now all five queues have given up their items, so a refused return does not shift the
        // ones behind it.
        if (!ReturnIsPlayable(kind, slot, name, returnX, returnY)) {
            return;
        }
        game_.FromNet = true;
        game_.ClickX = returnX;
        game_.ClickY = returnY;
        game_.ReturnKind = kind;
        game_.ReturnSlot = slot;
        game_.ReturnName = std::move(name);
        ReturnPieceToPlay();
        return;
    }
    if (!IsBoardSquare(x, y)) {
        // Not a square of the board: dropped, and FromNet stays false, or the local click
        // that the next pass finds would not be sent.
        return;
    }
    game_.FromNet = true;
    game_.ClickX = x;
    game_.ClickY = y;
}

bool Engine::HasPendingWork() const {
    // Tells whether another RunPass would have something to do. NetClickX stands for all opponent
    // queues, as TakeOpponentInput starts from it alone.
    const int16 state = game_.GameState;
    return game_.ClickX > 0 || !game_.NetClickX.empty() || state == kStateAllowReturn ||
           state == kStateEndOfTurn || state == kStateBoardReceived;
}

} // namespace dorvash
