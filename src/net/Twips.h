#pragma once
// Window geometry is designed and stored in twips (1440 to the inch); Qt places widgets in
// device-independent pixels. These convert between the two for one widget's screen.

#include <QRect>

class QWidget;

namespace dorvash {

// Twips per pixel on the widget's screen: 15 at 96 dots per inch.
double TwipsPerPixel(const QWidget* widget);

int TwipsToPixels(double twips, double twipsPerPixel);
double PixelsToTwips(int pixels, double twipsPerPixel);

// Places a child at a rectangle given in twips.
void PlaceInTwips(QWidget* child, double left, double top, double width, double height);

} // namespace dorvash
