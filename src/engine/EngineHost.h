// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Everything the rules engine does to the outside world: labels, beep, selection outline,
// board pointer, drawing, animation, the return dialog, the history list, the caption,
// the network, sounds and the game log. The main window implements it; tests fake it.

#include "GameState.h"

#include <cstdint>
#include <string>
#include <vector>

namespace dorvash {

// Colours are R + 256 * G + 65536 * B.
using Colour = std::int32_t;
inline constexpr Colour kColourBlack = 0;
inline constexpr Colour kColourBlue = 255 * 65536;
inline constexpr Colour kColourRed = 255;

enum class BoardPointer { Default, UpArrow };

struct PixelSize {
    int Width = 0;
    int Height = 0;
};

class EngineHost {
public:
    virtual ~EngineHost() = default;

    virtual void SetMoveStatus(const std::string& text) = 0;                    // lblMoveStatus
    virtual void SetCurPlayerLabel(const std::string& text, Colour colour) = 0; // lblCurPlayer
    virtual void SetMessage(const std::string& text) = 0;                       // lblMessage
    virtual void Beep() = 0;

    // The selection outline Shape1, in picDisplay's pixels.
    virtual void ShowSelection(bool visible) = 0;
    virtual void PlaceSelection(int left, int top, int width, int height) = 0;
    virtual void SetBoardPointer(BoardPointer pointer) = 0;
    // Inner size of picDisplay in its own units (pixels).
    virtual PixelSize BoardInnerSize() const = 0;

    virtual void DrawBoard() = 0;
    // Slides piece `slot` to the target square; returns when it has arrived. The host keeps
    // Game::Animating set meanwhile; the engine writes the final X and Y afterwards.
    virtual void AnimateMove(int16 slot, int16 targetX, int16 targetY) = 0;
    // Paints one square of a zone display in the colour of `kind`'s zone.
    virtual void MarkZoneSquare(int16 column, int16 row, int16 kind) = 0;

    // Shows the return dialog for `side` modally: 1 = Pawn, 2 = Officer, 0 = closed.
    virtual int16 AskReturnChoice(int16 side) = 0;

    // lstHistory: append a line and select it; clear the list.
    virtual void HistoryAdded(const std::string& line) = 0;
    virtual void HistoryCleared() = 0;
    // The whole list at once (a loaded game, a move taken back): it is cleared and holds
    // `lines`, the last one selected. A window shows millions of lines in one go this way.
    virtual void HistoryReplaced(const std::vector<std::string>& lines) {
        HistoryCleared();
        for (const std::string& line : lines) {
            HistoryAdded(line);
        }
    }

    virtual void SetCaption(const std::string& text) = 0;

    // Network play; each does nothing outside a network game.
    virtual void SendGameData(const std::string& data) = 0;
    virtual void SendBoard() = 0;
    virtual void SendRawText(const std::string& text) = 0;
    // The local user's nickname on the lobby server.
    virtual std::string LocalNickName() const = 0;

    virtual bool FileExists(const std::string& path) const = 0;
    // Starts playing a wave file and returns at once.
    virtual void PlaySound(const std::string& path) = 0;

    // Saves the history of the game being abandoned, when the settings ask for it.
    virtual void WriteGameLog() = 0;

    // The game has just been won; `result` is the announcement shown in the message label.
    virtual void GameEnded(const std::string& result) { (void)result; }

    // A move has been completed and the turn has changed (not at a new game or a board
    // transfer). Kept games compare positions here; nothing else needs it.
    virtual void MoveCompleted() {}
};

} // namespace dorvash
