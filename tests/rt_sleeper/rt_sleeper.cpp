// A thread at the board owner's priority that does nothing but sleep to absolute times
// every 0.25 ms (the owner's read period) and logs each wake-up that came late: when
// and how long the machine held a thread like the owner. The end-to-end races run it
// beside the program from before the race to the test's end: a stamp the program
// misses by X ms counts as the machine's only where this sleeper was held X ms or more
// in the same seconds (tests/e2e/race_checks.sh).
//
//   rt_sleeper LOG
//
// It takes what the owner takes: nice -10, then SCHED_FIFO at kOwnerRealTimePriority
// where the system grants it (root, or the rtprio limit); refused, it goes on at the
// priority it has and says so. It never spins: each wake-up is a sleep to an absolute
// time on CLOCK_MONOTONIC. The lines of LOG, times in ms on CLOCK_MONOTONIC:
//
//   "T start fifo 20" (or "T start nice -10: real-time priority refused", or "T start
//       nice N: real-time priority and nice -10 refused")
//   "T late MS"       a wake-up MS ms after its time (0.5 ms or more): the thread was
//                     held from T - MS to T at least
//   "T second N MS"   every second: N wake-ups in the second up to T, the latest MS
//                     ms late; the sleeper watched up to T
//   "T lost N"        N notes that found no room (the writer held long)
//
// The sleeping thread never writes the file: a write can wait for the disk. It puts
// its notes into a ring that a thread at the start's priority empties into the file
// every 50 ms. It ends at SIGTERM or SIGINT, and when the process that started it ends
// (the kernel sends it SIGTERM then), so it never outlives its test.
#include "platform/priority.h"

#include <atomic>
#include <chrono>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

namespace {

constexpr int64_t kPeriodNanos = 250'000;
constexpr int64_t kLoggedLateNanos = 500'000;
constexpr int64_t kNanosPerSecond = 1'000'000'000;

int64_t Now()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return int64_t(ts.tv_sec) * kNanosPerSecond + ts.tv_nsec;
}

std::atomic<bool> stopAsked{false};

void AskStop(int)
{
    stopAsked.store(true, std::memory_order_relaxed);
}

// A note of the sleeping thread for the writer.
struct Note {
    enum Kind { Late, Second } kind = Late;
    int64_t at = 0;
    int64_t late = 0;
    int64_t wakes = 0;
};

// One writer, one reader; a note that finds the ring full is counted, not kept.
class Ring {
public:
    static constexpr uint64_t kSize = 1 << 14;

    Ring()
    {
        for (Note& note : notes_)
            note = Note{};  // touched now: the sleeper takes no page fault on it later
    }

    void Put(const Note& note)
    {
        const uint64_t head = head_.load(std::memory_order_relaxed);
        if (head - tail_.load(std::memory_order_acquire) >= kSize) {
            lost_.fetch_add(1, std::memory_order_relaxed);
            return;
        }
        notes_[head % kSize] = note;
        head_.store(head + 1, std::memory_order_release);
    }

    template <class Take>
    void Drain(Take&& take)
    {
        uint64_t tail = tail_.load(std::memory_order_relaxed);
        const uint64_t head = head_.load(std::memory_order_acquire);
        for (; tail != head; ++tail)
            take(notes_[tail % kSize]);
        tail_.store(tail, std::memory_order_release);
    }

    uint64_t TakeLost() { return lost_.exchange(0, std::memory_order_relaxed); }

private:
    Note notes_[kSize];
    std::atomic<uint64_t> head_{0};
    std::atomic<uint64_t> tail_{0};
    std::atomic<uint64_t> lost_{0};
};

Ring ring;

void PrintMs(FILE* log, int64_t nanos)
{
    std::fprintf(log, "%lld.%03lld", static_cast<long long>(nanos / 1'000'000),
                 static_cast<long long>(nanos % 1'000'000 / 1000));
}

void WriteNotes(FILE* log)
{
    ring.Drain([log](const Note& note) {
        PrintMs(log, note.at);
        if (note.kind == Note::Late) {
            std::fputs(" late ", log);
            PrintMs(log, note.late);
        } else {
            std::fprintf(log, " second %lld ", static_cast<long long>(note.wakes));
            PrintMs(log, note.late);
        }
        std::fputc('\n', log);
    });
    if (const uint64_t lost = ring.TakeLost()) {
        PrintMs(log, Now());
        std::fprintf(log, " lost %llu\n", static_cast<unsigned long long>(lost));
    }
    std::fflush(log);
}

// Sleeps to each due time until asked to stop. A wake-up a whole period late goes on
// from now, as the owner does.
void Sleep()
{
    int64_t due = Now();
    int64_t secondEnd = due + kNanosPerSecond;
    int64_t wakes = 0;
    int64_t worst = 0;
    while (!stopAsked.load(std::memory_order_relaxed)) {
        due += kPeriodNanos;
        const timespec at{time_t(due / kNanosPerSecond), long(due % kNanosPerSecond)};
        if (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &at, nullptr) == EINTR)
            continue;  // a signal: stop if it asked so, else sleep on to the same time
        const int64_t now = Now();
        const int64_t late = now - due;
        ++wakes;
        if (late > worst)
            worst = late;
        if (late >= kLoggedLateNanos)
            ring.Put({Note::Late, now, late, 0});
        if (now >= secondEnd) {
            ring.Put({Note::Second, now, worst, wakes});
            wakes = 0;
            worst = 0;
            secondEnd = now + kNanosPerSecond;
        }
        if (late >= kPeriodNanos)
            due = now;
    }
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: rt_sleeper LOG\n");
        return 2;
    }
    const pid_t parent = getppid();
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (getppid() != parent)
        return 0;  // the starter ended before the request took hold
    struct sigaction stop {};
    stop.sa_handler = AskStop;  // no SA_RESTART: the sleep ends at once
    sigaction(SIGTERM, &stop, nullptr);
    sigaction(SIGINT, &stop, nullptr);

    FILE* log = std::fopen(argv[1], "w");
    if (!log) {
        std::perror(argv[1]);
        return 1;
    }
    // The writer keeps the priority the sleeper starts with.
    std::atomic<bool> done{false};
    std::thread writer([log, &done] {
        while (!done.load(std::memory_order_acquire)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            WriteNotes(log);
        }
    });

    const bool high = SetProcessPriorityClass(kHighPriorityClass);
    const bool realTime = SetThreadRealTime(kOwnerRealTimePriority);
    PrintMs(log, Now());
    if (realTime)
        std::fprintf(log, " start fifo %d\n", kOwnerRealTimePriority);
    else if (high)
        std::fputs(" start nice -10: real-time priority refused\n", log);
    else
        std::fprintf(log, " start nice %d: real-time priority and nice -10 refused\n",
                     getpriority(PRIO_PROCESS, 0));
    std::fflush(log);

    Sleep();
    done.store(true, std::memory_order_release);
    writer.join();
    WriteNotes(log);
    std::fclose(log);
    return 0;
}
