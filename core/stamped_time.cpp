/*
 * Turns stamped and stored times into display text, testing for a time set aside before TimeText
 * could show it as no time.
 */
#include "core/stamped_time.h"

QString StampedTimeText(const StampedTime& time, QStringView pattern, const QString& none)
{
    if (time.IsSetAside())
        return QStringLiteral("?");
    return TimeText(time.ToMaybeTime(), pattern, none);
}

QString StoredTimeText(double stored, const StampedTime& taken, QStringView pattern, const QString& none)
{
    const MaybeTime time = MaybeTime::FromStored(stored);
    // A stored time that reads as a figure is shown even when taken is set aside.
    if (time.IsNone() && taken.IsSetAside())
        return QStringLiteral("?");
    return TimeText(time, pattern, none);
}

QString SetAsideNote()
{
    return QStringLiteral("?  set aside: timed from a crossing in doubt (the lap timing stopped; its notice says "
                          "which)");
}
