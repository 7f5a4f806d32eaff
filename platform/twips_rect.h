// A control's place and size kept in twips as the window's design gives them. Pixel
// geometry loses the part below 15 twips, so windows that move their controls by
// twip offsets keep the exact twips on the control and place it from them.
#pragma once

class QWidget;

struct TwipsRect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

// Keeps the rectangle on the control and places it (PlaceTwips).
void SetTwipsRect(QWidget* widget, const TwipsRect& rect);
// The rectangle last set; a control placed otherwise gives its pixel geometry x 15.
TwipsRect GetTwipsRect(const QWidget* widget);

void MoveTwips(QWidget* widget, int left, int top);
void ResizeTwips(QWidget* widget, int width, int height);
inline int TwipsLeft(const QWidget* w) { return GetTwipsRect(w).left; }
inline int TwipsTop(const QWidget* w) { return GetTwipsRect(w).top; }
inline int TwipsWidth(const QWidget* w) { return GetTwipsRect(w).width; }
inline int TwipsHeight(const QWidget* w) { return GetTwipsRect(w).height; }
