// The stored no-time value of a best, average or fastest lap and of a reaction time:
// 1000 s where a lane or a race has none fit to be a figure (no lap timed, or none
// sure enough). The results file, the lap-times file and the recovery files keep it as
// their formats always have; a reader takes any time from 999 s up as it, and never
// shows it as a time or a speed.
#pragma once

inline constexpr double kNoTimeSeconds = 1000.0;

// Whether a stored time is a time to show: below 999 s (the no-time value and the
// values read as it are none).
inline bool IsShownTime(double seconds)
{
    return seconds < 999.0;
}
