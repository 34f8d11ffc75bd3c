// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/options/OptionValues.h"

#include "engine/Fixed.h"

#include <QDir>

#include <algorithm>
#include <limits>

namespace dorvash {

// Converts between stored settings and Qt values using nothing but the arguments. Colours carry
// red in the lowest byte, so 255 is pure red.
QColor ColourFromValue(std::int32_t value) {
    const auto bits = static_cast<std::uint32_t>(value);
    return QColor(static_cast<int>(bits & 0xFF), static_cast<int>((bits >> 8) & 0xFF),
                  static_cast<int>((bits >> 16) & 0xFF));
}

std::int32_t ValueFromColour(const QColor& colour) {
    return colour.red() + 256 * colour.green() + 65536 * colour.blue();
}

std::int16_t WholePointSize(double points) {
    // Written as a negation so that NaN, for which every comparison is false, gives 0 just as zero
    // and negative sizes do.
    if (!(points > 0)) {
        return 0;
    }
    const std::int64_t whole = RoundHalfEven(points);
    return static_cast<std::int16_t>(
        std::min<std::int64_t>(whole, std::numeric_limits<std::int16_t>::max()));
}

QString StoredPicturePath(const QString& path, const QString& appDir) {
    // File names on Linux differ by case, so the program directory is matched exactly.
    if (appDir.isEmpty() || !path.startsWith(appDir)) {
        return path;
    }
    const QString rest = path.mid(appDir.size()).trimmed();
    // A rest that looks absolute keeps the full path: with "/opt/d/" as appDir, "/opt/d//x.bmp"
    // leaves "/x.bmp", which would point elsewhere.
    if (rest.isEmpty() || rest.contains(QLatin1Char(':')) || rest.contains(QLatin1String("//")) ||
        QDir::isAbsolutePath(rest)) {
        return path;
    }
    return rest;
}

} // namespace dorvash
