// Linked into every window test program: before main, the process is taken off the
// desktop (no printer, no sound server, a home of its own, offscreen:
// support/desktop_isolation.h); the application that QTEST_MAIN creates is prepared
// as main() prepares the program's (font stand-ins, window openers), and stops if it
// can still see a printer.
#include "support/desktop_isolation.h"
#include "support/test_program.h"

#include <QCoreApplication>

namespace {

[[maybe_unused]] const bool isolated = (IsolateTestFromDesktop(), true);

void StartTestApplication()
{
    CheckNoPrinterReachable();
    PrepareTestProgram();
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(StartTestApplication)
