// Driver entry's known names and handicap lookup: the drivers and cars of the newer
// last-sequence copy that each lane's boxes offer, and each lane driver's handicap in
// the driver handicap list.
#pragma once

#include "sequences/driver_names_file.h"

#include <QStringList>

class ItemReader;

struct KnownNames {
    QStringList drivers;  // in file order, empty names left out
    QStringList cars;     // the cars of the drivers taken
};

// The DRV/CAR names of an open sequence copy: the name after the key, the entrant
// number and one blank (6th character for entrants 1 to 9, 7th to 99, 8th beyond,
// counted by the CAR items read into NamesRead). A car is taken only after a driver
// that was.
KnownNames ReadKnownNames(ItemReader& file);

// The working values of the last lookup of the copies.
extern Flag LastAutoOpened;
extern Flag LastManualOpened;
extern Flag ManualCopyNewer;

// Opens both copies and reads the newer one ("No Last Sequence File Found" / "Retrive
// Error" when neither exists). False when neither could be opened.
bool ReadLastSequenceNames(KnownNames& names);

// The handicap of the drivers on lanes 1 to LanesInUse (their boxes' texts through
// ProperName) into LaneDriverHandicaps and LaneTotalHandicaps, ignoring letter case;
// an empty list or the first lane driver missing from it gives its message and leaves
// HandicapCheckFailed at -1.
extern EntryNames LookupNames;
void FindLaneDriverHandicaps(const EntryNames& driverTexts);
