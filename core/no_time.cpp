/*
 * Turns a time that may be missing, or a figure worked out from one, into text. The choice between
 * a formatted number and the caller's mark is made on an optional, before a formatter sees a
 * value, so the stored 1000 never prints as a time.
 */
#include "core/no_time.h"

#include "core/names_numbers.h"

QString TimeText(MaybeTime time, QStringView pattern, const QString& none)
{
    return FigureText(time.Seconds(), pattern, none);
}

QString TimeDecimal(MaybeTime time, int16_t decimals, const QString& none)
{
    return FigureDecimal(time.Seconds(), decimals, none);
}

QString TimeShortest(MaybeTime time, const QString& none)
{
    return time.Map(ShortestNumber).value_or(none);
}

QString FigureText(std::optional<double> figure, QStringView pattern, const QString& none)
{
    return figure ? FormatPattern(*figure, pattern) : none;
}

QString FigureDecimal(std::optional<double> figure, int16_t decimals, const QString& none)
{
    return figure ? FormatDecimal(*figure, decimals) : none;
}

std::optional<double> TimeDifference(MaybeTime a, MaybeTime b)
{
    // Stored() gives 1000 for none, so without this test 4.1 against none would come out as a gap
    // of -995.9.
    if (a.IsNone() || b.IsNone())
        return std::nullopt;
    return a.Stored() - b.Stored();
}

std::optional<double> LapSpeed(MaybeTime lap)
{
    return lap.Map(SpeedFromLapTime);
}

QString NoSureLapText()
{
    return QStringLiteral("no sure lap");
}

QString NoSureLapNote()
{
    return QStringLiteral("-  ") + NoSureLapText() + QStringLiteral(": laps driven, none fit to be a figure");
}
