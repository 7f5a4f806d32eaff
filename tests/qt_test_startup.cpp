// Linked into every window test program: the application that QTEST_MAIN creates
// gets the program's font stand-ins, as main() gives the program.
#include "platform/fonts.h"

#include <QCoreApplication>

Q_COREAPP_STARTUP_FUNCTION(InstallFontSubstitutes)
