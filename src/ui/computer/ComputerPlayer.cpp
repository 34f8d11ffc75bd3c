// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/computer/ComputerPlayer.h"

#include "ai/ComputerInput.h"

#include <QMetaObject>

namespace dorvash {

// Plays the computer's side and finds hints, with the search on a worker thread and the engine
// handled on the object's own thread. AfterPass starts a search when the computer is to move;
// Answer queues the chosen clicks, and a later AfterPass settles the return of a piece if the move
// leads to one. The worker gets copies of the position and settings it needs, plus a cancel flag,
// and posts its result back. The generation number tells which search an answer belongs to, so
// Cancel must run whenever the position is replaced.
ComputerPlayer::ComputerPlayer(Engine& engine, const Settings& settings, QObject* parent)
    : QObject(parent), engine_(engine), settings_(settings), searcher_(20) {}

ComputerPlayer::~ComputerPlayer() {
    if (cancel_) {
        cancel_->store(true);
    }
    // The worker uses this object's searcher, and destroying a joinable std::thread ends the
    // program, so it has to be waited for.
    JoinWorker();
}

void ComputerPlayer::JoinWorker() {
    if (worker_.joinable()) {
        worker_.join();
    }
}

void ComputerPlayer::SetSide(int16 side) {
    Game& game = engine_.State();
    Cancel();
    game.ComputerSide = side;
    // The win sounds follow the user's side; in the lobby that side is the network's.
    if (!game.Connected) {
        // The user counts as Blue when the computer plays Red or is off.
        game.LocalIsBlue = side != kBlue;
    }
    // A piece the user had picked for that side is put back: the computer picks its own.
    if (game.ComputerToMove() && game.GameState == kStatePlacePiece) {
        engine_.SetGameState(kStatePickPiece);
    }
}

void ComputerPlayer::Cancel() {
    if (cancel_) {
        cancel_->store(true);
    }
    // The flag alone is not enough: an answer may already be in the event queue, and the new
    // generation makes Answer discard it.
    ++generation_;
    returnPending_ = false;
    stuckAt_ = static_cast<std::size_t>(-1);
    hint_ = nullptr;
    // Outside a network game the queues hold nothing but the computer's own input.
    Game& game = engine_.State();
    if (!game.IsNetworkGame()) {
        game.ClearOpponentInput();
    }
    // "Thinking..." or "No legal move" give way to the state's own status.
    thinking_ = false;
    RestoreStatus();
}

void ComputerPlayer::CancelHint() {
    if (thinking_ && purpose_ == Purpose::Hint) {
        Cancel();
    }
}

void ComputerPlayer::RestoreStatus() {
    if (engine_.State().GameState == kStatePickPiece) {
        engine_.SetGameState(kStatePickPiece);
    }
}

// Reports once per position: the history length is remembered, and further calls at the same
// length return at once.
void ComputerPlayer::CannotMove(const std::string& text) {
    Game& game = engine_.State();
    if (stuckAt_ == game.History.size()) {
        return;
    }
    stuckAt_ = game.History.size();
    engine_.Host().SetMoveStatus("No legal move");
    engine_.Host().SetMessage(text);
}

void ComputerPlayer::AfterPass() {
    Game& game = engine_.State();
    if (game.ComputerSide == 0 || game.IsNetworkGame()) {
        return;
    }
    // Clicks still in the queue belong to the computer's current move, so no new search starts
    // until they are used up.
    if (!game.ComputerToMove() || thinking_ || !game.NetClickX.empty()) {
        return;
    }
    switch (game.GameState) {
    case kStatePickPiece: {
        ai::Position pos;
        if (!ai::PositionFromGame(game, pos)) {
            CannotMove("The computer cannot play this position.");
            return;
        }
        // An earlier search found no legal move here; without this test a new one would start on
        // the next pass.
        if (stuckAt_ == game.History.size()) {
            return;
        }
        returnPending_ = false;
        StartSearch(Purpose::Move, pos, ai::LevelFromNumber(settings_.Level));
        break;
    }
    case kStateReturnPiece: {
        // The plan made with the move serves for one return; when there is none, null is passed
        // instead.
        const bool planned = returnPending_;
        returnPending_ = false;
        if (!ai::QueueComputerReturn(game, planned ? &pendingReturn_ : nullptr)) {
            CannotMove("The computer cannot return its piece.");
        }
        break;
    }
    case kStatePlacePiece:
        // Its clicks are used up and a piece is still picked: the engine refused the move.
        CannotMove("The computer cannot move.");
        break;
    default:
        break;
    }
}

void ComputerPlayer::RequestHint(std::function<void(const ai::Move&)> show) {
    Game& game = engine_.State();
    ai::Position pos;
    if (thinking_ || game.GameState != kStatePickPiece || game.RemoteToMove() ||
        !ai::PositionFromGame(game, pos)) {
        return;
    }
    hint_ = std::move(show);
    StartSearch(Purpose::Hint, pos, ai::Level::Medium);
}

void ComputerPlayer::StartSearch(Purpose purpose, const ai::Position& pos, ai::Level level) {
    // The searcher is shared between searches, and assigning to a std::thread that is still
    // joinable ends the program.
    JoinWorker();
    thinking_ = true;
    purpose_ = purpose;
    searchedAt_ = engine_.State().History.size();
    // A fresh flag, so this search does not begin cancelled; the worker keeps its own shared
    // pointer to it.
    cancel_ = std::make_shared<std::atomic<bool>>(false);
    engine_.Host().SetMoveStatus("Thinking...");
    const unsigned generation = generation_;
    const std::uint64_t seed = seed_++;
    worker_ = std::thread([this, generation, purpose, pos, level, seed, cancel = cancel_] {
        ai::Choice choice;
        // An exception that left the thread's function would end the program.
        try {
            choice = ai::ChooseMove(searcher_, pos, level, seed, cancel.get());
        } catch (...) {
            // Out of memory or worse: the first legal move rather than none.
            ai::MoveList moves;
            ai::GenerateMoves(pos, moves);
            choice.HasMove = !moves.empty();
            if (choice.HasMove) {
                choice.Best = moves.front();
            }
        }
        if (cancel->load()) {
            return; // nobody waits for this answer
        }
        // Queued, so Answer runs on this object's thread and not on the worker.
        QMetaObject::invokeMethod(
            this, [this, generation, purpose, choice] { Answer(generation, purpose, choice); },
            Qt::QueuedConnection);
    });
}

void ComputerPlayer::Answer(unsigned generation, Purpose purpose, const ai::Choice& choice) {
    if (generation != generation_) {
        return; // a late answer to a search that was cancelled
    }
    JoinWorker();
    thinking_ = false;
    Game& game = engine_.State();
    const bool sameTurn = game.GameState == kStatePickPiece && game.History.size() == searchedAt_ &&
                          game.NetClickX.empty();
    if (purpose == Purpose::Hint) {
        RestoreStatus();
        // Moved out before the call, so a callback that cancels or asks for another hint does not
        // destroy itself while running.
        auto show = std::move(hint_);
        hint_ = nullptr;
        if (sameTurn && choice.HasMove && show) {
            show(choice.Best);
        }
        return;
    }
    if (!sameTurn || !game.ComputerToMove()) {
        RestoreStatus();
        return;
    }
    if (!choice.HasMove) {
        CannotMove(std::string(game.CurPlayer == kBlue ? "Blue" : "Red") +
                   " (the computer) has no legal move.");
        return;
    }
    ai::QueueClicks(game, choice.Best);
    pendingReturn_ = choice.Best;
    // Kept for the pass in which the engine reaches kStateReturnPiece.
    returnPending_ = choice.Best.ReturnKind != 0;
    emit MoveQueued();
}

} // namespace dorvash
