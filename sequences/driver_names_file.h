// The driver names file of a single race: lane count, class, final flag and the
// driver and car of each lane, one key and value per line:
//     TRK 3 / CLS Open / FIN  1 / DRV Ann / CAR Red / DRV Bob / CAR Blue / ...
// "drvfile1.txt" (or any chosen name) is stored and loaded by the driver entry
// window; the finals generation writes "sigfinal.txt" in the same form, with a SIZE
// line after FIN that the readers pass over.
//
// The working entries below belong to the driver entry window and keep their values
// between its openings.
#pragma once

#include "core/shared.h"

#include <QString>
#include <array>
#include <cstdint>

class ItemReader;

inline constexpr int kEntryLanes = 8;
using EntryNames = std::array<QString, kEntryLanes>;

extern EntryNames EntryDrivers;     // lanes 1 to 8 at 0 to 7
extern EntryNames EntryCars;
extern QString EntryClass;
extern int16_t EntryLaneCount;      // the TRK value of the file stored or read
extern QString DriverNamesPath;     // the driver names file named in the window
// -1 when the driver entry window was left with Cancel, 0 after OK.
extern Flag SpecifyCancelled;

// "drvfile1.txt" in the program folder.
QString DefaultDriverNamesPath();

// Takes the boxes' texts (ProperName, then without quotes, commas and line breaks)
// into the working entries and writes DriverNamesPath with EntryLaneCount pairs.
// Refused with a message, the file untouched: lane 1 blank ("No Driver's
// Specified"), then the class blank ("Class Name not Specified"), a program data
// file or a failed write ("Unable to Create File"). True when the file was written.
bool WriteDriverNamesFile(const EntryNames& driverTexts, const EntryNames& carTexts,
                          const QString& classText);

// The first pass: TRK, CLS and FIN when they are the first three items of a group of
// three. The lane count is kept within 0 to 8.
void ReadDriverNamesHeader(ItemReader& file);

// Both passes. A lane count of 0 gives "No Driver's Found" and changes no name;
// otherwise the DRV/CAR pairs fill lanes 1 to 8 in order. True when names were read.
bool ReadDriverNames(ItemReader& file);
