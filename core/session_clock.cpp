#include "core/session_clock.h"

#include "core/rounding.h"
#include "platform/clock.h"

int64_t PerfFrequency = 0;
int64_t ClockZeroCount = 0;
int64_t ClockNowCount = 0;
int32_t ClockOffsetMs = 0;
int32_t RunStartTick = 0;
int32_t RunEndMark = 0;
int32_t RaceClockMs = 0;

namespace {
// 32-bit additions and subtractions wrap as the counters they hold do.
int32_t Wrap32(int64_t value)
{
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(value)));
}
}  // namespace

int32_t SessionMsFrom(int64_t count, int64_t zeroCount, int64_t frequency, int32_t offsetMs)
{
    // Without a frequency ("&Online" refuses to race then) the counter adds nothing.
    const double counterMs =
        frequency > 0 ? double(count - zeroCount) / double(frequency) * 1000.0 : 0.0;
    return Wrap32(RoundToInt(counterMs) + int64_t(offsetMs));
}

int32_t SessionMsAt(int64_t count)
{
    return SessionMsFrom(count, ClockZeroCount, PerfFrequency, ClockOffsetMs);
}

int64_t CountAtNextSessionMs(int32_t ms)
{
    // The clock rounds: ms + 1 shows from half a millisecond past ms on (one count
    // more, as an exact half rounds to even).
    const int64_t run = Wrap32(int64_t(ms) - int64_t(ClockOffsetMs));
    return ClockZeroCount + (2 * run + 1) * PerfFrequency / 2000 + 1;
}

int32_t ElapsedMilliseconds()
{
    ClockNowCount = Clock().Counter();
    RaceClockMs = SessionMsAt(ClockNowCount);
    return RaceClockMs;
}

bool ReadPerfFrequency()
{
    ClockSource& clock = Clock();
    PerfFrequency = clock.HasCounter() ? clock.Frequency() : 0;
    return PerfFrequency != 0;
}

int64_t PerfCounterNow()
{
    return Clock().Counter();
}

int32_t TickCountNow()
{
    return static_cast<int32_t>(Clock().TickCount());
}

void ResetRunSegments()
{
    RunStartTick = 0;
    RunEndMark = 0;
}

void ZeroClockForStart()
{
    ClockOffsetMs = 0;
    ClockZeroCount = PerfCounterNow();
}

void BeginRunSegment()
{
    ClockOffsetMs = Wrap32(int64_t(RunEndMark) - int64_t(RunStartTick));
    RunStartTick = TickCountNow();
}

void MarkClockZero()
{
    ClockZeroCount = PerfCounterNow();
}

void MarkClockZeroAt(int64_t count)
{
    ClockZeroCount = count;
}

void EndRunSegment()
{
    RunEndMark = Wrap32(int64_t(ClockOffsetMs) + int64_t(TickCountNow()));
}
