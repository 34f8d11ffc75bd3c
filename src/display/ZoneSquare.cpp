// SPDX-License-Identifier: GPL-3.0-or-later
// Zone marks on the visible board: painted on the square, under its piece, with a ring of the
// square's own colour round the piece so that it reads as it does on a plain square.
#include "display/BoardDisplay.h"

#include "engine/Fixed.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace dorvash {

namespace {

// The picture grown by `radius` pixels all round: opaque wherever the picture or a pixel
// within the radius is.
QImage GrownMask(const QImage& picture, int radius) {
    QImage mask(picture.size(), QImage::Format_ARGB32_Premultiplied);
    mask.fill(Qt::transparent);
    QPainter painter(&mask);
    for (int dy = -radius; dy <= radius; ++dy) {
        for (int dx = -radius; dx <= radius; ++dx) {
            if (dx * dx + dy * dy <= radius * radius) {
                painter.drawImage(dx, dy, picture);
            }
        }
    }
    return mask;
}

// A zone's look on one square: solid, or see-through with lines that tell the kinds apart.
void PaintZone(QPainter& painter, const QRect& square, const QColor& colour, int16 kind,
               bool seeThrough) {
    const int w = square.width();
    const int h = square.height();
    if (!seeThrough) {
        painter.fillRect(square, colour);
        return;
    }
    // A tint, lines that tell the kinds apart without their colour (crossed for a Master's
    // zone, diagonal for an Officer's) and a border.
    QColor tint = colour;
    tint.setAlpha(80);
    painter.fillRect(square, tint);
    const QColor lines = colour.darker(150);
    const int spacing = std::max(4, w / 6);
    painter.save();
    painter.setClipRect(square);
    painter.setPen(QPen(lines, std::max(1, w / 24)));
    for (int offset = -h; offset < w; offset += spacing) {
        painter.drawLine(square.left() + offset, square.bottom(), square.left() + offset + h,
                         square.top());
        if (kind == kMaster) {
            painter.drawLine(square.left() + offset, square.top(), square.left() + offset + h,
                             square.bottom());
        }
    }
    painter.restore();
    const int border = std::max(2, w / 16);
    painter.setPen(QPen(colour, border, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(
        QRectF(square).adjusted(border / 2.0, border / 2.0, -border / 2.0, -border / 2.0));
}

} // namespace

const QImage& BoardDisplay::Ring(int index) {
    PrepareDrawnPictures();
    // As wide as the rim and outline of a picture at this size, at least two pixels.
    const int radius = std::max<int>(2, std::lround(2.0 * SquarePixels() / PieceSize()));
    if (ringsFrom_[index] != drawn_[index].cacheKey()) {
        rings_[index] = GrownMask(drawn_[index], radius);
        ringsFrom_[index] = drawn_[index].cacheKey();
    }
    return rings_[index];
}

void BoardDisplay::MarkZoneSquare(int16 column, int16 row, int16 kind) {
    QColor colour;
    if (kind == kMaster) {
        colour = kZoneMasterColour;
    } else if (kind == kOfficer) {
        colour = kZoneOfficerColour;
    } else {
        return;
    }
    QImage& image = picDisplay_.Image();
    const int w = static_cast<int>(RoundHalfEven(image.width(), 8));
    const int h = static_cast<int>(RoundHalfEven(image.height(), 8));
    const QRect square((column - 1) * w, (row - 1) * h, w, h);
    const bool inside = column >= 1 && column <= 8 && row >= 1 && row <= 8;
    const qint8 piece = inside && shown_.Valid && w == shown_.Square
                            ? shown_.Squares[(row - 1) * 8 + column - 1]
                            : qint8{0};
    {
        QPainter painter(&image);
        PaintZone(painter, square, colour, kind, IsOn(settings_.SeeThroughZones));
        if (piece != 0) {
            const bool dark = (column % 2) == (row % 2);
            QImage ring(w, h, QImage::Format_ARGB32_Premultiplied);
            ring.fill(QColor::fromRgb(dark ? shown_.Dark : shown_.Light));
            {
                QPainter mask(&ring);
                mask.setCompositionMode(QPainter::CompositionMode_DestinationIn);
                mask.drawImage(0, 0, Ring(piece - 1));
            }
            painter.drawImage(square.topLeft(), ring);
            painter.drawImage(square.topLeft(), drawn_[piece - 1]);
        }
    }
    picDisplay_.Refresh();
}

} // namespace dorvash
