// The check both sequence windows make before " &Store" replaces a file named in
// their file box: one typo must never replace the results or the settings.
#pragma once

#include <QString>

// True when path names one of the program's own data files: the settings file, the
// master and temporary results files, "slot_tp.txt", "totals.txt", "elimback.txt" or
// "Classnam.txt" (by the path as given and by the file it resolves to).
bool IsProgramDataFile(const QString& path);

// The message of a Store that cannot write its file, after the alert sound.
void ReportUnableToCreateFile();
