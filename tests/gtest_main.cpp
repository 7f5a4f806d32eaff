// GoogleTest entry point: a QApplication on the offscreen platform, so logic that
// touches Qt types (fonts, images, message boxes through a responder) runs headless,
// prepared as main() prepares the program (font stand-ins, window openers). Printouts
// never reach a printer.
#include "support/test_program.h"

#include <gtest/gtest.h>
#include <QApplication>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // A printout that reaches the real print surface goes to a PDF file, never to paper.
    qputenv("KESTRUN_NO_PRINTER", "1");
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    PrepareTestProgram();
    return RUN_ALL_TESTS();
}
