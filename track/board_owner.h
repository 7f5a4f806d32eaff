// The owner of a register board while a session runs: one thread that alone reads
// and writes the board. Between the program's own accesses it reads the sensor
// register over and over, and for each sensor bit it keeps the clock reading of the
// first read that saw the bit's present value.
//
// Once it watches the laps (WatchLaps), the owner also keeps each lane's latch: a car
// seen on an armed lane is a crossing, queued with the clock reading of the read that
// saw it, and the lane stays latched until its lock-out has passed; then the owner
// resets the lane's channel, reads the sensors and re-arms the lane when it reads
// clear (else the lock-out is extended and the test made again later). The race loop
// takes the crossings and re-arms from the queue in the order they happened, however
// long it was away (drawing, or waiting for the window system): no crossing waits for
// the loop, and none is dropped.
//
// The owner reads the sensor register at a steady period (kReadPeriodNanos), sleeping
// to absolute times between reads, and answers the program's accesses as they come:
// on the machine's clock it never spins, and however slow the board's accesses and
// however many asks wait, it sleeps at least once every few milliseconds (OwnerPacer).
// It asks for real-time priority where the system grants it.
//
// At an end signal the owner puts the start lights and the leader lamps out at its
// next turn, off the window thread (EndLightsOwner), and from then on writes them 0
// whatever the program asks.
//
// While an owner lives it stands in place of the board's bus: every register access
// of the program goes to the owner thread, is made there in the order asked, and the
// caller waits for it, so a channel reset and the read after it reach the board as
// before. Reads of the sensor register asked for by the program count as the owner's
// own reads too.
#pragma once

#include "platform/clock.h"
#include "platform/end_signals.h"
#include "platform/priority.h"
#include "track/owner_priority.h"
#include "track/register_bus.h"

#include <array>
#include <atomic>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <thread>

// The latest read of the sensor register and when each bit took its present value.
struct SensorReading {
    std::optional<uint8_t> byte;       // as read; empty when the read failed
    int64_t readCount = 0;             // Clock().Counter() just after the read
    std::array<int64_t, 8> since{};    // per bit: the counter of the first read that saw its value
    uint64_t reads = 0;                // reads of the sensor register so far
};

// What the owner saw of a lane, in the order it saw it. A crossing happened between
// the moment the read before looked at the sensors without it and the read that saw
// it (count); the read before looked at some moment from its own start, which came
// after the read before it had ended (after). That span is the crossing's doubt: its
// stamp is late by at most that much, a fraction of a millisecond where the owner reads
// at its period, a few milliseconds where a busy machine held it, seconds where the
// program stopped or starved, the machine suspended, or a read stalled. A crossing the
// owner saw within the lock-out of a late stamp may be that same car: it carries the
// late stamp's doubt too. A span of more than kHoldMicros between two reads is also
// queued on its own (Stopped, lane -1: after the read before the gap, which names the
// stop, count the read after it, blind and doubtMicros the span the reads around it
// left unseen, as a crossing's doubt is measured, a read that stalled included), ahead
// of the crossings its last read saw, with the lanes that may have lost a crossing in
// it, so the director can be told even where no crossing was seen (a latch that held
// one while a second came). A stop whose span begins within the span of the stop
// before it is that stop found again: the same `after`.
struct LaneEvent {
    enum class Kind : uint8_t { Crossing, Rearmed, Stopped };
    Kind kind = Kind::Crossing;
    int lane = 0;       // slot: 0 is lane 1
    int64_t count = 0;  // Clock().Counter() just after the read that saw it
    int64_t after = 0;  // a crossing or a stop: Clock().Counter() just after the read before
    int64_t blind = 0;  // counts from that read to this one, the machine's suspends included
    // A crossing: how late its stamp may be; a stop: its length. (For a crossing seen
    // within the lock-out of a late stamp, that stamp's doubt where it is the larger:
    // it may be that same car still, so the lap it ends is as far off.)
    int64_t doubtMicros = 0;
    // A stop: the lanes (bit 0 lane 1) whose latch could have lost a crossing in it.
    uint8_t mayHaveLost = 0;
    // A crossing: the stop its doubt comes from, named by that stop's `after` (the
    // latest stop queued, where that stop's span reaches into the crossing's, else the
    // span's start); for a crossing whose doubt is that of a late stamp within whose
    // lock-out it came, that stamp's stop.
    int64_t stopFrom = 0;
    // A crossing: how late its own stamp may be, the span its own reads left unseen:
    // the doubt of the lap it begins. Below doubtMicros only for a crossing within the
    // lock-out of a late stamp, whose own reads saw it at once: the lap from it is
    // timed by two stamps of its own, and holds nothing of that stamp's doubt.
    int64_t ownDoubtMicros = 0;
};

// The longest span between two reads of the sensors that is no hold of the owner. It
// reads every quarter of a millisecond; a busy machine delays a real-time thread's
// wake-up by a time slice or two now and then (the stamp table counts those of over
// 2 ms in tens a minute at worst, over 5 ms a few times a minute). A longer span is
// queued as a stop, so the race can judge which lanes it may have cost a crossing.
// Whether it makes a lap unfit to be a figure is the race's judgement, by the lap's
// doubt.
constexpr int64_t kHoldMicros = 5000;

// The largest doubt of a crossing's stamp that still times the car's pace: the lap it
// bounds is at most this far off, well inside the quarter of a lap by which a car is
// held able to lap faster than it has.
constexpr int64_t kPaceDoubtMicros = 100'000;

// An unbounded queue of lane events from one producer thread to one consumer thread.
// It holds a whole session's events if nobody takes them, and the producer never
// waits for the consumer. The producer takes no lock and, in a session, allocates
// nothing: kReadyBlocks blocks are made and written through (every page touched) when
// the queue is made, and a block the consumer has emptied goes back to the producer
// to be filled again. Only a consumer that leaves more than kReadyBlocks blocks
// untaken makes the producer allocate another.
class LaneEventQueue {
public:
    LaneEventQueue();
    ~LaneEventQueue();
    LaneEventQueue(const LaneEventQueue&) = delete;
    LaneEventQueue& operator=(const LaneEventQueue&) = delete;

    void Push(const LaneEvent& event);  // producer only
    bool Pop(LaneEvent& event);         // consumer only: false when empty

    // Blocks allocated since the queue was made (the ready ones included).
    std::size_t BlocksMade() const { return made_.load(std::memory_order_relaxed); }

    static constexpr std::size_t kBlock = 1024;
    static constexpr std::size_t kReadyBlocks = 8;

private:
    struct Block {
        std::array<LaneEvent, kBlock> events;
        std::atomic<std::size_t> filled{0};
        std::atomic<Block*> next{nullptr};
    };
    Block* Fresh();  // producer: an empty block, allocated only when none is left
    static void Free(Block* list);

    Block* head_;            // consumer's block
    std::size_t taken_ = 0;  // events taken from head_
    Block* tail_;            // producer's block
    Block* spare_ = nullptr;                 // producer's empty blocks, linked by next
    std::atomic<Block*> returned_{nullptr};  // emptied by the consumer, for the producer
    std::atomic<std::size_t> made_{0};
};

// How the owner keeps the lanes' latches: the session clock it stamps with, the
// lock-out, and each lane's state when the watch begins.
struct LapWatch {
    bool pciMap = true;         // sensor bit set means a car (the PCI card); else bit clear
    int lanes = 0;              // lanes in use: slots 0 .. lanes-1
    int64_t zeroCount = 0;      // the session clock: counter at its zero,
    int64_t frequency = 0;      // counts per second,
    int32_t offsetMs = 0;       // and session time run before the zero
    int32_t lockoutTenths = 0;  // minimum lap, tenths of a millisecond
    int32_t extensionTenths = 50;  // the lock-out's extension while a car stays on the sensor
    std::array<bool, 8> latched{};          // lanes latched when the watch begins
    std::array<int32_t, 8> deadlines{};     // their lock-out deadlines, session ms x 10
    // The watch begins with the next write made for the program (the green light), on
    // a clock whose zero is the owner's reading just after the board took that write.
    bool fromNextWrite = false;
};

// The lanes' latches as an owner thread keeps them: a car seen on an armed lane is a
// crossing, queued with the clock reading of the read that saw it, and the lane stays
// latched until its lock-out has passed; then the owner resets the lane's channel,
// reads the sensors and re-arms the lane when it reads clear (else the lock-out is
// extended and the test made again later). The watch's map tells which value of a
// sensor bit is a car; an empty byte is a failed read.
// Everything but SetLanesSeen and TakeEvent is for the owner thread alone.
class LaneLatches {
public:
    // Begins the watch now, or (fromNextWrite) at the next AtWrite.
    void Ask(const LapWatch& watch);
    // The owner's clock just after the board took a write of the program's: a watch
    // that waits for it begins on a clock whose zero is this reading.
    void AtWrite(int64_t writeCount);
    bool Watching() const { return watching_; }
    // Queues a crossing for each armed lane in use whose car the byte shows. `before`
    // is the latest moment at which the sensors were seen without those crossings:
    // kReadBefore for the latches' own record of the read before (a board's register,
    // read at will); a module whose reports may wait in a queue says when it last
    // found that queue empty. A span longer than kHoldMicros is a stop.
    static constexpr int64_t kReadBefore = INT64_MIN;
    void Stamp(std::optional<uint8_t> byte, int64_t now, int64_t before = kReadBefore);
    // Each latched lane whose lock-out has passed at the clock's present reading (read
    // only when a lane is latched):
    // resetAndRead(lane) resets its channel and reads the sensors, giving the byte and
    // the clock just after the read; a clear lane is re-armed, a car still there (or a
    // failed read) extends its lock-out. Cars of other lanes in that byte are stamped.
    // After the first lane, goOn() false leaves the others latched for a later call (an
    // owner whose run has lasted long enough).
    template <class ResetAndRead, class GoOn>
    void Rearm(ResetAndRead&& resetAndRead, GoOn&& goOn);
    template <class ResetAndRead>
    void Rearm(ResetAndRead&& resetAndRead)
    {
        Rearm(resetAndRead, [] { return true; });
    }

    // Sleeps the consumer until an event is queued or the clock reaches the count,
    // whichever comes first; an event queued since the last sleep returns at once.
    bool SleepUntilEvent(int64_t count) { return queued_.SleepUntil(count); }

    // Lanes whose bit is clear are not seen (a finished lane released from the race);
    // a latched one is still re-armed once its lock-out has passed.
    void SetLanesSeen(uint8_t mask) { seen_.store(mask, std::memory_order_relaxed); }
    // The next event seen; false when there is none. For the one consumer thread.
    bool TakeEvent(LaneEvent& event) { return events_.Pop(event); }

private:
    void Begin();
    // resetAt: the clock before the lane's channel reset.
    void Settle(int lane, std::optional<uint8_t> byte, int64_t resetAt, int64_t readAt);
    int32_t SessionMs(int64_t count) const;
    bool Car(std::optional<uint8_t> byte, int lane, bool failedReadsAsCar) const;
    // The lanes whose latch could have lost a crossing in a stop from the read at
    // `from` to now (`toNow` counts later, the machine's suspends included), whose
    // reads left `blind` counts unseen; a lane already named by an earlier stop for
    // the lap such a loss would lie in is not named again.
    uint8_t MayHaveLost(int64_t from, int64_t toNow, int64_t blind) const;
    // Notes the lanes the stop from `stopFrom` named, as each stood (latched or armed).
    void NoteNamed(uint8_t lanes, int64_t stopFrom);
    // The shortest time in which the lane's car can lap (session ms x 10).
    int32_t ShortestLapTenths(int lane) const;
    int64_t Micros(int64_t counts) const;  // on the watch's clock
    void Queue(const LaneEvent& event);

    bool watching_ = false;
    // The last two reads that gave a byte (0 to 2 of them since the watch began), and
    // the machine's suspended time at each.
    int readsBefore_ = 0;
    int64_t lastRead_ = 0;
    int64_t lastSuspended_ = 0;
    int64_t secondLastRead_ = 0;
    int64_t secondLastSuspended_ = 0;
    int64_t holdSpan_ = 0;  // kHoldMicros in counts
    // The latest stop queued: its `after`, and the read that found it last (INT64_MIN:
    // none since the watch began).
    int64_t lastStopFrom_ = 0;
    int64_t lastStopTo_ = INT64_MIN;
    // Per lane, after a crossing whose stamp was late (its span a hold): the end
    // (session ms x 10) of the lock-out counted from that late stamp, its doubt and
    // its stop. A crossing seen before that end may be the same car still, so it has
    // that doubt too, from that stop.
    std::array<int32_t, 8> lateUntil_{};
    std::array<int64_t, 8> lateDoubtMicros_{};
    std::array<int64_t, 8> lateStopFrom_{};
    // Per lane, the lap that holds what the latest stop that named the lane may have
    // cost it: named while latched, the lap it was in, up to its next crossing (the
    // one lost came on the set latch); named while armed, the lap from its next
    // crossing (the first it made in the stop, held in the latch; the second lost),
    // which is the lap it is in once that crossing came late from that stop
    // (FromFirstAfter), up to the crossing after. And that stop (its `after`).
    enum class Named : uint8_t { No, Latched, Armed, FromFirstAfter };
    std::array<Named, 8> named_{};
    std::array<int64_t, 8> namedStopFrom_{};
    // Per lane, its fastest lap so far whose stamps were no holds (session ms x 10; 0:
    // none yet), its first crossing's stamp from the session's zero (0: none, or the
    // watch began after the zero), and its last crossing's stamp (-1: none yet) and
    // whether it was late.
    std::array<int32_t, 8> firstLapTenths_{};
    std::array<int32_t, 8> fastestLapTenths_{};
    std::array<int32_t, 8> lastStampTenths_{};
    std::array<bool, 8> lastStampLate_{};
    bool atWrite_ = false;
    LapWatch watch_;
    std::array<bool, 8> latched_{};
    std::array<int32_t, 8> deadlines_{};
    uint8_t latchedMask_ = 0;
    std::atomic<uint8_t> seen_{255};
    LaneEventQueue events_;
    ClockWake queued_;  // woken at each event queued
};

template <class ResetAndRead, class GoOn>
void LaneLatches::Rearm(ResetAndRead&& resetAndRead, GoOn&& goOn)
{
    if (!latchedMask_)
        return;
    int64_t resetAt = Clock().Counter();
    const int64_t nowTenths = int64_t(SessionMs(resetAt)) * 10;
    bool first = true;
    for (int lane = 0; lane < watch_.lanes; ++lane) {
        if (!latched_[lane] || nowTenths <= int64_t(deadlines_[lane]))
            continue;
        if (!first && !goOn())
            return;
        first = false;
        const auto [byte, readAt] = resetAndRead(lane);
        Settle(lane, byte, resetAt, readAt);
        resetAt = readAt;
    }
}

// Hands an ask to an owner thread through its slot, wakes the thread, and waits until
// it has marked the ask done, then frees the slot. The owner answers within one read
// of its board unless the machine took its processor away: then the asker gives its
// processor up too rather than spin against it.
template <class Slot>
void AskOwner(std::atomic<Slot>& slot, Slot kind, ClockWake& ownerWake)
{
    slot.store(kind, std::memory_order_release);
    ownerWake.Wake();
    for (int spins = 0; slot.load(std::memory_order_acquire) != Slot::Done; ++spins)
        if (spins > 200)
            std::this_thread::yield();
    slot.store(Slot::Idle, std::memory_order_relaxed);
}

// What the race loop has of an owner thread that keeps the lanes' latches.
class LapOwner {
public:
    virtual ~LapOwner() = default;
    // From now on (or from the next write, as the watch says) the owner keeps the
    // lanes' latches and queues their crossings. Made on the owner thread between two
    // of its reads; a second call changes nothing.
    void WatchLaps(const LapWatch& watch);
    bool WatchingLaps() const { return watchAsked_; }
    void SetLanesSeen(uint8_t mask) { latches_.SetLanesSeen(mask); }
    // The next event the owner saw; false when there is none.
    bool TakeEvent(LaneEvent& event) { return latches_.TakeEvent(event); }
    // Sleeps until the owner queues an event or the clock reaches the count, whichever
    // comes first (at once on a clock that cannot sleep).
    bool SleepUntilEvent(int64_t count) { return latches_.SleepUntilEvent(count); }

protected:
    // Hands the watch to the owner thread (latches_.Ask there) and waits for it.
    virtual void AskWatch(const LapWatch& watch) = 0;
    LaneLatches latches_;

private:
    bool watchAsked_ = false;  // the asking thread's own note
};

class BoardOwner final : public RegisterBus, public LapOwner {
public:
    // Takes over the bus the register functions reach now (the PCI card while it is
    // open, else the ISA board) and starts reading the sensor register at the offset.
    explicit BoardOwner(std::size_t sensorOffset);
    // Stops the thread and gives the board back to the register functions.
    ~BoardOwner() override;
    BoardOwner(const BoardOwner&) = delete;
    BoardOwner& operator=(const BoardOwner&) = delete;

    SensorReading Latest() const;

    // The period of the owner's reads of the sensor register.
    static constexpr int64_t kReadPeriodNanos = 250'000;

    // The register functions' accesses, made on the owner thread.
    std::size_t RegionLength() const override { return length_; }
    std::optional<uint8_t> ReadByte(std::size_t offset) override;
    void WriteByte(std::size_t offset, uint8_t value) override;
    // The owner thread's clock reading just after the board took the last write.
    int64_t LastWriteCount() const override { return writeCount_.load(std::memory_order_relaxed); }

    // Sleeps of the owner thread so far, and its longest run without one (OwnerPacer).
    uint64_t Sleeps() const { return pacer_.Sleeps(); }
    int64_t LongestAwakeNanos() const { return pacer_.LongestAwakeNanos(); }
    int64_t LongestAwakeProcessorNanos() const { return pacer_.LongestAwakeProcessorNanos(); }

protected:
    void AskWatch(const LapWatch& watch) override;

private:
    enum class Slot : int { Idle, Read, Write, Watch, Done };
    void Run();
    void Serve(Slot asked);
    std::optional<uint8_t> ReadBoard(std::size_t offset);
    void Publish(std::optional<uint8_t> byte, int64_t now);
    void Rearm();
    void ReadSensors();  // the owner's own read of the sensor register, then re-arms
    void Ask(Slot kind, std::size_t offset, uint8_t value);
    // At an end signal: the lights and lamps 0 (once), then dark_.
    void HeedEnd();
    bool LightOrLamp(std::size_t offset) const;

    RegisterBus& board_;
    RegisterBus* replacedOverride_;
    bool pci_;
    std::size_t sensorOffset_;
    std::size_t length_;

    std::atomic<Slot> slot_{Slot::Idle};
    ClockWake askWake_;  // cuts the owner's sleep short for an ask or the stop
    std::size_t askOffset_ = 0;
    uint8_t askValue_ = 0;
    const LapWatch* askWatch_ = nullptr;
    std::optional<uint8_t> answer_;
    std::atomic<int64_t> writeCount_{0};

    // The latest reading, published without a lock: the owner bumps seq_ to an odd
    // value, writes, and bumps it to even again; a reader retries across a write.
    std::atomic<uint32_t> seq_{0};
    std::atomic<int> byte_{-1};
    std::atomic<int64_t> readCount_{0};
    std::array<std::atomic<int64_t>, 8> since_{};
    std::atomic<uint64_t> reads_{0};
    int lastByte_ = -2;  // the owner's own copy: -1 a failed read, -2 none yet

    // The light and lamp registers (-1: none), taken as the owner was made; the
    // owner's note that it put them out for the program's end; its duty to do so, held
    // from before it takes the bus until it gave it back.
    int lightOffset_ = -1;
    int lampOffset_ = -1;
    bool dark_ = false;
    EndLightsOwner endLights_{askWake_};

    OwnerPacer pacer_;
    std::atomic<bool> stop_{false};
    OwnerThread thread_;
};

// Whether a session gives the board an owner thread: for the machine's own boards
// (a bus of the program's own), never for a simulated board that a test put in place,
// so a scripted race stays on one thread and runs the same every time. A test or a
// benchmark can let simulated boards have an owner too.
bool BoardOwnerWanted();
void SetBoardOwnerForSimulatedBoards(bool on);
bool BoardOwnerForSimulatedBoards();
