// Screen size, in pixels and twips. Tests set it.
#pragma once

#include <QSize>

QSize ScreenSizePixels();
QSize ScreenSizeTwips();
// Overrides the size (tests); an empty QSize restores the real screen.
void SetScreenSizeForTest(QSize pixels);
