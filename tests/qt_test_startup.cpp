// Linked into every window test program: before main, the process is taken off the
// desktop (no printer, no sound server, a home of its own, offscreen:
// support/desktop_isolation.h); the application that QTEST_MAIN creates gets the
// program's font stand-ins, as main() gives the program, and stops if it can still
// see a printer.
#include "platform/fonts.h"
#include "support/desktop_isolation.h"

#include <QCoreApplication>

namespace {

[[maybe_unused]] const bool isolated = (IsolateTestFromDesktop(), true);

void StartTestApplication()
{
    CheckNoPrinterReachable();
    InstallFontSubstitutes();
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(StartTestApplication)
