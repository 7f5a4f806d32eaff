// A fake PCI card in a separate process, for end-to-end races of the installed
// program. Two modes:
//
//   fake_pci_card --fuse DIR --log FILE [--lanes N] [--plan FILE] [--dwell-ms MS]
//                 [--timeout-s S]
//
// serves a simulated sysfs folder at DIR through FUSE, its register region an I/O
// region, and answers every access as the card would: the lane test finds N lanes
// (1 to 8, default 4), crossings latch the sensor bits, and the cars follow the lap
// plans of FILE from each green light (fuse_card.h, card_logic.h). Its log's times
// are ms from the card's start, which the first line gives on CLOCK_MONOTONIC. It
// exits 77 where FUSE cannot be had.
//
//   fake_pci_card --root DIR --log FILE [--laps N] [--start-ms MS] [--lap-ms MS]
//                 [--dwell-ms MS] [--timeout-s S]
//
// (the plain-file mode) lays out a simulated sysfs folder with one card whose
// register region is a plain file, maps that file shared, and plays a scripted
// one-lane race on it.
//
// Through detection it leaves the file alone (the program tests the lights and
// counts the lanes itself). When the lights register (byte 9) reads green (2: the
// go, or the start of a practice) it takes that moment as zero and sets bit 0 of
// byte 0 (lane 1's sensor) for a dwell at each crossing: the uncounted start
// crossing at start-ms, then one every lap-ms for `laps` laps. A channel reset of
// lane 1 writes 0 to byte 0, so the bit is set again while the dwell lasts. Every
// crossing and every change of bytes 9 to 11 (lights, lamps, relays) goes to the log
// with its time in ms from the start of the program; "red: done" once the lights
// read red again after the last crossing.
// The program writes the mapped file through memory, which raises no file event:
// the card looks at it, sleeping to each look on CLOCK_MONOTONIC, once a millisecond
// from the green light to the end of the last crossing (a crossing's moment is slept
// to exactly), every 10 ms otherwise (the lights step every 750 ms). So it sees a
// change only when it looks: one seen after the card was held off for longer than a
// few looks comes right after a line "blind N ms" (the time it did not look), for a
// check to tell a value the card could not see from one the program never wrote.
//
// The plain-file mode runs at the priority of whoever started it; the FUSE mode serves
// the program's accesses at the real-time priority of the program's board owner where
// the system grants it (it blocks between requests). In both modes the card lives
// until it is told to stop (SIGTERM or SIGINT: it logs "stopped" and exits 0) or the
// process that started it ends (the kernel sends it SIGTERM then), so a card whose
// test died does not outlive it. With --timeout-s it also ends ("timeout: ...",
// status 2) once S seconds pass without progress, counted from the program's first
// access: in the plain-file mode without a change of the outputs or a crossing, in
// the FUSE mode without an access.
#include "fake_pci_card/fuse_card.h"
#include "support/fake_pci_sysfs.h"

#include <QCoreApplication>
#include <QFile>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <string>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <unistd.h>

namespace {

int64_t NowNanos()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return int64_t(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

struct Options {
    QString root;
    QString fuse;
    QString plan;
    int lanes = 4;
    QString log;
    int laps = 5;
    int64_t startMs = 1500;
    int64_t lapMs = 4000;
    int64_t dwellMs = 30;
    int64_t timeoutS = 0;  // none
};

bool ParseArgs(const QStringList& args, Options& o)
{
    for (int i = 1; i + 1 < args.size(); i += 2) {
        const QString& key = args[i];
        const QString& value = args[i + 1];
        bool ok = true;
        if (key == "--root")
            o.root = value;
        else if (key == "--fuse")
            o.fuse = value;
        else if (key == "--plan")
            o.plan = value;
        else if (key == "--lanes")
            o.lanes = value.toInt(&ok);
        else if (key == "--log")
            o.log = value;
        else if (key == "--laps")
            o.laps = value.toInt(&ok);
        else if (key == "--start-ms")
            o.startMs = value.toLongLong(&ok);
        else if (key == "--lap-ms")
            o.lapMs = value.toLongLong(&ok);
        else if (key == "--dwell-ms")
            o.dwellMs = value.toLongLong(&ok);
        else if (key == "--timeout-s")
            o.timeoutS = value.toLongLong(&ok);
        else
            return false;
        if (!ok)
            return false;
    }
    if (!o.fuse.isEmpty())
        return o.root.isEmpty() && !o.log.isEmpty() && o.lanes >= 1 && o.lanes <= 8 &&
               o.dwellMs > 0 && o.timeoutS >= 0;
    return !o.root.isEmpty() && !o.log.isEmpty() && o.laps >= 0 && o.lapMs > o.dwellMs &&
           o.dwellMs > 0 && o.timeoutS >= 0;
}

// Set by SIGTERM and SIGINT (the test's end, or the end of the process that started
// the card): the card stops at its next look.
volatile sig_atomic_t stopAsked = 0;

void AskStop(int)
{
    stopAsked = 1;
}

class Card {
public:
    Card(const Options& o, FILE* log) : o_(o), log_(log), start_(NowNanos()) {}

    bool Map(const QString& registerFile)
    {
        const int fd = ::open(QFile::encodeName(registerFile).constData(), O_RDWR);
        if (fd < 0)
            return false;
        void* p = mmap(nullptr, kLength, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        ::close(fd);
        if (p == MAP_FAILED)
            return false;
        regs_ = static_cast<volatile uint8_t*>(p);
        for (int i = 0; i < 3; ++i)
            seen_[i] = regs_[9 + i];
        lastLook_ = nextLook_ = NowNanos();
        return true;
    }

    int Run()
    {
        // Detection and the start: wait for the green light.
        while (seen_[0] != 2)
            if (!Look())
                return End("no green light");
        const int64_t zero = NowNanos();
        Log("green: race zero");
        lookNs_ = kRaceLookNs;
        for (int crossing = 0; crossing <= o_.laps; ++crossing) {
            const int64_t at = zero + (o_.startMs + int64_t(crossing) * o_.lapMs) * 1'000'000;
            while (NowNanos() < at)
                if (!Look(at))
                    return End("race");
            Log(crossing == 0 ? "crossing start" : "crossing lap %d", crossing);
            Progress();
            const int64_t until = at + o_.dwellMs * 1'000'000;
            while (NowNanos() < until) {
                regs_[0] = uint8_t(regs_[0] | 1);
                if (!Look(until))
                    return End("dwell");
            }
            regs_[0] = uint8_t(regs_[0] & ~1);
        }
        lookNs_ = kIdleLookNs;
        // The race is over once the lights read red again.
        while (seen_[0] != 1)
            if (!Look())
                return End("no red light after the race");
        Log("red: done");
        // The outputs are watched until the test ends the card (a practice goes on
        // after its laps: pauses, continues and its abort).
        for (;;)
            if (!Look())
                return End("after the race");
    }

private:
    static constexpr std::size_t kLength = 128;
    static constexpr int64_t kRaceLookNs = 1'000'000;
    static constexpr int64_t kIdleLookNs = 10'000'000;
    // Well above the time between two looks (10 ms, and a late wake-up of the sleep),
    // and below any time a program holds a light.
    static constexpr int64_t kBlindNs = 50'000'000;

    int64_t ElapsedMs() const { return (NowNanos() - start_) / 1'000'000; }

    // Sleeps to the next look (lookNs_ after the one before, or `until` where that
    // comes first; looks the card was held past are not made up), then looks at the outputs
    // and logs their changes. False when the card is to stop: asked to, or the
    // time-out passed without progress.
    bool Look(int64_t until = INT64_MAX)
    {
        nextLook_ = std::max(nextLook_ + lookNs_, NowNanos());
        const int64_t wake = std::min(nextLook_, until);
        const timespec at{time_t(wake / 1'000'000'000), long(wake % 1'000'000'000)};
        while (!stopAsked && clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &at, nullptr) == EINTR) {
        }
        if (stopAsked)
            return false;
        Poll();
        return o_.timeoutS == 0 || lastProgress_ == 0 ||
               NowNanos() - lastProgress_ < o_.timeoutS * 1'000'000'000;
    }

    // The card sees only the value a register holds when it looks: where more than
    // kBlindNs passed between two looks (the card held off its core on a busy
    // machine), each change the later look saw comes right after a line "blind N ms",
    // N the ms from the start of the look before to the end of this one. Values
    // written and replaced in that time went unseen.
    void Poll()
    {
        const int64_t lookStart = NowNanos();
        // Bytes 8 to 11 in one aligned load: the outputs as they stood at one moment,
        // never the lights from before a write of the program and the lamps from after.
        const uint32_t word = *reinterpret_cast<const volatile uint32_t*>(regs_ + 8);
        uint8_t bytes[4];
        std::memcpy(bytes, &word, sizeof bytes);
        const uint8_t* values = bytes + 1;
        const int64_t blindNs = NowNanos() - lastLook_;
        lastLook_ = lookStart;
        for (int i = 0; i < 3; ++i) {
            if (values[i] == seen_[i])
                continue;
            if (blindNs > kBlindNs)
                Log("blind %lld ms", static_cast<long long>(blindNs / 1'000'000));
            seen_[i] = values[i];
            static const char* const kNames[] = {"lights", "lamps", "relays"};
            Log("%s %u", kNames[i], unsigned(values[i]));
            Progress();
        }
    }

    // The program's first write starts the count of the time-out; each later change
    // and each crossing starts it again.
    void Progress() { lastProgress_ = NowNanos(); }

    template <typename First, typename... Rest>
    void Log(const char* format, First first, Rest... rest)
    {
        std::fprintf(log_, "%lld ", static_cast<long long>(ElapsedMs()));
        std::fprintf(log_, format, first, rest...);
        std::fputc('\n', log_);
        std::fflush(log_);
    }
    // A line without values: written as it is.
    void Log(const char* text)
    {
        std::fprintf(log_, "%lld %s\n", static_cast<long long>(ElapsedMs()), text);
        std::fflush(log_);
    }

    // The end of the card: told to stop (0), or timed out at `stage` (2).
    int End(const char* stage)
    {
        if (stopAsked) {
            Log("stopped");
            return 0;
        }
        Log("timeout: %s", stage);
        return 2;
    }

    const Options& o_;
    FILE* log_;
    int64_t start_;
    volatile uint8_t* regs_ = nullptr;
    uint8_t seen_[3]{};
    int64_t lastLook_ = 0;
    int64_t nextLook_ = 0;
    int64_t lookNs_ = kIdleLookNs;
    int64_t lastProgress_ = 0;
};

}  // namespace

int main(int argc, char** argv)
{
    // The card ends with the process that started it (its test), and stops cleanly on
    // SIGTERM; a parent that ended while the request was made is seen at once.
    const pid_t parent = getppid();
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (getppid() != parent)
        return 1;
    QCoreApplication app(argc, argv);
    Options o;
    if (!ParseArgs(app.arguments(), o)) {
        std::fprintf(stderr,
                     "usage: fake_pci_card --fuse DIR --log FILE [--lanes N] [--plan FILE] "
                     "[--dwell-ms MS] [--timeout-s S]\n"
                     "       fake_pci_card --root DIR --log FILE [--laps N] [--start-ms MS] "
                     "[--lap-ms MS] [--dwell-ms MS] [--timeout-s S]\n");
        return 1;
    }
    FuseCardOptions fuse;
    if (!o.fuse.isEmpty()) {
        fuse.mountPoint = o.fuse;
        fuse.lanes = o.lanes;
        fuse.dwellMs = o.dwellMs;
        fuse.timeoutS = o.timeoutS;
        if (!o.plan.isEmpty()) {
            QFile planFile(o.plan);
            QString error;
            if (!planFile.open(QIODevice::ReadOnly) ||
                !ParseCardPlans(QString::fromUtf8(planFile.readAll()), fuse.plans, error)) {
                std::fprintf(stderr, "%s: %s\n", qPrintable(o.plan),
                             error.isEmpty() ? "cannot read" : qPrintable(error));
                return 1;
            }
        }
    }
    FILE* log = std::fopen(QFile::encodeName(o.log).constData(), "w");
    if (!log) {
        std::fprintf(stderr, "cannot write the log: %s\n", std::strerror(errno));
        return 1;
    }
    if (!o.fuse.isEmpty()) {
        const int result = ServeFuseCard(fuse, log);
        std::fclose(log);
        return result;
    }
    const FakePciSysfs::Card layout;
    try {
        FakePciSysfs::LayOutCard(o.root, layout);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    struct sigaction stop{};
    stop.sa_handler = AskStop;
    sigaction(SIGTERM, &stop, nullptr);
    sigaction(SIGINT, &stop, nullptr);
    Card card(o, log);
    if (!card.Map(o.root + "/" + layout.name + "/resource2")) {
        std::fprintf(stderr, "cannot map the register file\n");
        return 1;
    }
    const int result = card.Run();
    std::fclose(log);
    return result;
}
