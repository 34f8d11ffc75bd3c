// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Conversions between the settings' values and what the options dialog shows or is given.

#include <QColor>
#include <QString>

#include <cstdint>
#include <string>

namespace dorvash {

// A colour value R + 256 G + 65536 B; bits above the blue byte are ignored.
QColor ColourFromValue(std::int32_t value);
std::int32_t ValueFromColour(const QColor& colour);

// A chosen point size as a 16-bit whole number, halves to the even neighbour; sizes the
// font did not give in points come back as 0.
std::int16_t WholePointSize(double points);

// A chosen picture inside the program directory is kept relative to it, so that settings and
// schemes move with the program; only when the rest would be read back as relative.
QString StoredPicturePath(const QString& path, const QString& appDir);

} // namespace dorvash
