// The last sequence run: the newer of the last automatic ("seqback.txt") and the last
// manual ("manback.txt") sequence files, and the name lists filled from it.
#pragma once

#include <cstdint>

class QComboBox;

// Adds every driver name (kind -1) or car name (any other kind) of the newer last
// sequence file to the box, each text once. Neither file readable: the alert sound,
// "No Last Sequence File Found" titled "Retrive Error", the box unchanged, and false.
bool FillNamesFromLastSequence(QComboBox& box, int16_t kind);
