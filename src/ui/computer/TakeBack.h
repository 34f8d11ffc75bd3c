// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Take back: the position at the start of every turn of the running game, so that the last
// move (against the computer, the user's last move and the computer's answer) can be undone,
// and the moves taken back played again (redo) until another move is made. A capture's
// return belongs to the move it follows. No Qt.

#include "engine/Engine.h"

#include <string>
#include <vector>

namespace dorvash {

class TurnSnapshots {
public:
    // Called after every main-loop pass: keeps the position when a new turn has begun, and
    // starts over when the game was replaced (a new game, a loaded one).
    void Observe(const Game& game, const std::string& message);

    // Whether there is a move to take back: a turn start before the current position, and
    // with the computer playing, one at which the user was to move.
    bool CanTakeBack(const Game& game) const;

    // Restores that turn start: position, jail, side to move, history and message. The
    // network flags, the computer's side and the game's file name stay as they are.
    bool TakeBack(Engine& engine);

    // Whether moves taken back can be played again: no other move was made since.
    bool CanRedo(const Game& game) const;
    // Brings back the turn start that the last take back left (against the computer, the
    // one after its answer).
    bool Redo(Engine& engine);

    std::size_t Count() const { return snapshots_.size(); }

private:
    struct Snapshot {
        Game State;
        std::string Message;
    };
    static bool SamePosition(const Game& a, const Game& b);
    // Index of the snapshot to go back to, or -1.
    int Target(const Game& game) const;
    // Index in redo_ of the turn start a redo goes to, or -1.
    int RedoTarget(const Game& game) const;

    // Puts a snapshot's position on the board, keeping what belongs to the session.
    static void Restore(Engine& engine, const Snapshot& s);

    std::vector<Snapshot> snapshots_;
    // The turn starts taken back, oldest first.
    std::vector<Snapshot> redo_;
};

} // namespace dorvash
