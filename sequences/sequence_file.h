// The sequence file: one sequence as keyed text lines, in the automatic layout
// (header, start slots and names, from which the heats are generated again) or the
// manual layout (header, names and every heat place by place). One reader loads
// both. Files: "seqback.txt", "Seq1.txt"... (automatic), "manback.txt", "MSeq1.txt"...
// (manual with heats), "seqfinal.txt" (automatic) and "mseqfinal.txt" (manual from
// results).
//
// The writers write whatever the model holds, through a temporary file beside the
// target that is renamed over it; they show nothing and return false (with the
// reason in *error) when the file could not be written, leaving the old file whole.
#pragma once

#include <QDateTime>
#include <QString>

// The REC text of a sequence file: "mm/dd/yyyy hh:mm" when DateOrder is 1 (month
// first), else "dd/mm/yyyy hh:mm", with the regional date and time separators in
// place of "/" and ":" (only "/", "-", "." and ":", "." are taken; others give "/"
// and ":").
QString SequenceRecordDate(const QDateTime& when);

class KeyedLineWriter;

// Pieces the sequence writers share, for other writers of the same layouts:
// "REC " (the wall clock's date and time), "TYPE " and "CLAS " of the model.
void AddHeader(KeyedLineWriter& out);
// "DRV<n> " and "CAR<n> " pairs 1 to pairs from the name tables.
void AddNamePairs(KeyedLineWriter& out, int pairs);
// The holdoff as the HLD line holds it: the model's text, or one blank for none.
QString HoldoffText();

// The automatic layout: header, TRK lines for SequenceLanes lanes, 44 MAR lines and
// 99 name pairs (more when a slot names a later entry).
bool WriteSequenceDefinition(const QString& path, QString* error = nullptr);

// The manual layout with heats: header, SequenceNameSlots - 1 name pairs, then the
// manual section with HQ heats of PositionsPerHeat places each.
bool WriteSequenceWithHeats(const QString& path, QString* error = nullptr);

// The manual layout from results ("mseqfinal.txt"): at least 56 name pairs and as many as
// its first heat names (offset + HQ, at most 118), and HQ heats of which the first holds
// the name indexes offset, offset + 1, ... and the others are
// empty. Sets PositionsPerHeat to HQ and fits TQ and MQ to it first. rowCount is the
// caller's number of result rows and is not used.
bool WriteManualSequenceFile(int rowCount, int offset, const QString& path,
                             QString* error = nullptr);

enum class SequenceReadResult {
    Read,          // the whole file was read and the model took it over
    Missing,       // the file could not be opened (or is no regular file)
    Stopped,       // a value that is not a number, or lies outside its table, ended
                   // the read at that item
    NotASequence,  // read to its end, the file held neither a TKC line nor a manual
                   // section
};

// Reads a sequence file of either layout. The model takes the file over only when
// the read gives Read; any other result leaves the model exactly as it was. Fields
// without a line keep their values, except the heat table, which starts with every
// place empty. The file's NAM sets SequenceFileName, and CurrentSequencePath to the
// file of that name in the program folder. An automatic file whose MAR lines would
// make more heats than the heat table holds is Stopped.
SequenceReadResult ReadSequenceFile(const QString& path);
