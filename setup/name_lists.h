// Lists of names that the setup windows fill from files (driver handicap names, class
// names): closing their gaps and appending names not yet listed.
#pragma once

#include <QString>
#include <cstdint>

class QWidget;

// True when the slot holds no name (empty or blanks only).
bool BlankName(const QString& name);

// Closes the gaps of slotCount 0 to slotCount - 1: the entries move up in order (a value moves
// with its name when values is given). When anything moved, every slot after the last
// entry becomes an empty name with value 0; when nothing moved blank slotCount keep what
// they hold. Returns the number of entries (the index of the first blank slot).
int CompactNames(QString* names, int32_t* values, int slotCount);

enum class NameAdd { Added, Listed, Full };

// Appends a name read from a file, trimmed of every white-space character, unless it
// is listed already among the first count entries (compared upper-cased, before the
// name rule) or nothing is left of it (Listed): the slot count receives ProperName of
// it (and value 0) and count grows. Full when count has reached capacity; nothing is
// added then.
NameAdd AddNewName(QString* names, int32_t* values, int& count, int capacity, const QString& raw);

enum class NamesRead { Read, NotFound, Overflow, NoneFound };

// The outcome messages shared by every name list filled from a file: "Overflow
// Detected" / "Error Detected"; none found: "<noneFound>" / "Sort Error"; the file not
// found: "<notFound>" / "Error Detected". Each after the alert sound.
void ReportNamesRead(NamesRead outcome, const QString& notFound, const QString& noneFound,
                     QWidget* parent = nullptr);
