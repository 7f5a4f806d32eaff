// Placement shared by the track interface windows.
#pragma once

class QWidget;

// Centres a window on the screen, as each of these windows does when it loads.
void CentreOnScreen(QWidget* window);
