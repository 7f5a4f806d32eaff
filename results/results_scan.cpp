/*
 * Reads a results file once from front to back and turns its tagged lines into tested entries.
 * RunResultsScan picks a case by the key before the first blank and collects values in one
 * ScanRecord and one ScanEntry; at the chosen test item Failures compares both with the
 * ScanFilter, and the entry goes to the onEntry hook with its failure bits. Nothing is read ahead,
 * so a line counts for an entry only when it stands before that entry's test item.
 * ScanFilterFromShared copies the shared settings beforehand, but the date test and the end of the
 * scan still write shared variables.
 */
#include "results/results_scan.h"

#include "core/names_numbers.h"
#include "core/no_time.h"
#include "core/race_shared.h"
#include "core/result_rows.h"
#include "core/rounding.h"
#include "files/text_items.h"
#include "sequences/sequence_model.h"

#include <QFileInfo>

#include <cmath>
#include <limits>

namespace {

// Kept as a double so the range is checked before any conversion: casting a double outside the
// int32_t range is undefined in C++.
constexpr double kLimit32 = 2147483647.0;

// A number of the file, or nothing when it is not finite or lies beyond 32 bits.
bool NumberInRange(double v)
{
    return std::isfinite(v) && v <= kLimit32 && v >= -kLimit32 - 1;
}

// On false, out keeps its old value, so callers use it only after true. A fraction is rounded
// before the cast, not cut off.
bool ReadWhole(QStringView text, int32_t& out)
{
    const double v = ReadNumber(text);
    if (!NumberInRange(v))
        return false;
    const double r = RoundHalfEven(v);
    if (!NumberInRange(r))
        return false;
    out = static_cast<int32_t>(r);
    return true;
}

// A time or lap count: the regional decimal comma is taken too, as ParseNumber does.
bool ReadTime(QStringView text, double& out)
{
    const double v = DecimalSeparatorIsPoint() ? ReadNumber(text) : ParseNumber(text.toString());
    if (!NumberInRange(v))
        return false;
    out = v;
    return true;
}

// Columns count from 1: in "BT 5.123" column 4 gives "5.123", and in "BT" it gives an empty view.
// The view points into item, so it must be used before that text is moved or changed.
QStringView ValueFrom(const QString& item, int column)
{
    if (column > item.size())
        return {};
    return QStringView(item).mid(column - 1);
}

}  // namespace

QString TakeFrom(QString& item, int column)
{
    // The move takes the buffer out of the item, so views into it, such as the scan's key, must
    // not be used after this call. The item loses its text even when the column lies past the end
    // and an empty string comes back.
    QString t = std::move(item);
    if (column - 1 >= t.size())
        return QString();
    t.remove(0, column - 1);
    return t;
}

namespace {

// N includes the literal's closing zero: "REC" has N = 4 and matches only a key of 3 characters.
// Case counts, so "rec" does not match.
template <size_t N>
bool KeyIs(QStringView key, const char (&name)[N])
{
    if (key.size() != qsizetype(N - 1))
        return false;
    for (size_t i = 0; i + 1 < N; ++i)
        if (key[qsizetype(i)].unicode() != char16_t(name[i]))
            return false;
    return true;
}

// The text equals the upper-cased filter without regard to case.
bool SameName(const QString& text, const QString& upper)
{
    return text.size() == upper.size() && text.compare(upper, Qt::CaseInsensitive) == 0;
}

// Runs every test without stopping at the first failure, so a sort can look at just the bits it
// applies through ScanEntry::Passes. For the last-heats test with lastHeats 3 and HQ 8, heat 6
// passes (8 - 6 = 2) and heat 5 fails (8 - 5 = 3).
uint32_t Failures(const ScanFilter& f, const ScanRecord& r, const ScanEntry& e)
{
    uint32_t failed = 0;
    if (r.dateExcluded)
        failed |= kTestDate;
    // A record without an HT line has isFinal false, so it fails under "finals only" and passes
    // under "no finals".
    if ((f.heatSelect == 1 && !r.isFinal) || (f.heatSelect == 2 && r.isFinal))
        failed |= kTestFinals;
    // The heat is compared after the final offset has been taken off: with offset 50, filter 3
    // accepts both raw heat 3 and raw heat 53.
    if (f.heatNumber != 0 && !(r.hasHeat && r.heat == f.heatNumber))
        failed |= kTestHeat;
    if (f.sequenceNumber != 0) {
        const bool match = r.sequenceMatch && (!f.sequenceNeedsSequenceHeat || r.inSequence);
        if (!match)
            failed |= kTestSequence;
    }
    bool handicap = r.handicapExcluded;
    const bool practice = (r.isTimedPractice && f.timedPractice) || (r.isFreePractice && f.freePractice);
    if (f.practiceClearsHandicap && practice)
        handicap = false;
    if (handicap)
        failed |= kTestHandicap;
    // The filter holds a whole number, so the file's length is rounded before comparing: TL 12.3
    // passes a filter of 12.
    if (!f.allTrackLengths
        && !(r.hasTrackLength && RoundHalfEven(r.trackLength) == f.trackLength))
        failed |= kTestTrackLength;
    const bool typePasses = (r.isRace && f.races) || practice;
    if (!typePasses)
        failed |= kTestSessionType;
    if (f.classTest && !(r.hasClass && SameName(r.classText, f.classUpper)))
        failed |= kTestClass;
    if (f.driverTest && !SameName(e.driver, f.driverUpper))
        failed |= kTestDriver;
    if (f.carTest && !SameName(e.car, f.carUpper))
        failed |= kTestCar;
    if (LaneExcluded(f.laneFilter, e.lane))
        failed |= kTestLane;
    // HQ and heat are any 32-bit numbers of the file: their distance needs 64 bits.
    if (f.lastHeats >= 1 && !(r.hasHq && int64_t(r.hq) - r.heat < f.lastHeats))
        failed |= kTestLastHeats;
    return failed;
}

// The two calls swap their arguments, putting the date that should come first in front, so the
// same results 0 and 2 pass at either end of the range. DateCompareResult is left with the last
// comparison made against a set end.
bool DateExcluded(const ScanFilter& f, const QString& stamp)
{
    if (f.startDateSet) {
        const int16_t c = CompareDates(f.startDate, stamp);
        DateCompareResult = c;
        if (c != 0 && c != 2)
            return true;
    }
    if (f.endDateSet) {
        const int16_t c = CompareDates(stamp, f.endDate);
        DateCompareResult = c;
        if (c != 0 && c != 2)
            return true;
    }
    // With neither end set the date must still read as a date.
    if (!f.startDateSet && !f.endDateSet)
        return CompareDates(stamp, stamp) == kNotADate;
    return false;
}

}  // namespace

// driverTest, lastHeats and the session type switches keep their ScanFilter defaults here. The
// driver name is copied, but it filters nothing until the caller turns driverTest on.
ScanFilter ScanFilterFromShared()
{
    ScanFilter f;
    f.heatSelect = HeatSelect;
    f.handicapSelection = HandicapSelection;
    f.allTrackLengths = AllTrackLengths != 0;
    f.trackLength = TrackLength;
    f.laneFilter = LaneFilter;
    f.driverUpper = DriverFilter.toUpper();
    f.carTest = CarFilterSet == kTrue;
    f.carUpper = CarFilter.toUpper();
    f.classTest = ClassFilterSet == kTrue;
    f.classUpper = CurrentClassName.toUpper();
    f.startDateSet = StartDateFilterSet == kTrue;
    f.startDate = RangeStartDate;
    f.endDateSet = EndDateFilterSet == kTrue;
    f.endDate = RangeEndDate;
    f.sequenceNumber = SelectedSequenceNumber;
    f.heatNumber = HeatNumber;
    return f;
}

int64_t EntryFilePosition(const ItemReader& reader)
{
    return reader.Offset() + 1;
}

bool LaneExcluded(int16_t code, int32_t lane)
{
    // The cases name what is shut out: code 9 leaves the even lanes, 10 the odd ones, 11 lanes 1
    // and 2, 12 lanes 3 and 4, 13 lanes 5 and 6, and 14 lanes from 7 up. Codes 1 to 8 leave that
    // one lane, and an unknown code excludes nothing.
    switch (code) {
    case 0:
        return false;
    case 9:
        return lane % 2 != 0;
    case 10:
        return lane % 2 == 0;
    case 11:
        return lane > 2;
    case 12:
        return lane < 3 || lane > 4;
    case 13:
        return lane < 5 || lane > 6;
    case 14:
        return lane < 7;
    default:
        if (code >= 1 && code <= 8)
            return lane != code;
        return false;
    }
}

namespace {

// The handicap exclusion after one CAP line.
bool ApplyCap(int16_t selection, bool excluded, int32_t kind)
{
    // Returning excluded keeps the result of earlier CAP lines. Under selection 2 a CAP 1 excludes
    // the record and a later CAP 2 does not bring it back; under selection 4 one CAP 2 admits the
    // record and a later CAP 1 does not shut it out.
    switch (selection) {
    case 1:
        return true;
    case 2:
        return kind == 2 ? excluded : true;
    case 3:
        return kind == 1 ? excluded : true;
    case 4:
        return kind == 2 ? false : excluded;
    case 5:
        return kind == 1 ? false : excluded;
    case 6:
        return false;
    default:
        return excluded;
    }
}

}  // namespace

bool HandicapExcluded(int16_t selection, bool hasCap, int32_t capKind)
{
    // Selections 4 to 6 begin excluded and need a CAP line to admit the record; the others begin
    // admitted. The scan sets the same start at each REC, so the two places must agree.
    const bool start = selection >= 4;
    return hasCap ? ApplyCap(selection, start, capKind) : start;
}

void RunResultsScan(ItemReader& reader, const ScanFilter& filter, const ScanRules& rules,
                    const ScanHooks& hooks)
{
    ScanRecord rec;
    ScanEntry entry;
    bool inRecord = false;
    bool entryOpen = false;
    int64_t sequences = 0;
    // The test key is compared once, outside the loop. With a key other than these three no entry
    // reaches the test point, and only onRecordEnd is called.
    const bool testAtBest = rules.testKey == QLatin1String("BT");
    const bool testAtAverage = rules.testKey == QLatin1String("AT");
    const bool testAtReaction = rules.testKey == QLatin1String("RT");
    // Records of one day share the date test.
    QString lastDay;
    bool lastDayExcluded = false;
    TextItem item;
    double testValue = 0;
    bool testRead = false;

    // inRecord keeps the first REC from reporting a record that never began.
    auto endRecord = [&] {
        if (inRecord && hooks.onRecordEnd)
            hooks.onRecordEnd(rec);
    };

    while (reader.Read(item)) {
        QString& text = item.text;
        const int blank = text.indexOf(QLatin1Char(' '));
        const QStringView key = blank < 0 ? QStringView(text) : QStringView(text).left(blank);
        // Items with an empty key, such as one starting with a blank, must be dropped here because
        // key[0] is read next. No key handled below is longer than four characters.
        if (key.isEmpty() || key.size() > 4)
            continue;
        const char16_t k0 = key[0].unicode();
        // Inside this switch, break leads to the test point below and continue reads the next
        // item. A new case must therefore end in continue unless its item is a test item.
        switch (k0) {
        case 'R':
            if (KeyIs(key, "REC")) {
                // The finished record must be reported before rec is replaced. The sequence count
                // lives outside rec because it runs through the whole file.
                endRecord();
                rec = ScanRecord();
                rec.sequenceCount = sequences;
                rec.stamp = TakeFrom(text, 5);
                {
                    const int blankAt = rec.stamp.indexOf(QLatin1Char(' '));
                    // Looked at in place: a copy is made only when the day changes.
                    const QStringView day = blankAt < 0 ? QStringView(rec.stamp) : QStringView(rec.stamp).left(blankAt);
                    // An empty lastDay never counts as a match, so the first record and any REC
                    // without a day text are put through DateExcluded.
                    if (day != lastDay || lastDay.isEmpty()) {
                        lastDay = day.toString();
                        lastDayExcluded = DateExcluded(filter, rec.stamp);
                    }
                    rec.dateExcluded = lastDayExcluded;
                }
                rec.handicapExcluded = filter.handicapSelection >= 4;
                entry = ScanEntry();
                entryOpen = false;
                inRecord = true;
                continue;
            }
            if (KeyIs(key, "RL")) {
                double v;
                const QString t = FromColumn(text, 4).trimmed();
                if (ReadTime(QStringView(t), v)) {
                    rec.hasRaceLength = true;
                    rec.raceLength = v;
                    rec.raceLengthText = t;
                }
                continue;
            }
            if (KeyIs(key, "RT")) {
                testRead = ReadTime(ValueFrom(text, 4), testValue);
                if (entryOpen && testRead) {
                    // The best-reaction flag compares the stored texts, not the numbers: RT 0.21
                    // does not match XT 0.210. The XT line must already have been read.
                    entry.hasReaction = true;
                    entry.reaction = testValue;
                    // No bonus for sharing a best reaction that is none.
                    entry.reactionIsBest = rec.hasBestReaction && ValueFrom(text, 4) == rec.bestReaction &&
                                           MaybeTime::FromStored(testValue).IsTime();
                }
                if (testAtReaction)
                    break;
                continue;
            }
            continue;
        case 'S':
            // SIZE must come before HT, which is where the offset is used. Raw heat 60 is final
            // heat 10 with offset 50, but plain heat 60 with offset 100.
            if (KeyIs(key, "SIZE")) {
                int32_t v;
                if (ReadWhole(ValueFrom(text, 6), v) && v == 1)
                    rec.finalHeatOffset = 100;
            }
            continue;
        case 'H':
            if (KeyIs(key, "HT")) {
                int32_t raw;
                if (!ReadWhole(ValueFrom(text, 4), raw))
                    continue;
                rec.hasHeat = true;
                // With offset 50, raw 3 is sequence heat 3 and no final, and raw 53 is final heat
                // 3. Raw 50, the offset itself, is a final outside a sequence and keeps 50 as its
                // heat.
                rec.inSequence = raw != rec.finalHeatOffset;
                rec.isFinal = raw >= rec.finalHeatOffset;
                rec.heat = raw > rec.finalHeatOffset ? raw - rec.finalHeatOffset : raw;
                rec.startsSequence = false;
                // Each reduced heat 1 starts a new sequence, and later heats belong to the latest
                // one. Records ahead of the first heat 1 have count 0, which no sequence filter
                // can choose.
                if (rec.heat == 1) {
                    ++sequences;
                    rec.startsSequence = true;
                }
                rec.sequenceCount = sequences;
                rec.sequenceMatch = filter.sequenceNumber != 0 && sequences == filter.sequenceNumber;
            } else if (KeyIs(key, "HQ")) {
                int32_t v;
                if (ReadWhole(ValueFrom(text, 4), v)) {
                    rec.hasHq = true;
                    rec.hq = v;
                }
            }
            continue;
        case 'C':
            if (KeyIs(key, "CAP")) {
                int32_t v;
                if (ReadWhole(ValueFrom(text, 5), v)) {
                    rec.capKind = v;
                    rec.handicapExcluded = ApplyCap(filter.handicapSelection, rec.handicapExcluded, v);
                }
            } else if (KeyIs(key, "CLAS")) {
                rec.hasClass = true;
                rec.classText = TakeFrom(text, 6);
            } else if (KeyIs(key, "CAR")) {
                // Unlike DRV, this opener does not clear the entry, so a POS value read ahead of
                // the CAR item is kept.
                if (rules.entryOpensAtCar) {
                    rec.laneCounter++;
                    entryOpen = true;
                    entry.lane = rec.laneCounter;
                    entry.position = EntryFilePosition(reader);
                }
                if (entryOpen)
                    entry.car = TakeFrom(text, 5);
            }
            continue;
        case 'T':
            if (KeyIs(key, "TYPE")) {
                rec.type = TakeFrom(text, 6);
                rec.isRace = rec.type == QLatin1String("RACE");
                rec.isTimedPractice = rec.type == QLatin1String("TP");
                rec.isFreePractice = rec.type == QLatin1String("UP");
                // Lanes are numbered by counting entry openers, so TYPE has to stand before the
                // first of them; a later one would restart the count at 1.
                rec.laneCounter = 0;
            } else if (KeyIs(key, "TL")) {
                double v;
                if (ReadTime(ValueFrom(text, 4), v)) {
                    rec.hasTrackLength = true;
                    rec.trackLength = v;
                }
            }
            continue;
        case 'M':
            if (KeyIs(key, "MIN")) {
                rec.raceKind = RaceKind::Minutes;
            } else if (KeyIs(key, "MAXL")) {
                int32_t v;
                if (ReadWhole(ValueFrom(text, 6), v))
                    rec.maxLeadLaps = v;
            }
            continue;
        case 'L':
            if (KeyIs(key, "LPS")) {
                rec.raceKind = RaceKind::Laps;
            } else if (KeyIs(key, "LAPS")) {
                double v;
                if (entryOpen && ReadTime(ValueFrom(text, 6), v)) {
                    entry.hasLaps = true;
                    entry.laps = v;
                }
            } else if (KeyIs(key, "LLAP")) {
                int32_t v;
                if (entryOpen && ReadWhole(ValueFrom(text, 6), v)) {
                    entry.hasLeadLaps = true;
                    entry.leadLaps = v;
                }
            }
            continue;
        case 'F':
            if (KeyIs(key, "FT")) {
                rec.hasFastestLap = true;
                rec.fastestLap = TakeFrom(text, 4);
            }
            continue;
        case 'X':
            if (KeyIs(key, "XT")) {
                rec.hasBestReaction = true;
                rec.bestReaction = TakeFrom(text, 4);
            }
            continue;
        case 'D':
            // Clearing the entry drops whatever was read before DRV. When entries open at CAR this
            // item is skipped and entry.driver stays empty, so a driver test would then fail for
            // any named driver.
            if (KeyIs(key, "DRV") && !rules.entryOpensAtCar) {
                rec.laneCounter++;
                entry = ScanEntry();
                entryOpen = true;
                entry.lane = rec.laneCounter;
                entry.position = EntryFilePosition(reader);
                entry.driver = TakeFrom(text, 5);
            }
            continue;
        case 'P':
            if (KeyIs(key, "POS")) {
                int32_t v;
                if (ReadWhole(ValueFrom(text, 5), v)) {
                    entry.hasPlace = true;
                    entry.place = v;
                }
            }
            continue;
        case 'A':
            if (KeyIs(key, "AT")) {
                // RT, AT and BT share testValue and testRead. That works because the chosen test
                // item goes straight from its own read to the test point, with no other item in
                // between.
                testRead = ReadTime(ValueFrom(text, 4), testValue);
                if (entryOpen && testRead) {
                    entry.hasAverage = true;
                    entry.average = testValue;
                }
                if (testAtAverage)
                    break;
            }
            continue;
        case 'B':
            if (KeyIs(key, "BT")) {
                testRead = ReadTime(ValueFrom(text, 4), testValue);
                if (entryOpen && testRead) {
                    entry.hasBest = true;
                    entry.best = testValue;
                    // No bonus for sharing a fastest lap that is none.
                    entry.bestIsFastest = rec.hasFastestLap && ValueFrom(text, 4) == rec.fastestLap &&
                                          MaybeTime::FromStored(testValue).IsTime();
                }
                if (testAtBest)
                    break;
            }
            continue;
        default:
            continue;
        }

        // The test point of the entry.
        if (!entryOpen)
            continue;
        // A test item whose number cannot be read drops the entry without calling onEntry. The
        // lane counter still has it, so the following lanes keep their numbers.
        if (!testRead) {
            entryOpen = false;
            entry = ScanEntry();
            continue;
        }
        entry.testValue = testValue;
        entry.failed = Failures(filter, rec, entry);
        if (hooks.onEntry)
            hooks.onEntry(rec, entry);
        // Closing the entry makes a second test item stop at the entryOpen check until another
        // opener is met.
        entryOpen = false;
        entry = ScanEntry();
    }
    // The last record has no REC after it, so it is reported here.
    endRecord();

    // A file with no records leaves the defaults: offset 50, not in a sequence, no sequences. The
    // count is capped before the cast to 16 bits, so 40000 sequences give 32767.
    FinalHeatOffset = static_cast<int16_t>(rec.finalHeatOffset);
    RecordInSequence = rec.inSequence ? kTrue : kFalse;
    SequenceFound = static_cast<int16_t>(std::min<int64_t>(sequences, 32767));
}

bool OpenActiveResults(ItemReader& reader)
{
    // The check comes before Open because opening a FIFO that has no writer can block.
    const QFileInfo info(ActiveResultsPath);
    if (!info.exists() || !info.isFile())
        return false;
    return reader.Open(ActiveResultsPath);
}
