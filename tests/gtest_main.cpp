// GoogleTest entry point: a QApplication on the offscreen platform, so logic that
// touches Qt types (fonts, images, message boxes through a responder) runs headless,
// with the program's font stand-ins, away from the desktop (no printer, no sound
// server, a home of its own: support/desktop_isolation.h).
#include "platform/fonts.h"
#include "support/desktop_isolation.h"

#include <gtest/gtest.h>
#include <QApplication>

int main(int argc, char** argv)
{
    IsolateTestFromDesktop();
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    CheckNoPrinterReachable();
    InstallFontSubstitutes();
    return RUN_ALL_TESTS();
}
