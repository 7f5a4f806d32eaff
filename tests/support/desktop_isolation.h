// What keeps a test program off the desktop it runs on, whoever starts it (CTest,
// which sets the same for every test, or a developer by hand): printouts always
// into PDF files, the print system and the sound server pointed at sockets that do
// not exist, no session bus, a home and XDG folders of its own (temporary, removed
// at exit) and, on the offscreen platform (the default), no X or Wayland display.
#pragma once

#include <QString>

// Sets the environment above; called first in main, before any Qt application exists.
void IsolateTestFromDesktop();

// The folder of the test program's own (above): a test program started by another
// makes it inside the other's, so what a copy that ends without its clean-up leaves
// there goes with the outer program's. Empty before IsolateTestFromDesktop.
QString TestProgramFolder();

// With the application made: stops the program, saying why, when it can still see a
// printer (a printout of a test could reach paper).
void CheckNoPrinterReachable();
