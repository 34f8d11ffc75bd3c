// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The one game state the whole program shares: pieces, jail, turn, selection, pending click,
// return variables, network flags, opponent input queues and the move history.

#include "Fixed.h"
#include "InputQueue.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace dorvash {

using int16 = std::int16_t;

inline constexpr int16 kBlue = 1;
inline constexpr int16 kRed = 2;

inline constexpr int16 kMaster = 1;
inline constexpr int16 kOfficer = 2;
inline constexpr int16 kPawn = 3;

// Slots 1..13 are Blue, 14..26 Red; slot 0 stays zero.
inline constexpr int kPieceSlots = 26;

// Game state numbers; GameState holds one of these.
enum : int16 {
    kStateNone = 0,
    kStatePickPiece = 1,
    kStatePlacePiece = 2,
    kStateReturnPiece = 3,
    kStateAllowReturn = 4,
    kStateEndOfTurn = 5,
    kStateGetBoard = 6,
    kStateBoardReceived = 7,
    kStateGameOver = 8,
};

// One piece; a captured piece has both coordinates negated.
struct PieceRec {
    int16 Kind = 0;
    int16 Side = 0;
    Fixed X = 0;
    Fixed Y = 0;
    int16 PrevX = 0;
    int16 PrevY = 0;
    int16 DestX = 0;
    int16 DestY = 0;
    Fixed StepX = 0;
    Fixed StepY = 0;
    int16 MaxMove = 0;
    int16 MaxDiag = 0;
    int16 CtlMaxMove = 0;
    int16 CtlMaxDiag = 0;

    bool operator==(const PieceRec&) const = default;
};

// Zone offsets indexed (kind 0..3, direction 0..8, component 0..2).
using ZOCTable = std::array<std::array<std::array<int16, 3>, 9>, 4>;

// A zone grid indexed (column 0..8, row 0..8); row and column 0 stay 0.
using ZOCGrid = std::array<std::array<int16, 9>, 9>;

struct Game {
    std::array<PieceRec, kPieceSlots + 1> Pieces{};
    // Slot 0 is always present and empty; captured pieces follow in order of capture.
    std::vector<PieceRec> Jail = std::vector<PieceRec>(1);
    ZOCTable ZOCOffsets{};

    int16 CurPlayer = 0;
    int16 GameState = kStateNone;
    int16 ClickX = 0;
    int16 ClickY = 0;
    int16 SelPiece = 0;
    int16 SelX = 0;
    int16 SelY = 0;
    int16 CapturedPiece = 0;
    int16 ReturnKind = 0;
    int16 ReturnSlot = 0;
    std::string ReturnName;
    int16 ReturnChoice = 0;
    bool Animating = false;
    // A right-button zone display is on the board until the button is released.
    bool ZOCShown = false;

    // Network flags; they survive new games.
    bool LocalIsBlue = true;
    bool Connected = false;
    bool InGame = false;
    bool FromNet = false;
    std::string OpponentNick;
    // The side the computer plays at this machine (0 for none). Its input arrives through the
    // opponent input queues, as a remote user's does; it survives new games.
    int16 ComputerSide = 0;

    // Opponent input queues: items, each followed by "|".
    InputQueue NetClickX;
    InputQueue NetClickY;
    InputQueue NetReturnKind;
    InputQueue NetReturnSlot;
    InputQueue NetReturnName;

    // The move-history lines, in order; the window's list mirrors them.
    std::vector<std::string> History;

    // The saved-game file of this game: name and folder ("" when the game has no file yet).
    std::string GameFileName;
    std::string GameFilePath;

    bool IsNetworkGame() const { return Connected && InGame; }
    // In a network game, the side to move is the remote user.
    bool OpponentToMove() const {
        return IsNetworkGame() &&
               ((CurPlayer == kBlue && !LocalIsBlue) || (CurPlayer == kRed && LocalIsBlue));
    }
    // The computer plays the side to move.
    bool ComputerToMove() const { return ComputerSide != 0 && CurPlayer == ComputerSide; }
    // The side to move is not the user at this machine: a remote user or the computer.
    bool RemoteToMove() const { return OpponentToMove() || ComputerToMove(); }
    // Drops every opponent click and return still waiting on the queues.
    void ClearOpponentInput() {
        NetClickX.clear();
        NetClickY.clear();
        NetReturnKind.clear();
        NetReturnSlot.clear();
        NetReturnName.clear();
    }
    // The jail's last slot number (0 when empty).
    int JailCount() const { return static_cast<int>(Jail.size()) - 1; }

    bool operator==(const Game&) const = default;
};

} // namespace dorvash
