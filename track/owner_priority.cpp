#include "track/owner_priority.h"

#include "platform/clock.h"
#include "platform/crash_report.h"
#include "platform/end_signals.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <sched.h>
#include <sys/resource.h>
#include <ctime>
#include <utility>

namespace {
// What the last owner (or the probe) has: -1 nothing asked yet, else a PriorityGrant.
std::atomic<int> g_lastOwnerPriority{-1};
// Each owner's ask is a turn: an answer to an earlier turn says nothing of the last.
std::atomic<uint64_t> g_ownerTurn{0};
std::atomic<bool> g_ownerAnswerOut{false};
// The scheduling class the last owner was given (SCHED_OTHER where none).
std::atomic<int> g_lastOwnerPolicy{SCHED_OTHER};
// Why the last owner has none (an OwnerPriorityLack), and whether any owner had it.
std::atomic<int> g_lastOwnerLack{int(OwnerPriorityLack::Unknown)};
std::atomic<bool> g_ownerHadRealTime{false};
// Owners stepped down from a real-time class while they ran.
std::atomic<uint64_t> g_ownerDemotions{0};
// Whether the probe has been started since the program (or the test) started.
std::atomic<bool> g_probed{false};

constexpr int kOwnerNice = -10;

void Note(uint64_t turn, PriorityGrant grant, bool answerOut, int policy = SCHED_OTHER,
          OwnerPriorityLack lack = OwnerPriorityLack::NotAnswered)
{
    if (g_ownerTurn.load() != turn)
        return;
    if (grant != PriorityGrant::None)
        g_ownerHadRealTime.store(true);
    g_lastOwnerLack.store(int(grant == PriorityGrant::None ? lack : OwnerPriorityLack::Unknown));
    g_lastOwnerPolicy.store(policy);
    g_lastOwnerPriority.store(int(grant));
    g_ownerAnswerOut.store(answerOut);
}

// The owner's own part: nice -10 and the system's real-time class, at once; where the
// system refuses the class, the service's ask (not waited for). `niceFallback`: where
// the service refuses too and the system refused nice -10, the service is asked for it.
RealtimeKitTicket AskOwnerPriority(bool niceFallback)
{
    const bool high = SetProcessPriorityClass(kHighPriorityClass);
    if (!Clock().Sleeps())
        return nullptr;
    const uint64_t turn = ++g_ownerTurn;
    if (SetThreadRealTime(kOwnerRealTimePriority)) {
        Note(turn, PriorityGrant::Limits, false, SCHED_FIFO);
        return nullptr;
    }
    Note(turn, PriorityGrant::None, true);
    const pid_t thread = ThisThreadId();
    const bool askNice = niceFallback && !high;
    return AskRealtimeKit(RealtimeKitKind::RealTime, thread, kOwnerRealTimePriority,
                          [turn, thread, askNice](RealtimeKitAsk& ask, RealtimeKitAnswer answer) {
                              // What the thread runs at decides, whatever the answer said.
                              const int policy = ThreadPolicy(thread);
                              const bool granted = answer == RealtimeKitAnswer::Granted &&
                                                   (policy == SCHED_FIFO || policy == SCHED_RR);
                              if (answer == RealtimeKitAnswer::Refused && askNice && !ask.Withdrawn())
                                  AskRealtimeKit(RealtimeKitKind::Nice, thread, kOwnerNice);
                              const OwnerPriorityLack lack =
                                  answer == RealtimeKitAnswer::Refused   ? OwnerPriorityLack::Refused
                                  : answer == RealtimeKitAnswer::Granted ? OwnerPriorityLack::Unknown
                                                                         : OwnerPriorityLack::NotAnswered;
                              Note(turn, granted ? PriorityGrant::RealtimeKit : PriorityGrant::None, false,
                                   granted ? policy : SCHED_OTHER, lack);
                          });
}
}  // namespace

RealtimeKitTicket TakeOwnerPriority()
{
    // The thread's own memory is in place before it keeps time: the stack its loop
    // and the board's accesses use (the queue's blocks are made with the queue).
    TouchThreadStack(kOwnerStackTouched);
    return AskOwnerPriority(true);
}

namespace {
// One value handed from a thread to the one that started it, which waits for it.
template <class Value>
class HandOver {
public:
    void Give(Value value)
    {
        std::lock_guard lock(mutex_);
        value_ = std::move(value);
        given_ = true;
        ready_.notify_all();
    }
    Value Take()
    {
        std::unique_lock lock(mutex_);
        ready_.wait(lock, [&] { return given_; });
        return value_;
    }

private:
    std::mutex mutex_;
    std::condition_variable ready_;
    Value value_{};
    bool given_ = false;
};
}  // namespace

std::thread StartOwnerThread(const char* name, std::function<void()> run)
{
    auto taken = std::make_shared<HandOver<bool>>();
    std::thread thread([name, run = std::move(run), taken] {
        PrepareCrashReportStack();
        // A signal that ends the program is taken by another thread: none cuts short
        // this thread's waits for the board.
        BlockEndSignalsInThisThread();
        NameThisThread(name);
        const RealtimeKitTicket ask = TakeOwnerPriority();
        taken->Give(true);
        run();
        // An ask not yet sent is for a thread that is gone: it is dropped.
        if (ask)
            ask->Withdraw();
    });
    // The system's part only: the service's answer is never waited for here.
    taken->Take();
    return thread;
}

std::optional<PriorityGrant> LastOwnerPriority()
{
    const int last = g_lastOwnerPriority.load();
    if (last < 0)
        return std::nullopt;
    return PriorityGrant(last);
}

OwnerPriorityLack LastOwnerPriorityLack()
{
    return OwnerPriorityLack(g_lastOwnerLack.load());
}

bool OwnerHadRealTime()
{
    return g_ownerHadRealTime.load();
}

int LastOwnerPolicy()
{
    return g_lastOwnerPolicy.load();
}

bool OwnerPriorityAnswerOut()
{
    return g_ownerAnswerOut.load();
}

std::optional<PriorityGrant> FindOwnerPriority()
{
    if (g_lastOwnerPriority.load() < 0 && Clock().Sleeps() && !g_probed.exchange(true)) {
        // A thread that asks as an owner would and lives until its answer comes, so a
        // grant lands on a thread that is there; nothing waits for it beyond the budget.
        auto asked = std::make_shared<HandOver<RealtimeKitTicket>>();
        std::thread([asked] {
            NameThisThread("priority probe");
            const RealtimeKitTicket mine = AskOwnerPriority(false);
            asked->Give(mine);
            if (mine)
                mine->WaitForAnswer();
        }).detach();
        if (const RealtimeKitTicket answer = asked->Take())
            answer->WaitWithinBudget();
    }
    return LastOwnerPriority();
}

void NoteOwnerDemoted()
{
    g_lastOwnerPolicy.store(SCHED_OTHER);
    g_lastOwnerLack.store(int(OwnerPriorityLack::SteppedDown));
    g_lastOwnerPriority.store(int(PriorityGrant::None));
    g_ownerAnswerOut.store(false);
    g_ownerDemotions.fetch_add(1);
}

uint64_t OwnerDemotions()
{
    return g_ownerDemotions.load();
}

// ---- OwnerPacer ----

namespace {
std::atomic<bool> g_measureProcessorTime{false};

int64_t ThreadProcessorNanos()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return int64_t(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}
}  // namespace

void OwnerPacer::MeasureProcessorTime(bool on)
{
    g_measureProcessorTime.store(on);
}

OwnerPacer::OwnerPacer()
    : sleeps_(Clock().Sleeps()),
      most_(kRunMostNanos * Clock().Frequency() / 1'000'000'000),
      rest_(kRestNanos * Clock().Frequency() / 1'000'000'000),
      awake_(sleeps_ ? Clock().Counter() : 0)
{
}

void OwnerPacer::Begin()
{
    warning_ = RealTimeRunWarning();
    if (!sleeps_)
        return;
    rusage usage{};
    if (getrusage(RUSAGE_THREAD, &usage) == 0)
        switches_ = usage.ru_nvcsw;
    cpu_ = g_measureProcessorTime.load();
    if (cpu_) {
        cpuAwake_ = ThreadProcessorNanos();
        longestCpu_.store(0, std::memory_order_relaxed);
    }
    awake_ = Clock().Counter();
}

void OwnerPacer::Slept(int64_t from, int64_t to)
{
    if (from - awake_ > longest_.load(std::memory_order_relaxed))
        longest_.store(from - awake_, std::memory_order_relaxed);
    count_.store(count_.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
    awake_ = to;
    if (cpu_) {
        // The thread's processor clock stood still while it slept.
        const int64_t used = ThreadProcessorNanos();
        if (used - cpuAwake_ > longestCpu_.load(std::memory_order_relaxed))
            longestCpu_.store(used - cpuAwake_, std::memory_order_relaxed);
        cpuAwake_ = used;
    }
}

void OwnerPacer::Rest(int64_t until)
{
    if (!sleeps_)
        return;
    const int64_t from = Clock().Counter();
    SleepUntilCount(std::max(until, from + rest_));
    Slept(from, Clock().Counter());
}

bool OwnerPacer::BlockedUnseen(int64_t now)
{
    // A voluntary switch is a block: the kernel's count of the thread's real-time run
    // starts again at each one.
    rusage usage{};
    if (getrusage(RUSAGE_THREAD, &usage) != 0)
        return false;
    if (usage.ru_nvcsw == switches_)
        return false;
    switches_ = usage.ru_nvcsw;
    Slept(now, now);
    return true;
}

int64_t OwnerPacer::LongestAwakeNanos() const
{
    return longest_.load(std::memory_order_relaxed) * 1'000'000'000 / Clock().Frequency();
}

void OwnerPacer::SteppedDown()
{
    // The handler took nice -10 where the system allows it; else the service is asked
    // for it, without waiting.
    NoteOwnerDemoted();
    errno = 0;
    const int nice = getpriority(PRIO_PROCESS, 0);
    if (errno == 0 && nice > kOwnerNice)
        AskRealtimeKit(RealtimeKitKind::Nice, ThisThreadId(), kOwnerNice);
}

void SetLastOwnerPriority(std::optional<PriorityGrant> grant, bool answerOut, OwnerPriorityLack lack)
{
    ++g_ownerTurn;
    g_lastOwnerPriority.store(grant ? int(*grant) : -1);
    g_lastOwnerPolicy.store(SCHED_OTHER);
    g_lastOwnerLack.store(int(lack));
    g_ownerAnswerOut.store(answerOut);
    if (grant && *grant != PriorityGrant::None)
        g_ownerHadRealTime.store(true);
    if (!grant) {
        g_probed.store(false);
        g_ownerHadRealTime.store(false);
    }
}
