// The advanced setup's file actions on results files: appending the temporary results
// file to the master, and swapping day and month in the record dates.
#pragma once

#include <QString>

enum class AppendOutcome { Appended, SameFile, TempMissing, WriteFailed };

// True when both paths name one file (the same text, or one existing file).
bool SameFile(const QString& first, const QString& second);

// Copies the records of the temporary file, from the line of its first "REC" item to
// its end, byte for byte, onto the end of the master file (created when missing), after
// a line end when the master lacks one, in one append. Refused when both paths name
// one file; a temporary file that is missing (or no plain file) gives TempMissing.
AppendOutcome AppendResultsFile(const QString& tempPath, const QString& masterPath);

struct SwapOutcome {
    enum Status { Swapped, NotFound, WriteFailed } status = NotFound;
    bool firstOver12 = false;   // a first date field above 12 was seen
    bool secondOver12 = false;  // a second date field above 12 was seen
};

// Swaps the first two "/" fields of a date text ("17/12/2001 14:30" gives
// "12/17/2001 14:30"); a text with fewer than two "/" stays. Sets the flags by the
// fields' values.
QString SwapDayAndMonth(const QString& date, bool& firstOver12, bool& secondOver12);

// Rewrites the file with the dates of its "REC" and "EDT" lines swapped; every other
// line stays byte for byte. The rewrite replaces the file whole or not at all.
SwapOutcome SwapResultsDates(const QString& path);
