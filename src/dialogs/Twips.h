// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Window geometry is designed and stored in twips, 1/1440 inch: 15 twips to a pixel on a
// 96 dots-per-inch screen. Qt places widgets in device-independent pixels; these convert
// between the two for one widget's screen, with one rounding for every window.

#include <QWidget>

#include <cmath>

namespace dorvash {

inline constexpr double kTwipsPerInch = 1440.0;

namespace detail {
inline double TwipsPerPixelAt(int dpi) {
    return kTwipsPerInch / (dpi > 0 ? dpi : 96);
}
} // namespace detail

// Twips per pixel across the widget's screen (15 at 96 dots per inch; 15 with no widget).
inline double TwipsPerPixel(const QWidget* widget) {
    return detail::TwipsPerPixelAt(widget != nullptr ? widget->logicalDpiX() : 96);
}

inline int TwipsToPixels(double twips, double twipsPerPixel) {
    return static_cast<int>(std::lround(twips / twipsPerPixel));
}

inline double PixelsToTwips(int pixels, double twipsPerPixel) {
    return pixels * twipsPerPixel;
}

// Twips per pixel across and down, for windows laid out in both directions.
struct TwipScale {
    double X = 15.0;
    double Y = 15.0;

    static TwipScale Of(const QWidget& widget) {
        return {detail::TwipsPerPixelAt(widget.logicalDpiX()),
                detail::TwipsPerPixelAt(widget.logicalDpiY())};
    }

    int PixelsX(double twips) const { return TwipsToPixels(twips, X); }
    int PixelsY(double twips) const { return TwipsToPixels(twips, Y); }
    double TwipsX(int pixels) const { return PixelsToTwips(pixels, X); }
    double TwipsY(int pixels) const { return PixelsToTwips(pixels, Y); }

    // Places a child at a rectangle given in twips.
    void Place(QWidget* child, double left, double top, double width, double height) const {
        child->setGeometry(PixelsX(left), PixelsY(top), PixelsX(width), PixelsY(height));
    }
};

// Places a child at a rectangle given in twips of its own screen.
inline void PlaceInTwips(QWidget* child, double left, double top, double width, double height) {
    TwipScale::Of(*child).Place(child, left, top, width, height);
}

} // namespace dorvash
