// SPDX-License-Identifier: GPL-3.0-or-later
#include "display/TransparentDraw.h"

#include <algorithm>

namespace dorvash {

// Both functions walk raw scan lines and compare colours with the alpha bits masked off. One
// writes into the caller's surface after clipping; the other builds a new image whose alpha
// carries the outcome of the test.
void DrawTransparent(QImage& target, const QImage& bitmap, int x, int y, QRgb key) {
    // Bounds are in bitmap coordinates: x = -5 starts at bitmap column 5, and a 32-wide bitmap at
    // x = 90 on a 100-wide target stops before column 10.
    const int left = std::max(0, -x);
    const int top = std::max(0, -y);
    const int right = std::min(bitmap.width(), target.width() - x);
    const int bottom = std::min(bitmap.height(), target.height() - y);
    if (left >= right || top >= bottom) {
        return;
    }
    // Only the colour counts: the unused alpha byte of RGB32 may hold anything.
    const QRgb keyColour = key & RGB_MASK;
    for (int row = top; row < bottom; ++row) {
        const auto* from = reinterpret_cast<const QRgb*>(bitmap.constScanLine(row));
        auto* to = reinterpret_cast<QRgb*>(target.scanLine(y + row)) + x;
        for (int column = left; column < right; ++column) {
            if ((from[column] & RGB_MASK) != keyColour) {
                to[column] = from[column];
            }
        }
    }
}

QImage KeyedPicture(const QImage& bitmap, QRgb key) {
    QImage keyed = bitmap.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QRgb keyColour = key & RGB_MASK;
    for (int row = 0; row < keyed.height(); ++row) {
        auto* pixel = reinterpret_cast<QRgb*>(keyed.scanLine(row));
        for (int column = 0; column < keyed.width(); ++column) {
            const QRgb colour = pixel[column] & RGB_MASK;
            // Premultiplied pixels need zero colour wherever alpha is zero, so a key pixel becomes
            // 0 as a whole.
            pixel[column] = colour == keyColour ? 0 : colour | 0xFF000000;
        }
    }
    return keyed;
}

} // namespace dorvash
