// What a race knows of the moments its lap timing could not see: the stops the board's
// owner found between two of its reads (the program stopped, starved or suspended, a
// read that stalled), the lanes each may have cost a crossing or left with a lap that
// is not sure, and the director's message about them. No window: the race engine
// notes, the race window shows.
#pragma once

#include <QString>
#include <cstdint>
#include <vector>

struct TimingStop {
    int64_t fromCount = 0;  // the owner's read before the stop (Clock() counts)
    int32_t atMs = 0;       // the session clock at that read
    int64_t lengthMicros = 0;
    uint8_t lanes = 0;      // bit n-1: lane n may have lost a crossing or has a lap not sure
};

class TimingStops {
public:
    void Clear() { stops_.clear(); }
    // Whether a stop cost a lane a crossing or a sure lap (a stop that cost none
    // changed nothing the race stores, and is not told).
    bool Told() const { return !Message().isEmpty(); }
    const std::vector<TimingStop>& Stops() const { return stops_; }

    // A stop the owner found: from the read at fromCount (session clock atMs) for
    // lengthMicros. A stop found again from the same read (reports that waited in a
    // module's queue through it) is the same stop, as long as the longest finding.
    // Returns the stop.
    TimingStop& Note(int64_t fromCount, int32_t atMs, int64_t lengthMicros);
    // The latest stop that began within the counts from .. to (a crossing's span);
    // nullptr when none did.
    const TimingStop* Within(int64_t from, int64_t to) const;
    // Lanes (bit n-1: lane n) the stop from fromCount may have cost a crossing or left
    // with a lap that is not sure. False when they were named already.
    bool AddLanes(int64_t fromCount, uint8_t lanes);
    // Lanes the stop may have cost a crossing: those whose latch could not take one
    // for some moment of it. A lane armed at its start takes one crossing, so it loses
    // one only where the car can cross twice, in a stop as long as the lock-out at
    // least; a latched lane takes none until its lock-out has passed and the owner has
    // reset it, so any stop that lasts past that deadline may have cost it one.
    // latched and deadlines per lane (session ms x 10), lanes 0 .. lanes-1 in mask.
    static uint8_t LanesThatMayHaveLost(const TimingStop& stop, int32_t lockoutTenths, uint8_t inRace,
                                        const bool* latched, const int32_t* deadlines, int lanes);

    // The director's message: one sentence a stop that named lanes, e.g. "The lap
    // timing stopped for 3.0 s at race time 5.2 s: lanes 1, 2 and 4 may have lost a
    // crossing or have a lap that is not sure (marked ?). Laps may be missing;
    // positions follow the laps as counted." (a stop of a few milliseconds "for under
    // 0.1 s"). Empty without such a stop.
    QString Message() const;
    static QString StopText(const TimingStop& stop);

private:
    TimingStop* Find(int64_t fromCount);
    std::vector<TimingStop> stops_;
};

// Lanes in bit order as "lane 2", "lanes 1 and 3", "lanes 1, 2 and 4".
QString LaneListText(uint8_t lanes);
