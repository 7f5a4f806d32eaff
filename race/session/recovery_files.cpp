#include "race/session/recovery_files.h"

#include "core/names_numbers.h"
#include "core/no_time.h"
#include "core/race_shared.h"
#include "core/result_rows.h"
#include "core/rounding.h"
#include "files/file_access.h"
#include "files/text_items.h"
#include "files/text_writer.h"
#include "race/engine/race_rules.h"
#include "results/results_scan.h"
#include "sequences/sequence_model.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <vector>
#include <cmath>
#include <limits>
#include <sys/stat.h>

namespace {

// A whole number of 16 bits from the item's column, or nullopt for a bad item.
std::optional<int16_t> WholeFrom(const QString& item, int column)
{
    const double v = ParseNumber(FromColumn(item, column));
    if (!std::isfinite(v))
        return std::nullopt;
    const double r = RoundHalfEven(v);
    if (r < std::numeric_limits<int16_t>::min() || r > std::numeric_limits<int16_t>::max())
        return std::nullopt;
    return static_cast<int16_t>(r);
}

std::optional<double> RealFrom(const QString& item, int column)
{
    const double v = ParseNumber(FromColumn(item, column));
    if (!std::isfinite(v))
        return std::nullopt;
    return v;
}

// The same, strictly: the item's value must be a number and nothing else, and, for a
// whole number, one without a fraction. The totals file is written in these forms
// only, so any other text ("x", "nan", "3.7" for points) was not written by the race.
std::optional<double> StrictRealFrom(const QString& item, int column)
{
    const QString text = FromColumn(item, column);
    if (!IsParsedNumberText(text))
        return std::nullopt;
    return RealFrom(item, column);
}

std::optional<int16_t> StrictWholeFrom(const QString& item, int column)
{
    const std::optional<double> v = StrictRealFrom(item, column);
    if (!v || *v != std::trunc(*v))
        return std::nullopt;
    return WholeFrom(item, column);
}

// The whole records of a sequence results file, and the file as it stands when its
// last record was cut.
struct WholeRecords {
    QByteArray bytes;
    std::optional<QByteArray> cut;
};
std::optional<WholeRecords> ReadWholeRecords(const QString& path)
{
    QByteArray bytes;
    if (ReadRegularFile(path, bytes) != FileRead::Read)
        return std::nullopt;
    const qsizetype whole = WholeRecordsLength(bytes);
    if (whole == bytes.size())
        return WholeRecords{bytes, std::nullopt};
    return WholeRecords{bytes.left(whole), bytes};
}

// The last CLAS, HT and SCH of the bytes.
StoredHeats ParseStoredHeats(const QByteArray& bytes)
{
    ItemReader in(bytes);
    StoredHeats s;
    int16_t recordOffset = 50;
    while (!in.AtEnd()) {
        const QString item = in.Read();
        if (item.startsWith("REC")) {
            recordOffset = 50;
        } else if (item.startsWith("SIZE")) {
            recordOffset = 100;
        } else if (item.startsWith("SCH")) {
            if (const auto v = WholeFrom(item, 5))
                s.scheme = *v;
        } else if (item.startsWith("CLAS")) {
            s.className = ComparableClassName(FromColumn(item, 6));
        } else if (item.startsWith("HT")) {
            if (const auto v = WholeFrom(item, 4)) {
                s.heat = *v;
                s.finalOffset = recordOffset;
                s.heatFound = true;
            }
        }
    }
    return s;
}

// The first SCH of the bytes, if any.
std::optional<int16_t> FirstScheme(const QByteArray& bytes)
{
    ItemReader in(bytes);
    while (!in.AtEnd()) {
        const QString item = in.Read();
        if (item.startsWith("SCH")) {
            if (const auto v = WholeFrom(item, 5))
                return *v;
        }
    }
    return std::nullopt;
}

// What ends a line: a line feed only (a carriage return before it is the line's),
// as the whole-record test reads the file, or any line end (a line feed, a carriage
// return, or both), as the file may hold records from elsewhere.
enum class LineEnds { LineFeed, Any };

// Where each record of the bytes begins: a line whose text begins "REC".
std::vector<qsizetype> RecordStarts(const QByteArray& bytes, LineEnds ends = LineEnds::LineFeed)
{
    const auto endsLine = [ends](char c) { return c == '\n' || (ends == LineEnds::Any && c == '\r'); };
    std::vector<qsizetype> starts;
    qsizetype start = 0;
    for (qsizetype at = 0; at <= bytes.size(); ++at) {
        if (at < bytes.size() && !endsLine(bytes[at]))
            continue;
        if (bytes.mid(start, at - start).trimmed().startsWith("REC"))
            starts.push_back(start);
        start = at + 1;
    }
    return starts;
}

// What stands before the first record of the bytes, then each record: the pieces the
// set-aside copy keeps once each.
QByteArrayList RecordPieces(const QByteArray& bytes)
{
    std::vector<qsizetype> bounds = RecordStarts(bytes);
    bounds.insert(bounds.begin(), 0);
    bounds.push_back(bytes.size());
    QByteArrayList pieces;
    for (size_t i = 0; i + 1 < bounds.size(); ++i)
        pieces << bytes.mid(bounds[i], bounds[i + 1] - bounds[i]);
    return pieces;
}

QString UnableToCreate(const QString& path)
{
    return NamingFile("Unable to Create File", path);
}

// True when both paths lead to one file: the same device and inode, whatever links
// (symbolic, relative or absolute, or hard) lead there.
bool SameFile(const QString& a, const QString& b)
{
    struct stat sa {};
    struct stat sb {};
    return ::stat(QFile::encodeName(a).constData(), &sa) == 0 &&
           ::stat(QFile::encodeName(b).constData(), &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

}  // namespace

QString ComparableClassName(const QString& name)
{
    QString safe = SafeFileText(name);
    return ProperName(safe);
}

std::vector<StoredRecord> SplitStoredRecords(const QByteArray& bytes)
{
    const std::vector<qsizetype> starts = RecordStarts(bytes);
    std::vector<StoredRecord> records;
    // The scan leaves what the last record said in these shared values: they stay.
    const int16_t finalOffset = FinalHeatOffset;
    const Flag inSequence = RecordInSequence;
    const Flag sequenceFound = SequenceFound;
    for (size_t i = 0; i < starts.size(); ++i) {
        StoredRecord r;
        r.start = starts[i];
        r.end = i + 1 < starts.size() ? starts[i + 1] : bytes.size();
        ItemReader reader(bytes.mid(r.start, r.end - r.start));
        ScanHooks hooks;
        hooks.onEntry = [&](const ScanRecord&, const ScanEntry& lane) { r.drivers << lane.driver; };
        hooks.onRecordEnd = [&](const ScanRecord& rec) {
            r.heatFound = rec.hasHeat;
            r.heat = rec.heat;
            r.stamp = rec.stamp.trimmed();
        };
        RunResultsScan(reader, ScanFilter(), ScanRules(), hooks);
        records.push_back(r);
    }
    FinalHeatOffset = finalOffset;
    RecordInSequence = inSequence;
    SequenceFound = sequenceFound;
    return records;
}

QString SetAsideRecordsPath(const QString& sequenceResultsPath)
{
    return QFileInfo(sequenceResultsPath).dir().filePath(kSetAsideRecordsName);
}

int StoredRecordCount(const QString& sequenceResultsPath)
{
    QByteArray bytes;
    if (ReadRegularFile(sequenceResultsPath, bytes) != FileRead::Read)
        return 0;
    // Every record the set-aside copy would keep, whatever ends its lines.
    return static_cast<int>(RecordStarts(bytes, LineEnds::Any).size());
}

bool CopyHoldsRecords(const QByteArray& copy, const QByteArray& records)
{
    if (records.isEmpty())
        return false;
    const bool ended = records.endsWith('\n');
    for (qsizetype at = copy.indexOf(records); at >= 0; at = copy.indexOf(records, at + 1)) {
        if (at != 0 && copy[at - 1] != '\n')
            continue;
        const qsizetype after = at + records.size();
        if (ended || after == copy.size() || copy[after] == '\n' ||
            (copy[after] == '\r' && !records.endsWith('\r')))
            return true;
    }
    if (!ended)
        return false;
    // The copy's end: the records less their last line end, or its line feed alone.
    const QByteArray unended = records.chopped(records.endsWith("\r\n") ? 2 : 1);
    if (unended.trimmed().isEmpty())
        return false;
    for (const QByteArray& end : {unended, unended + '\r'}) {
        const qsizetype at = copy.size() - end.size();
        if (copy.endsWith(end) && (at == 0 || copy[at - 1] == '\n'))
            return true;
    }
    return false;
}

QString KeepInSetAsideCopy(const QString& sequenceResultsPath, const QByteArray& records)
{
    if (records.trimmed().isEmpty())
        return {};
    const QString path = SetAsideRecordsPath(sequenceResultsPath);
    // A copy that is the stored file itself would hold the records only while that
    // file does: replaced or deleted, they would be gone.
    if (SameFile(path, sequenceResultsPath))
        return UnableToCreate(path) + "\nis the same file as\n" + QFileInfo(sequenceResultsPath).absoluteFilePath();
    QByteArray copy;
    const FileRead read = ReadRegularFile(path, copy);
    if (read != FileRead::Read && read != FileRead::Missing)
        return UnableToCreate(path);
    // Each piece the copy does not hold yet starts a line of its own, whatever the
    // line before it lacks, and the last one ends its line, so the next records kept
    // start on a line of their own too.
    QByteArray kept = copy;
    for (const QByteArray& piece : RecordPieces(records)) {
        if (piece.trimmed().isEmpty() || CopyHoldsRecords(copy, piece))
            continue;
        if (!kept.isEmpty() && !kept.endsWith('\n'))
            kept += kept.endsWith('\r') ? "\n" : "\r\n";
        kept += piece;
    }
    if (kept.size() == copy.size())
        return {};
    if (!kept.endsWith('\n'))
        kept += kept.endsWith('\r') ? "\n" : "\r\n";
    return AppendToFile(path, kept.mid(copy.size())) ? QString() : UnableToCreate(path);
}

QString KeepSequenceResultsInSetAsideCopy(const QString& sequenceResultsPath)
{
    QByteArray stored;
    const FileRead read = ReadRegularFile(sequenceResultsPath, stored);
    if (read == FileRead::Missing)
        return {};
    if (read != FileRead::Read)
        return UnableToCreate(sequenceResultsPath);
    return KeepInSetAsideCopy(sequenceResultsPath, stored);
}

std::optional<int16_t> FirstStoredScheme(const QString& path)
{
    const std::optional<WholeRecords> records = ReadWholeRecords(path);
    if (!records)
        return std::nullopt;
    // A file whose only record is cut still tells which sequence it was.
    if (const std::optional<int16_t> scheme = FirstScheme(records->bytes))
        return scheme;
    return FirstScheme(records->cut.value_or(QByteArray())).value_or(0);
}

std::optional<StoredHeats> ReadStoredHeats(const QString& path)
{
    const std::optional<WholeRecords> records = ReadWholeRecords(path);
    if (!records)
        return std::nullopt;
    StoredHeats s = ParseStoredHeats(records->bytes);
    if (records->cut) {
        s.wholeRecords = records->bytes;
        // No whole record: no heat is stored, though the cut one still tells which
        // sequence it was.
        if (!s.heatFound) {
            const StoredHeats cut = ParseStoredHeats(*records->cut);
            s.scheme = cut.scheme;
            s.className = cut.className;
        }
    }
    return s;
}

int16_t SequenceHeatOf(const StoredHeats& stored)
{
    if (stored.heat > stored.finalOffset)
        return static_cast<int16_t>(stored.heat - stored.finalOffset);
    return stored.heat;
}

std::optional<StoredBest> ReadStoredBest(const QString& path, int basis)
{
    if (basis < 0 || basis > 2)
        return std::nullopt;
    ItemReader in;
    if (!in.Open(path))
        return std::nullopt;
    // The key of the basis's lane value and the column its value starts in.
    const QString key = basis == 0 ? "BT " : basis == 1 ? "AT " : "LAPS";
    const int column = basis == 2 ? 6 : 4;
    StoredBest best;
    best.value = basis == 2 ? 0.0 : kNoTimeSeconds;
    std::optional<QString> driver;  // the driver of the lane group being read
    while (!in.AtEnd()) {
        const QString item = in.Read();
        if (item.startsWith("REC")) {
            driver.reset();
        } else if (item.startsWith("DRV")) {
            driver = FromColumn(item, 5);
        } else if (driver && item.startsWith(key)) {
            const std::optional<double> v = RealFrom(item, column);
            if (v && (basis == 2 ? *v > best.value : *v < best.value)) {
                best.value = *v;
                best.driver = *driver;
            }
        }
    }
    return best;
}

bool ResultsHoldRecords(const QByteArray& results, const QByteArray& records)
{
    if (records.isEmpty())
        return false;
    for (qsizetype at = results.indexOf(records); at >= 0; at = results.indexOf(records, at + 1)) {
        if (at == 0 || results[at - 1] == '\n')
            return true;
    }
    return false;
}

bool ResultsFileHoldsRecords(const QString& path, const QByteArray& records)
{
    QByteArray results;
    return ReadRegularFile(path, results) == FileRead::Read && ResultsHoldRecords(results, records);
}

std::optional<TotalsFileCover> ReadTotalsFileCover(const QString& path)
{
    ItemReader in;
    if (!in.Open(path))
        return std::nullopt;
    TotalsFileCover cover;
    while (!in.AtEnd()) {
        const QString item = in.Read();
        if (item.startsWith("HEATS") && !cover.heatsLine) {
            cover.heatsLine = true;
            if (const auto v = StrictWholeFrom(item, 7))
                cover.heats = *v;
        } else if (item.startsWith("BEFORE")) {
            cover.before = true;
        }
    }
    return cover;
}

bool TotalsSectionShape::Whole(int entrants, bool eliminating) const
{
    if (broken || groups != entrants)
        return false;
    return !eliminating || (elimination && flags >= std::min(entrants, 121));
}

bool ReadSequenceTotalsFile(const QString& path, TotalsSection section, TotalsSectionShape* shape)
{
    ItemReader in;
    if (!in.Open(path))
        return false;
    TotalsSectionShape seen;
    // The latest totals stand before the "BEFORE" line, the earlier ones after it.
    bool reading = section == TotalsSection::Latest;
    int p = 0;
    int q = 0;
    int line = 0;  // the group's next line: 0 TLAPS, 1 SLAPS, 2 TPOTS, 3 TTIMS, 4 TPOS
    // One line of an entrant's group: in its place and readable, or the section is
    // broken (the value, where readable, is still taken).
    const auto groupLine = [&](int place, bool readable) {
        if (line != place || !readable)
            seen.broken = true;
        line = place + 1;
    };
    while (!in.AtEnd()) {
        const QString item = in.Read();
        if (item.startsWith("BEFORE")) {
            if (reading)
                break;
            reading = true;
            continue;
        }
        if (!reading)
            continue;
        const bool entrant = p < kEntrantSlots;
        if (item.startsWith("TLAPS")) {
            const auto v = StrictRealFrom(item, 7);
            groupLine(0, v.has_value());
            if (v && entrant)
                EntrantTotalLaps[p] = *v;
        } else if (item.startsWith("SLAPS")) {
            const auto v = StrictRealFrom(item, 7);
            groupLine(1, v.has_value());
            if (v && entrant)
                FractionalLapTotals[p] = *v;
        } else if (item.startsWith("TPOTS")) {
            const auto v = StrictWholeFrom(item, 7);
            groupLine(2, v.has_value());
            if (v && entrant)
                EntrantTotalPoints[p] = *v;
        } else if (item.startsWith("TTIMS")) {
            const auto v = StrictRealFrom(item, 7);
            groupLine(3, v.has_value());
            if (v && entrant)
                EntrantTotalTimes[p] = *v;
        } else if (item.startsWith("TPOS")) {
            const auto v = StrictWholeFrom(item, 6);
            groupLine(4, v.has_value());
            if (v) {
                if (entrant) {
                    EntrantOverallPositions[p] = *v;
                    EntrantPositions[p] = *v;
                }
                ++p;
            }
            if (!seen.broken)
                ++seen.groups;
            line = 0;
        } else if (item.startsWith("ELIM")) {
            if (const auto v = StrictWholeFrom(item, 6)) {
                EliminationSequence = *v != 0 ? kTrue : kFalse;
                seen.elimination = true;
            }
        } else if (item.startsWith("EFLG")) {
            if (const auto v = StrictWholeFrom(item, 6)) {
                if (q < kHeatTableHeats && q < 121)
                    EliminationHeats[q] = *v != 0 ? kTrue : kFalse;
                ++q;
                ++seen.flags;
            }
        }
    }
    if (line != 0)
        seen.broken = true;  // a group cut short at the end of the section
    if (shape)
        *shape = seen;
    return true;
}

std::optional<EliminationBackup> ReadEliminationBackup(const QString& path)
{
    ItemReader in;
    if (!in.Open(path))
        return std::nullopt;
    EliminationBackup backup;
    EliminationBackupStep* step = &backup.latest;
    while (!in.AtEnd()) {
        const QString item = in.Read();
        if (item.startsWith("BEFORE")) {
            if (backup.before)
                break;
            backup.before.emplace();
            step = &*backup.before;
        } else if (item.startsWith("REC")) {
            step->step.stamp = FromColumn(item, 5).trimmed();
        } else if (item.startsWith("HEAT")) {
            if (const auto v = WholeFrom(item, 6)) {
                step->step.heat = *v;
                step->heatRead = true;
            }
        } else if (item.startsWith("DRV")) {
            if (step->names < static_cast<int>(step->step.order.size()))
                step->step.order[size_t(step->names)] = FromColumn(item, 5);
            ++step->names;
        }
    }
    return backup;
}

qsizetype WholeRecordsLength(const QByteArray& sequenceFile)
{
    // The lines of the last record, each with where it begins.
    struct Line {
        qsizetype start;
        QByteArray text;  // without its line end, blanks around it removed
    };
    // A last line without its line feed was cut: it is no line of any record.
    const qsizetype tail = sequenceFile.lastIndexOf('\n') + 1;
    const qsizetype lines = sequenceFile.mid(tail).trimmed().isEmpty() ? sequenceFile.size() : tail;
    std::vector<Line> record;
    qsizetype recordStart = -1;
    qsizetype start = 0;
    while (start < lines) {
        qsizetype end = sequenceFile.indexOf('\n', start);
        if (end < 0 || end > lines)
            end = lines;
        const QByteArray text = sequenceFile.mid(start, end - start).trimmed();
        if (!text.isEmpty()) {
            if (text.startsWith("REC")) {
                record.clear();
                recordStart = start;
            }
            if (recordStart >= 0)
                record.push_back({start, text});
        }
        start = end + 1;
    }
    if (recordStart < 0)
        return lines;  // no record: nothing but a cut line to leave out
    bool race = false;
    std::optional<qsizetype> lanes;
    int drivers = 0;
    for (const Line& line : record) {
        if (line.text.startsWith("TYPE") && line.text.mid(5).trimmed() == "RACE")
            race = true;
        else if (line.text.startsWith("FL "))
            race = true;  // a record with fuel lines ends its lanes at PIT, as a race does
        else if (line.text.startsWith("QTY") && !lanes) {
            const QString value = QString::fromLatin1(line.text.mid(4));
            if (!IsNumberText(value))
                break;
            const double n = ReadNumber(value);
            if (n < 0 || n > 8 || n != std::trunc(n))
                break;
            lanes = qsizetype(n);
        } else if (lanes && line.text.startsWith("DRV")) {
            ++drivers;
        }
    }
    const QByteArray& last = record.back().text;
    const QByteArray lastKey = !lanes || *lanes == 0 ? QByteArray("QTY") : race ? QByteArray("PIT") : QByteArray("TD ");
    const bool whole = lanes && drivers == *lanes && last.startsWith(lastKey);
    return whole ? lines : recordStart;
}
