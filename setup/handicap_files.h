// The driver handicap list's operations that need no window: clearing and closing its
// gaps, the driver handicap file (store, load, retrieve), the names import file, and
// the driver names collected from a results file.
#pragma once

#include "core/setup_shared.h"
#include "setup/name_lists.h"

#include <QByteArray>
#include <QString>
#include <array>

// Names added by Extract and the import: the 88th entry in ends the read.
inline constexpr int kHandicapOverflowAt = 88;

// Slots 0 to 109 to an empty name and handicap 0 (slot 110 is not touched); no driver
// is then one given 0 for want of a sure time.
void ClearHandicapList();
// Closes the gaps of slots 0 to 109 (names and handicaps together); HandicapCount :=
// the number of entries (unchanged when every slot is filled).
void CompactHandicapList();
// Each of the entries 1 to HandicapCount through the name rule.
void ApplyNameRuleToHandicapList();

// The line that names the drivers of the list the last automatic handicaps gave 0 for
// want of a sure time (HandicapsWithoutTime), as long as the list holds them at 0, in
// the list's order: "H/Cap 0 for Nell, Ned: no sure best lap" (or average lap); empty
// when there is none.
QString HandicapsWithoutTimeNote();

// ---- Driver handicap file ("QTY n ", then "DRV name" and "CAP value" per entry) ----

// The file of the entries before the first blank slot among slots 0 to 108; empty when
// there is none. count receives their number.
QByteArray HandicapFileBytes(int& count);
// Store: writes the file at path through a temporary file. An empty list gives "No
// Driver's Specified" and writes nothing; a failed write "Unable to Create File".
bool WriteHandicapFile(const QString& path, QWidget* parent = nullptr);

struct HandicapFileList {
    std::array<QString, kHandicapSlots> names{};
    std::array<int32_t, kHandicapSlots> values{};
    int count = 0;  // the file's named entries within its QTY, at most 110
};

enum class HandicapFileRead { Read, NotFound, Refused };
// Reads a driver handicap file: a "TrackFile" item, or no QTY or a QTY of 0, refuses
// it. At most 110 entries are read; a CAP beyond 32 bits is held at the limit. An
// entry without a name (a damaged file) is dropped and the later entries close up;
// the count is the named entries among the first QTY, and a file with none of them
// is refused as well.
HandicapFileRead ReadHandicapFile(const QString& path, HandicapFileList& list);
// Load: the list becomes the file's, its handicaps none of the automatic handicaps';
// HandicapCount its entry count. The messages:
// "Handicap File not found" / "No Driver's Found", both "Error Detected".
bool LoadHandicapFile(const QString& path, QWidget* parent = nullptr);
// Retrieve: the entries 1 to HandicapCount take the handicap of the file entry of
// the same trimmed name (case counts; a later entry wins): such a handicap is the
// file's, no longer one given for want of a sure time.
void MergeRetrievedHandicaps(const HandicapFileList& file);
bool RetrieveHandicapFile(const QString& path, QWidget* parent = nullptr);

// ---- Names from files ----

// The names import file: every item a name. Names not listed yet are appended after
// closing the list's gaps, with handicap 0.
NamesRead ImportHandicapNames(const QString& path);
// The driver names ("DRV" items) of the results file, of the records whose class
// (upper-cased) equals classFilter when it is not empty.
NamesRead ExtractHandicapNames(const QString& path, const QString& classFilter);
