// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/TargetMarks.h"

#include "ai/MoveGen.h"
#include "ui/MainWindow.h"

#include <QPainter>

namespace dorvash {

TargetMarks::TargetMarks(QWidget* board) : QWidget(board) {
    setObjectName(QStringLiteral("shpTargets"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    hide();
}

void TargetMarks::Show(const QList<QPoint>& squares, int size) {
    if (squares == squares_ && size == size_ && isVisible() == !squares.isEmpty()) {
        return;
    }
    squares_ = squares;
    size_ = size;
    setGeometry(0, 0, 8 * size, 8 * size);
    setVisible(!squares.isEmpty());
    raise();
    update();
}

void TargetMarks::paintEvent(QPaintEvent*) {
    // A dark dot in a light ring, in the square's top left corner: it reads on both square
    // colours and leaves a piece standing there in full view.
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double radius = std::max(3.0, size_ / 9.0);
    for (const QPoint& square : squares_) {
        const QPointF middle((square.x() - 1) * size_ + 1.6 * radius,
                             (square.y() - 1) * size_ + 1.6 * radius);
        painter.setPen(QPen(Qt::white, std::max(2.0, radius / 2)));
        painter.setBrush(QColor(0, 90, 200));
        painter.drawEllipse(middle, radius, radius);
    }
}

QList<QPoint> LegalTargets(const Game& game) {
    QList<QPoint> targets;
    if (game.GameState != kStatePlacePiece) {
        return targets;
    }
    // A pick changes no square: the generator's moves of the piece on the picked square.
    ai::Position pos;
    if (!ai::PositionFromGame(game, pos)) {
        return targets;
    }
    ai::MoveList moves;
    ai::GenerateMoves(pos, moves);
    const ai::Square from = ai::SquareAt(game.SelX, game.SelY);
    for (const ai::Move& move : moves) {
        const QPoint to(ai::ColumnOf(move.To), ai::RowOf(move.To));
        if (move.From == from && !targets.contains(to)) {
            targets.append(to);
        }
    }
    return targets;
}

void frmMain::ShowTargets() {
    const bool wanted = IsOn(settings_.ShowTargets) && !game_.RemoteToMove() && !game_.Animating;
    shpTargets->Show(wanted ? LegalTargets(game_) : QList<QPoint>{}, display_.SquareSize());
}

} // namespace dorvash
