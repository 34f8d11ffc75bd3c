// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A moving piece slides to its target in quarter-square steps driven by Timer1; AnimateMove
// waits with the event loop alive until the piece has arrived or the window closes.

#include "display/BoardDisplay.h"
#include "engine/GameState.h"

#include <QImage>
#include <QObject>
#include <QTimer>

class QEventLoop;

namespace dorvash {

class MoveAnimation : public QObject {
    Q_OBJECT
public:
    static constexpr int kTickMilliseconds = 10;

    MoveAnimation(Game& game, BoardDisplay& display);

    // Slides piece i to (targetX, targetY); returns when it stands there or Stop was called.
    void AnimateMove(int16 i, int16 targetX, int16 targetY);
    // One step of the running animation; Timer1 calls it.
    void AnimationTick();
    // Ends a running animation at once, leaving the piece where it is: the window is closing.
    void Stop();

    bool Running() const { return display_.AnimPiece != 0; }
    QTimer& Timer1() { return timer1_; }

private:
    void ComputeAnimStep(int16 i);
    void SaveUnderPiece();
    void RestoreUnderPiece();
    void Finish();

    Game& game_;
    BoardDisplay& display_;
    QTimer timer1_;
    QImage picScratch_;
    QEventLoop* wait_ = nullptr;
};

} // namespace dorvash
