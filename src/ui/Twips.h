#pragma once
// Window geometry is designed and stored in twips, 1/1440 inch: 15 twips to a pixel on a
// 96 dots-per-inch screen.

#include <QWidget>
#include <QtMath>

namespace dorvash {

inline constexpr double kTwipsPerInch = 1440.0;

struct TwipScale {
    double X = 15.0; // twips per pixel across
    double Y = 15.0; // twips per pixel down

    // The screen's logical resolution, as the given widget sees it.
    static TwipScale Of(const QWidget& widget) {
        return {kTwipsPerInch / widget.logicalDpiX(), kTwipsPerInch / widget.logicalDpiY()};
    }

    int PixelsX(double twips) const { return qRound(twips / X); }
    int PixelsY(double twips) const { return qRound(twips / Y); }
    double TwipsX(int pixels) const { return pixels * X; }
    double TwipsY(int pixels) const { return pixels * Y; }
};

} // namespace dorvash
