#include "track/board_owner.h"

#include "core/session_clock.h"
#include "core/shared.h"
#include "platform/clock.h"
#include "platform/priority.h"
#include "track/registers.h"

#include <algorithm>
#include <utility>

namespace {
bool ownerForSimulatedBoards = false;

// The bus the register functions reach now, and whether a test replaced it.
RegisterBus* ReplacedBus()
{
    return PciOpen ? PciBusOverride() : IsaBusOverride();
}
}  // namespace

bool BoardOwnerWanted()
{
    if (UsbInUse)
        return false;
    return ReplacedBus() == nullptr || ownerForSimulatedBoards;
}

void SetBoardOwnerForSimulatedBoards(bool on)
{
    ownerForSimulatedBoards = on;
}

bool BoardOwnerForSimulatedBoards()
{
    return ownerForSimulatedBoards;
}

// ---- LaneEventQueue ----

LaneEventQueue::LaneEventQueue() : head_(new Block), tail_(head_)
{
    // Each block's events are written as it is made (LaneEvent's initialisers), so
    // its pages are in memory before the producer first fills it.
    for (std::size_t k = 1; k < kReadyBlocks; ++k) {
        Block* b = new Block;
        b->next.store(spare_, std::memory_order_relaxed);
        spare_ = b;
    }
    made_.store(kReadyBlocks, std::memory_order_relaxed);
}

LaneEventQueue::~LaneEventQueue()
{
    Free(head_);
    Free(spare_);
    Free(returned_.load(std::memory_order_acquire));
}

void LaneEventQueue::Free(Block* list)
{
    while (list) {
        Block* next = list->next.load(std::memory_order_relaxed);
        delete list;
        list = next;
    }
}

LaneEventQueue::Block* LaneEventQueue::Fresh()
{
    if (!spare_)
        spare_ = returned_.exchange(nullptr, std::memory_order_acquire);
    if (!spare_) {
        made_.fetch_add(1, std::memory_order_relaxed);
        return new Block;
    }
    Block* b = spare_;
    spare_ = b->next.load(std::memory_order_relaxed);
    b->filled.store(0, std::memory_order_relaxed);
    b->next.store(nullptr, std::memory_order_relaxed);
    return b;
}

void LaneEventQueue::Push(const LaneEvent& event)
{
    std::size_t n = tail_->filled.load(std::memory_order_relaxed);
    if (n == kBlock) {
        Block* fresh = Fresh();
        tail_->next.store(fresh, std::memory_order_release);
        tail_ = fresh;
        n = 0;
    }
    tail_->events[n] = event;
    tail_->filled.store(n + 1, std::memory_order_release);
}

bool LaneEventQueue::Pop(LaneEvent& event)
{
    if (taken_ == kBlock) {
        Block* next = head_->next.load(std::memory_order_acquire);
        if (!next)
            return false;
        // The emptied block goes back to the producer, which alone takes from the
        // returned list (all of it at once), so a plain push suffices.
        Block* done = head_;
        Block* top = returned_.load(std::memory_order_relaxed);
        do {
            done->next.store(top, std::memory_order_relaxed);
        } while (!returned_.compare_exchange_weak(top, done, std::memory_order_release,
                                                  std::memory_order_relaxed));
        head_ = next;
        taken_ = 0;
    }
    if (taken_ >= head_->filled.load(std::memory_order_acquire))
        return false;
    event = head_->events[taken_++];
    return true;
}

// ---- LaneLatches ----

void LaneLatches::Ask(const LapWatch& watch)
{
    if (watching_ || atWrite_)
        return;
    watch_ = watch;
    watch_.lanes = std::clamp(watch_.lanes, 0, 8);
    if (watch_.fromNextWrite)
        atWrite_ = true;
    else
        Begin();
}

void LaneLatches::AtWrite(int64_t writeCount)
{
    if (!atWrite_)
        return;
    watch_.zeroCount = writeCount;
    Begin();
}

void LaneLatches::Begin()
{
    for (int lane = 0; lane < watch_.lanes; ++lane) {
        latched_[lane] = watch_.latched[lane];
        deadlines_[lane] = watch_.deadlines[lane];
        if (latched_[lane])
            latchedMask_ = uint8_t(latchedMask_ | (1u << lane));
    }
    // The owner read the sensors before the watch, and reads on: the first read of the
    // watch has no span of its own, and its span is measured from then on.
    readsBefore_ = 0;
    holdSpan_ = watch_.frequency * kHoldMicros / 1'000'000;
    lateDoubtMicros_.fill(0);
    lateStopFrom_.fill(0);
    lastStopFrom_ = 0;
    lastStopTo_ = INT64_MIN;
    named_.fill(Named::No);
    namedStopFrom_.fill(0);
    fastestLapTenths_.fill(0);
    firstLapTenths_.fill(0);
    // (-2: a lane latched as the watch begins, whose first crossing came before it.)
    for (int lane = 0; lane < 8; ++lane)
        lastStampTenths_[lane] = latched_[lane] ? -2 : -1;
    lastStampLate_.fill(false);
    atWrite_ = false;
    watching_ = true;
}

int32_t LaneLatches::SessionMs(int64_t count) const
{
    return SessionMsFrom(count, watch_.zeroCount, watch_.frequency, watch_.offsetMs);
}

bool LaneLatches::Car(std::optional<uint8_t> byte, int lane, bool failedReadsAsCar) const
{
    if (!(seen_.load(std::memory_order_relaxed) & (1u << lane)))
        return false;
    if (!byte)
        return failedReadsAsCar;
    const bool bit = (*byte >> lane) & 1u;
    return watch_.pciMap ? bit : !bit;
}

int64_t LaneLatches::Micros(int64_t counts) const
{
    // (A suspend of days overflows 64 bits in microseconds x counts.)
    return watch_.frequency > 0 ? int64_t(__int128(counts) * 1'000'000 / watch_.frequency) : 0;
}

int32_t LaneLatches::ShortestLapTenths(int lane) const
{
    // A car may lap faster than it has so far in the race, but not by a quarter of its
    // fastest lap; and never faster than the lock-out, the shortest lap the race
    // accepts. Before its first whole lap, its first crossing timed from the green light
    // stands for its pace where the watch began there (a first lap, or the part of one
    // from the grid, which is shorter: never slower than the car); else the lock-out is
    // all there is.
    const int32_t fastest = fastestLapTenths_[lane] ? fastestLapTenths_[lane] : firstLapTenths_[lane];
    return std::max(watch_.lockoutTenths, int32_t(int64_t(fastest) * 3 / 4));
}

uint8_t LaneLatches::MayHaveLost(int64_t from, int64_t toNow, int64_t blind) const
{
    // A lane armed when the owner stopped reading takes one crossing: it loses one only
    // where its car can cross twice in what the reads left unseen, a span as long as
    // the shortest lap it can make at least (a read that stalled may have looked at
    // its sensors at the stall's start, so the span runs from the read before it). A
    // latched lane takes none until the owner has reset it after its lock-out: it may
    // have lost one only where the stop lasts past the moment at which its car could
    // first cross again, that shortest lap counted from its last crossing. A hold of a
    // few milliseconds costs no lane a crossing.
    //
    // A lane an earlier stop named is not named again for what lies in the lap that
    // stop named, unless this stop could have cost it a crossing on its own: named
    // while latched and latched since (the owner has not reset it yet), or named while
    // armed and not seen since (the span runs back into that stop), only a stop as
    // long as its shortest lap names it; where the lane's last crossing was the first
    // after the stop that named it while armed, a second crossing that could have come
    // only because that one came early in the stop lies in that stop's lap, so the
    // shortest lap counts from its stamp.
    const int64_t blindTenths = Micros(blind) / 100;
    const int64_t gapTenths = Micros(toNow) / 100;
    const int64_t endTenths = int64_t(SessionMs(from)) * 10 + gapTenths;
    uint8_t lost = 0;
    for (int lane = 0; lane < watch_.lanes; ++lane) {
        if (!(seen_.load(std::memory_order_relaxed) & (1u << lane)))
            continue;
        const int64_t shortest = ShortestLapTenths(lane);
        bool may = false;
        if (latched_[lane]) {
            // A lane latched from the green light, before its car's first crossing,
            // holds at most a car on the line: it loses a crossing only as an armed
            // lane would.
            const bool fromTheGreen = lastStampTenths_[lane] == -2 && watch_.offsetMs == 0;
            // The lock-out counts from the last crossing (its earliest moment, for a
            // late one).
            const int64_t crossedTenths = named_[lane] == Named::FromFirstAfter
                                              ? int64_t(lastStampTenths_[lane])
                                              : int64_t(deadlines_[lane]) - watch_.lockoutTenths;
            may = fromTheGreen ? blindTenths >= shortest : endTenths > crossedTenths + shortest;
            may = may && (named_[lane] != Named::Latched || gapTenths >= shortest);
        } else {
            may = blindTenths >= shortest && (named_[lane] != Named::Armed || gapTenths >= shortest);
        }
        if (may)
            lost = uint8_t(lost | (1u << lane));
    }
    return lost;
}

void LaneLatches::NoteNamed(uint8_t lanes, int64_t stopFrom)
{
    for (int lane = 0; lane < watch_.lanes; ++lane) {
        if (!(lanes & (1u << lane)))
            continue;
        named_[lane] = latched_[lane] ? Named::Latched : Named::Armed;
        namedStopFrom_[lane] = stopFrom;
    }
}

void LaneLatches::Stamp(std::optional<uint8_t> byte, int64_t now, int64_t before)
{
    // A failed read shows no car: the latch keeps the crossing for the next read, and
    // the span goes on from the reads before.
    if (!byte)
        return;
    // A suspend of the machine counts whole (the counter stood still meanwhile): one
    // look at the clock's suspended time a read.
    const int64_t suspended = Clock().SuspendedCount();
    // The gap since the read before: a stop of the timing where it is long.
    int64_t gap = readsBefore_ ? now - lastRead_ + suspended - lastSuspended_ : 0;
    int64_t stopFrom = lastRead_;
    int64_t blind = gap;
    if (before == kReadBefore) {
        // What this read shows new happened after the read before looked at the
        // sensors, which it did at some moment from its own start on: after the read
        // before it had ended. (A read that stalled looked at any moment of the stall.)
        if (readsBefore_ >= 2) {
            before = secondLastRead_;
            blind = now - before + suspended - secondLastSuspended_;
        } else {
            before = readsBefore_ ? lastRead_ : now;
        }
    } else if (readsBefore_) {
        // The caller knows: what the byte shows happened after `before`.
        blind = now - before + suspended - lastSuspended_;
        stopFrom = before;
        gap = blind;
    } else {
        before = now;
    }
    readsBefore_ = std::min(readsBefore_ + 1, 2);
    secondLastRead_ = lastRead_;
    secondLastSuspended_ = lastSuspended_;
    lastRead_ = now;
    lastSuspended_ = suspended;
    // (The first read of the watch has no span: the owner read before it too.)
    // A long gap between two reads is a stop, from the read before it (which lies
    // within the span of the crossings this read and the next one see). It is told as
    // long as the span its reads left unseen, the doubt of the laps across it. One
    // whose span begins within the latest stop's (a read that stalled, then a gap) is
    // that stop found again, told as long as the longer.
    if (gap > holdSpan_) {
        const uint8_t lost = MayHaveLost(stopFrom, gap, blind);
        if (lastStopTo_ > before)
            stopFrom = lastStopFrom_;
        Queue({LaneEvent::Kind::Stopped, -1, now, stopFrom, blind, Micros(blind), lost, stopFrom});
        NoteNamed(lost, stopFrom);
        lastStopFrom_ = stopFrom;
        lastStopTo_ = now;
    }
    const bool late = blind > holdSpan_;
    const int64_t doubtMicros = Micros(blind);
    // The stop a late stamp's doubt comes from: the latest one, where its span reaches
    // into the crossing's.
    const int64_t ownStop = lastStopTo_ > before ? lastStopFrom_ : before;
    for (int lane = 0; lane < watch_.lanes; ++lane) {
        if (latched_[lane] || !Car(byte, lane, false))
            continue;
        const int32_t stampTenths = int32_t(int64_t(SessionMs(now)) * 10);
        // A car seen within the lock-out of a late stamp may be that same car: it has
        // that stamp's doubt, and its stop, where that doubt is the larger.
        const bool afterLate = lateDoubtMicros_[lane] && stampTenths <= lateUntil_[lane];
        const bool lateDoubt = afterLate && lateDoubtMicros_[lane] > doubtMicros;
        const LaneEvent crossing{LaneEvent::Kind::Crossing, lane, now, before, blind,
                                 lateDoubt ? lateDoubtMicros_[lane] : doubtMicros, 0,
                                 lateDoubt ? lateStopFrom_[lane] : ownStop, doubtMicros};
        Queue(crossing);
        latched_[lane] = true;
        latchedMask_ = uint8_t(latchedMask_ | (1u << lane));
        // After a stop the lock-out counts from the earliest moment the crossing can
        // have happened: counted from its late stamp, it could drop the car's next
        // real crossing.
        const int32_t fromTenths = late ? int32_t(int64_t(SessionMs(before)) * 10) : stampTenths;
        deadlines_[lane] = fromTenths + watch_.lockoutTenths;
        lateDoubtMicros_[lane] = late || afterLate ? crossing.doubtMicros : 0;
        lateStopFrom_[lane] = crossing.stopFrom;
        lateUntil_[lane] = stampTenths + watch_.lockoutTenths;
        // The lap a stop named ends here, or (named while armed, this crossing late from
        // that stop) begins here.
        const bool fromNamedStop = named_[lane] == Named::Armed && crossing.stopFrom == namedStopFrom_[lane];
        named_[lane] = fromNamedStop ? Named::FromFirstAfter : Named::No;
        // The lane's fastest lap so far, from two stamps that were no stops: a busy
        // machine's hold of some milliseconds moves a lap of a second or more too little
        // to matter against the quarter's margin (ShortestLapTenths).
        const bool thisLate = crossing.doubtMicros > kPaceDoubtMicros;
        if (lastStampTenths_[lane] >= 0 && !thisLate && !lastStampLate_[lane]) {
            const int32_t lap = stampTenths - lastStampTenths_[lane];
            if (lap > 0 && (fastestLapTenths_[lane] == 0 || lap < fastestLapTenths_[lane]))
                fastestLapTenths_[lane] = lap;
        } else if (lastStampTenths_[lane] == -1 && !thisLate && watch_.offsetMs == 0) {
            firstLapTenths_[lane] = stampTenths;
        }
        lastStampTenths_[lane] = stampTenths;
        lastStampLate_[lane] = thisLate;
    }
}

void LaneLatches::Queue(const LaneEvent& event)
{
    events_.Push(event);
    queued_.Wake();
}

void LaneLatches::Settle(int lane, std::optional<uint8_t> byte, int64_t resetAt, int64_t readAt)
{
    // A clear sensor re-arms the lane; a car still there (or a failed read) holds it
    // a little longer. But where the timing stopped between the reset and the read
    // after it, a car the read shows may have crossed meanwhile, its latch set again
    // after the reset: the lane is re-armed at the reset, and the car is stamped as a
    // crossing of that read (the stop lies in its span).
    const bool stoppedSinceReset = readAt - resetAt > holdSpan_ && byte;
    if (Car(byte, lane, true) && !stoppedSinceReset) {
        deadlines_[lane] += watch_.extensionTenths;
    } else {
        latched_[lane] = false;
        latchedMask_ = uint8_t(latchedMask_ & ~(1u << lane));
        Queue({LaneEvent::Kind::Rearmed, lane, readAt});
    }
    // Other lanes' cars seen by this read are stamped with it.
    Stamp(byte, readAt);
}

// ---- LapOwner ----

void LapOwner::WatchLaps(const LapWatch& watch)
{
    if (watchAsked_)
        return;
    AskWatch(watch);
    watchAsked_ = true;
}

// ---- BoardOwner ----

BoardOwner::BoardOwner(std::size_t sensorOffset)
    : board_(PciOpen ? PciBus() : IsaBus()),
      replacedOverride_(ReplacedBus()),
      pci_(PciOpen != kFalse),
      sensorOffset_(sensorOffset),
      length_(board_.RegionLength()),
      lightOffset_(LightRegister > 0 ? LightRegister : -1),
      lampOffset_(PciRegisterMap == kTrue && LeaderRegister > 0 ? LeaderRegister : -1)
{
    // The first reading is taken before anyone asks for one.
    if (sensorOffset_ < length_)
        ReadBoard(sensorOffset_);
    if (pci_)
        SetPciBus(this);
    else
        SetIsaBus(this);
    thread_ = StartOwnerThread("board owner", [this] { Run(); });
}

BoardOwner::~BoardOwner()
{
    stop_.store(true, std::memory_order_relaxed);
    askWake_.Wake();
    thread_.join();
    if (pci_)
        SetPciBus(replacedOverride_);
    else
        SetIsaBus(replacedOverride_);
}

SensorReading BoardOwner::Latest() const
{
    SensorReading r;
    for (;;) {
        const uint32_t before = seq_.load(std::memory_order_acquire);
        if (before & 1u) {
            std::this_thread::yield();
            continue;
        }
        // Acquire loads: a value of a write that had begun keeps the second look at
        // seq_ after it, and that look then sees the write's odd value (or later).
        const int byte = byte_.load(std::memory_order_acquire);
        r.byte = byte < 0 ? std::nullopt : std::optional<uint8_t>(uint8_t(byte));
        r.readCount = readCount_.load(std::memory_order_acquire);
        for (int bit = 0; bit < 8; ++bit)
            r.since[bit] = since_[bit].load(std::memory_order_acquire);
        r.reads = reads_.load(std::memory_order_acquire);
        if (seq_.load(std::memory_order_relaxed) == before)
            return r;
    }
}

void BoardOwner::Publish(std::optional<uint8_t> byte, int64_t now)
{
    const int value = byte ? int(*byte) : -1;
    const uint32_t seq = seq_.load(std::memory_order_relaxed);
    seq_.store(seq + 1, std::memory_order_relaxed);
    // Release stores: a reader that sees any of them sees the odd seq_ before it. (No
    // fences: ThreadSanitizer checks this order; on x86 the code is the same.)
    if (value != lastByte_) {
        for (int bit = 0; bit < 8; ++bit) {
            const int mask = 1 << bit;
            // A failed read breaks every bit's run: the next byte read starts them afresh.
            if (value < 0 || lastByte_ < 0 || ((value ^ lastByte_) & mask))
                since_[bit].store(now, std::memory_order_release);
        }
        byte_.store(value, std::memory_order_release);
        lastByte_ = value;
    }
    readCount_.store(now, std::memory_order_release);
    reads_.store(reads_.load(std::memory_order_relaxed) + 1, std::memory_order_release);
    seq_.store(seq + 2, std::memory_order_release);
}

std::optional<uint8_t> BoardOwner::ReadBoard(std::size_t offset)
{
    const std::optional<uint8_t> byte = board_.ReadByte(offset);
    if (offset != sensorOffset_)
        return byte;
    const int64_t now = Clock().Counter();
    Publish(byte, now);
    if (latches_.Watching())
        latches_.Stamp(byte, now);
    return byte;
}

void BoardOwner::Rearm()
{
    latches_.Rearm(
        [this](int lane) {
            // Reset the lane's channel, then read.
            if (std::size_t(lane) < length_)
                board_.WriteByte(std::size_t(lane), 0);
            const std::optional<uint8_t> byte = board_.ReadByte(sensorOffset_);
            const int64_t now = Clock().Counter();
            Publish(byte, now);
            return std::pair{byte, now};
        },
        // A run that has lasted long leaves the other lanes to the next read.
        [this] { return !pacer_.Long(Clock().Counter()); });
}

void BoardOwner::Serve(Slot asked)
{
    if (asked == Slot::Read) {
        answer_ = ReadBoard(askOffset_);
    } else if (asked == Slot::Write) {
        // Stamped as the board has the byte: a write that takes a while to reach the
        // board (a bus that answers late) starts nothing before it is there.
        board_.WriteByte(askOffset_, dark_ && LightOrLamp(askOffset_) ? uint8_t(0) : askValue_);
        const int64_t written = Clock().Counter();
        writeCount_.store(written, std::memory_order_relaxed);
        latches_.AtWrite(written);
    } else {
        latches_.Ask(*askWatch_);
    }
    slot_.store(Slot::Done, std::memory_order_release);
}

void BoardOwner::Run()
{
    // The owner has its priority (StartOwnerThread): it lives from the start signal
    // on, before the loop raises its own.
    // The sensor register is read at due, due + period, ... on the clock, the thread
    // asleep between two reads unless the program asks for an access. A read that
    // comes late (the machine took the processor away) is made at once, and the
    // period goes on from its end. Asks that keep coming are served one after another
    // for a short run only (OwnerPacer): then the owner makes its read if it is due and
    // rests until the next one, even while an ask waits. On a clock that cannot sleep
    // (a test's) every turn reads, and the clock is read for nothing else.
    pacer_.Begin();
    const bool sleeps = pacer_.ClockSleeps();
    const int64_t period = kReadPeriodNanos * Clock().Frequency() / 1'000'000'000;
    int64_t due = sleeps ? Clock().Counter() : 0;
    while (!stop_.load(std::memory_order_relaxed)) {
        pacer_.HeedWarning();
        HeedEnd();
        const Slot asked = slot_.load(std::memory_order_acquire);
        const bool ask = asked == Slot::Read || asked == Slot::Write || asked == Slot::Watch;
        if (ask) {
            Serve(asked);
            if (!sleeps || !pacer_.Long(Clock().Counter()))
                continue;
        } else if (!sleeps) {
            ReadSensors();
            continue;
        }
        int64_t now = Clock().Counter();
        if (now >= due) {
            ReadSensors();
            due += period;
            // A read that came late, or that took longer than the period (a bus that
            // answers slowly), sets the next one a period after it ends: the thread
            // sleeps between any two reads.
            now = Clock().Counter();
            if (due <= now)
                due = now + period;
        }
        if (ask || pacer_.Long(now)) {
            pacer_.Rest(due);
            continue;
        }
        bool slept = false;
        askWake_.SleepUntil(due, &slept);
        if (slept)
            pacer_.Slept(now, Clock().Counter());
    }
    HeedEnd();
}

bool BoardOwner::LightOrLamp(std::size_t offset) const
{
    return int(offset) == lightOffset_ || int(offset) == lampOffset_;
}

void BoardOwner::HeedEnd()
{
    if (dark_ || !EndLightsOutAsked())
        return;
    dark_ = true;
    for (const int offset : {lightOffset_, lampOffset_})
        if (offset >= 0 && std::size_t(offset) < length_)
            board_.WriteByte(std::size_t(offset), 0);
    NoteEndLightsOut();
}

void BoardOwner::ReadSensors()
{
    if (sensorOffset_ >= length_)
        return;
    ReadBoard(sensorOffset_);
    if (latches_.Watching())
        Rearm();
}

void BoardOwner::Ask(Slot kind, std::size_t offset, uint8_t value)
{
    askOffset_ = offset;
    askValue_ = value;
    AskOwner(slot_, kind, askWake_);
}

void BoardOwner::AskWatch(const LapWatch& watch)
{
    askWatch_ = &watch;
    Ask(Slot::Watch, 0, 0);
    askWatch_ = nullptr;
}

std::optional<uint8_t> BoardOwner::ReadByte(std::size_t offset)
{
    Ask(Slot::Read, offset, 0);
    return answer_;
}

void BoardOwner::WriteByte(std::size_t offset, uint8_t value)
{
    Ask(Slot::Write, offset, value);
}
