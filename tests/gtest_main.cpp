// GoogleTest entry point: a QApplication on the offscreen platform, so logic that
// touches Qt types (fonts, images, message boxes through a responder) runs headless,
// away from the desktop (no printer, no sound server, a home of its own:
// support/desktop_isolation.h), prepared as main() prepares the program (font
// stand-ins, window openers).
#include "support/desktop_isolation.h"
#include "support/real_time_state.h"
#include "support/test_program.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QThreadPool>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sched.h>
#include <string>
#include <sys/file.h>
#include <sys/prctl.h>
#include <unistd.h>

namespace {

// Every test leaves the process's RLIMIT_RTTIME, and the class and nice value of the
// thread the tests run on, as it found them (support/real_time_state.h): a limit
// lowered by one test would have the kernel kill a real-time thread of a later one.
// A test that does not fails, and the state is put back for the next.
class RealTimeStateWatch : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override { before_ = RealTimeState::OfThisThread(); }
    void OnTestEnd(const ::testing::TestInfo&) override
    {
        const RealTimeState after = RealTimeState::OfThisThread();
        if (after == before_)
            return;
        // The soft limit alone is the program's own: it arms the kernel's warning below
        // the hard limit whenever a thread takes a real-time class, and it can always be
        // put back. Anything else left changed is a leak.
        RealTimeState softPutBack = after;
        softPutBack.rtTime.rlim_cur = before_.rtTime.rlim_cur;
        if (!(softPutBack == before_))
            ADD_FAILURE() << "the test left " << after.Describe() << "; it found " << before_.Describe();
        before_.GiveBack();
    }
    RealTimeState before_;
};

// A death test's copy of the program (it runs one test to its end) dies with the test
// program that started it, as the helpers it starts die with it. True in such a copy.
bool DieWithTheStarterIfADeathTest(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--gtest_internal_run_death_test", 31) == 0) {
            if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || getppid() == 1)
                _exit(126);
            return true;
        }
    }
    return false;
}

// A test that judges a timing thread's reads runs alone (KESTRUN_ALONE, set by
// tests/CMakeLists.txt), as the end-to-end races that judge stamps do: on the pair of
// cores CTest gave it (the resource "core_pair" of scripts/test.sh's resources file),
// every thread and helper it starts with it, so that no other test's threads share its
// processors; where CTest gave it none, in turn with the other such tests and races
// (the lock tests/e2e/e2e_common.sh takes). Returns false where the cores could not be
// kept to. A death test's copy keeps to the cores it was started on, under the lock
// its starter holds.
bool KeepToTheCoresOfARunAlone()
{
    const char* alone = std::getenv("KESTRUN_ALONE");
    if (!alone || !*alone)
        return true;
    // "id:cpus_6_7,slots:1"
    const char* pair = std::getenv("CTEST_RESOURCE_GROUP_0_CORE_PAIR");
    if (pair && std::strncmp(pair, "id:cpus_", 8) == 0) {
        cpu_set_t cpus;
        CPU_ZERO(&cpus);
        int count = 0;
        for (const char* p = pair + 8; *p && *p != ',';) {
            char* end = nullptr;
            const long cpu = std::strtol(p, &end, 10);
            if (end == p || cpu < 0 || cpu >= CPU_SETSIZE)
                break;
            CPU_SET(int(cpu), &cpus);
            ++count;
            p = *end == '_' ? end + 1 : end;
        }
        if (count == 0 || sched_setaffinity(0, sizeof cpus, &cpus) != 0) {
            std::fprintf(stderr, "could not keep the test to the cores of %s\n", pair);
            return false;
        }
        std::fprintf(stderr, "alone on the cores of %s\n", pair);
        return true;
    }
    const char* tmp = std::getenv("TMPDIR");
    const std::string lock = std::string(tmp && *tmp ? tmp : "/tmp") + "/kestrun-e2e-alone-" +
                             std::to_string(getuid()) + ".lock";
    // Held until the program ends.
    const int fd = open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd >= 0)
        flock(fd, LOCK_EX);
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    const bool deathTestCopy = DieWithTheStarterIfADeathTest(argc, argv);
    if (!deathTestCopy && !KeepToTheCoresOfARunAlone())
        return 1;
    IsolateTestFromDesktop();
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new RealTimeStateWatch);
    QApplication app(argc, argv);
#if defined(__SANITIZE_THREAD__)
    // Qt Gui splits a large image conversion into parts on Qt Core's global thread
    // pool; the pool's own lists move between its threads under Qt's locks, which
    // ThreadSanitizer cannot see, and those moves are C library calls from inside Qt
    // Core with no named frame to suppress them by. One pool thread that lives to the
    // end keeps them on that thread (what the window thread does as it hands work over
    // is suppressed by name in tests/tsan.supp). Qt's parts then run one after another;
    // nothing of ours runs on the pool.
    QThreadPool::globalInstance()->setMaxThreadCount(1);
    QThreadPool::globalInstance()->setExpiryTimeout(-1);
#endif
    CheckNoPrinterReachable();
    PrepareTestProgram();
    return RUN_ALL_TESTS();
}
