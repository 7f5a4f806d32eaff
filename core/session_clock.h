// The session clock: whole milliseconds of the running session, read from the
// platform's high-resolution counter. It has no thread and no timer: the race
// engine sets its zero and offset and calls ElapsedMilliseconds when it needs
// the time. The counts are counter ticks; only their differences are used.
#pragma once

#include "core/shared.h"

#include <cstdint>

extern int64_t PerfFrequency;   // counts per second, read by "&Online" before each race window
extern int64_t ClockZeroCount;  // counter reading at the clock's zero
extern int64_t ClockNowCount;   // counter reading taken by the last ElapsedMilliseconds
extern int32_t ClockOffsetMs;   // session time already run before the zero was last set
extern int32_t RunStartTick;    // tick count when the run loop last started
extern int32_t RunEndMark;      // ClockOffsetMs + tick count when the run loop last ended
extern int32_t RaceClockMs;     // the session clock; written only by ElapsedMilliseconds

// Reads the counter, updates ClockNowCount and RaceClockMs and returns RaceClockMs:
// the counter time since ClockZeroCount rounded to whole milliseconds (halves to
// even) plus ClockOffsetMs.
int32_t ElapsedMilliseconds();
// The session clock at an earlier counter reading (a stamp taken by the board's
// owner thread), on the clock's present zero and offset.
int32_t SessionMsAt(int64_t count);
// The counter reading at which the session clock, showing ms now, has moved on to
// ms + 1, on the clock's present zero and offset (the run loop sleeps until then).
int64_t CountAtNextSessionMs(int32_t ms);
// The same on a clock given by its zero, frequency and offset (a copy the board's
// owner thread keeps, so it never reads the engine's variables).
int32_t SessionMsFrom(int64_t count, int64_t zeroCount, int64_t frequency, int32_t offsetMs);

// Reads the counter frequency into PerfFrequency; 0 (and false) when the machine
// has no high-resolution counter, in which case no race window may open.
bool ReadPerfFrequency();

// The counter and the millisecond tick count, as the engine stamps them.
int64_t PerfCounterNow();
int32_t TickCountNow();

// What the engine does with the clock at the moments that move it:
// preparation of a session: no run segment yet.
void ResetRunSegments();
// the start lights: the clock runs from 0 during the start sequence.
void ZeroClockForStart();
// each start of the run loop (first run or continue after a pause): carry the
// length of the earlier segments over; MarkClockZero follows just before the first pass.
void BeginRunSegment();
void MarkClockZero();
// The zero at a counter reading already taken (the write of the green light).
void MarkClockZeroAt(int64_t count);
// each end of the run loop (pause, abort, completion).
void EndRunSegment();

// The operating-system version tests reduce to constants on this platform: it is
// none of those systems, so nothing that depends on them ever happens.
inline constexpr Flag SystemIsWin98OrMe = kFalse;
inline constexpr Flag SystemIsWin2000 = kFalse;
inline constexpr Flag SystemIsWinXP = kFalse;
// Guards the PCI path against a system whose PCI driver does not work.
inline constexpr Flag SystemIsWin95 = kFalse;
