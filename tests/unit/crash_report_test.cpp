// The report of a fatal signal: its name and the calls that led there on standard
// error, and the program still ended by that signal (its exit status and core file
// as without the report), also for a stack overflow on the main thread or on a thread
// the program started; and the PCI card's lights and lamps put out as the report's
// last act, whether its registers are memory-mapped or an I/O region reached through
// its file. Each case runs in a child process.
#include "core/shared.h"
#include "platform/crash_report.h"
#include "support/fake_pci_sysfs.h"
#include "support/own_process.h"
#include "support/track_fixture.h"
#include "track/board_owner.h"
#include "track/detection.h"
#include "track/pci_bridge.h"
#include "track/register_bus.h"
#include "track/registers.h"
#include "track/usb_link.h"
#include "track/usb_module.h"
#include "track/usb_owner.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <array>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <ostream>
#include <string>
#include <thread>

namespace {

struct FatalCase {
    const char* name;
    int signal;
    void (*end)();
};

void PrintTo(const FatalCase& c, std::ostream* out) { *out << c.name; }

void Abort() { std::abort(); }  // as glibc ends on a damaged heap
// Raised rather than caused: under the undefined-behaviour sanitizer a store through
// a null pointer is stopped before it faults.
void RaiseSegv() { std::raise(SIGSEGV); }
void RaiseBus() { std::raise(SIGBUS); }
void RaiseFpe() { std::raise(SIGFPE); }
void RaiseIll() { std::raise(SIGILL); }

class CrashReport : public testing::TestWithParam<FatalCase> {};

TEST_P(CrashReport, NamesTheSignalListsTheCallsAndEndsByIt)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const FatalCase c = GetParam();
    // One line per call, each with its address in brackets.
    const std::string report =
        std::string("Kestrun: ended by ") + c.name + "; the calls that led there:\n.*\\[0x[0-9a-f]+\\]";
    EXPECT_EXIT(
        {
            InstallCrashReport();
            c.end();
        },
        testing::KilledBySignal(c.signal), report);
}

const auto kFatalCases = testing::Values(FatalCase{"SIGABRT", SIGABRT, Abort},
                                        FatalCase{"SIGSEGV", SIGSEGV, RaiseSegv},
                                        FatalCase{"SIGBUS", SIGBUS, RaiseBus},
                                        FatalCase{"SIGFPE", SIGFPE, RaiseFpe},
                                        FatalCase{"SIGILL", SIGILL, RaiseIll});

INSTANTIATE_TEST_SUITE_P(Signals, CrashReport, kFatalCases,
                         [](const testing::TestParamInfo<FatalCase>& info) {
                             return std::string(info.param.name).substr(3);
                         });

// ---------------------------------------------------------------------------
// The track put out at a crash
// ---------------------------------------------------------------------------

// The PCI card on a simulated sysfs folder, reached through the bridge library: its
// register region mapped from a plain file, or (ioRegion) an I/O region that the
// library reads and writes through the file, a byte at a time.
class CrashOnTheCard : public TrackTest {
protected:
    ~CrashOnTheCard() override
    {
        ClosePciCard();
        PciOpen = kFalse;
    }

    // Detection takes the card; then a race's outputs: the green light, a lamp and
    // the lane power of lanes 1 and 4 cut.
    void TakeTheCardMidRace(bool ioRegion)
    {
        FakePciSysfs::Card card;
        card.ioRegion = ioRegion;
        sysfs.addCard(card);
        UsePci = kTrue;
        ASSERT_EQ(DetectTrackInterface(), 0);
        WriteRegister(LightRegister, 2);
        WriteRegister(LeaderRegister, 4);
        WriteRegister(RelayRegister, 9);
        ASSERT_EQ(Outputs(), (std::array<int, 3>{2, 4, 9}));
    }

    // The card's lights, lamps and lane power byte as its register file holds them.
    std::array<int, 3> Outputs() const
    {
        const QByteArray r = sysfs.registers();
        return {uint8_t(r[9]), uint8_t(r[10]), uint8_t(r[11])};
    }

    // The crash in a child process made by fork alone (the death tests' "fast" way):
    // it shares this process's mapping of the card's register file, so what the
    // report stores there is on the card once the child is gone.
    static void CrashInAChild(const FatalCase& fatal)
    {
        GTEST_FLAG_SET(death_test_style, "fast");
        EXPECT_EXIT(
            {
                InstallCrashReport();
                fatal.end();
            },
            testing::KilledBySignal(fatal.signal),
            std::string("Kestrun: ended by ") + fatal.name + "; the calls that led there:\n");
    }

    FakePciSysfs sysfs;
};

// A crash at the very end of the program, after the bridge library has unmapped the
// card's block in its own clean-up: the stores were forgotten before that, so the
// program ends by the crash's own signal (a store into the unmapped block would end
// it by SIGSEGV). In a fresh copy of the test program, whose library is loaded only
// after that last step was registered (exit steps run in the reverse order).
TEST_F(CrashOnTheCard, StoresNothingAfterTheProgramsEndHasUnmappedTheCard)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    static QString folder;  // the card's, which the end removes (no destructor runs)
    EXPECT_EXIT(
        {
            // The copy's failed assertions reach its standard error, which the death
            // test shows where the copy ends other than expected.
            const FailuresToStandardError written;
            folder = sysfs.root();
            std::atexit([] {
                QDir(folder).removeRecursively();
                InstallCrashReport();
                std::abort();
            });
            ASSERT_FALSE(PciBridgeLoaded());
            ASSERT_NO_FATAL_FAILURE(TakeTheCardMidRace(false));
            std::exit(0);
        },
        testing::KilledBySignal(SIGABRT), "Kestrun: ended by SIGABRT");
}

class CrashOnEitherKindOfCard : public CrashOnTheCard,
                                public testing::WithParamInterface<std::tuple<FatalCase, bool>> {};

// The report's last act puts the lights and the lamps out, by stores where the card's
// registers are mapped into memory, by pwrite into the library's open file of an I/O
// region; the lane power stays as it was. The report is written and the signal ends
// the program as before.
TEST_P(CrashOnEitherKindOfCard, PutsOutTheLightsAndLampsAsTheReportsLastAct)
{
    const auto [fatal, ioRegion] = GetParam();
    ASSERT_NO_FATAL_FAILURE(TakeTheCardMidRace(ioRegion));
    CrashInAChild(fatal);
    EXPECT_EQ(Outputs(), (std::array<int, 3>{0, 0, 9}));
}

INSTANTIATE_TEST_SUITE_P(Signals, CrashOnEitherKindOfCard,
                         testing::Combine(kFatalCases, testing::Bool()),
                         [](const testing::TestParamInfo<std::tuple<FatalCase, bool>>& info) {
                             return std::string(std::get<0>(info.param).name).substr(3) +
                                    (std::get<1>(info.param) ? "_IoRegion" : "_Mapped");
                         });

// A released card's block is unmapped (or its file closed): a crash then stores
// nothing, and ends the program by its own signal (a store into the unmapped block
// would end it by SIGSEGV; a write to the closed file could reach whatever file took
// its number). Taken again, the card is put out again.
class CrashOnAReleasedCard : public CrashOnTheCard, public testing::WithParamInterface<bool> {};

TEST_P(CrashOnAReleasedCard, StoresNothingOnceTheCardIsReleased)
{
    ASSERT_NO_FATAL_FAILURE(TakeTheCardMidRace(GetParam()));
    ClosePciCard();
    CrashInAChild({"SIGABRT", SIGABRT, Abort});
    EXPECT_EQ(Outputs(), (std::array<int, 3>{2, 4, 9}));

    ASSERT_EQ(DetectTrackInterface(), 0);
    WriteRegister(LightRegister, 1);
    WriteRegister(LeaderRegister, 255);
    CrashInAChild({"SIGABRT", SIGABRT, Abort});
    EXPECT_EQ(Outputs(), (std::array<int, 3>{0, 0, 9}));
}

INSTANTIATE_TEST_SUITE_P(Kinds, CrashOnAReleasedCard, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "IoRegion" : "Mapped");
                         });

// Each call keeps a page of the stack to itself and adds to what the next call
// returns, so the calls soon run past the end of any thread's stack.
volatile int deepest = -1;
int Deeper(int depth)
{
    volatile char page[4096];
    page[depth % sizeof page] = char(depth);
    if (depth == deepest)
        return page[0];
    return Deeper(depth + 1) + page[depth % sizeof page];
}

// The thread that set up the case: an access made there (an owner's first reading,
// taken before its thread starts) is answered plainly.
std::thread::id setUpThread;

bool OnAStartedThread()
{
    return std::this_thread::get_id() != setUpThread;
}

// A board whose every access on a started thread overflows that thread's stack.
class OverflowingBus final : public RegisterBus {
public:
    std::size_t RegionLength() const override { return 32; }
    std::optional<uint8_t> ReadByte(std::size_t) override
    {
        if (OnAStartedThread())
            Deeper(0);
        return 0xFF;
    }
    void WriteByte(std::size_t, uint8_t) override {}
};

// A USB module whose every read on a started thread overflows that thread's stack.
class OverflowingLink final : public UsbLink {
public:
    bool Open(uint16_t, uint16_t) override { return true; }
    bool IsOpen() const override { return true; }
    void Close() override {}
    QString DevicePath() const override { return "overflowing"; }
    UsbReportLengths ReportLengths() override { return {9, 9}; }
    int Read(uint8_t*, std::size_t, int) override
    {
        if (OnAStartedThread())
            Deeper(0);
        return 0;
    }
    int Write(const uint8_t*, std::size_t length) override { return int(length); }
};

// Waits for the started thread to end the program.
void AwaitTheEnd()
{
    std::this_thread::sleep_for(std::chrono::minutes(1));
}

void OverflowOnTheMainThread()
{
    Deeper(0);
}

void OverflowOnTheBoardsOwner()
{
    ClearTrackInterfaceState();
    static OverflowingBus bus;
    PciOpen = kTrue;
    SetPciBus(&bus);
    BoardOwner owner(0);
    AwaitTheEnd();
}

void OverflowOnTheUsbModulesOwner()
{
    ClearTrackInterfaceState();
    static OverflowingLink link;
    SetUsbLink(&link);
    UsbInUse = kTrue;
    UsbInputReportLength = 9;
    UsbOutputReportLength = 9;
    UsbModuleOwner owner;
    AwaitTheEnd();
}

struct OverflowCase {
    const char* name;
    void (*overflow)();
};

class CrashReportOfAStackOverflow : public testing::TestWithParam<OverflowCase> {};

// The report needs a stack of its own on the thread whose stack is used up: without
// one the kernel cannot run it there and ends the program with nothing said.
TEST_P(CrashReportOfAStackOverflow, IsWrittenOnTheThreadWhoseStackRanOut)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const OverflowCase c = GetParam();
    EXPECT_EXIT(
        {
            InstallCrashReport();
            setUpThread = std::this_thread::get_id();
            c.overflow();
        },
        testing::KilledBySignal(SIGSEGV),
        "Kestrun: ended by SIGSEGV; the calls that led there:\n.*\\[0x[0-9a-f]+\\]");
}

INSTANTIATE_TEST_SUITE_P(Threads, CrashReportOfAStackOverflow,
                         testing::Values(OverflowCase{"MainThread", OverflowOnTheMainThread},
                                         OverflowCase{"BoardsOwner", OverflowOnTheBoardsOwner},
                                         OverflowCase{"UsbModulesOwner",
                                                      OverflowOnTheUsbModulesOwner}),
                         [](const testing::TestParamInfo<OverflowCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
