#include "engine/Engine.h"
#include "engine/Queue.h"

namespace dorvash {

void Engine::SetGameState(int16 n) {
    game_.GameState = n;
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
        game_.ClickX = 0;
        game_.ClickY = 0;
        host_.SetMessage("Getting updated board information.");
    } else if (game_.GameState == kStateBoardReceived) {
        host_.DrawBoard();
        SetGameState(kStatePickPiece);
        host_.SetMessage("Play may commence.");
    }

    if (game_.ClickX == 0) {
        if (game_.GameState == kStateAllowReturn) {
            AllowReturn();
        } else if (game_.GameState == kStateEndOfTurn) {
            NextTurn();
        }
    }

    if (game_.ClickX > 0) {
        const bool send = game_.IsNetworkGame() && !game_.FromNet;
        switch (game_.GameState) {
        case kStatePickPiece:
        case kStatePlacePiece:
            if (send) {
                host_.SendGameData("M(" + std::to_string(game_.ClickX) + ", " +
                                   std::to_string(game_.ClickY) + ")");
            }
            if (game_.GameState == kStatePickPiece) {
                PickPiece();
            } else {
                PlacePiece();
            }
            break;
        case kStateReturnPiece:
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

    game_.FromNet = false;
    TakeOpponentInput();

    const int16 state = game_.GameState;
    if (state == kStateGameOver || state == kStateGetBoard || state == kStateNone) {
        return;
    }
    if (CheckGameOver()) {
        SetGameState(kStateGameOver);
    }
}

void Engine::TakeOpponentInput() {
    if (game_.NetClickX.empty()) {
        return;
    }
    game_.FromNet = true;
    const int16 x = QueueNumber(PopQueueItem(game_.NetClickX));
    const int16 y = QueueNumber(PopQueueItem(game_.NetClickY));
    if (x == 0 && y == 0) {
        // A return to play: the square, then one item from each return queue.
        game_.ClickX = QueueNumber(PopQueueItem(game_.NetClickX));
        game_.ClickY = QueueNumber(PopQueueItem(game_.NetClickY));
        game_.ReturnKind = QueueNumber(PopQueueItem(game_.NetReturnKind));
        game_.ReturnSlot = QueueNumber(PopQueueItem(game_.NetReturnSlot));
        game_.ReturnName = PopQueueItem(game_.NetReturnName);
        if (!ReturnIsPlayable()) {
            // The remote program sent a return that cannot be carried out here: drop it.
            game_.ClickX = 0;
            game_.ClickY = 0;
            return;
        }
        ReturnPieceToPlay();
        return;
    }
    if (!IsBoardSquare(x, y)) {
        return; // not a square of the board: dropped
    }
    game_.ClickX = x;
    game_.ClickY = y;
}

bool Engine::HasPendingWork() const {
    const int16 state = game_.GameState;
    return game_.ClickX > 0 || !game_.NetClickX.empty() || state == kStateAllowReturn ||
           state == kStateEndOfTurn || state == kStateBoardReceived;
}

} // namespace dorvash
