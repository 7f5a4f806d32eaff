// The manual sequence editor's merges of entrant names: from a names import file (a
// text file of names separated by commas or line ends) and from the name records of
// another sequence file. The sequence-file merge shares the automatic editor's merge
// list (sequences/auto_editor_logic.h); the editor drops its placeholders as well.
// They work on the shared name tables; the window shows the result.
#pragma once

#include "sequences/auto_editor_logic.h"

#include <QString>
#include <cstdint>

// Appends the names of the import file from slot *namesRead on: an item equal,
// ignoring case, to a name already in slots 0 to *namesRead - 1 is skipped, any other
// is stored as ProperName of it with an empty car. Stops with Overflow when more
// than entryCapacity slots would be filled (the names added so far stay); NoneFound
// when no slot is filled at the end. Shows nothing.
ImportResult ReadImportNames(const QString& path, int entryCapacity, int16_t* namesRead);

// Takes the "Moveup" placeholders of an elimination file out of a merge list, keeping
// the other entries in order.
void DropPlaceholderMergeNames(MergeList& merge);
