// Kestrun: the program starts here and shows the main window.
#include "app/desktop_identity.h"
#include "app/main_window.h"
#include "app/single_start.h"
#include "app/window_wiring.h"
#include "platform/crash_report.h"
#include "platform/end_signals.h"
#include "platform/folder_lock.h"
#include "platform/fonts.h"
#include "platform/keystate.h"
#include "track/registers.h"
#include "track/usb_module.h"

#include <QApplication>

int main(int argc, char** argv)
{
    InstallCrashReport();
    QApplication app(argc, argv);
    // A shut-down, a log-out, a closed terminal or Ctrl+C first puts out the track's
    // lights, off the window thread: through the board's owner while a session runs,
    // else through the board's own path.
    SetEndLightsOutPath(PutTrackLightsOutAtEnd);
    InstallEndSignals();
    InstallDesktopIdentity(QCoreApplication::applicationDirPath());
    // One program per program folder, held until the program ends: a second start
    // says so and ends before it reads or writes anything there.
    ProgramFolderLock folderLock;
    if (!StartsAloneIn(QCoreApplication::applicationDirPath(), folderLock))
        return kAlreadyRunningStatus;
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
    const int status = app.exec();
    // The USB module, where it stayed open after the last race, is closed here, while
    // every library is still whole.
    CloseUsbInterface();
    return status;
}
