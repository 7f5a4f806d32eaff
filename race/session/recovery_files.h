// Reading back what an interrupted sequence left on disk: the scheme, class and last
// heat of the stored heats ("slot_tp.txt"), the entrants' totals and elimination flags
// ("totals.txt") and the order of the last elimination heat ("elimback.txt"). Every
// value is bounded: a number outside 16 bits, or an entrant, flag or driver beyond
// its table, is skipped.
#pragma once

#include "race/session/results_record.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

struct StoredHeats {
    int16_t scheme = 0;        // the last SCH
    QString className;         // the last CLAS, through ProperName
    int16_t heat = 0;          // the last HT; 0 when there was none
    int16_t finalOffset = 50;  // 50, or 100 in a record with a SIZE line
    bool heatFound = false;
    // When the file's last record is cut (not whole), the records before it: what the
    // file must be cut back to before a heat is added. Empty when the file is whole.
    std::optional<QByteArray> wholeRecords;
};

// How many bytes from the start of a sequence results file hold whole records: up to
// the end of its last record when that record is whole, else up to where it begins. A
// last line without its line feed is a cut line and belongs to no record. A record is
// whole when it has a readable "QTY" line and as many lane groups ("DRV" lines) after
// it, and ends with its last lane's last line: "PIT" in a race or a record with a fuel
// line, "TD" otherwise. A file cut inside its last record (mid-line, a line short, a
// carriage return without its line feed) loses that record here; the heats before it
// stand.
qsizetype WholeRecordsLength(const QByteArray& sequenceFile);

// One record of a sequence results file: its bytes' place in the file, its heat of
// the sequence (the final offset taken off), its stamp and its lanes' drivers, as the
// results scan reads them.
struct StoredRecord {
    qsizetype start = 0;
    qsizetype end = 0;
    bool heatFound = false;
    int heat = 0;
    QString stamp;
    QStringList drivers;
};
// The records of the bytes, in file order: each from a line beginning "REC" up to the
// next such line or the end. Bytes before the first record belong to none.
std::vector<StoredRecord> SplitStoredRecords(const QByteArray& bytes);

// The name of the copy beside "slot_tp.txt" that keeps the stored records no stored
// file holds any longer (a recovery did not believe them, or the sequence they belong
// to was given up), and the copy's path beside the sequence results file at path.
inline constexpr const char* kSetAsideRecordsName = "slot_tp_set_aside.txt";
QString SetAsideRecordsPath(const QString& sequenceResultsPath);

// How many records (lines beginning "REC", whatever ends the lines: a line feed, a
// carriage return or both) the sequence results file at path holds; 0 when it cannot
// be read.
int StoredRecordCount(const QString& sequenceResultsPath);

// True when records stand in the copy's bytes from the start of a line, and, where
// their last line has no line feed, up to the end of a line of the copy: a record
// that a kill, a refusal or a cut file left there is found again, and a line that
// only begins like the records' last one is not taken for it. Records whose last
// line ends are found too where the copy ends with them less that line end (the last
// write of a copy cut short, or a hand edit).
bool CopyHoldsRecords(const QByteArray& copy, const QByteArray& records);
// Keeps records (the bytes of stored records that no stored file will hold any
// longer) in the set-aside copy beside the sequence results file: each record (from a
// line beginning "REC" up to the next), and what stands before the first one, that
// the copy does not hold yet is appended on lines of its own (after a last line the
// copy left without its line end) and ended by a line end; blanks are not kept. An
// empty text when the copy holds them now, or when there is nothing but blanks to
// keep; else the message naming what stands in the way: the copy that cannot be read
// or written, or, where the copy and the sequence results file are one file (a link
// either way, or a hard link), both files. Nothing may then replace or delete what
// held them.
QString KeepInSetAsideCopy(const QString& sequenceResultsPath, const QByteArray& records);
// The same for the whole of the sequence results file, before it is started afresh
// or deleted: a file that cannot be read is named the same way; where no file stands
// there, nothing is to be kept.
QString KeepSequenceResultsInSetAsideCopy(const QString& sequenceResultsPath);

// The readers of "slot_tp.txt" read its whole records only (WholeRecordsLength): a
// record cut inside is no stored heat.
// The first SCH of the file; nullopt when the file cannot be opened. A file without
// one gives 0.
std::optional<int16_t> FirstStoredScheme(const QString& path);
// The last CLAS, HT and SCH; nullopt when the file cannot be opened.
std::optional<StoredHeats> ReadStoredHeats(const QString& path);
// The last stored heat as a heat of the sequence: the final offset taken off a heat
// number above it.
int16_t SequenceHeatOf(const StoredHeats& stored);
// A class name as the stored records and the comparison see it.
QString ComparableClassName(const QString& name);

// The sequence's best so far by the best-driver basis 0 (best lap), 1 (best average
// lap) or 2 (most laps in one heat), over every lane of every stored heat in file
// order, as the caption's summary takes it heat by heat: a lane replaces the best only
// when strictly better, so the first of equal values keeps it. value starts from the
// no-value (1000 s for bases 0 and 1, 0 laps for basis 2); driver is empty when no lane
// beat it. nullopt when the file cannot be opened or the basis is another.
struct StoredBest {
    double value = 0;
    QString driver;
};
std::optional<StoredBest> ReadStoredBest(const QString& path, int basis);

// True when records (whole records, as Store All appends them) stand in results from
// the start of a line: a Store All that was cut short after its append finds its
// records already there.
bool ResultsHoldRecords(const QByteArray& results, const QByteArray& records);
// The same for the file at path; false when it cannot be read.
bool ResultsFileHoldsRecords(const QString& path, const QByteArray& records);

// What a totals file says of the heats its totals cover: the "HEATS" line (nullopt in
// a file written before the line existed), and whether a "BEFORE" section holds the
// totals of the heats before the last of them. nullopt when the file cannot be opened.
struct TotalsFileCover {
    std::optional<int> heats;
    bool heatsLine = false;  // a HEATS line stands in the file, readable or not
    bool before = false;
};
std::optional<TotalsFileCover> ReadTotalsFileCover(const QString& path);

// The totals of every heat the file covers, or those before its last heat.
enum class TotalsSection { Latest, BeforeLast };
// What a section of the totals file held: its entrant groups whole and in the order
// they are written (TLAPS, SLAPS, TPOTS, TTIMS, TPOS, each readable), whether any item
// of a group was missing, out of place or unreadable, and its elimination lines.
struct TotalsSectionShape {
    int groups = 0;
    bool broken = false;
    bool elimination = false;  // an ELIM line
    int flags = 0;             // readable EFLG lines
    // True when the section holds every one of `entrants` groups and nothing broken,
    // and, for an eliminating sequence, its ELIM line and at least one flag an entrant.
    bool Whole(int entrants, bool eliminating) const;
};
// Reads one section of the totals file into EntrantTotalLaps, FractionalLapTotals,
// EntrantTotalPoints, EntrantTotalTimes, the positions (each entrant's TPOS into both
// EntrantOverallPositions and EntrantPositions), EliminationSequence and
// EliminationHeats (which the caller has cleared). False when the file cannot be
// opened. shape, when given, tells what the section held.
bool ReadSequenceTotalsFile(const QString& path, TotalsSection section = TotalsSection::Latest,
                            TotalsSectionShape* shape = nullptr);

// Both steps of the elimination back-up, each with the number of its DRV lines and
// whether its HEAT line was readable (a file written before it had one has none).
struct EliminationBackupStep {
    EliminationStep step;
    int names = 0;
    bool heatRead = false;
};
struct EliminationBackup {
    EliminationBackupStep latest;
    std::optional<EliminationBackupStep> before;
};
// nullopt when the file cannot be opened.
std::optional<EliminationBackup> ReadEliminationBackup(const QString& path);
