// The results file held open while the records viewer filter shows the records viewer
// or the results summary: the filter opens it, the windows it shows read it (from the
// start, or from RecordPosition), a window that rewrites the file reopens it, and the
// filter closes it when the shown window has closed. A missing, unreadable or
// non-regular file does not open.
#pragma once

#include <QString>
#include <cstdint>

class ItemReader;

// Opens the file for reading (closing any file held before); false when it cannot be
// opened, and nothing is then held.
bool OpenResultsFile(const QString& path);
// True while a file is held.
bool ResultsFileIsOpen();
// The path of the file held (empty when none).
QString OpenResultsFilePath();
// The reader of the file held; nullptr when none.
ItemReader* ResultsFileReader();
// Moves the reader to RecordPosition (a byte position counted from 1); a position
// outside the file goes to its start or its end. False when no file is held.
bool SeekToRecordPosition();
// Reads the held file again from its path, after the file was rewritten; the reader
// starts at the beginning. False (and nothing held) when it cannot be read any more.
bool ReopenResultsFile();
// Lets the file go.
void CloseResultsFile();
