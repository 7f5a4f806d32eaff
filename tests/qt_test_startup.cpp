// Linked into every window test program: the application that QTEST_MAIN creates is
// prepared as main() prepares the program's (font stand-ins, window openers).
#include "support/test_program.h"

#include <QCoreApplication>

Q_COREAPP_STARTUP_FUNCTION(PrepareTestProgram)
