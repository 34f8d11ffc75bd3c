// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/computer/TakeBack.h"

#include <algorithm>

namespace dorvash {

// Stores the start of each observed turn as a whole copy of the game, and undoes or replays by
// moving those copies between two lists. Observe appends to snapshots_ and empties redo_; TakeBack
// moves the tail of snapshots_ to the front of redo_, Redo moves entries back, and both then
// restore snapshots_.back(). Positions count as the same when side to move, pieces, jail and
// history agree, so differences in flags or messages do not start a new turn.
bool TurnSnapshots::SamePosition(const Game& a, const Game& b) {
    return a.CurPlayer == b.CurPlayer && a.Pieces == b.Pieces && a.Jail == b.Jail &&
           a.History == b.History;
}

void TurnSnapshots::Observe(const Game& game, const std::string& message) {
    // A turn starts in Pick piece; a piece picked and not yet placed changes nothing.
    if (game.GameState != kStatePickPiece && game.GameState != kStatePlacePiece) {
        return;
    }
    if (!snapshots_.empty()) {
        const Game& last = snapshots_.back().State;
        // After TakeBack or Redo the game equals the last snapshot, so this return is also what
        // keeps redo_ from being emptied on the next pass.
        if (SamePosition(last, game)) {
            return;
        }
        // The last history must be a true prefix of the new one. Testing the size first also keeps
        // std::equal inside the shorter of the two ranges.
        const bool continues =
            game.History.size() > last.History.size() &&
            std::equal(last.History.begin(), last.History.end(), game.History.begin());
        if (!continues) {
            snapshots_.clear();
        }
    }
    // A move of its own: what was taken back can no longer be played again.
    redo_.clear();
    snapshots_.push_back({game, message});
    snapshots_.back().State.GameState = kStatePickPiece;
}

int TurnSnapshots::Target(const Game& game) const {
    // With the computer playing and snapshots user, computer, user (now), index 2 is the current
    // position, index 1 the computer's turn, and 0 is returned.
    for (int i = static_cast<int>(snapshots_.size()) - 1; i >= 0; --i) {
        const Game& s = snapshots_[static_cast<std::size_t>(i)].State;
        if (SamePosition(s, game)) {
            continue; // the turn being played: nothing of it to undo
        }
        if (game.ComputerSide != 0 && s.CurPlayer == game.ComputerSide) {
            continue; // the computer's answer goes with the user's move before it
        }
        return i;
    }
    return -1;
}

bool TurnSnapshots::CanTakeBack(const Game& game) const {
    return !game.IsNetworkGame() && !game.Animating && Target(game) >= 0;
}

bool TurnSnapshots::TakeBack(Engine& engine) {
    Game& game = engine.State();
    const int target = CanTakeBack(game) ? Target(game) : -1;
    if (target < 0) {
        return false;
    }
    // Copied before the resize drops them, and put in front because they are older than what redo_
    // already holds. With target 0 of three snapshots, entries 1 and 2 move.
    redo_.insert(redo_.begin(), snapshots_.begin() + target + 1, snapshots_.end());
    snapshots_.resize(static_cast<std::size_t>(target) + 1);
    Restore(engine, snapshots_.back());
    return true;
}

int TurnSnapshots::RedoTarget(const Game& game) const {
    for (std::size_t i = 0; i < redo_.size(); ++i) {
        if (game.ComputerSide == 0 || redo_[i].State.CurPlayer != game.ComputerSide) {
            return static_cast<int>(i);
        }
    }
    // The computer's turn is all there is: it plays that one itself.
    return redo_.empty() ? -1 : static_cast<int>(redo_.size()) - 1;
}

bool TurnSnapshots::CanRedo(const Game& game) const {
    return !game.IsNetworkGame() && !game.Animating && !redo_.empty() && !snapshots_.empty() &&
           SamePosition(snapshots_.back().State, game);
}

bool TurnSnapshots::Redo(Engine& engine) {
    if (!CanRedo(engine.State())) {
        return false;
    }
    // One past the target, so a computer turn lying before it moves along with it.
    const auto end = redo_.begin() + RedoTarget(engine.State()) + 1;
    snapshots_.insert(snapshots_.end(), redo_.begin(), end);
    redo_.erase(redo_.begin(), end);
    Restore(engine, snapshots_.back());
    return true;
}

void TurnSnapshots::Restore(Engine& engine, const Snapshot& s) {
    Game& game = engine.State();
    // A separate copy, since the session's values must still be read from the running game before
    // it is overwritten.
    Game restored = s.State;
    restored.LocalIsBlue = game.LocalIsBlue;
    restored.Connected = game.Connected;
    restored.InGame = game.InGame;
    restored.OpponentNick = game.OpponentNick;
    restored.ComputerSide = game.ComputerSide;
    restored.GameFileName = game.GameFileName;
    restored.GameFilePath = game.GameFilePath;
    restored.FromNet = false;
    restored.Animating = false;
    restored.ZOCShown = false;
    restored.ClickX = 0;
    restored.ClickY = 0;
    restored.SelPiece = 0;
    restored.ClearOpponentInput();
    game = std::move(restored);

    EngineHost& host = engine.Host();
    host.HistoryReplaced(game.History);
    host.DrawBoard();
    engine.SetPlayer(game.CurPlayer);
    host.SetMessage(s.Message);
}

} // namespace dorvash
