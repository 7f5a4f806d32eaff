// The window of another subsystem that a setup window opens: the automatic handicap
// sort window, which the sorts own above the setup windows. The application puts it
// in place at start-up (app/window_wiring.h), so the setup windows never include it.
#pragma once

#include <functional>

class QWidget;

// Shows the automatic handicap sort window modally (it sets HandicapValues and
// HandicapCheckFailed). Only the window's own sort clears HandicapCheckFailed: after
// its Exit or the close box, or with no window in place, it stays -1.
void OpenAutoSort(QWidget* parent);

// Puts the automatic handicap sort window in place: a function that shows it modally
// over its parent (an empty function takes it away).
void SetAutoSortWindow(std::function<void(QWidget*)> window);
