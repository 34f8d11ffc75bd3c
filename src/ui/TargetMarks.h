// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The marks on the squares a picked piece may be placed on, drawn over the board (an option,
// off unless the settings ask for it).

#include "engine/Engine.h"

#include <QList>
#include <QPoint>
#include <QWidget>

namespace dorvash {

class TargetMarks : public QWidget {
    Q_OBJECT
public:
    explicit TargetMarks(QWidget* board);

    // Marks `squares` (column, row) on squares of `size` pixels; none hides the marks.
    void Show(const QList<QPoint>& squares, int size);
    const QList<QPoint>& Squares() const { return squares_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QList<QPoint> squares_;
    int size_ = 0;
};

// The squares the piece picked in `game` may go to: none outside Place piece, or when the
// position is not one the move generator describes.
QList<QPoint> LegalTargets(const Game& game);

} // namespace dorvash
