// Window geometry is kept in twips (15 to a pixel); fonts are sized in pixels from
// points so the desktop's DPI cannot move text off its fixed positions.
#pragma once

class QWidget;
class QFont;

inline constexpr int kTwipsPerPixel = 15;

inline int TwipsToPixels(int twips) { return twips / kTwipsPerPixel; }
inline int PixelsToTwips(int pixels) { return pixels * kTwipsPerPixel; }

// Places a control at left/top with width/height, all in twips.
void PlaceTwips(QWidget* widget, int left, int top, int width, int height);

// Sets a font's size in pixels from a point size (pt x 96 / 72).
void SetFontPoints(QFont& font, double points);
void SetWidgetFontPoints(QWidget* widget, double points, bool bold = false);
