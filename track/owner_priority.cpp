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
#include <string>
#include <thread>
#include <utility>
#include <vector>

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
std::atomic<uint64_t> g_ownerGrants{0};
std::atomic<uint64_t> g_ownerAsks{0};
// Owners stepped down from a real-time class while they ran.
std::atomic<uint64_t> g_ownerDemotions{0};
// Set on an owner thread as it is stepped down: the grant it had then (a PriorityGrant),
// -1 where it was not.
thread_local int t_demotedFrom = -1;

constexpr int kOwnerNice = -10;

void Note(uint64_t turn, PriorityGrant grant, bool answerOut, int policy = SCHED_OTHER,
          OwnerPriorityLack lack = OwnerPriorityLack::NotAnswered)
{
    if (g_ownerTurn.load() != turn)
        return;
    if (grant != PriorityGrant::None) {
        g_ownerHadRealTime.store(true);
        g_ownerGrants.fetch_add(1);
    }
    g_lastOwnerLack.store(int(grant == PriorityGrant::None ? lack : OwnerPriorityLack::Unknown));
    g_lastOwnerPolicy.store(policy);
    g_lastOwnerPriority.store(int(grant));
    g_ownerAnswerOut.store(answerOut);
}

OwnerPriorityLack LackOf(RealtimeKitAnswer answer)
{
    switch (answer) {
    case RealtimeKitAnswer::Refused:
        return OwnerPriorityLack::Refused;
    case RealtimeKitAnswer::NotRunning:
        return OwnerPriorityLack::NotRunning;
    case RealtimeKitAnswer::Granted:
        return OwnerPriorityLack::Unknown;
    case RealtimeKitAnswer::Pending:
    case RealtimeKitAnswer::Absent:
        break;
    }
    return OwnerPriorityLack::NotAnswered;
}

// The owner's own part: nice -10 and the system's real-time class, at once; where the
// system refuses the class, the service's ask (not waited for). `niceFallback`: where
// the service refuses too and the system refused nice -10, the service is asked for it.
// `turn` is the turn taken for it (the caller's, to know its own answer).
RealtimeKitTicket AskOwnerPriority(bool niceFallback, uint64_t* turnTaken = nullptr)
{
    const bool high = SetProcessPriorityClass(kHighPriorityClass);
    if (!Clock().Sleeps())
        return nullptr;
    const uint64_t turn = ++g_ownerTurn;
    if (turnTaken)
        *turnTaken = turn;
    if (SetThreadRealTime(kOwnerRealTimePriority)) {
        Note(turn, PriorityGrant::Limits, false, SCHED_FIFO);
        return nullptr;
    }
    Note(turn, PriorityGrant::None, true);
    g_ownerAsks.fetch_add(1);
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
                              Note(turn, granted ? PriorityGrant::RealtimeKit : PriorityGrant::None, false,
                                   granted ? policy : SCHED_OTHER, LackOf(answer));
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

// What a lap-timing thread is handed: an owner's run (none: take the priority only,
// for the probe), and the hand-overs its starter waits on.
struct TimingWork {
    std::function<void()> run;
    std::string name;
    std::shared_ptr<HandOver<RealtimeKitTicket>> taken;  // the priority taken (its ask)
    std::shared_ptr<HandOver<bool>> done;                // the run returned
};

// A lap-timing thread. What it has is its own (only it changes its class, but for the
// service's grant and a change from outside, which it reads).
class TimingThread : public std::enable_shared_from_this<TimingThread> {
public:
    // Starts the thread with its first work.
    void Start(TimingWork work, uint64_t generation);
    // Hands a parked thread its next work.
    void Give(TimingWork work);
    // Ends a parked thread (tests).
    void End();

private:
    void Run(uint64_t generation);
    void TakePriority();
    void AfterRun();
    bool WorthKeeping() const;
    // Parks the thread among the kept ones where it is worth keeping and no reset of
    // the kept threads came since it started; else it is counted gone. True: kept.
    bool Park(uint64_t generation);

    std::mutex mutex_;
    std::condition_variable wake_;
    std::optional<TimingWork> work_;
    bool end_ = false;

    // The thread's own, on it.
    RealtimeKitTicket ask_;     // its ask of the service, or none
    uint64_t turn_ = 0;         // the turn of its last note
    bool keptDown_ = false;     // stepped down from the service's grant: not raised again
    OwnerPriorityLack downLack_ = OwnerPriorityLack::Unknown;
};

// The threads parked between sessions, and the generation they belong to (the tests
// start a new one: the old threads end as their work ends).
std::mutex g_keptMutex;
std::vector<std::shared_ptr<TimingThread>> g_parked;
uint64_t g_generation = 0;
int g_timingThreads = 0;  // alive, parked or running

constexpr const char* kParkedName = "lap timing";

void TimingThread::Start(TimingWork work, uint64_t generation)
{
    work_ = std::move(work);
    std::thread([self = shared_from_this(), generation] { self->Run(generation); }).detach();
}

void TimingThread::Give(TimingWork work)
{
    std::lock_guard lock(mutex_);
    work_ = std::move(work);
    wake_.notify_one();
}

void TimingThread::End()
{
    std::lock_guard lock(mutex_);
    end_ = true;
    wake_.notify_one();
}

void TimingThread::Run(uint64_t generation)
{
    PrepareCrashReportStack();
    // A signal that ends the program is taken by another thread: none cuts short
    // this thread's waits for the board.
    BlockEndSignalsInThisThread();
    // The thread's own memory is in place before it keeps time: the stack its loop
    // and the board's accesses use (the queue's blocks are made with the queue).
    TouchThreadStack(kOwnerStackTouched);
    for (;;) {
        TimingWork work;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [&] { return work_.has_value() || end_; });
            if (!work_)
                break;
            work = std::move(*work_);
            work_.reset();
        }
        NameThisThread(work.run ? work.name.c_str() : kParkedName);
        TakePriority();
        bool keep = false;
        if (!work.run) {
            // The probe: parked before its starter goes on, so that the next owner finds it.
            keep = Park(generation);
            work.taken->Give(ask_);
        } else {
            work.taken->Give(ask_);
            work.run();
            AfterRun();
            NameThisThread(kParkedName);
            keep = Park(generation);
            work.done->Give(true);
        }
        if (!keep)
            break;
    }
    // An ask not yet sent is for a thread that is gone: it is dropped.
    if (ask_)
        ask_->Withdraw();
}

bool TimingThread::Park(uint64_t generation)
{
    const bool worth = Clock().Sleeps() && WorthKeeping();
    std::lock_guard lock(g_keptMutex);
    const bool keep = worth && generation == g_generation;
    if (keep)
        g_parked.push_back(shared_from_this());
    else
        --g_timingThreads;
    return keep;
}

void TimingThread::TakePriority()
{
    if (ask_ && ask_->Answer() == RealtimeKitAnswer::Pending) {
        // The service raises it when it answers.
        SetProcessPriorityClass(kHighPriorityClass);
        return;
    }
    const int policy = ThreadPolicy(ThisThreadId());
    if (Clock().Sleeps() && (keptDown_ || policy == SCHED_RR)) {
        // It keeps what it has: the service's grant, or the normal class it was stepped
        // down to. Noted again as what the lap timing has.
        SetProcessPriorityClass(kHighPriorityClass);
        turn_ = ++g_ownerTurn;
        if (keptDown_)
            Note(turn_, PriorityGrant::None, false, SCHED_OTHER, downLack_);
        else
            Note(turn_, PriorityGrant::RealtimeKit, false, SCHED_RR);
        return;
    }
    // The system's class (again, where it was stepped down), else the service asked.
    if (ask_)
        ask_->Withdraw();
    ask_ = AskOwnerPriority(true, &turn_);
}

void TimingThread::AfterRun()
{
    if (!Clock().Sleeps())
        return;
    const int demotedFrom = std::exchange(t_demotedFrom, -1);
    if (demotedFrom == int(PriorityGrant::RealtimeKit)) {
        keptDown_ = true;
        downLack_ = OwnerPriorityLack::SteppedDown;
        return;
    }
    // A class set back from outside while it ran (noted only where nothing noted since
    // said otherwise): the service's watchdog, or the system.
    const int policy = ThreadPolicy(ThisThreadId());
    const int had = g_lastOwnerPriority.load();
    if (demotedFrom < 0 && g_ownerTurn.load() == turn_ && policy == SCHED_OTHER &&
        (had == int(PriorityGrant::RealtimeKit) || had == int(PriorityGrant::Limits))) {
        if (had == int(PriorityGrant::RealtimeKit)) {
            keptDown_ = true;
            downLack_ = OwnerPriorityLack::TakenBack;
        }
        Note(turn_, PriorityGrant::None, false, SCHED_OTHER, OwnerPriorityLack::TakenBack);
    }
}

bool TimingThread::WorthKeeping() const
{
    // What the service gave it stays with it; nothing else needs this thread.
    return keptDown_ || ThreadPolicy(ThisThreadId()) == SCHED_RR ||
           (ask_ && ask_->Answer() == RealtimeKitAnswer::Pending);
}

// A parked thread, or a new one, given the work; the work's `taken` says when it has
// its priority.
void HandToTimingThread(TimingWork work)
{
    std::shared_ptr<TimingThread> thread;
    uint64_t generation = 0;
    {
        std::lock_guard lock(g_keptMutex);
        generation = g_generation;
        if (!g_parked.empty()) {
            thread = g_parked.back();
            g_parked.pop_back();
        } else {
            ++g_timingThreads;
        }
    }
    if (thread) {
        thread->Give(std::move(work));
        return;
    }
    thread = std::make_shared<TimingThread>();
    thread->Start(std::move(work), generation);
}

// Ends the parked threads; those that run end as their run does (tests).
void EndTimingThreads()
{
    std::vector<std::shared_ptr<TimingThread>> parked;
    {
        std::lock_guard lock(g_keptMutex);
        ++g_generation;
        parked.swap(g_parked);
        g_timingThreads -= int(parked.size());
    }
    for (const std::shared_ptr<TimingThread>& thread : parked)
        thread->End();
}
}  // namespace

void OwnerThread::join()
{
    if (join_)
        std::exchange(join_, {})();
}

OwnerThread StartOwnerThread(const char* name, std::function<void()> run)
{
    TimingWork work;
    work.run = std::move(run);
    work.name = name;
    work.taken = std::make_shared<HandOver<RealtimeKitTicket>>();
    work.done = std::make_shared<HandOver<bool>>();
    auto taken = work.taken;
    auto done = work.done;
    HandToTimingThread(std::move(work));
    // The system's part only: the service's answer is never waited for here.
    taken->Take();
    return OwnerThread([done] { done->Take(); });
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

uint64_t OwnerGrants()
{
    return g_ownerGrants.load();
}

uint64_t OwnerAsks()
{
    return g_ownerAsks.load();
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
    if (!Clock().Sleeps())
        return LastOwnerPriority();
    // The thread kept for the next owner asks again where it lacks the priority and may
    // have it; where none is kept and nothing was ever asked, a thread that asks as an
    // owner would, kept where its grant (or its answer) is for the next owner, so that
    // a grant lands on the thread that will time. Nothing waits for the answer beyond
    // the budget. Where no thread is kept (the system's class, a refusal, no service) or
    // an owner runs, what the last one had is the answer: the next owner asks the same.
    {
        std::lock_guard lock(g_keptMutex);
        if (g_parked.empty() && (g_timingThreads > 0 || g_lastOwnerPriority.load() >= 0))
            return LastOwnerPriority();
    }
    TimingWork work;
    work.taken = std::make_shared<HandOver<RealtimeKitTicket>>();
    auto taken = work.taken;
    HandToTimingThread(std::move(work));
    if (const RealtimeKitTicket answer = taken->Take())
        answer->WaitWithinBudget();
    return LastOwnerPriority();
}

void NoteOwnerDemoted()
{
    t_demotedFrom = g_lastOwnerPriority.load();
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
    if (grant && *grant != PriorityGrant::None) {
        g_ownerHadRealTime.store(true);
        g_ownerGrants.fetch_add(1);
    }
    if (!grant) {
        g_ownerHadRealTime.store(false);
        t_demotedFrom = -1;
        EndTimingThreads();
    }
}
