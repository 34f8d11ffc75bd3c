// SPDX-License-Identifier: GPL-3.0-or-later
#include "display/MoveAnimation.h"

#include "engine/Fixed.h"

#include <QEventLoop>
#include <QPainter>

namespace dorvash {

namespace {

// Slides one piece over the board while AnimateMove waits in a nested event loop. The board is
// first drawn without the piece; each timer tick then puts back the pixels under it, moves it,
// saves the pixels at the new place and draws it there. BoardDisplay's AnimPiece is the shared
// state: it names the piece, keeps it out of whole redraws and, when not 0, means that an
// animation is running.
constexpr Fixed kQuarter = kFixedScale / 4;

// A quarter square toward the destination along one axis, or nothing when already there.
Fixed StepToward(int16 destination, Fixed position) {
    // Both axes move at the same pace, so for 3 squares across and 1 down the vertical part ends
    // first and the piece goes on sideways.
    const std::int64_t distance = destination - FixedToWhole(position);
    if (distance == 0) {
        return 0;
    }
    return distance > 0 ? kQuarter : -kQuarter;
}

} // namespace

MoveAnimation::MoveAnimation(Game& game, BoardDisplay& display) : game_(game), display_(display) {
    timer1_.setTimerType(Qt::PreciseTimer);
    connect(&timer1_, &QTimer::timeout, this, &MoveAnimation::AnimationTick);
}

void MoveAnimation::ComputeAnimStep(int16 i) {
    PieceRec& piece = game_.Pieces[i];
    piece.StepX = StepToward(piece.DestX, piece.X);
    piece.StepY = StepToward(piece.DestY, piece.Y);
}

void MoveAnimation::SaveUnderPiece() {
    const PieceRec& piece = game_.Pieces[display_.AnimPiece];
    const int size = display_.SquarePixels();
    // Must run before the piece is drawn at this place, or its own picture would be saved as
    // background.
    picScratch_ =
        display_.picBoard().copy(display_.PixelOf(piece.X), display_.PixelOf(piece.Y), size, size);
}

void MoveAnimation::RestoreUnderPiece() {
    const PieceRec& piece = game_.Pieces[display_.AnimPiece];
    QPainter painter(&display_.picBoard());
    // Copies the saved pixels over the piece instead of blending them with it. The piece's X and Y
    // must still be those used when saving.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(display_.PixelOf(piece.X), display_.PixelOf(piece.Y), picScratch_);
}

void MoveAnimation::AnimateMove(int16 i, int16 targetX, int16 targetY) {
    // Commands can run inside the wait below and call this again; a second animation would
    // overwrite the state of the first.
    if (i < 1 || i > kPieceSlots || Running()) {
        return;
    }
    game_.Animating = true;
    // Set before DrawBoard, which leaves this piece out.
    display_.AnimPiece = i;
    PieceRec& piece = game_.Pieces[i];
    piece.DestX = targetX;
    piece.DestY = targetY;
    ComputeAnimStep(i);
    display_.DrawBoard();
    // The first step is taken without drawing. From 3 to 4 the piece is at 3.25 here, and the
    // ticks draw it at 3.5, 3.75 and 4.
    piece.X += piece.StepX;
    piece.Y += piece.StepY;
    SaveUnderPiece();
    timer1_.start(kTickMilliseconds);

    // The wait sleeps in the event loop instead of spinning; ticks, repaints and menu
    // commands run inside it.
    QEventLoop wait;
    wait_ = &wait;
    // Waiting after the animation has already ended would hang, since nothing would be left to
    // quit the loop.
    if (Running()) {
        wait.exec();
    }
    wait_ = nullptr;
    game_.Animating = false;
}

void MoveAnimation::AnimationTick() {
    if (!Running()) {
        timer1_.stop();
        return;
    }
    PieceRec& piece = game_.Pieces[display_.AnimPiece];
    const int size = display_.SquarePixels();
    // Only the square the piece leaves and the one it enters change on the screen.
    QRect changed(display_.PixelOf(piece.X), display_.PixelOf(piece.Y), size, size);
    RestoreUnderPiece();
    piece.X += piece.StepX;
    piece.Y += piece.StepY;
    SaveUnderPiece();
    // An exact comparison works because the piece starts on a whole square and moves in quarters.
    if (piece.X == ToFixed(piece.DestX)) {
        piece.StepX = 0;
    }
    if (piece.Y == ToFixed(piece.DestY)) {
        piece.StepY = 0;
    }
    display_.DrawPiece(display_.AnimPiece, display_.PixelOf(piece.X), display_.PixelOf(piece.Y));
    changed |= QRect(display_.PixelOf(piece.X), display_.PixelOf(piece.Y),
                     display_.Drawn(piece.Side, piece.Kind).width(),
                     display_.Drawn(piece.Side, piece.Kind).height());
    if (piece.StepX == 0 && piece.StepY == 0) {
        // Quitting the loop only takes effect once this tick returns, so the last step is still
        // shown below.
        Finish();
    }
    display_.ShowBoardPart(changed);
}

void MoveAnimation::Stop() {
    if (Running()) {
        Finish();
    }
    timer1_.stop();
}

void MoveAnimation::Finish() {
    timer1_.stop();
    // Makes Running() false and lets whole redraws include the piece again.
    display_.AnimPiece = 0;
    if (wait_ != nullptr) {
        wait_->quit();
    }
}

} // namespace dorvash
