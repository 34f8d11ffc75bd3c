// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Colour-keyed drawing: a picture copied onto a surface with its key-coloured pixels left out.

#include <QImage>

namespace dorvash {

// Copies every pixel of `bitmap` whose colour is not `key` to `target` at (x + column,
// y + row); key pixels leave the target unchanged. Only the target's edges clip the
// picture. Both images are 32-bit RGB.
void DrawTransparent(QImage& target, const QImage& bitmap, int x, int y, QRgb key);

// The picture with its key-coloured pixels made fully transparent and every other pixel fully
// opaque: drawn with QPainter it gives the pixels DrawTransparent gives, without a test per
// pixel on every draw.
QImage KeyedPicture(const QImage& bitmap, QRgb key);

} // namespace dorvash
