// SPDX-License-Identifier: GPL-3.0-or-later
#include "display/PictureBox.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace dorvash {

PictureBox::PictureBox(QWidget* parent) : QWidget(parent) {
    // The kept image covers the whole widget; nothing beneath needs painting.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

QImage& PictureBox::Image() {
    if (shown_ != &own_) {
        own_ = shown_->copy();
        shown_ = &own_;
    }
    return own_;
}

void PictureBox::SetImage(const QImage& image) {
    own_ = image;
    shown_ = &own_;
    update();
}

void PictureBox::ShowBuffer(const QImage& buffer) {
    own_ = QImage();
    shown_ = &buffer;
    update();
}

void PictureBox::ShowBufferPart(const QImage& buffer, const QRect& changed) {
    if (shown_ != &buffer || buffer.isNull()) {
        ShowBuffer(buffer);
        return;
    }
    if (changed.isEmpty()) {
        return;
    }
    // The buffer holds device pixels of a board that may be shown scaled.
    const double sx = double(width()) / buffer.width();
    const double sy = double(height()) / buffer.height();
    update(QRectF(changed.x() * sx, changed.y() * sy, changed.width() * sx, changed.height() * sy)
               .toAlignedRect());
}

void PictureBox::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    const QImage& image = *shown_;
    if (image.size() == size()) {
        if (image.width() < width() || image.height() < height()) {
            painter.fillRect(rect(), palette().window());
        }
        painter.drawImage(event->rect().topLeft(), image, event->rect());
        return;
    }
    // A buffer in device pixels fills the widget; on a display of 1.5 or 2 device pixels to
    // the pixel this is a one-to-one copy.
    painter.fillRect(event->rect(), palette().window());
    if (!image.isNull()) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRectF(rect()), image);
    }
}

void PictureBox::mousePressEvent(QMouseEvent* event) {
    emit MousePressed(event->button(), event->position());
}

void PictureBox::mouseReleaseEvent(QMouseEvent* event) {
    emit MouseReleased(event->button(), event->position());
}

void PictureBox::keyPressEvent(QKeyEvent* event) {
    bool taken = false;
    emit KeyPressed(event->key(), event->isAutoRepeat(), &taken);
    if (!taken) {
        QWidget::keyPressEvent(event);
    }
}

void PictureBox::keyReleaseEvent(QKeyEvent* event) {
    emit KeyReleased(event->key(), event->isAutoRepeat());
    QWidget::keyReleaseEvent(event);
}

void PictureBox::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    const Qt::FocusReason reason = event->reason();
    emit FocusChanged(true, reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
                                reason == Qt::ShortcutFocusReason);
}

void PictureBox::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    emit FocusChanged(false, false);
}

SelectionOutline::SelectionOutline(QWidget* parent, QColor ring) : QWidget(parent), ring_(ring) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
}

void SelectionOutline::paintEvent(QPaintEvent*) {
    // Two rings, so that the mark reads on dark and on light squares alike.
    QPainter painter(this);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(ring_, 2, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    painter.drawRect(QRectF(rect()).adjusted(1, 1, -1, -1));
    painter.setPen(QPen(Qt::black, 1));
    painter.drawRect(rect().adjusted(2, 2, -3, -3));
}

} // namespace dorvash
