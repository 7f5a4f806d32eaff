// Finals from a result list: the checks of the finalists asked for, the finalists put
// on the start slots of the loaded last sequence, and the single final's driver names
// file "sigfinal.txt". The result displays' final generation calls them in turn.
#pragma once

// Finalists asked for against the rows listed and the loaded sequence's heats. A
// failure sounds the alert and shows "Finalists Specified < 1", "Finalists Specified >
// Drivers Listed" or "Finalists Specified > Number of Heats" ("Error Detected"). When
// valid the final races on at most as many lanes as it has finalists (two or more),
// and the lane and marshal start slots are cleared.
bool CheckFinalistCount(int rows, int finalists);

// SequenceCheckFailed := -1 with "Insufficient Drivers Specified" when fewer rows than
// finalists remain after the offset; else 0.
void CheckDriverCount(int rows, int offset, int finalists);

// Copies the listed rows (RowDrivers and RowCars from firstRow on, RowCount of them,
// at most as many as the name tables hold) into the sequence's name tables, blanks the
// entries after them up to 99, and puts the 1-based name numbers offset + 1 onward on
// the lane start slots (up to StartDriverCount lanes), the rest on the marshal slots.
// From a manual sequence (FinalFromManual) the finalists are its lanes. Leaves the
// sequence pending and ready for ValidateSequenceDefinition.
void LoadFinalistsIntoSequence(int& finalists, int firstRow, int offset);

// The most places a final from a list can reach (offset plus finalists): a final is
// written both as an automatic sequence ("seqfinal.txt") and in the manual layout
// ("mseqfinal.txt"), and the manual final's heat cells name entries 0 to 103 (cells
// 104 and 105 are the reserved move-up and empty places), so the finalists, and the
// first heat the manual file lists, end at entry 103.
inline constexpr int kFinalNames = 104;

// "sigfinal.txt": the lanes, class, final flag and size flag, then the driver and car
// of the rows first, first + 1, ... on each lane. False, after the alert and "Cannot
// Open File" ("Error Detected"), when it cannot be written; the old file stays whole.
bool WriteFinalistsFile(int first);
