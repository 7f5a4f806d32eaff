/*
 * Runs the sorts behind the sort windows over the active results file and leaves what they find in
 * the shared result rows (RowDrivers, RowTimes, RowPoints and the like) for a display to read. A
 * run zeroes its row count, opens the file, copies the shared filter and adjusts it, then lets
 * RunResultsScan call its hooks, which gather entries in local vectors. The shared rows are
 * cleared and refilled only after something was found, so a failing run returns its message with a
 * row count of 0. Nothing here orders the rows by points or time: they stay in the order first
 * met, or grouped by finishing place. The automatic handicaps also depend on order: rows first,
 * then FindMidTime, then SetAutoHandicaps, because MaximumFound carries the slowest time between
 * them.
 */
#include "sorts/sort_runs.h"

#include "core/names_numbers.h"
#include "core/no_time.h"
#include "core/race_shared.h"
#include "core/result_rows.h"
#include "core/rounding.h"
#include "core/setup_shared.h"
#include "files/text_items.h"
#include "results/results_scan.h"
#include "sorts/league_totals.h"

#include <QHash>
#include <QSet>

#include <cmath>
#include <limits>

namespace {

// The tests most sorts share. A sort adds class, driver, car or last heats to its own mask, since
// an entry is refused only by the tests named in the mask it passes to Passes.
constexpr uint32_t kCommonTests = kTestDate | kTestFinals | kTestHeat | kTestSequence
                                  | kTestHandicap | kTestTrackLength | kTestSessionType
                                  | kTestLane;

// A stored time as it ranks: a time above 0; 0 and below, like the no-time value,
// are none.
MaybeTime RankedTime(double stored)
{
    const MaybeTime time = MaybeTime::FromStored(stored);
    return time.IsPositiveTime() ? time : MaybeTime::None();
}

// Works on a copy because the callers hold const text, while ProperName is given a variable it may
// alter.
QString Proper(const QString& text)
{
    QString copy = text;
    return ProperName(copy);
}

// Caps at the top only: a position of 3000000000 becomes 2147483647 instead of wrapping to a
// negative number.
int32_t ClampPosition(int64_t position)
{
    return static_cast<int32_t>(std::min<int64_t>(position, INT32_MAX));
}

// A filter of nothing but blanks counts as no driver entered, so the scan then takes every driver.
bool DriverTestInForce()
{
    return !DriverFilter.trimmed().isEmpty();
}

// Rows keyed by an upper-cased name, in the order they were opened. A text met before
// finds its row at once, without being tidied and upper-cased again.
class RowIndex {
public:
    // The row of key, or -1.
    int Find(const QString& keyUpper) const { return index_.value(keyUpper, -1); }
    // Row numbers run from 0 without gaps, in the order of the calls. Callers rely on this to use
    // the row as an index into vectors they only append to.
    int Add(const QString& keyUpper)
    {
        const int row = count_++;
        index_.insert(keyUpper, row);
        return row;
    }
    int Count() const { return count_; }

    // The row of a stored text, keyed by its ProperName form (proper) or by itself,
    // without regard to case; a new row calls onNew(row, name) with the key's form.
    template <typename OnNew>
    int Row(const QString& text, bool proper, OnNew onNew)
    {
        // Two lookups in turn: the text exactly as stored, then its upper-cased key. With proper
        // false, "smith" makes row 0; "SMITH" misses the first lookup but finds row 0 by its key,
        // so onNew is not called again and the name shown stays "smith".
        const auto known = texts_.constFind(text);
        if (known != texts_.constEnd())
            return *known;
        const QString name = proper ? Proper(text) : text;
        const QString key = name.toUpper();
        int row = Find(key);
        if (row < 0) {
            row = Add(key);
            // Called once per row and straight after its number is given out. The callback must
            // append exactly one element to each of its vectors, or later row numbers would point
            // at the wrong element.
            onNew(row, name);
        }
        // Stored for a known key too, so a second spelling of a name is also found directly the
        // next time.
        texts_.insert(text, row);
        return row;
    }

private:
    // Upper-cased key to row; one entry per row.
    QHash<QString, int> index_;
    // Text as stored in the file to row; several spellings may lead to the same row.
    QHash<QString, int> texts_;
    int count_ = 0;
};

// Opens the active results file and takes the shared filter, the driver test in force
// when a driver was entered.
bool OpenScan(ItemReader& reader, ScanFilter& filter)
{
    // On failure the filter is left as it was, so callers return before they touch it.
    if (!OpenActiveResults(reader))
        return false;
    filter = ScanFilterFromShared();
    filter.driverTest = DriverTestInForce();
    return true;
}

}  // namespace

SortOutcome FileNotFound()
{
    return SortOutcome::Fail(QStringLiteral("Results File not found"), QStringLiteral("Error Detected"));
}

SortOutcome NoDriversFound()
{
    return SortOutcome::Fail(QStringLiteral("No Driver's Found"), QStringLiteral("Sort Error"));
}

// ---- League points ----

namespace {

// Points are summed in 64 bits but shown in 32, so a total beyond either end is held at that end
// instead of wrapping.
int32_t Clamp32(int64_t v)
{
    return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

// Rows of a league: one per name, in the order first met, with the car of its first
// entry and its total (every entry, or the best or all but the worst N of its entries).
struct LeagueRows {
    std::vector<QString> names;
    std::vector<QString> cars;
    std::vector<int64_t> totals;
};

// Scans the open reader, giving each accepted entry's league points to the row of
// keyOf(record, entry) (tidied by ProperName when proper), then totals the rows.
template <typename KeyOf>
LeagueRows ScanLeague(ItemReader& reader, const ScanFilter& filter, const ScanRules& rules, uint32_t tests,
                      bool proper, KeyOf keyOf)
{
    // With a count of 0 every entry counts and a running sum is enough. Otherwise the entries must
    // be kept one by one, because which are dropped is known only after the whole file was read.
    const bool perEntry = SelectExcludeCount != 0;
    RowIndex index;
    LeagueRows rows;
    RowEntryLists<int64_t> entries;
    ScanHooks hooks;
    hooks.onEntry = [&](const ScanRecord& rec, const ScanEntry& e) {
        if (!e.Passes(tests))
            return;
        const int32_t points = EntryLeaguePoints(rec, e);
        // A new row gets its name, car and a total of 0 together, before the points are added, so
        // the three vectors stay the same length and rows.totals[row] exists.
        const int row = index.Row(keyOf(rec, e), proper, [&](int, const QString& name) {
            // When the key is not tidied, only the name shown is: two texts that differ in more
            // than case remain two rows even if ProperName would make them alike.
            rows.names.push_back(proper ? name : Proper(name));
            rows.cars.push_back(Proper(e.car));
            rows.totals.push_back(0);
        });
        if (perEntry)
            entries.Add(row, points);
        else
            rows.totals[row] += points;
    };
    RunResultsScan(reader, filter, rules, hooks);
    if (perEntry && !rows.names.empty()) {
        // One list per name, so that the totals replacing the zeros match the names index for
        // index.
        entries.rows.resize(rows.names.size());
        rows.totals = entries.Totals(SelectBestMode, SelectExcludeCount);
    }
    return rows;
}

// RowPoints of the rows, with spare slots after them.
void SetRowPoints(const LeagueRows& rows, size_t spare)
{
    // The spare slots stay 0 and lie beyond the rows counted.
    RowPoints.assign(rows.totals.size() + spare, 0);
    for (size_t i = 0; i < rows.totals.size(); ++i)
        RowPoints[i] = Clamp32(rows.totals[i]);
}

}  // namespace

// Totals league points per driver, whatever car was driven: the car test is switched off in the
// filter and is missing from the mask as well. The car shown is the one of the driver's first
// accepted entry.
SortOutcome RunLeagueSort()
{
    RowCount = 0;
    ItemReader reader;
    ScanFilter filter;
    if (!OpenScan(reader, filter))
        return FileNotFound();
    filter.carTest = false;
    const LeagueRows rows = ScanLeague(reader, filter, ScanRules(), kCommonTests | kTestClass | kTestDriver, true,
                                       [](const ScanRecord&, const ScanEntry& e) { return e.driver; });
    const int n = int(rows.names.size());
    if (n == 0)
        return NoDriversFound();
    ClearResultRows();
    // One slot more than there are drivers, matching the spare slot given to the points below.
    GrowRows(RowDrivers, n + 1);
    GrowRows(RowCars, n + 1);
    SetRowPoints(rows, 1);
    for (int i = 0; i < n; ++i) {
        RowDrivers[i] = rows.names[i];
        RowCars[i] = rows.cars[i];
    }
    RowCount = n;
    return SortOutcome::Rows();
}

// ---- Times ----

SortOutcome RunTimeSort()
{
    RowCount = 0;
    ItemReader reader;
    ScanFilter filter;
    if (!OpenScan(reader, filter))
        return FileNotFound();
    filter.allTrackLengths = false;
    filter.lastHeats = LastHeatsFilter;
    filter.races = IncludeRaces == kTrue;
    filter.timedPractice = IncludeTimedPractice == kTrue;
    filter.freePractice = IncludeFreePractice == kTrue;
    filter.practiceClearsHandicap = true;
    ScanRules rules;
    // Chooses the item the scan hands over as e.testValue: the average for kind 1, the reaction
    // time for kind 2 and the best lap for any other kind. Everything below ranks testValue
    // without needing to know which it is.
    rules.testKey = TimeSortKind == 1 ? QStringLiteral("AT")
                    : TimeSortKind == 2 ? QStringLiteral("RT") : QStringLiteral("BT");
    const uint32_t tests = kCommonTests | kTestClass | kTestDriver | kTestCar | kTestLastHeats;

    std::vector<double> times;
    std::vector<int32_t> positions;
    std::vector<QString> keys;
    RowIndex keyRows;
    QHash<int32_t, int> laneRows;
    // Mode 0 lists every entry on a row of its own. The others keep one row for each driver (1),
    // lane (2), car (3) or class (any other value), holding the lowest time met.
    const int16_t mode = TimeSortMode;
    // Entries that drove laps with no best lap, average lap or reaction time fit to be
    // a figure (the timing stopped across them): never ranked, but counted by their key
    // (a lane's number, or the upper-case text) so the display can say how many are
    // left out. A race without reaction times has no RT item: its entries are not met
    // here by the reaction sort, and are not counted.
    std::vector<QString> untimedKeys;
    // Must give the form the rows are keyed by, since the check after the scan looks these keys
    // up: the lane number as text, which is turned back into a number there, or the upper-cased
    // text that RowIndex uses.
    const auto keyOf = [mode](const ScanRecord& rec, const ScanEntry& e) {
        return mode == 2 ? QString::number(e.lane)
                         : (mode == 1 ? e.driver : mode == 3 ? e.car : rec.classText).toUpper();
    };
    ScanHooks hooks;
    hooks.onEntry = [&](const ScanRecord& rec, const ScanEntry& e) {
        if (!e.Passes(tests))
            return;
        if (RankedTime(e.testValue).IsNone()) {
            // An entry without laps is neither ranked nor counted as left out. In mode 0 the key
            // is not needed, only the number of entries.
            if (e.hasLaps && e.laps > 0)
                untimedKeys.push_back(mode == 0 ? QString() : keyOf(rec, e));
            return;
        }
        const int32_t position = ClampPosition(e.position);
        if (mode == 0) {
            times.push_back(e.testValue);
            positions.push_back(position);
            return;
        }
        bool added = false;
        // Shared by both kinds of lookup below. It sets added so that the comparison at the end is
        // skipped for a row that already holds this very entry.
        auto addRow = [&](int, const QString& key) {
            times.push_back(e.testValue);
            positions.push_back(position);
            keys.push_back(key);
            added = true;
        };
        int row;
        if (mode == 2) {
            row = laneRows.value(e.lane, -1);
            if (row < 0) {
                // Taken before addRow appends, so the size is the index the new elements will
                // have.
                row = int(times.size());
                laneRows.insert(e.lane, row);
                addRow(row, QString::number(e.lane));
            }
        } else {
            // Keyed without regard to case but not tidied, so the row shows the text as first met.
            row = keyRows.Row(mode == 1 ? e.driver : mode == 3 ? e.car : rec.classText, false, addRow);
        }
        // Time and position change together, so the position always belongs to the time shown. A
        // row with 12.4 at position 3 that meets 11.9 at position 8 becomes 11.9 at 8; an equal
        // time leaves the earlier entry in place.
        if (!added && times[row] > e.testValue) {
            times[row] = e.testValue;
            positions[row] = position;
        }
    };
    RunResultsScan(reader, filter, rules, hooks);

    // A key with a time elsewhere is listed by it; the rest are left out.
    QSet<QString> untimed;
    int untimedEntries = 0;
    // Has to wait for the end of the scan, as a key without a time may get one from a later
    // record. The set counts a key once: a lane untimed in three heats and timed in none adds 1,
    // while mode 0 would count 3 entries.
    for (const QString& key : untimedKeys) {
        if (mode == 0)
            ++untimedEntries;
        else if (mode == 2 ? !laneRows.contains(key.toInt()) : keyRows.Find(key) < 0)
            untimed.insert(key);
    }
    TimesLeftOut = mode == 0 ? untimedEntries : int32_t(untimed.size());
    // Entries that drove laps, none with a time fit to rank: the display opens on an
    // empty list that says how many and why, on screen, on paper and in the export.
    if (times.empty() && TimesLeftOut == 0)
        return NoDriversFound();
    ClearResultRows();
    const int rows = int(times.size());
    RowTimes = times;
    RowPositions = positions;
    RowTimes.resize(rows + 2);
    RowPositions.resize(rows + 2);
    GrowRows(RowDrivers, rows + 2);
    // In mode 0 there are no keys, so the names stay blank and the rows carry only times and
    // positions.
    for (int i = 0; i < int(keys.size()); ++i)
        RowDrivers[i] = keys[i];
    // The full number is kept beside the number to show: 45 rows with a view count of 30 give
    // RowsFound 45 and RowCount 30.
    RowsFound = rows;
    RowCount = std::min<int32_t>(rows, ViewCount);
    return SortOutcome::Rows();
}

// ---- Class league ----

SortOutcome RunClassLeagueSort()
{
    // Totals one driver's league points per class. It therefore needs a driver, checked before the
    // file is opened, and drops the class test so that every class he raced in gets its row.
    ClassRowCount = 0;
    if (DriverFilter.trimmed().isEmpty())
        return SortOutcome::Fail(QStringLiteral("Driver not defined"), QStringLiteral("Error Detected"));
    ItemReader reader;
    ScanFilter filter;
    if (!OpenScan(reader, filter))
        return FileNotFound();
    filter.driverTest = true;
    filter.classTest = false;
    const LeagueRows rows = ScanLeague(reader, filter, ScanRules(), kCommonTests | kTestDriver, false,
                                       [](const ScanRecord& r, const ScanEntry&) { return r.classText; });
    const int n = int(rows.names.size());
    if (n == 0)
        return SortOutcome::Fail(QStringLiteral("No Classes Found"), QStringLiteral("Sort Error"));
    ClearResultRows();
    RowClasses.assign(rows.names.begin(), rows.names.end());
    // A blank spare slot after the classes, level with the spare points slot.
    RowClasses.emplace_back();
    SetRowPoints(rows, 1);
    ClassRowCount = n;
    return SortOutcome::Rows();
}

// ---- Constructors ----

SortOutcome RunConstructorsSort()
{
    // Totals league points per car over all drivers: the driver filter is ignored even when one
    // was entered.
    TeamRowCount = 0;
    ItemReader reader;
    ScanFilter filter;
    if (!OpenScan(reader, filter))
        return FileNotFound();
    filter.driverTest = false;
    ScanRules rules;
    rules.entryOpensAtCar = true;
    const LeagueRows rows = ScanLeague(reader, filter, rules, kCommonTests | kTestClass | kTestCar, true,
                                       [](const ScanRecord&, const ScanEntry& e) { return e.car; });
    const int n = int(rows.names.size());
    if (n == 0)
        return SortOutcome::Fail(QStringLiteral("No car's Found"), QStringLiteral("Sort Error"));
    // Entries without a car text share one row with an empty name. If that is all there is, no car
    // was found; beside named cars the blank row is kept and shown.
    if (std::all_of(rows.names.begin(), rows.names.end(), [](const QString& s) { return s.isEmpty(); }))
        return SortOutcome::Fail(QStringLiteral("No Car's Found"), QStringLiteral("Sort Error"));
    ClearResultRows();
    GrowRows(RowCars, n + 2);
    SetRowPoints(rows, 2);
    for (int i = 0; i < n; ++i)
        RowCars[i] = rows.names[i];
    TeamRowCount = n;
    return SortOutcome::Rows();
}


// ---- Driver statistics ----

void GetAverageTimeRange()
{
    // Works on the rows already in place, so RowCount and RowTimes must be set before the call.
    // Rows without a time are passed over; if none has one, the maximum stays 0 and the minimum
    // stays at the no-time value.
    MaximumFound = 0;
    MinimumFound = kNoTimeSeconds;
    const int n = std::min<int>(RowCount, int(RowTimes.size()));
    for (int i = 0; i < n; ++i) {
        const std::optional<double> t = RankedTime(RowTimes[i]).Seconds();
        if (!t)
            continue;
        if (*t > MaximumFound)
            MaximumFound = *t;
        if (*t < MinimumFound)
            MinimumFound = *t;
    }
}

// Gathers one driver's figures and, in the same scan, the best average of every driver in the
// field to set them against. The shared figures are reset before the first check, so a run that
// fails early does not leave the counts of the driver shown before.
SortOutcome RunDriverStatistics()
{
    TotalWins = SecondPlaces = ThirdPlaces = FourthPlaces = 0;
    FifthPlaces = SixthPlaces = SeventhPlaces = EighthPlaces = 0;
    NonFinishes = 0;
    FinalWins = 0;
    StatsMaxPeriodLaps = 0;
    StatsMaxLeadLaps = 0;
    BestTimeClass.clear();
    BestTimeCar.clear();
    BestTimeLane.clear();  // no best lap, no lane of one (an earlier driver's stays out)
    RowCount = 0;
    RowPoints.assign(3, 0);
    if (DriverFilter.trimmed().isEmpty())
        return SortOutcome::Fail(QStringLiteral("Driver not defined"), QStringLiteral("Error Detected"));
    ItemReader reader;
    ScanFilter filter;
    if (!OpenScan(reader, filter))
        return FileNotFound();
    filter.driverTest = true;
    filter.allTrackLengths = false;
    filter.carTest = false;
    // Statistics reach over all heats, sequences and lanes, so these choices are dropped from the
    // filter; the masks below leave their tests out too.
    filter.heatNumber = 0;
    filter.sequenceNumber = 0;
    filter.laneFilter = 0;
    StatsLapEntries = 0;
    MaybeTime best, bestAverage, bestReaction;

    // Three masks for three groups: statsTests takes the driver's entries from any type of
    // session, raceTests adds the session type for points and places, and fieldTests is raceTests
    // without the driver, so that everyone's averages are collected.
    const uint32_t statsTests = kTestDriver | kTestFinals | kTestDate | kTestTrackLength
                                | kTestHandicap | kTestClass;
    const uint32_t raceTests = statsTests | kTestSessionType;
    const uint32_t fieldTests = kTestFinals | kTestDate | kTestTrackLength | kTestHandicap
                                | kTestSessionType | kTestClass;
    int64_t entriesFound = 0;
    std::vector<int64_t> racePoints;
    RowIndex index;
    std::vector<QString> drivers;
    std::vector<MaybeTime> bestAverages;
    // Lets place 1 to 8 select its counter as index 0 to 7.
    std::array<int32_t*, 8> placeCounts = {&TotalWins, &SecondPlaces, &ThirdPlaces, &FourthPlaces,
                                           &FifthPlaces, &SixthPlaces, &SeventhPlaces, &EighthPlaces};
    ScanHooks hooks;
    hooks.onEntry = [&](const ScanRecord& rec, const ScanEntry& e) {
        const MaybeTime average = e.hasAverage ? RankedTime(e.average) : MaybeTime::None();
        if (e.Passes(statsTests)) {
            const MaybeTime lap = RankedTime(e.testValue);
            // Strictly less, so of two equal laps the first met keeps the record. Class, car, lane
            // and track length are noted with it and always describe the same entry.
            if (lap < best) {
                best = lap;
                BestTimeClass = rec.classText;
                BestTimeCar = e.car;
                BestTimeLane = QString::number(e.lane);
                TrackLengthOfRecord = rec.trackLength;
            }
            bestAverage = std::min(bestAverage, average);
            if (e.hasReaction)
                bestReaction = std::min(bestReaction, RankedTime(e.reaction));
            if (e.hasLaps && e.laps > 0)
                ++StatsLapEntries;
            // Counts sessions of any type, so a driver whose entries fail only the session type
            // test is still found, with no race points.
            ++entriesFound;
        }
        if (e.Passes(raceTests)) {
            racePoints.push_back(EntryLeaguePoints(rec, e));
            if (e.hasPlace) {
                // The range check guards the index into placeCounts. A stored place outside 1 to 8
                // goes to NonFinishes; an entry without a place counts in neither.
                if (e.place >= 1 && e.place <= 8) {
                    ++*placeCounts[e.place - 1];
                    // A win in a final is counted twice on purpose of the figures: once in
                    // TotalWins above and once here.
                    if (e.place == 1 && rec.isFinal)
                        ++FinalWins;
                } else {
                    ++NonFinishes;
                }
            }
            // The stored length is rounded before the comparison, so a race of 5.2 minutes counts
            // for a period of 5.
            const bool periodRace = rec.raceKind == RaceKind::Minutes && rec.hasRaceLength
                                    && RoundHalfEven(rec.raceLength) == StatsPeriodMinutes;
            if (periodRace) {
                if (e.hasLaps && e.laps > StatsMaxPeriodLaps)
                    StatsMaxPeriodLaps = e.laps;
                if (e.hasLeadLaps && e.leadLaps > StatsMaxLeadLaps)
                    StatsMaxLeadLaps = e.leadLaps;
            }
        }
        if (e.Passes(fieldTests)) {
            bool added = false;
            // Not limited to the chosen driver. A new row starts with this entry's average, which
            // may be none; a later real time then replaces it.
            const int row = index.Row(e.driver, false, [&](int, const QString& name) {
                drivers.push_back(name);
                bestAverages.push_back(average);
                added = true;
            });
            if (!added && average < bestAverages[row])
                bestAverages[row] = average;
        }
    };
    RunResultsScan(reader, filter, ScanRules(), hooks);
    BestTime = best.Stored();
    BestAverageTime = bestAverage.Stored();
    BestReactionTime = bestReaction.Stored();

    if (entriesFound == 0)
        return SortOutcome::Fail(QStringLiteral("Driver Not Found"), QStringLiteral("Sort Error"));
    // With points 10, 4 and 7 and a count of 2, dropping the worst two gives 10 and taking the
    // best two gives 17. Best mode with a count of 0 or less drops nothing and gives 21, rather
    // than the best of no races.
    int64_t total;
    if (SelectBestMode == 0)
        total = RemoveWorstTotal(racePoints, std::max<int>(SelectExcludeCount, 0));
    else if (SelectExcludeCount > 0)
        total = SelectBestTotal(racePoints, SelectExcludeCount);
    else
        total = RemoveWorstTotal(racePoints, 0);
    ClearResultRows();
    RowPoints.assign(racePoints.size() + 2, 0);
    for (size_t i = 0; i < racePoints.size(); ++i)
        RowPoints[i] = Clamp32(racePoints[i]);
    RowPoints[0] = Clamp32(total);
    const int rows = index.Count();
    GrowRows(RowDrivers, rows + 2);
    RowTimes.assign(rows + 2, 0.0);
    for (int i = 0; i < rows; ++i) {
        RowDrivers[i] = drivers[i];
        RowTimes[i] = bestAverages[i].Stored();
    }
    RowCount = rows;
    // Reads RowCount and RowTimes, so it must follow both.
    GetAverageTimeRange();
    return SortOutcome::Rows();
}

// ---- Race positions ----

SortOutcome RunPositionSort()
{
    // Lists the entries that finished in the places ticked, grouped by place and within a place in
    // the order of the file.
    RowCount = 0;
    ItemReader reader;
    ScanFilter filter;
    if (!OpenScan(reader, filter))
        return FileNotFound();
    filter.lastHeats = LastHeatsFilter;
    const uint32_t tests = kCommonTests | kTestClass | kTestDriver | kTestCar | kTestLastHeats;
    PlaceEntryCounts.fill(0);

    struct Row {
        int32_t position;
        double time;
        double laps;
    };
    std::array<std::vector<Row>, 8> places;
    const bool byBest = PositionSortOrder == 1;
    ScanHooks hooks;
    hooks.onEntry = [&](const ScanRecord&, const ScanEntry& e) {
        // The order of the conditions matters: the place must be known to be 1 to 8 before it is
        // used as an index into PlacesSelected.
        if (!e.hasPlace || e.place < 1 || e.place > 8 || PlacesSelected[e.place - 1] != kTrue)
            return;
        if (!e.Passes(tests))
            return;
        places[e.place - 1].push_back({ClampPosition(e.position), byBest ? e.best : e.average,
                                       e.hasLaps ? e.laps : 0.0});
    };
    RunResultsScan(reader, filter, ScanRules(), hooks);

    int rows = 0;
    for (const auto& p : places)
        rows += int(p.size());
    if (rows == 0)
        return NoDriversFound();
    ClearResultRows();
    RowPositions.assign(rows + 1, 0);
    RowTimes.assign(rows + 1, 0.0);
    RowLaps.assign(rows + 1, 0.0);
    int n = 0;
    // Lays the eight groups end to end. The counts are what tells them apart afterwards: counts of
    // 3, 0 and 2 mean rows 0 to 2 are first places and rows 3 and 4 are third places.
    for (int p = 0; p < 8; ++p) {
        PlaceEntryCounts[p] = int32_t(places[p].size());
        for (const Row& r : places[p]) {
            RowPositions[n] = r.position;
            RowTimes[n] = r.time;
            RowLaps[n] = r.laps;
            ++n;
        }
    }
    RowCount = rows + 1;
    return SortOutcome::Rows();
}

// ---- Laps ----

// What the lap sort and the total race time sort share.
namespace {

// The record that opens the chosen sequence gives the record stamp the display shows.
void NoteSelectedSequenceStamp(const ScanRecord& rec, int32_t selected)
{
    // Selected 0 means no sequence was chosen, and then no stamp is taken.
    if (rec.startsSequence && selected != 0 && rec.sequenceCount == selected && rec.inSequence)
        SelectedRecordStamp = rec.stamp;
}

// Empties the result rows, keeping the class found (RowClasses(0)), with room for
// `rows` drivers and their cars.
void ClearRowsKeepingClass(int rows)
{
    // Copied before the rows are cleared, which would lose it. The callers size RowClasses to 2 at
    // their start, so element 0 exists here.
    const QString cls = RowClasses[0];
    ClearResultRows();
    RowClasses.assign(2, QString());
    RowClasses[0] = cls;
    GrowRows(RowDrivers, rows + 1);
    GrowRows(RowCars, rows + 1);
}

}  // namespace

// Adds up laps per driver, or per car when teams are shown. With best per race on, it compares
// each driver's best single result in timed races of the length in the sequence box instead, and
// timedOnly is then forced on.
SortOutcome RunLapSort(bool timedOnly)
{
    RowCount = 0;
    RowClasses.assign(2, QString());
    ItemReader reader;
    if (!OpenActiveResults(reader))
        return FileNotFound();
    const bool bestPerRace = LapSortBestPerRace == kTrue;
    if (bestPerRace)
        timedOnly = true;
    ScanFilter filter = ScanFilterFromShared();
    filter.driverTest = DriverTestInForce();
    filter.sequenceNeedsSequenceHeat = false;
    filter.lastHeats = bestPerRace ? 0 : LastHeatsFilter;
    uint32_t tests = kCommonTests | kTestClass | kTestDriver | kTestCar | kTestLastHeats;
    // Best per race looks across all heats and sequences, so those two tests go but the finals
    // choice holds. The plain lap sort does the reverse: heat and sequence hold and the finals
    // test goes.
    if (bestPerRace)
        tests &= ~(kTestHeat | kTestSequence);
    else
        tests &= ~kTestFinals;
    const bool segmented = SegmentedScores == kTrue;
    const bool teams = ShowTeams == kTrue;
    const QString boxText = SequenceBoxText;
    const int32_t selected = SelectedSequenceNumber;

    bool qualifying = false;
    RowIndex index;
    std::vector<QString> names, cars;
    RowEntryLists<double> laps;
    QString lastClass;
    bool anyAccepted = false;

    // Timed races count, in best per race only when their length text equals the box text exactly.
    // Races over laps count unless only timed ones are wanted; any other kind never does.
    auto timedRecord = [&](const ScanRecord& rec) {
        if (rec.raceKind == RaceKind::Minutes)
            return !bestPerRace || rec.raceLengthText == boxText;
        if (rec.raceKind == RaceKind::Laps)
            return !timedOnly;
        return false;
    };
    ScanHooks hooks;
    hooks.onEntry = [&](const ScanRecord& rec, const ScanEntry& e) {
        if (!e.Passes(tests) || !timedRecord(rec))
            return;
        if (segmented && !rec.hasHq)
            return;
        double entryLaps = e.hasLaps ? e.laps : 0.0;
        // In segmented scoring part laps count only in the record whose heat equals its hq: 23.6
        // laps count as 23 in the others and as 23.6 in that one.
        if (segmented && rec.heat != rec.hq)
            entryLaps = std::trunc(entryLaps);
        lastClass = rec.classText;
        anyAccepted = true;
        // With teams shown the name is the car's, and entries of several drivers of that car add
        // to one row.
        const int row = index.Row(teams ? e.car : e.driver, true, [&](int, const QString& name) {
            names.push_back(name);
            cars.push_back(Proper(e.car));
        });
        laps.Add(row, entryLaps);
    };
    hooks.onRecordEnd = [&](const ScanRecord& rec) {
        NoteSelectedSequenceStamp(rec, selected);
        if (rec.raceKind != RaceKind::Minutes)
            return;
        if (bestPerRace) {
            if (rec.raceLengthText == boxText)
                qualifying = true;
        } else {
            // For the plain sort a timed record qualifies when its heat lies above 0 and below the
            // final heat offset, its date is not excluded and it belongs to the chosen sequence,
            // or none was chosen. This looks at records, not entries, so it can hold while no
            // driver passes the tests.
            const bool sequenceOk = selected == 0 || rec.sequenceMatch;
            if (rec.heat > 0 && rec.heat < rec.finalHeatOffset && !rec.dateExcluded && sequenceOk)
                qualifying = true;
        }
    };
    RunResultsScan(reader, filter, ScanRules(), hooks);

    // The class of the last accepted entry. It is set before the checks below, so it is there even
    // when one of them fails.
    if (anyAccepted)
        RowClasses[0] = lastClass;
    // Tested before the empty-rows check, so that a missing timed race is reported as such and not
    // as missing drivers.
    if (timedOnly && !qualifying) {
        if (bestPerRace)
            return SortOutcome::Fail(QStringLiteral("No ") + boxText + QStringLiteral(" Minute Race's Found"),
                                     QStringLiteral("Sort Error"));
        return SortOutcome::Fail(QStringLiteral("No Timed Sequence Race Found"), QStringLiteral("Sort Error"));
    }
    const int rows = index.Count();
    if (rows == 0)
        return NoDriversFound();
    laps.rows.resize(rows);
    std::vector<double> totals;
    // For results of 20, 22 and 21 laps, best per race gives 22. Best mode with a count of 0 is
    // turned into dropping none, which gives 63.
    if (bestPerRace)
        totals = laps.Totals(kTrue, 1);
    else if (SelectBestMode != 0 && SelectExcludeCount == 0)
        totals = laps.Totals(kFalse, 0);
    else
        totals = laps.Totals(SelectBestMode, SelectExcludeCount);
    ClearRowsKeepingClass(rows);
    RowLaps.assign(rows + 2, 0.0);
    for (int i = 0; i < rows; ++i) {
        RowDrivers[i] = names[i];
        RowCars[i] = cars[i];
        RowLaps[i] = totals[i];
    }
    RowCount = rows;
    return SortOutcome::Rows();
}

// ---- Total race time ----

SortOutcome RunTotalTimeSort(bool raceForTime, bool carTest, const QString& carFilter)
{
    // Adds up laps and race time per driver, or per car when teams are shown, for races over
    // minutes or over laps as raceForTime says. The car test and its text come from the caller and
    // replace those of the shared filter.
    RowCount = 0;
    RowClasses.assign(2, QString());
    ItemReader reader;
    ScanFilter filter;
    if (!OpenScan(reader, filter))
        return FileNotFound();
    filter.carTest = carTest;
    filter.carUpper = carFilter.toUpper();
    filter.allTrackLengths = false;
    filter.sequenceNeedsSequenceHeat = false;
    filter.lastHeats = LastHeatsFilter;
    ScanRules rules;
    // Makes e.testValue the average lap, from which each entry's race time is worked out as
    // average times laps.
    rules.testKey = QStringLiteral("AT");
    const uint32_t tests = kCommonTests | kTestClass | kTestDriver | kTestCar | kTestLastHeats;
    const bool segmented = SegmentedScores == kTrue;
    const bool teams = ShowTeams == kTrue;
    const int16_t lengthFilter = RaceLengthFilter;
    const int32_t selected = SelectedSequenceNumber;

    bool raceFound = false;
    RowIndex index;
    std::vector<QString> drivers, cars;
    std::vector<double> laps, times;
    QString lastClass;
    bool anyAccepted = false;
    ScanHooks hooks;
    hooks.onEntry = [&](const ScanRecord& rec, const ScanEntry& e) {
        if (!e.Passes(tests))
            return;
        const RaceKind wanted = raceForTime ? RaceKind::Minutes : RaceKind::Laps;
        if (rec.raceKind != wanted)
            return;
        // A filter of 0 takes any length. Otherwise the length must be stored and equal it
        // exactly; unlike the driver statistics, nothing is rounded here.
        if (lengthFilter != 0 && !(rec.hasRaceLength && rec.raceLength == lengthFilter))
            return;
        if (segmented && !rec.hasHq)
            return;
        const double stored = e.hasLaps ? e.laps : 0.0;
        // Only the laps shown lose their fraction; the time uses the stored laps. An average of 10
        // over 23.5 laps adds 23 laps and 235 seconds.
        const double counted = segmented && rec.heat != rec.hq ? std::trunc(stored) : stored;
        // Laps with no average time have no time of their own: the row's total time is
        // then none (NaN, which every later sum keeps), never laps x the no-time value.
        // An entry without laps adds nothing, whatever its average.
        const double total =
            stored != 0 ? MaybeTime::FromStored(e.testValue)
                              .Map([&](double average) { return average * stored; })
                              .value_or(std::numeric_limits<double>::quiet_NaN())
                        : 0.0;
        lastClass = rec.classText;
        anyAccepted = true;
        bool added = false;
        // Both texts come from the entry, not from the key, so a team's row shows the first driver
        // met in that car.
        const int row = index.Row(teams ? e.car : e.driver, true, [&](int, const QString&) {
            drivers.push_back(Proper(e.driver));
            cars.push_back(Proper(e.car));
            laps.push_back(counted);
            times.push_back(total);
            added = true;
        });
        // A new row already holds this entry, so adding again would count it twice.
        if (!added) {
            laps[row] += counted;
            times[row] += total;
        }
    };
    hooks.onRecordEnd = [&](const ScanRecord& rec) {
        NoteSelectedSequenceStamp(rec, selected);
        if (rec.isRace && rec.raceKind != RaceKind::None)
            raceFound = true;
    };
    RunResultsScan(reader, filter, rules, hooks);

    if (anyAccepted)
        RowClasses[0] = lastClass;
    if (!raceFound)
        return SortOutcome::Fail(QStringLiteral("No Race for Laps Found"), QStringLiteral("Sort Error"));
    const int rows = index.Count();
    if (rows == 0)
        return NoDriversFound();
    ClearRowsKeepingClass(rows);
    RowLaps.assign(rows + 1, 0.0);
    RowTotalTimes.assign(rows + 1, 0.0);
    for (int i = 0; i < rows; ++i) {
        RowDrivers[i] = drivers[i];
        RowCars[i] = cars[i];
        RowLaps[i] = laps[i];
        RowTotalTimes[i] = times[i];
    }
    RowCount = rows;
    // The view count is set to show every row; it is a 16-bit value, hence the limit of 32767.
    ViewCount = static_cast<int16_t>(std::min<int32_t>(rows, 32767));
    return SortOutcome::Rows();
}

// ---- Automatic handicaps ----

namespace {
// The number of slots worked on in HandicapNames and HandicapValues; it bounds the loops over
// both.
constexpr int kAutoHandicapNames = 88;
}

// Returns the point halfway between the fastest and the slowest row, not the mean: times 10, 11
// and 14 give 12. It also leaves the slowest time in MaximumFound, which HandicapFromTime depends
// on.
double FindMidTime()
{
    MaximumFound = 0;
    double fastest = kNoTimeSeconds;
    const int n = std::min<int>(RowCount, int(RowTimes.size()));
    for (int i = 0; i < n; ++i) {
        const std::optional<double> t = RankedTime(RowTimes[i]).Seconds();
        if (!t)
            continue;
        if (*t > MaximumFound)
            MaximumFound = *t;
        if (*t < fastest)
            fastest = *t;
    }
    return (MaximumFound + fastest) / 2;
}

// The slower the driver, the smaller the handicap, and the slowest gets 0. With MaximumFound 14, a
// time of 10 and 20 laps, the lead is 280 - 200 = 80 seconds; as a start delay that is the result,
// otherwise it is divided by a mid time of 12 to give 6.67 laps. FindMidTime must have run on the
// same rows first.
double HandicapFromTime(double time, int32_t raceLaps, double midTime)
{
    // No time gives no handicap (0), never one worked out from the no-time value.
    const std::optional<double> seconds =
        RankedTime(time).Map([&](double t) { return double(raceLaps) * MaximumFound - t * double(raceLaps); });
    if (!seconds)
        return 0;
    if (HandicapAsStartDelay == kTrue)
        return *seconds;
    return midTime != 0 ? *seconds / midTime : 0;
}

void SetAutoHandicaps(int32_t raceLaps, double midTime)
{
    // Every slot is emptied first, so a name without a row in the results ends with 0 and not with
    // its earlier value.
    for (int j = 0; j < kAutoHandicapNames; ++j)
        HandicapValues[j] = 0;
    HandicapsWithoutTime.clear();
    HandicapsWithoutTimeFromBest = UseBestTimes == kTrue ? kTrue : kFalse;
    QHash<QString, int> rows;
    const int n = std::min<int>(RowCount, int(RowTimes.size()));
    for (int i = n - 1; i >= 0; --i)
        rows.insert(RowDrivers[i].toUpper(), i);  // the first row of a name wins
    for (int j = 0; j < HandicapCount && j < kAutoHandicapNames; ++j) {
        const int row = rows.value(HandicapNames[j].toUpper(), -1);
        if (row < 0)
            continue;
        // Its 0 is no time's, not a slowest driver's: the editor names it.
        if (RankedTime(RowTimes[row]).IsNone())
            HandicapsWithoutTime.insert(HandicapNames[j].trimmed().toUpper());
        // Rounds an exact half to the even number, so 6.5 becomes 6 and 6.67 becomes 7. The limits
        // are applied while the value is still a double, since converting one outside the 32-bit
        // range is undefined.
        const double h = RoundHalfEven(HandicapFromTime(RowTimes[row], raceLaps, midTime));
        HandicapValues[j] = static_cast<int32_t>(std::clamp(h, -2147483648.0, 2147483647.0));
    }
}

SortOutcome RunAutoHandicapSort(int32_t raceLaps, bool namedOnly)
{
    HandicapCheckFailed = kFalse;
    int16_t count = 0;
    // The names end at the first blank one; a name after a gap is not counted and gets no
    // handicap.
    while (count < kAutoHandicapNames && !HandicapNames[count].trimmed().isEmpty())
        ++count;
    HandicapCount = count;
    if (count == 0) {
        HandicapCheckFailed = kTrue;
        return SortOutcome::Fail(QStringLiteral("No Driver's Specified"), QStringLiteral("Error Detected"));
    }
    RowCount = 0;
    if (raceLaps < 1)
        return SortOutcome::Fail(QStringLiteral("Laps / Time Not Defined"), QStringLiteral("Sort Error"));
    ItemReader reader;
    if (!OpenActiveResults(reader))
        return FileNotFound();
    const bool bestTimes = UseBestTimes == kTrue;
    ScanFilter filter = ScanFilterFromShared();
    filter.driverTest = false;
    filter.allTrackLengths = false;
    filter.heatNumber = 0;
    filter.sequenceNumber = 0;
    // The window's two choices are the table's "No Handicaps" and "Plus Track".
    filter.handicapSelection = HandicapSelection == 1 ? 2 : 1;
    filter.races = IncludeRaces == kTrue;
    filter.timedPractice = IncludeTimedPractice == kTrue;
    filter.freePractice = IncludeFreePractice == kTrue;
    ScanRules rules;
    rules.testKey = bestTimes ? QStringLiteral("BT") : QStringLiteral("AT");
    uint32_t tests = kTestClass | kTestFinals | kTestDate | kTestTrackLength | kTestHandicap
                     | kTestCar | kTestLane | kTestSessionType;
    // With best times the handicap choice no longer decides which entries are taken; with averages
    // it does.
    if (bestTimes)
        tests &= ~kTestHandicap;
    QSet<QString> named;
    // Spares upper-casing the same driver text at each of his entries.
    QHash<QString, bool> namedTexts;  // each stored text looked up once
    for (int j = 0; j < count; ++j)
        named.insert(HandicapNames[j].toUpper());

    RowIndex index;
    std::vector<QString> drivers;
    std::vector<MaybeTime> times;
    ScanHooks hooks;
    hooks.onEntry = [&](const ScanRecord&, const ScanEntry& e) {
        if (!e.Passes(tests))
            return;
        // This choice changes the figures and not just the list: with namedOnly the slowest and
        // mid times come from the named drivers alone, otherwise from everyone found.
        if (namedOnly) {
            auto known = namedTexts.constFind(e.driver);
            if (known == namedTexts.constEnd())
                known = namedTexts.insert(e.driver, named.contains(e.driver.toUpper()));
            if (!*known)
                return;
        }
        // A stored time of 0 or less, or of 999 or more, is no time: it never hides a real one.
        const MaybeTime time = RankedTime(e.testValue);
        bool added = false;
        const int row = index.Row(e.driver, false, [&](int, const QString& name) {
            drivers.push_back(name);
            times.push_back(time);
            added = true;
        });
        // Strictly less keeps the fastest time; a row that started without a time takes the first
        // real one.
        if (!added && time < times[row])
            times[row] = time;
    };
    hooks.onRecordEnd = [&](const ScanRecord& rec) {
        // Reading even one practice record of a kind that was asked for switches this flag off,
        // whether or not its entries pass the tests.
        if ((rec.isTimedPractice && filter.timedPractice) || (rec.isFreePractice && filter.freePractice))
            DriverHandicapRace = kFalse;
    };
    RunResultsScan(reader, filter, rules, hooks);

    const int rows = index.Count();
    if (rows == 0)
        return NoDriversFound();
    ClearResultRows();
    GrowRows(RowDrivers, rows + 1);
    RowTimes.assign(rows + 1, 0.0);
    for (int i = 0; i < rows; ++i) {
        RowDrivers[i] = drivers[i];
        RowTimes[i] = times[i].Stored();
    }
    RowCount = rows;
    // Needs the rows and RowCount stored just above, as it reads them and not the local vectors.
    const double mid = FindMidTime();
    // In a race by time raceLaps holds minutes and is turned into the laps a mid-paced driver
    // would cover: 5 minutes at a mid time of 12 seconds give 300 / 12 = 25 laps.
    int64_t laps = raceLaps;
    if (RaceByTime == kTrue && mid > 0)
        laps = RoundToInt(double(raceLaps) * 60.0 / mid);
    SetAutoHandicaps(static_cast<int32_t>(std::clamp<int64_t>(laps, 0, INT32_MAX)), mid);
    return SortOutcome::Rows();
}
