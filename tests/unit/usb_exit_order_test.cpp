// The USB module at the program's exit, on the stand-in module (tests/fake_usb_module).
// The stand-in's module is a static object of its library, made at hid_init: an
// object of the program made before it is destroyed after it at exit. Each case runs
// in a child process started afresh with the stand-in in place of hidapi's library
// (LD_LIBRARY_PATH), opens the module, and exits through exit(): whatever closes the
// module when, the child must end with status 0, never abort on a freed module.
#include "track/usb_link.h"
#include "track/usb_module.h"

#include <gtest/gtest.h>
#include <hidapi/hidapi.h>

#include <QByteArray>
#include <QString>
#include <cstdlib>

namespace {

enum class AtExit {
    ClosedByShutDown,          // the program's shut-down closes it (CloseUsbInterface)
    LeftOpen,                  // the program's link still holds it at exit
    ClosedByStaticDestructor,  // a static object made before the module closes it at exit
};

// A device closed by a static destructor, as the program's link once did.
struct LateCloser {
    hid_device* device = nullptr;
    ~LateCloser()
    {
        if (device)
            hid_close(device);
    }
};

// In the child: a status other than 0 before exit() says which step failed.
[[noreturn]] void OpenThenExit(AtExit how)
{
    static LateCloser closer;  // made before the stand-in's module
    SetUsbLink(nullptr);
    if (how == AtExit::ClosedByStaticDestructor) {
        if (hid_init() != 0)
            std::_Exit(3);
        closer.device = hid_open(0x0925, 0x7001, nullptr);
        if (!closer.device)
            std::_Exit(4);
    } else {
        // No module but the stand-in's: an open that fails means hidapi's own library.
        if (OpenUsbInterface() != kTrue)
            std::_Exit(5);
        if (how == AtExit::ClosedByShutDown)
            CloseUsbInterface();
    }
    std::exit(0);
}

class UsbExitOrder : public testing::TestWithParam<AtExit> {};

TEST_P(UsbExitOrder, TheProgramEndsWithStatus0)
{
    const QString build = qEnvironmentVariable("KESTRUN_BUILD_DIR");
    if (build.isEmpty())
        GTEST_SKIP() << "KESTRUN_BUILD_DIR not set";
    // The child is started afresh (not forked), so that it loads the stand-in.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const QByteArray saved = qgetenv("LD_LIBRARY_PATH");
    qputenv("LD_LIBRARY_PATH",
            (build + "/tests/fake_usb_module").toLocal8Bit() + (saved.isEmpty() ? "" : ":" + saved));
    qunsetenv("KESTRUN_FAKE_USB_LOG");
    qunsetenv("KESTRUN_FAKE_USB_PLAN");
    EXPECT_EXIT(OpenThenExit(GetParam()), testing::ExitedWithCode(0), "");
    if (saved.isEmpty())
        qunsetenv("LD_LIBRARY_PATH");
    else
        qputenv("LD_LIBRARY_PATH", saved);
}

INSTANTIATE_TEST_SUITE_P(Cases, UsbExitOrder,
                         testing::Values(AtExit::ClosedByShutDown, AtExit::LeftOpen,
                                         AtExit::ClosedByStaticDestructor),
                         [](const testing::TestParamInfo<AtExit>& info) {
                             switch (info.param) {
                             case AtExit::ClosedByShutDown: return "ClosedByShutDown";
                             case AtExit::LeftOpen: return "LeftOpen";
                             default: return "ClosedByStaticDestructor";
                             }
                         });

}  // namespace
