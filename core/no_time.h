// A lap time, best, average or fastest lap or reaction time that may be none.
//
// The stored no-time value is 1000 s: where a lane or a race has no time fit to be a
// figure (no lap timed, or none sure enough). The results file, the lap-times file and
// the recovery files keep it as their formats always have, and the shared per-lane
// and per-row tables hold it too. A reader takes any stored time from 999 s up as it.
//
// MaybeTime is the one reading of a stored time: it is none or seconds, gives no
// double of itself (a reader says what none becomes, through Seconds() or Map()),
// gives the stored value back for the files, and orders none after every time. Every
// text of a time and every figure worked out from one (a speed, a total, a handicap)
// goes through it and the texts below, so none shows blank or as the reader's mark
// ("-"), never as a time or a speed.
#pragma once

#include <QString>
#include <QStringView>
#include <compare>
#include <cstdint>
#include <optional>
#include <type_traits>

// The stored no-time value, and the least stored value read as none.
inline constexpr double kNoTimeSeconds = 1000.0;
inline constexpr double kNoTimeFromSeconds = 999.0;

class MaybeTime {
public:
    // None.
    constexpr MaybeTime() = default;
    static constexpr MaybeTime None() { return MaybeTime(); }
    // A stored time: from 999 s up (and what is no number) it is none.
    static constexpr MaybeTime FromStored(double stored)
    {
        MaybeTime t;
        if (stored < kNoTimeFromSeconds) {
            t.seconds_ = stored;
            t.time_ = true;
        }
        return t;
    }

    constexpr bool IsTime() const { return time_; }
    constexpr bool IsNone() const { return !time_; }
    // A time above 0: one that ranks as a lap or reaction time (0 and below are the
    // stored form of "not timed" in the sorts' readings).
    constexpr bool IsPositiveTime() const { return time_ && seconds_ > 0; }

    // The seconds of a time; nothing for none.
    constexpr std::optional<double> Seconds() const
    {
        return time_ ? std::optional<double>(seconds_) : std::nullopt;
    }
    // The value as the files and the shared tables keep it: the seconds, or 1000.
    constexpr double Stored() const { return time_ ? seconds_ : kNoTimeSeconds; }

    // A figure worked out from the time (a speed, a total, a text): none for none.
    template <typename F>
    auto Map(F f) const -> std::optional<std::invoke_result_t<F, double>>
    {
        if (!time_)
            return std::nullopt;
        return f(seconds_);
    }

    // Ranking order: times by their seconds, none after every time, nones equal.
    friend constexpr std::partial_ordering operator<=>(MaybeTime a, MaybeTime b)
    {
        if (a.time_ && b.time_)
            return a.seconds_ <=> b.seconds_;
        if (a.time_ != b.time_)
            return a.time_ ? std::partial_ordering::less : std::partial_ordering::greater;
        return std::partial_ordering::equivalent;
    }
    friend constexpr bool operator==(MaybeTime a, MaybeTime b)
    {
        return a.time_ == b.time_ && (!a.time_ || a.seconds_ == b.seconds_);
    }

private:
    double seconds_ = 0;
    bool time_ = false;
};

// ---- The texts of a time and of figures worked out from one ----
// Each gives `none` (blank unless the reader passes its mark) for none.

// The regional text by a pattern ("0.000"; FormatPattern).
QString TimeText(MaybeTime time, QStringView pattern, const QString& none = QString());
// The text with a point and that many decimals, 0 for the shortest (FormatDecimal).
QString TimeDecimal(MaybeTime time, int16_t decimals, const QString& none = QString());
// The shortest regional text (ShortestNumber), as the records viewer shows a time.
QString TimeShortest(MaybeTime time, const QString& none = QString());
// A figure worked out from a time (Map), by a pattern or with a point.
QString FigureText(std::optional<double> figure, QStringView pattern, const QString& none = QString());
QString FigureDecimal(std::optional<double> figure, int16_t decimals, const QString& none = QString());

// a - b when both are times (a gap between two best laps); none otherwise.
std::optional<double> TimeDifference(MaybeTime a, MaybeTime b);

// The speed of a lap (SpeedFromLapTime: 0 for a lap of 0.5 s or less); none for none.
std::optional<double> LapSpeed(MaybeTime lap);

// What a lane or entry that drove laps, with no lap fit to be a figure, is told by,
// where its times show blank or "-": "no sure lap".
QString NoSureLapText();
// The line under a table whose lanes show "-" for want of a sure lap: "-  no sure lap:
// laps driven, none fit to be a figure".
QString NoSureLapNote();
