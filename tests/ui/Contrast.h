// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Contrast ratios of colours (relative luminance, as for readable text and marks), read from
// rendered pixels.

#include <QImage>

#include <algorithm>
#include <cmath>

namespace dorvash::testing {

inline double Luminance(QRgb colour) {
    const auto channel = [](int value) {
        const double c = value / 255.0;
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(qRed(colour)) + 0.7152 * channel(qGreen(colour)) +
           0.0722 * channel(qBlue(colour));
}

inline double ContrastRatio(QRgb a, QRgb b) {
    const double la = Luminance(a);
    const double lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Wherever something drawn on a plain `square` meets it, the best contrast against the square
// among the drawn pixels within `reach` pixels; the worst such figure round the whole edge. A
// smoothed edge counts by the full-coloured pixels just inside it, and a faint fringe (no
// part more than 8 off the square's) not at all. 1 when nothing is drawn.
inline double WorstEdgeContrast(const QImage& tile, QRgb square, int reach = 2) {
    const auto drawn = [&](int x, int y) {
        if (x < 0 || y < 0 || x >= tile.width() || y >= tile.height()) {
            return false;
        }
        const QRgb pixel = tile.pixel(x, y);
        return std::abs(qRed(pixel) - qRed(square)) > 8 ||
               std::abs(qGreen(pixel) - qGreen(square)) > 8 ||
               std::abs(qBlue(pixel) - qBlue(square)) > 8;
    };
    double worst = 21;
    bool found = false;
    for (int y = 0; y < tile.height(); ++y) {
        for (int x = 0; x < tile.width(); ++x) {
            if (drawn(x, y) ||
                !(drawn(x - 1, y) || drawn(x + 1, y) || drawn(x, y - 1) || drawn(x, y + 1))) {
                continue;
            }
            found = true;
            double best = 1;
            for (int dy = -reach; dy <= reach; ++dy) {
                for (int dx = -reach; dx <= reach; ++dx) {
                    if (drawn(x + dx, y + dy)) {
                        best = std::max(best, ContrastRatio(tile.pixel(x + dx, y + dy), square));
                    }
                }
            }
            worst = std::min(worst, best);
        }
    }
    return found ? worst : 1;
}

} // namespace dorvash::testing
