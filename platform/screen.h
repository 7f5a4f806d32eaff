// Screen size, in pixels and twips. Tests set it.
#pragma once

#include <QRect>
#include <QSize>

QSize ScreenSizePixels();
QSize ScreenSizeTwips();
// The screen's room for windows in pixels, its panels and docks aside (the whole
// screen when the size is overridden).
QRect AvailableScreenPixels();
// Overrides the size (tests); an empty QSize restores the real screen.
void SetScreenSizeForTest(QSize pixels);
