// Today's date and the time of day for every date or time stamp the program writes
// (records, printouts, file names, default dates). Tests set it.
#pragma once

#include <QDate>
#include <QDateTime>
#include <QTime>

QDateTime WallClockNow();
inline QDate WallClockDate() { return WallClockNow().date(); }
inline QTime WallClockTime() { return WallClockNow().time(); }

// Fixes the wall clock at a moment (tests); an invalid QDateTime restores the real one.
void SetWallClock(const QDateTime& now);
