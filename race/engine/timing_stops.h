// What a race knows of the moments its lap timing could not see: the stops the board's
// owner found between two of its reads (the program stopped, starved or suspended, a
// read that stalled), the lanes each may have cost a crossing, the lanes whose laps
// across it are in too much doubt to be a figure, how precise the other laps were,
// and the director's notice about them. No window: the race engine notes, the race
// window shows.
#pragma once

#include "core/stamped_time.h"

#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <vector>

// A lap in doubt by more than kFigureDoubtMicros (core/stamped_time.h, where the bound
// is reasoned) stays in the lap table as counted, marked "?", but is no best, worst or
// fastest lap, no record (class or track: both are taken from the heat's best laps, and
// the stored format holds one best lap a driver-heat, so a tighter bound for records
// would store a best lap that could never be one), no captured lap. Laps kept as
// figures at normal priority are timed a little less finely, and the director is told
// how finely.

// A stop of at least this long is told on its own; shorter holds are told together.
constexpr int64_t kLongStopMicros = 100'000;

struct TimingStop {
    int64_t fromCount = 0;  // the owner's read before the stop (Clock() counts)
    int32_t atMs = 0;       // the session clock at that read
    int64_t lengthMicros = 0;
    uint8_t lost = 0;       // bit n-1: lane n may have lost a crossing in it
    uint8_t marked = 0;     // bit n-1: lane n has a lap across it that is no figure
    // bit n-1: lane n's lap across it, which may hold the crossing lost, is marked
    // (lostMarked), or has not ended yet (lostOpen)
    uint8_t lostMarked = 0;
    uint8_t lostOpen = 0;
    int64_t markedDoubtMicros = 0;  // the largest doubt of those laps
    // bit n-1: lane n's figure of that kind, built from a crossing in doubt over the
    // stop or counted over a crossing it may have cost, is set aside (no figure)
    uint8_t reactionAside = 0;
    uint8_t elapsedAside = 0;  // the elapsed time, and the lag with it
    uint8_t averageAside = 0;
    QString written;        // as last told on standard error
};

// The figures of a lane built from its stamps that a stop can set aside.
enum class FigureKind { Reaction, Elapsed, Average };

class TimingStops {
public:
    void Clear()
    {
        stops_.clear();
        lostOpen_ = 0;
        lastMarkedStop_.fill(-1);
        largestFigureDoubtMicros_ = 0;
        tellPrecision_ = false;
    }
    // Whether a stop may have cost a lane a crossing or left a lap that is no figure (a
    // stop that did neither changed nothing the race stores, and is not told).
    bool Told() const;
    const std::vector<TimingStop>& Stops() const { return stops_; }

    // A stop the owner found: from the read at fromCount (session clock atMs) for
    // lengthMicros. A stop found again from the same read (reports that waited in a
    // module's queue through it) is the same stop, as long as the longest finding.
    // Returns the stop.
    TimingStop& Note(int64_t fromCount, int32_t atMs, int64_t lengthMicros);
    // The latest stop that began within the counts from .. to (a crossing's span);
    // nullptr when none did.
    const TimingStop* Within(int64_t from, int64_t to) const;
    // Lanes (bit n-1: lane n) the stop from fromCount may have cost a crossing. False
    // when they were named already. The lap of each across the stop is open until
    // EndLostLap.
    bool AddLost(int64_t fromCount, uint8_t lanes);
    // The lane's next crossing ends its laps across the stops that may have cost it a
    // crossing; `lap` where it ended a lap (that lap is marked), not where it was a
    // crossing that ends none (a start crossing). True where such a lap was marked.
    bool EndLostLap(int lane, bool lap);
    // A lap of the lane across the stop from fromCount, in doubt by doubtMicros, is no
    // figure. False when the lane was named already.
    bool AddMarked(int64_t fromCount, int lane, int64_t doubtMicros);
    // The lanes (bit n-1: lane n) some stop may have cost a crossing so far, and those
    // with a lap open across such a stop (their next crossing ends it).
    uint8_t LostLanes() const;
    uint8_t LostOpenLanes() const { return lostOpen_; }
    // The lane's figure of that kind is set aside: for the doubt of the lane's latest
    // crossing in doubt (inDoubt: the stop AddMarked named for it last), for a crossing
    // a stop may have cost it (lost: every stop that named it so). Told on those
    // stops' lines. False when nothing new was set aside.
    bool SetAside(FigureKind kind, int lane, bool inDoubt, bool lost);
    // A lap kept as a figure, in doubt by doubtMicros.
    void NoteFigureDoubt(int64_t doubtMicros);
    // The largest doubt of the laps kept as figures (0 without a lap).
    int64_t LargestFigureDoubtMicros() const { return largestFigureDoubtMicros_; }
    // The race ran (partly) without real-time priority: its notice says how finely its
    // laps were timed, the largest doubt of those kept as figures.
    void TellPrecision(bool on) { tellPrecision_ = on; }

    // The director's notice, a few lines however many stops: kListedStops stops a line
    // each, those that may have lost a crossing first (a hold under a tenth among them),
    // then the longest of kLongStopMicros or more that touched a lane; how many more
    // such long stops; the other holds under a tenth that touched a lane in one line,
    // with their count and the longest; then what the marked laps and lost crossings
    // mean for the figures; where TellPrecision asks, how finely the other laps were
    // timed. Each line names only its own stops' lanes and doubt. E.g. "The lap timing
    // stopped for 3.0 s at race time 5.2 s: lane 4 may have lost a crossing (marked ?);
    // laps of lanes 1, 2 and 4 across it may be off by up to 3.0 s (marked ?); the
    // average of lane 4 set aside." Empty without such a stop.
    QStringList Notice() const { return Notice(true); }
    QString Message() const { return Notice().join('\n'); }
    static constexpr int kListedStops = 2;
    // For standard error: the stops that may be told on a line of their own (the long
    // ones that touched a lane, those that may have lost a crossing) told or changed
    // since the last call, a line each; at the run's end the rest of the notice (its
    // lines that are no stop's own).
    QStringList TakeUnwritten();
    QStringList Summary() const { return Notice(false); }
    static QString StopText(const TimingStop& stop);

private:
    QStringList Notice(bool listStops) const;
    // The stops the notice tells on a line of their own, in its order.
    std::vector<const TimingStop*> Listed() const;
    TimingStop* Find(int64_t fromCount);
    std::vector<TimingStop> stops_;
    uint8_t lostOpen_ = 0;  // the lanes with a lap open across some stop
    // Per lane: the stop AddMarked named last (its fromCount), -1 for none.
    std::array<int64_t, 8> lastMarkedStop_ = {-1, -1, -1, -1, -1, -1, -1, -1};
    int64_t largestFigureDoubtMicros_ = 0;
    bool tellPrecision_ = false;
};

// Lanes in bit order as "lane 2", "lanes 1 and 3", "lanes 1, 2 and 4".
QString LaneListText(uint8_t lanes);
// A doubt in whole milliseconds rounded up to 99 ms ("62 ms"), over that to the tenth
// of a second ("3.0 s").
QString DoubtText(int64_t micros);
