// A fake PCI card in a separate process, for end-to-end races of the installed
// program. Two modes:
//
//   fake_pci_card --fuse DIR --log FILE [--lanes N] [--plan FILE] [--dwell-ms MS]
//                 [--timeout-s S]
//
// serves a simulated sysfs folder at DIR through FUSE, its register region an I/O
// region, and answers every access as the card would: the lane test finds N lanes
// (1 to 8, default 4), crossings latch the sensor bits, and the cars follow the lap
// plans of FILE from each green light (fuse_card.h, card_logic.h). It runs until
// SIGTERM or the time-out, and exits 77 where FUSE cannot be had.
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
// go, or the start of a practice) it takes that moment as zero and, busy-waiting on
// CLOCK_MONOTONIC, sets bit 0 of byte 0 (lane 1's sensor) for a dwell at each
// crossing: the uncounted start crossing at start-ms, then one every lap-ms for
// `laps` laps. A channel reset of lane 1 writes 0 to byte 0, so the bit is set again
// while the dwell lasts. Every crossing and every change of bytes 9 to 11 (lights,
// lamps, relays) goes to the log with its time in ms from the start of the program.
// The card sees a change only by polling: one seen after the card was held off for
// more than a ms comes right after a line "blind N ms" (the time it did not look),
// for a check to tell a value the card could not see from one the program never
// wrote.
// It ends when the lights read red again after the race, or at the time-out.
//
// In both modes the card first raises its own priority above the program's race loop
// (nice -15; the loop takes -10) where the system allows it, so that a read waits for
// no other process on a busy machine, as a real card answers at once; a refusal
// leaves it at the usual priority.
#include "fake_pci_card/fuse_card.h"
#include "support/fake_pci_sysfs.h"

#include <QCoreApplication>
#include <QFile>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <string>
#include <sys/mman.h>
#include <sys/resource.h>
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
    int64_t timeoutS = 300;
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
               o.dwellMs > 0 && o.timeoutS > 0;
    return !o.root.isEmpty() && !o.log.isEmpty() && o.laps >= 0 && o.lapMs > o.dwellMs &&
           o.dwellMs > 0;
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
        lastLook_ = NowNanos();
        return true;
    }

    // Polls the outputs and logs their changes; false once the time-out has passed.
    // The card sees only the value a register holds when it looks: where more than
    // kBlindNs passed between two looks (the card held off its core on a busy
    // machine), each change the later look saw comes right after a line "blind N ms",
    // N the ms from the start of the look before to the end of this one. Values
    // written and replaced in that time went unseen.
    bool Poll()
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
        }
        return ElapsedMs() < o_.timeoutS * 1000;
    }

    int Run()
    {
        // Detection and the start: wait for the green light.
        for (;;) {
            if (!Poll())
                return Timeout("no green light");
            if (seen_[0] == 2)
                break;
        }
        const int64_t zero = NowNanos();
        Log("green: race zero");
        for (int crossing = 0; crossing <= o_.laps; ++crossing) {
            const int64_t at = zero + (o_.startMs + int64_t(crossing) * o_.lapMs) * 1'000'000;
            while (NowNanos() < at)
                if (!Poll())
                    return Timeout("race");
            Log(crossing == 0 ? "crossing start" : "crossing lap %d", crossing);
            const int64_t until = at + o_.dwellMs * 1'000'000;
            while (NowNanos() < until) {
                regs_[0] = uint8_t(regs_[0] | 1);
                if (!Poll())
                    return Timeout("dwell");
            }
            regs_[0] = uint8_t(regs_[0] & ~1);
        }
        // The race is over once the lights read red again.
        for (;;) {
            if (!Poll())
                return Timeout("no red light after the race");
            if (seen_[0] == 1)
                break;
        }
        Log("red: done");
        return 0;
    }

private:
    static constexpr std::size_t kLength = 128;
    // Far above the time between two looks of the busy loop (microseconds, a log
    // line's write included), and below any time a program holds a light.
    static constexpr int64_t kBlindNs = 1'000'000;

    int64_t ElapsedMs() const { return (NowNanos() - start_) / 1'000'000; }

    template <typename... Args>
    void Log(const char* format, Args... args)
    {
        std::fprintf(log_, "%lld ", static_cast<long long>(ElapsedMs()));
        std::fprintf(log_, format, args...);
        std::fputc('\n', log_);
        std::fflush(log_);
    }

    int Timeout(const char* stage)
    {
        Log("timeout: %s", stage);
        return 2;
    }

    const Options& o_;
    FILE* log_;
    int64_t start_;
    volatile uint8_t* regs_ = nullptr;
    uint8_t seen_[3]{};
    int64_t lastLook_ = 0;
};

}  // namespace

int main(int argc, char** argv)
{
    // Before any thread starts, so that every thread of the card has it.
    setpriority(PRIO_PROCESS, 0, -15);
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
    Card card(o, log);
    if (!card.Map(o.root + "/" + layout.name + "/resource2")) {
        std::fprintf(stderr, "cannot map the register file\n");
        return 1;
    }
    const int result = card.Run();
    std::fclose(log);
    return result;
}
