// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A widget that shows one kept image and reports mouse presses and releases on it.

#include <QImage>
#include <QPointF>
#include <QWidget>

namespace dorvash {

class PictureBox : public QWidget {
    Q_OBJECT
public:
    explicit PictureBox(QWidget* parent = nullptr);

    // The kept image; what is painted into it stays until it is replaced. Painting into a
    // shown buffer first takes a copy of it, so the buffer itself stays untouched.
    QImage& Image();
    const QImage& Image() const { return *shown_; }
    // Replaces the kept image and schedules a repaint.
    void SetImage(const QImage& image);
    // Shows `buffer` itself, without a copy, until the next SetImage or ShowBuffer; the
    // buffer must outlive the box or be replaced first.
    void ShowBuffer(const QImage& buffer);
    // As ShowBuffer, when only `changed` (in the buffer's pixels) differs from what the box
    // showed before: only that part is repainted.
    void ShowBufferPart(const QImage& buffer, const QRect& changed);
    // Schedules a repaint after the kept image was painted into.
    void Refresh() { update(); }

signals:
    void MousePressed(Qt::MouseButton button, QPointF position);
    void MouseReleased(Qt::MouseButton button, QPointF position);
    // Keys while the box has the focus (it takes the focus only when its focus policy says
    // so); a key it does not take goes on to its parent.
    void KeyPressed(int key, bool repeated, bool* taken);
    void KeyReleased(int key, bool repeated);
    // `byKeyboard`: the focus came with Tab, Shift+Tab or a shortcut, not with a click.
    void FocusChanged(bool focused, bool byKeyboard);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    QImage own_;
    const QImage* shown_ = &own_;
};

// The marks' colours: the selection and the hint in dark gold, the last move in blue, the
// keyboard's cursor in green.
inline const QColor kSelectionColour(180, 130, 0);
inline const QColor kLastMoveColour(0, 120, 215);
inline const QColor kCursorColour(0, 140, 0);

// The outline that marks the selected piece (or, in another colour, a square of the last
// move); it never takes the mouse from the board.
class SelectionOutline : public QWidget {
    Q_OBJECT
public:
    // The colours have a luminance between 0.1 and 0.3: at least 3 : 1 against black and
    // against white.
    explicit SelectionOutline(QWidget* parent = nullptr, QColor ring = kSelectionColour);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor ring_;
};

} // namespace dorvash
