// Kestrun: the program starts here and shows the main window.
#include "app/main_window.h"
#include "app/window_wiring.h"
#include "platform/fonts.h"
#include "platform/keystate.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    InstallFontSubstitutes();
    InstallKeyStateFilter();
    WireWindowOpeners();
    Main window(QCoreApplication::applicationDirPath());
    window.Main_Load();
    if (ProgramEnded())
        return 0;
    window.show();
    if (ProgramEnded())
        return 0;
    return app.exec();
}
