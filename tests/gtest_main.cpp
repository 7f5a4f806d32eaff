// GoogleTest entry point: a QApplication on the offscreen platform, so logic that
// touches Qt types (fonts, images, message boxes through a responder) runs headless,
// with the program's font stand-ins.
#include "platform/fonts.h"

#include <gtest/gtest.h>
#include <QApplication>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    InstallFontSubstitutes();
    return RUN_ALL_TESTS();
}
