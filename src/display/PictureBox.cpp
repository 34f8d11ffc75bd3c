#include "display/PictureBox.h"

#include <QMouseEvent>
#include <QPainter>

namespace dorvash {

PictureBox::PictureBox(QWidget* parent) : QWidget(parent) {
    // The kept image covers the whole widget; nothing beneath needs painting.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void PictureBox::SetImage(const QImage& image) {
    image_ = image;
    update();
}

void PictureBox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().window());
    painter.drawImage(0, 0, image_);
}

void PictureBox::mousePressEvent(QMouseEvent* event) {
    emit MousePressed(event->button(), event->position());
}

void PictureBox::mouseReleaseEvent(QMouseEvent* event) {
    emit MouseReleased(event->button(), event->position());
}

SelectionOutline::SelectionOutline(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
}

void SelectionOutline::paintEvent(QPaintEvent*) {
    // Two rings, so that the mark reads on dark and on light squares alike.
    QPainter painter(this);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor(255, 215, 0), 2, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    painter.drawRect(QRectF(rect()).adjusted(1, 1, -1, -1));
    painter.setPen(QPen(Qt::black, 1));
    painter.drawRect(rect().adjusted(2, 2, -3, -3));
}

} // namespace dorvash
