// Placement and face shared by the track interface windows.
#pragma once

class QWidget;

// Centres a window on the screen, as each of these windows does when it loads.
void CentreOnScreen(QWidget* window);

// The face of these windows and of every control on them: the form font they were
// laid out in, which the program maps to its metric twin so their twip layouts hold.
inline constexpr const char* kTrackWindowFace = "MS Sans Serif";

// Sets the window's font, kTrackWindowFace at `points`; its controls take it from
// the window unless one sets its own size or weight.
void SetTrackWindowFont(QWidget* window, double points);
