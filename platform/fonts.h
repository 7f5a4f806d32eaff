// The windows name Windows font families. On Linux their metric twins from
// fonts-liberation stand in for them, program-wide, so text keeps the widths the
// twip layouts were made for: "Times New Roman" -> "Liberation Serif", "Arial" and
// "MS Sans Serif" -> "Liberation Sans", "Courier New" -> "Liberation Mono".
#pragma once

#include <QFont>
#include <QString>

// Installs the stand-ins as font substitutes for every font of the program. Call it
// once the application object exists (main() and the test programs do).
void InstallFontSubstitutes();

// The installed family that stands in for a family name (letter case ignored);
// any other name comes back trimmed.
QString MetricTwin(const QString& family);

// A font of the family at a size in points (set in pixels, pt x 96 / 72).
QFont PointFont(const QString& family, double points, bool bold = false, bool italic = false);
