// GoogleTest entry point: a QApplication on the offscreen platform, so logic that
// touches Qt types (fonts, images, message boxes through a responder) runs headless,
// away from the desktop (no printer, no sound server, a home of its own:
// support/desktop_isolation.h), prepared as main() prepares the program (font
// stand-ins, window openers).
#include "support/desktop_isolation.h"
#include "support/test_program.h"

#include <gtest/gtest.h>
#include <QApplication>

int main(int argc, char** argv)
{
    IsolateTestFromDesktop();
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    CheckNoPrinterReachable();
    PrepareTestProgram();
    return RUN_ALL_TESTS();
}
