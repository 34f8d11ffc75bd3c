// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The computer opponent at this machine. It plays one side (or none): on its turn it copies
// the position to a worker thread that searches there, and the answer comes back to the
// window's thread as a queued call, where it becomes opponent clicks on the input queues.
// The window never waits for the search; at most one search runs at a time, and a search
// that was cancelled (new game, loaded game, the computer switched off, another level, a
// move taken back) has its late answer dropped.

#include "ai/Levels.h"
#include "engine/Engine.h"

#include <QObject>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

namespace dorvash {

class ComputerPlayer : public QObject {
    Q_OBJECT
public:
    ComputerPlayer(Engine& engine, const Settings& settings, QObject* parent = nullptr);
    ~ComputerPlayer() override;

    // The side the computer plays, 0 for none.
    int16 Side() const { return engine_.State().ComputerSide; }
    // Hands `side` (0: none) to the computer from the current position.
    void SetSide(int16 side);

    // Drops the search in progress and the computer's input not yet taken by the engine.
    void Cancel();

    // After each main-loop pass: starts the computer's search when its turn has come, hands
    // over its return when the engine asks for it.
    void AfterPass();

    // A search (the computer's or a hint) is running.
    bool Thinking() const { return thinking_; }
    // Drops a hint search in progress (the user clicked); the computer's own goes on.
    void CancelHint();

    // Searches the side to move's position at Medium's level and calls `show` with the move
    // on the window's thread, unless a click or another search came first.
    void RequestHint(std::function<void(const ai::Move&)> show);

signals:
    // The computer's move has gone onto the input queues (for tests and the screenshots).
    void MoveQueued();

private:
    enum class Purpose { Move, Hint };

    void StartSearch(Purpose purpose, const ai::Position& pos, ai::Level level);
    void Answer(unsigned generation, Purpose purpose, const ai::Choice& choice);
    // Joins the worker of an earlier search, which has finished or been told to stop.
    void JoinWorker();
    // Puts the state's own status text back in place of "Thinking...".
    void RestoreStatus();
    void CannotMove(const std::string& text);

    Engine& engine_;
    const Settings& settings_;
    ai::Searcher searcher_;
    std::thread worker_;
    std::shared_ptr<std::atomic<bool>> cancel_;
    unsigned generation_ = 0;
    bool thinking_ = false;
    Purpose purpose_ = Purpose::Move;
    // History length and side to move when the search started: a move for that turn only.
    std::size_t searchedAt_ = 0;
    // The move whose return is still to be handed over.
    ai::Move pendingReturn_;
    bool returnPending_ = false;
    // The turn at which the computer found it cannot move, so that it says so once.
    std::size_t stuckAt_ = static_cast<std::size_t>(-1);
    std::function<void(const ai::Move&)> hint_;
    std::uint64_t seed_ = 1;
};

} // namespace dorvash
