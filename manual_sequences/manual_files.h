// The manual sequence editor's merges of entrant names: from a names import file
// (a text file of names separated by commas or line ends) and from the name records
// of another sequence file. They work on the shared name tables; the window shows
// the result.
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>

enum class ImportResult { Missing, Overflow, Empty, Read };

// Appends the names of the import file from slot *namesRead on: an item equal,
// ignoring case, to a name already in slots 0 to *namesRead - 1 is skipped, any other
// is stored as ProperName of it with an empty car. Stops with Overflow when more
// than entryCapacity slots would be filled (the names added so far stay).
ImportResult ReadImportNames(const QString& path, int entryCapacity, int16_t* namesRead);

// The entrants of a sequence file: every DRV record's name (the text after "DRV",
// its number and one blank) with the CAR record that follows it; blank names, the
// "No_Driver" filler and the "Moveup" placeholders are left out. False when the file
// cannot be read.
bool ReadMergeNames(const QString& path, QStringList* drivers, QStringList* cars);

// Drops the merge entries whose driver name equals (exactly) a driver name of slots
// 0 to entryCapacity of the name table, keeping the others in order.
void DropKnownMergeNames(QStringList* drivers, QStringList* cars, int entryCapacity);

// The slots a merge list keeps: 101 entries.
inline constexpr int kMergeListEntries = 101;
