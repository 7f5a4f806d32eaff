// Small factories for the controls every window lays out in twips.
#pragma once

#include <QString>

class QLabel;
class QPushButton;
class QWidget;

// A command button named as the window names it, with its tooltip, placed in
// twips. It never becomes the default button by taking focus: Enter in these
// windows presses only the button a window makes its default.
QPushButton* MakeCommandButton(QWidget* parent, const char* name, const QString& caption,
                               const QString& tip, int left, int top, int width, int height);

// A named label placed in twips.
QLabel* MakeNamedLabel(QWidget* parent, const char* name, const QString& text, int left,
                       int top, int width, int height);
