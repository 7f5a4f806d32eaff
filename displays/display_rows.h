// The hand-off rows that only the race position display and the records viewer read
// beside the common ones of core/result_rows.h: a row's finishing-place word, its time
// text as shown and its average lap time. Row i of every array belongs together; a
// display that reorders its rows moves them all. The average lap times have a name of
// their own: the race window's RowAverageTimes is a fixed table of one time per lane,
// and a list of results can be far longer.
#pragma once

#include <QString>
#include <vector>

extern std::vector<QString> RowPlaceWords;
extern std::vector<QString> RowTimeTexts;
extern std::vector<double> PositionAverageTimes;
