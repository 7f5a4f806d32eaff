/*
 * Gives the current date and time, or the one shared fixed moment while it is valid.
 */
#include "platform/wall_clock.h"

namespace {
QDateTime& FixedNow()
{
    static QDateTime fixed;
    return fixed;
}
}  // namespace

QDateTime WallClockNow()
{
    return FixedNow().isValid() ? FixedNow() : QDateTime::currentDateTime();
}

void SetWallClock(const QDateTime& now) { FixedNow() = now; }
