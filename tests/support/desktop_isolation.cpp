#include "support/desktop_isolation.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QPrinterInfo>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>

namespace {

// Names the folder of the test program for the test programs it starts (death tests,
// copies of itself it kills): theirs is made inside it.
constexpr char kParentFolderVariable[] = "KESTRUN_TEST_FOLDER";

// The process's own folder for home, XDG folders and the sockets nothing listens on.
// A test program started by another makes it inside the other's: such a child often
// ends by a signal, without removing its own, and the outer program's removal takes it.
const QTemporaryDir& OwnFolder()
{
    static const QTemporaryDir folder([] {
        const QString parent = qEnvironmentVariable(kParentFolderVariable);
        const QString base = !parent.isEmpty() && QDir(parent).exists() ? parent : QDir::tempPath();
        return base + "/kestrun-test-XXXXXX";
    }());
    return folder;
}

void Set(const char* name, const QString& value)
{
    qputenv(name, QFile::encodeName(value));
}

}  // namespace

void IsolateTestFromDesktop()
{
    const QTemporaryDir& own = OwnFolder();
    if (!own.isValid()) {
        std::fprintf(stderr, "no temporary folder for the test's home: %s\n",
                     qPrintable(own.errorString()));
        std::exit(1);
    }
    const QString base = own.path();
    Set(kParentFolderVariable, base);
    qputenv("KESTRUN_NO_PRINTER", "1");
    Set("CUPS_SERVER", base + "/no-cups.sock");
    qunsetenv("PRINTER");
    qunsetenv("LPDEST");
    Set("PULSE_SERVER", "unix:" + base + "/no-pulse.sock");
    Set("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + base + "/no-bus.sock");
    // Nor the machine's real-time service: a test that asks it has a bus of its own.
    Set("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=" + base + "/no-system-bus.sock");
    const QDir dir(base);
    for (const char* sub : {"home", "config", "data", "cache", "state", "runtime", "tmp"})
        dir.mkpath(sub);
    // Temporary files and folders too: what a child that ends by a signal (a copy the
    // test forks and kills) leaves goes with this folder.
    Set("TMPDIR", base + "/tmp");
    QFile::setPermissions(base + "/runtime", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    Set("HOME", base + "/home");
    Set("XDG_CONFIG_HOME", base + "/config");
    Set("XDG_DATA_HOME", base + "/data");
    Set("XDG_CACHE_HOME", base + "/cache");
    Set("XDG_STATE_HOME", base + "/state");
    Set("XDG_RUNTIME_DIR", base + "/runtime");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qgetenv("QT_QPA_PLATFORM") == "offscreen") {
        qunsetenv("DISPLAY");
        qunsetenv("WAYLAND_DISPLAY");
    }
}

QString TestProgramFolder()
{
    return qEnvironmentVariable(kParentFolderVariable);
}

void CheckNoPrinterReachable()
{
    const QList<QPrinterInfo> printers = QPrinterInfo::availablePrinters();
    if (printers.isEmpty())
        return;
    std::fprintf(stderr, "FAIL: the test can see the printer '%s' (CUPS_SERVER=%s): a printout "
                         "could reach paper\n",
                 qPrintable(printers.first().printerName()), qgetenv("CUPS_SERVER").constData());
    std::exit(1);
}
