// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The rules engine: new game, turn cycle and main-loop pass, picking and zones, movement,
// capture and return, game end, move history. It works on one Game, reads the Settings and
// reaches the screen, the speaker and the network only through the EngineHost.

#include "EngineHost.h"
#include "GameState.h"
#include "Settings.h"

#include <string>

namespace dorvash {

enum class MouseButton { Left, Right, Other };

class Engine {
public:
    Engine(Game& game, const Settings& settings, EngineHost& host);

    Game& State() { return game_; }
    const Game& State() const { return game_; }
    EngineHost& Host() { return host_; }

    // --- Game state records
    // Lowest slot 1..26 standing on (x, y); 0 when none.
    int16 FindPieceAt(int16 x, int16 y) const;
    void SetPieceAttributes(int16 slot, int16 side, int16 kind, int16 maxMove, int16 maxDiag,
                            int16 ctlMaxMove, int16 ctlMaxDiag);
    void SetPiecePosition(int16 slot, Fixed x, Fixed y, int16 prevX, int16 prevY);
    void SetJailEntry(int16 slot, int16 side, int16 kind, Fixed x, Fixed y, int16 prevX,
                      int16 prevY, int16 maxMove, int16 maxDiag, int16 ctlMaxMove,
                      int16 ctlMaxDiag);

    // --- New game
    void NewGame();
    void InitGame();
    void SetupBoard();

    // --- Turn cycle
    void SetGameState(int16 n);
    void ShowCurPlayer();
    void SetPlayer(int16 side);
    void NextTurn();
    void ShowMessage(const std::string& text);
    bool IsSquareFree() const;

    // Steps 2 to 7 of one main-loop pass; the caller delivers pending events first.
    void RunPass();
    // Runs the passes that finish a move already made (the return decision, the turn
    // change), so that a save in between sees a whole turn.
    void CompleteTurn();
    // True when another pass would act without a new event: a pending or queued click,
    // or a state (4, 5, 7) that acts on its own.
    bool HasPendingWork() const;
    // The main loop ends when a pass leaves the state at 0.
    bool LoopEnded() const { return game_.GameState == kStateNone; }

    // Mouse release and press on picDisplay; positions and inner size in its pixels.
    void BoardMouseUp(MouseButton button, double x, double y);
    void BoardMouseDown(MouseButton button, double x, double y);
    // Marks the zone of the piece under the position until the next release; the right
    // button does this when the settings ask for it, the zone key always.
    void ShowZoneAt(double x, double y);

    // --- Zones of control
    void ComputeZOC(int16 slot, ZOCGrid& grid) const;
    void AddZOCIfCurrent(int16 slot, ZOCGrid& grid) const;
    void CurrentSideZOC(ZOCGrid& grid) const;
    bool HasPower() const;
    void PickPiece();

    // --- Movement
    void PlacePiece();
    void ResetPrevPositions();

    // --- Capture and return
    void Capture(int16 mover, int16 victim, int16 tx, int16 ty);
    void SendToJail(int16 slot);
    void AllowReturn();
    void ReturnPieceToPlay();

    // --- Game end: true when a side has won; shows and announces the result.
    bool CheckGameOver();

    // --- Move history
    void RecordMove(int16 slot);
    void RecordCapture(int16 mover, int16 victim);
    void RecordReturn(int16 x, int16 y);

private:
    // Square under a pointer position along one axis of picDisplay, without a range check;
    // 0 when the board is too small to hold squares.
    int16 PointerSquare(double position, int extent) const;
    // Step 6 of a pass: one opponent click, or one whole return, off the queues.
    void TakeOpponentInput();
    // A return of `kind` from jail `slot` under `name` brings a jailed piece of the side to
    // move onto the free board square (x, y).
    bool ReturnIsPlayable(int16 kind, int16 slot, const std::string& name, int16 x, int16 y) const;
    // Moves `slot` to the target square, through the animation when the settings ask for it.
    void MovePieceTo(int16 slot, int16 tx, int16 ty);
    void AddHistoryLine(const std::string& line);
    // Sends the local click of this pass, once the pick or place has been judged and before
    // the move is animated.
    void SendCarriedOutClick();

    Game& game_;
    const Settings& settings_;
    EngineHost& host_;
    // The local click of the pass under way, for the opponent; empty when it is not sent.
    std::string clickToSend_;
};

// Slots 1..26 of Pieces hold the pieces; anything else names no piece.
constexpr bool IsPieceSlot(int slot) {
    return slot >= 1 && slot <= kPieceSlots;
}
constexpr bool IsBoardSquare(int x, int y) {
    return x >= 1 && x <= 8 && y >= 1 && y <= 8;
}

// Notation pieces of the move history.
std::string SquareName(int x, int y);
std::string MoveText(const Game& game, int16 slot);
std::string VictimText(const Game& game, int16 slot);

} // namespace dorvash
