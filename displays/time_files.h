// The two files the time display writes from its list (rows 1 to RowCount, see
// displays/time_display.h): a class's lane handicap file, which the lane handicap
// compensation reads, and the class lap records "record.txt", which the race window
// and the records viewer read. Both are replaced whole through a synced temporary
// file; a failed write leaves the old file as it was.
#pragma once

#include <QString>

class QWidget;

// The digits of the nearest whole number, halves away from zero (4624.5 gives 4625).
QString WholeNumberText(double value);
// The print form of a number: a blank in place of a plus sign, the shortest text of up
// to 15 significant digits with a point, no zero before the point below 1, and one
// trailing blank (" 4.523 ", " .45 ", "-2 ").
QString PrintFormNumber(double value);

// 1 to 8 for the first lane whose name equals the text exactly; 0 when none does.
int LaneNumberOfName(const QString& name);

// The lane handicap file's name for a class: the class through FirstSpaceToUnderscore
// then ".txt" ("Group C" gives "Group_C.txt"); empty when the class would make no
// plain file name (empty, ".", "..", or holding "/" or "\").
QString LaneHandicapFileName(const QString& classText);

enum class LaneFileResult { Written, BadName, NotAHandicapFile, WriteFailed };

// Writes "<class>.txt" in the program folder: "TrackFile " and the mean time in
// milliseconds, "QTY" and the number of lane lines, then for each lane 1 to 8 that has
// a row (its first row in list order) the lane's name and how many milliseconds it is
// faster than the slowest row. An existing file that is no lane handicap file (its
// first item does not begin with "TrackFile") is left alone.
LaneFileResult WriteLaneHandicapFile(const QString& classText);

// Rewrites "record.txt": a "Class", "DRV" and "Time" line for every row in list order,
// then the records of the classes the list does not hold, as they stood. False when
// the file could not be written (it is then unchanged).
bool WriteLapRecordFile();

// The messages of a lane file that was not written (alert, then "Error Detected").
void ReportLaneFileResult(LaneFileResult result, QWidget* parent);
