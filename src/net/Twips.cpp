/*
 * Converts between twips and pixels by a ratio taken from a widget's logical DPI, and places child
 * widgets with it.
 */
#include "net/Twips.h"

#include <QWidget>

#include <cmath>

namespace dorvash {

double TwipsPerPixel(const QWidget* widget) {
    const int dpi = widget ? widget->logicalDpiX() : 96;
    return 1440.0 / (dpi > 0 ? dpi : 96);
}

int TwipsToPixels(double twips, double twipsPerPixel) {
    // At 15 twips per pixel, 285 twips are 19 pixels; halves round away from zero.
    return static_cast<int>(std::lround(twips / twipsPerPixel));
}

double PixelsToTwips(int pixels, double twipsPerPixel) {
    return pixels * twipsPerPixel;
}

void PlaceInTwips(QWidget* child, double left, double top, double width, double height) {
    const double tpp = TwipsPerPixel(child);
    child->setGeometry(TwipsToPixels(left, tpp), TwipsToPixels(top, tpp), TwipsToPixels(width, tpp),
                       TwipsToPixels(height, tpp));
}

} // namespace dorvash
