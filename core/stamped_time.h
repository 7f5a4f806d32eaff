// A time built from crossing stamps (a lap, a reaction time, an elapsed time, an
// average lap, a lag), with how far off it may be, judged by one rule: it is a figure
// only where its doubt is within kFigureDoubtMicros and it holds no crossing that a
// stop may have cost the lane.
//
// A stamp is never early: the lap timing sees a car at a read after it crossed, so the
// car crossed at most the stamp's doubt before it. The moments the clock gives itself
// (the go, the end of a run) are sure. A time worked out from stamps carries their
// doubt through its formula (a span, an average over laps), and a count of laps that
// may be one short carries that too, so whatever is built on a stamp knows whether it
// is a figure. What is no figure is stored and read as none (MaybeTime) and shown
// marked "?", as a lap in doubt is.
#pragma once

#include "core/no_time.h"

#include <QString>
#include <QStringView>
#include <algorithm>
#include <cstdint>
#include <optional>

// The doubt over which a time built from stamps is no figure. At normal priority a busy
// PC holds the lap timing a few milliseconds now and then: its stamps are late by some
// 6 to 12 ms, more where the program shares its processor with busy programs; a stop of
// a tenth of a second or more (the program stopped, a read that stalled) leaves the
// stamps across it late by that much. The bound lies between the two, with room above
// the busy PC's holds.
inline constexpr int64_t kFigureDoubtMicros = 50'000;

class StampedTime {
public:
    // None: no time at all.
    constexpr StampedTime() = default;
    // A moment or a span in seconds, seen up to doubtMicros late (0: sure).
    static constexpr StampedTime Stamp(double seconds, int64_t doubtMicros = 0)
    {
        StampedTime t;
        t.seconds_ = seconds;
        t.doubtMicros_ = std::max<int64_t>(doubtMicros, 0);
        t.time_ = true;
        return t;
    }
    // The same time, where a stop may have cost the lane a crossing within it (a count
    // of laps one short, a crossing taken for the one before it): off by a whole lap.
    constexpr StampedTime WithLostCrossing(bool mayHold = true) const
    {
        StampedTime t = *this;
        t.lost_ = t.lost_ || mayHold;
        return t;
    }

    // A time was taken (a figure or not).
    constexpr bool IsTime() const { return time_; }
    // The one rule: a time within the bound, with no crossing lost in it.
    constexpr bool IsFigure() const { return time_ && !lost_ && doubtMicros_ <= kFigureDoubtMicros; }
    // A time taken that is no figure: set aside, shown marked.
    constexpr bool IsSetAside() const { return time_ && !IsFigure(); }
    constexpr int64_t DoubtMicros() const { return doubtMicros_; }
    constexpr bool MayHoldLostCrossing() const { return lost_; }

    // The figure, or none.
    constexpr MaybeTime ToMaybeTime() const
    {
        return IsFigure() ? MaybeTime::FromStored(seconds_) : MaybeTime::None();
    }
    // As the files and the shared tables keep it: the figure's seconds, or 1000.
    constexpr double Stored() const { return ToMaybeTime().Stored(); }
    // Whether the true time may be below `seconds`: its earliest is, or it may hold a
    // lost crossing (then it may be anything).
    constexpr bool MayBeBelow(double seconds) const
    {
        return time_ && (lost_ || seconds_ - double(doubtMicros_) / 1e6 < seconds);
    }

    // The span from b to a (a lap, a lag): each end may be late by its doubt, so the
    // span is off by the larger of the two; a lost crossing in either is in it.
    friend constexpr StampedTime operator-(StampedTime a, StampedTime b)
    {
        if (!a.time_ || !b.time_)
            return {};
        StampedTime t = Stamp(a.seconds_ - b.seconds_, std::max(a.doubtMicros_, b.doubtMicros_));
        t.lost_ = a.lost_ || b.lost_;
        return t;
    }
    // The time over `laps` laps (an average lap): the doubt over as many, rounded up;
    // none without a lap.
    constexpr StampedTime Over(double laps) const
    {
        if (!time_ || !(laps > 0))
            return {};
        StampedTime t = *this;
        t.seconds_ = seconds_ / laps;
        const double doubt = double(doubtMicros_) / laps;
        t.doubtMicros_ = int64_t(doubt);
        if (double(t.doubtMicros_) < doubt)
            ++t.doubtMicros_;
        return t;
    }

private:
    double seconds_ = 0;
    int64_t doubtMicros_ = 0;
    bool time_ = false;
    bool lost_ = false;
};

// The least figure of the times; none where none is a figure, or where one set aside
// may be less than it (the least can then not be told).
template <typename Times>
constexpr MaybeTime LeastFigure(const Times& times)
{
    MaybeTime least;
    for (const StampedTime& t : times)
        if (t.IsFigure() && t.ToMaybeTime() < least)
            least = t.ToMaybeTime();
    const std::optional<double> seconds = least.Seconds();
    if (!seconds)
        return least;
    for (const StampedTime& t : times)
        if (t.IsSetAside() && t.MayBeBelow(*seconds))
            return MaybeTime::None();
    return least;
}

// The text of a figure by a pattern ("0.000"): "?" for a time set aside, `none` (blank
// unless the reader passes its mark) for no time.
QString StampedTimeText(const StampedTime& time, QStringView pattern, const QString& none = QString());
// The text of a stored time (MaybeTime) by a pattern: where it is none, "?" when the
// time taken was set aside, else `none`.
QString StoredTimeText(double stored, const StampedTime& taken, QStringView pattern, const QString& none = QString());
// The line under a table whose times show "?" for being set aside: "?  set aside:
// timed from a crossing in doubt (the lap timing stopped; its notice says which)".
QString SetAsideNote();
