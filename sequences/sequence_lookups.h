// Small services around the sequence model that several windows share: the last
// sequence copies ("seqback.txt", "manback.txt") and which of them is newer, the
// editors' entrant list tidy, and the driver handicap lookup before a handicap
// sequence is accepted.
#pragma once

#include "core/shared.h"

#include <QString>

class ItemReader;

// Loads a file the operator may have chosen: a folder, FIFO or device counts as
// missing, as does a file that cannot be read.
bool OpenSequenceSource(const QString& path, ItemReader& file);

// Reads the last manual sequence when FinalFromManual is set, else the last automatic
// one, into the model. Missing: the alert, "Last Sequence Not Found" / "Error
// Detected", false.
bool LoadLastSequence();

// The last automatic ("seqback.txt") and last manual ("manback.txt") copies; false
// when the file is missing. Nothing is reported.
bool OpenLastAutomaticSequence(ItemReader& file);
bool OpenLastManualSequence(ItemReader& file);

// The date of a sequence copy: its last REC item from the 5th character on.
QString LastRecordDate(ItemReader& file);

// True when the manual copy is to be read because it is the later one. The last REC
// dates decide by their day; on the same day by their "hh:mm"; with the same time, or
// a time that cannot be read, by the later modification time of the two files
// (LastAutoSequencePath and LastManualSequencePath, which the readers were opened
// from). Equal times keep the automatic copy, as does a date that cannot be read.
// DateCompareResult receives the days' CompareDates result. Both readers are left at
// their start.
bool CompareLastSequenceDates(ItemReader& automatic, ItemReader& manual);

// Tidies entries 0 to n of the entrant tables: duplicates and blank drivers out, the
// rest closed up in order, sorted by name ignoring case, and the filler entrant
// "No_Driver" / "No_Car" in entry n.
void TidyDriverList(int n);

// HandicapCount := the leading names of the handicap list (at most 88, the first
// blank one ends them). An empty list sounds the alert, shows "No Handicap's
// Specified" / "Error Detected", sets HandicapCheckFailed and gives false.
bool CountHandicapList();

// Finds the driver handicap of every first-heat entrant (StartList when manual is 0,
// the heat table's first heat otherwise) in the handicap list, ignoring letter case,
// into SequenceDriverHandicaps. A manual first heat's empty places (105) and move-up
// places (104) are passed over, as are its "No_Driver" and "Moveup" entrants. An
// empty list or a missing entrant sounds the alert, shows its message and leaves
// HandicapCheckFailed at -1; otherwise it is 0.
void LookupDriverHandicaps(Flag manual);
