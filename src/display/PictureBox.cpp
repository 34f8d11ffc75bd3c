// SPDX-License-Identifier: GPL-3.0-or-later
#include "display/PictureBox.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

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

bool PictureBox::event(QEvent* event) {
    // Tab and Shift+Tab are offered first, as other keys are: a box that is the only one to
    // take the focus may want them.
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
            bool taken = false;
            emit KeyPressed(key->key(), key->isAutoRepeat(), &taken);
            if (taken) {
                return true;
            }
        }
    }
    return QWidget::event(event);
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
    // A band of a mid-light colour, which stands out from black and from white squares, as
    // wide as a sixteenth of the square; a thin black line inside it for lighter squares.
    QPainter painter(this);
    painter.setBrush(Qt::NoBrush);
    const int band = std::max(2, int(std::lround(std::min(width(), height()) / 16.0)));
    painter.setPen(QPen(ring_, band, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    painter.drawRect(QRectF(rect()).adjusted(band / 2.0, band / 2.0, -band / 2.0, -band / 2.0));
    painter.setPen(QPen(Qt::black, 1));
    painter.drawRect(rect().adjusted(band, band, -band - 1, -band - 1));
}

} // namespace dorvash
