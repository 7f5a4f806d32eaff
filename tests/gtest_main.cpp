// GoogleTest entry point: a QApplication on the offscreen platform, so logic that
// touches Qt types (fonts, images, message boxes through a responder) runs headless,
// with the program's font stand-ins. Printouts never reach a printer.
#include "platform/fonts.h"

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
    InstallFontSubstitutes();
    return RUN_ALL_TESTS();
}
