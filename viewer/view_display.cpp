/*
 * Turns a stored race or practice record into the texts a viewer shows, without touching a widget.
 * ComputeViewDisplay is the hub: it takes lengths, best lap and heat text from the helpers above
 * it, fills the cells lane by lane, then makes a second pass for league points and the lags of
 * fractional races. Stored times pass through MaybeTime, so a no-time ends as a blank or a dash
 * and not as a figure. Units and point values come from shared settings, so one record can give
 * different texts after a setting changes. LookUpLapRecord has to run first, as its result is an
 * argument of ComputeViewDisplay, and it also refills the shared RowClasses and ClassRecordTimes.
 */
#include "viewer/view_display.h"

#include "core/names_numbers.h"
#include "core/no_time.h"
#include "core/result_rows.h"
#include "core/shared.h"
#include "files/text_items.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

QString General(double value)
{
    return ShortestNumber(value);
}

// Lane indexes count from 0 and must lie within LaneNames, as nothing is checked here. A lane with
// a blank name is called by its number from 1, so index 2 gives "Lane 3".
QString LaneNamesText(const std::vector<int>& lanes)
{
    QStringList names;
    for (int i : lanes)
        names.append(LaneNames[size_t(i)].trimmed().isEmpty() ? QStringLiteral("Lane %1").arg(i + 1)
                                                               : LaneNames[size_t(i)].trimmed());
    return names.join(QStringLiteral(", "));
}

// Why lanes (by index) that drove laps show blank times: "No time for Red, Blue: no
// sure lap" for the lanes with no time at all, "No best time for White: no sure lap"
// for those with an average lap and no best, both as "No time for Red; no best time
// for White: no sure lap"; empty for no lane.
QString UntimedLanesNote(const std::vector<int>& noTime, const std::vector<int>& noBest)
{
    QStringList parts;
    if (!noTime.empty())
        parts.append(QStringLiteral("no time for ") + LaneNamesText(noTime));
    if (!noBest.empty())
        parts.append(QStringLiteral("no best time for ") + LaneNamesText(noBest));
    // Leaving here for two empty lists also protects note[0] below, which needs at least one
    // character.
    if (parts.isEmpty())
        return QString();
    QString note = parts.join(QStringLiteral("; ")) + QStringLiteral(": ") + NoSureLapText();
    note[0] = note[0].toUpper();
    return note;
}

}  // namespace

LapRecordEntry LookUpLapRecord(const QString& className)
{
    LapRecordEntry entry;
    ItemReader in;
    if (!in.Open(LapRecordsPath))
        return entry;
    // The shared tables are cleared only once the file is open, so a failed open leaves the rows
    // of an earlier lookup in place.
    RowClasses.clear();
    ClassRecordTimes.clear();
    const QString wanted = className.trimmed();
    size_t n = 0;
    QString current;
    while (!in.AtEnd()) {
        const QString item = in.Read();
        if (n >= 100000)
            break;  // a bounded table, whatever the file holds
        // The items form a stream in which "Class" opens an entry and "Time" closes it. The row
        // number n moves on only at "Time", so a class item with no time after it is overwritten
        // by the next class.
        if (item.startsWith(u"Class")) {
            GrowRows(RowClasses, n + 1);
            current = FromColumn(item, 7);
            RowClasses[n] = current;
            if (current.trimmed() == wanted)
                entry.LapRecordFound = true;
        } else if (item.startsWith(u"DRV")) {
            // A null current means that no entry is open. Without the isNull test a blank class
            // name would match items lying between entries, since a null string compares equal to
            // an empty one.
            if (current.trimmed() == wanted && !current.isNull())
                entry.LapRecordHolder = FromColumn(item, 4);
        } else if (item.startsWith(u"Time")) {
            GrowRows(ClassRecordTimes, n + 1);
            ClassRecordTimes[n] = FromColumn(item, 5);
            if (current.trimmed() == wanted && !current.isNull())
                entry.LapRecordTimeText = ClassRecordTimes[n];
            ++n;
            // Closes the entry, so that a stray driver or time item before the next class cannot
            // change the result.
            current = QString();
        }
    }
    return entry;
}

ViewLengths ViewLengthsOf(double tl)
{
    ViewLengths l;
    // A scale factor of 0 counts as 1, which keeps the divisions below finite.
    const double sf = ScaleFactor != 0 ? ScaleFactor : 1;
    // With scale distances on, the length is not divided by the scale factor, and the speed and
    // shown lengths share one unit.
    if (ScaleDistances != kFalse) {
        l.SpeedLengthOfRecord = l.ShownLengthOfRecord = MetricUnits != kFalse ? tl * 1.6087 : tl;
        l.unitLabel = MetricUnits != kFalse ? QStringLiteral("KMetres") : QStringLiteral("Miles");
    } else if (MetricUnits != kFalse) {
        l.SpeedLengthOfRecord = tl * 1.6087 / sf;
        l.ShownLengthOfRecord = tl * 1608.7 / sf;
        l.unitLabel = QStringLiteral("Metres");
    } else {
        // Speeds stay in miles per hour while the length is shown in yards, hence two figures. A
        // length of 20 thousandths of a mile at scale 32 gives 0.625 for speeds and 20 x 1760 / 32
        // = 1100 thousandths, shown as 1.1 yards.
        l.SpeedLengthOfRecord = tl / sf;
        l.ShownLengthOfRecord = tl * 1760 / sf;
        l.unitLabel = QStringLiteral("Yards");
    }
    return l;
}

std::optional<double> ViewSpeed(double speedLength, MaybeTime time)
{
    // Map runs the formula only for a real time, so a no-time stays without a speed. A length of
    // 20 and a lap of 5 s give 20 / 5 x 3600 / 1000 = 14.4. The floor on the time avoids a
    // division by zero.
    return time.Map([speedLength](double seconds) {
        return seconds > 0.000001 ? speedLength / seconds * 3600 / 1000 : 1000.0;
    });
}

FastestLap MarkFastestLap(const ViewRecord& r)
{
    FastestLap f;
    const int n = std::clamp<int>(r.RecordLaneCount, 0, 8);
    // The strict comparison leaves a tie with the lower lane. If no best time is below the
    // starting 100000, that start and lane 0 come back, so callers must test the time before they
    // trust the lane.
    for (int i = 0; i < n; ++i)
        if (r.RowBestTimes[i] < f.time) {
            f.time = r.RowBestTimes[i];
            f.lane = i;
        }
    return f;
}

std::array<int32_t, 9> LeagueLanePoints(const ViewRecord& r, double fastest)
{
    std::array<int32_t, 9> points;
    points.fill(-1);
    // Reaction times of 2000 or more never become the best, because the search starts there.
    double bestReaction = 2000.0;
    const int n = std::clamp<int>(r.RecordLaneCount, 0, 8);
    if (r.RecordHasReactionTimes == kTrue)
        for (int i = 0; i < n; ++i)
            bestReaction = std::min(bestReaction, r.RowReactionTimes[i]);
    // No bonus goes to a no-time, however many lanes share it.
    const bool fastestIsTime = MaybeTime::FromStored(fastest).IsTime();
    const bool reactionIsTime = MaybeTime::FromStored(bestReaction).IsTime();
    int32_t mostLead = 0;
    if (r.RecordHasLeadLaps == kTrue)
        for (int i = 0; i < n; ++i)
            mostLead = std::max(mostLead, r.RecordLeadLaps[i]);
    for (int i = 0; i < n; ++i) {
        // Written as a negation so that a lap count that is not a number is skipped as well.
        if (!(r.RowLaps[i] > 0))
            continue;
        int64_t total = 0;
        const int32_t p = r.RowPositions[i];
        if (p >= 1 && p <= 8)
            total += PositionPoints[p - 1];
        // Exact equality works because fastest is expected to be a copy of one of these best
        // times, not a calculated value. Lanes that tie each get the full bonus.
        if (fastestIsTime && r.RowBestTimes[i] == fastest)
            total += BestLapBonus;
        if (reactionIsTime && r.RecordHasReactionTimes == kTrue && r.RowReactionTimes[i] == bestReaction)
            total += BestReactionBonus;
        // A divisor below 1 switches lap points off and keeps zero out of the division. Only full
        // groups of whole laps count: 57.8 laps with a divisor of 10 and 2 points make 5 groups,
        // so 10 points. The cap of 1e9 keeps the conversion to an integer in range.
        if (LapPointsDivisor >= 1) {
            const double whole = std::min(std::trunc(r.RowLaps[i]), 1e9);
            total += int64_t(whole / LapPointsDivisor) * LapPoints;
        }
        if (r.RecordHasLeadLaps == kTrue) {
            // Widened to 64 bits before multiplying, so a large lap count cannot overflow ahead of
            // the clamp below.
            total += int64_t(LeadLapPoints) * r.RecordLeadLaps[i];
            if (r.RecordLeadLaps[i] == mostLead)
                total += MostLeadLapsBonus;
        }
        // Held within the 16-bit field the points are kept in.
        points[i] = int32_t(std::clamp<int64_t>(total, std::numeric_limits<int16_t>::min(),
                                                std::numeric_limits<int16_t>::max()));
    }
    return points;
}

QString PositionWord(int32_t position, bool timedPractice)
{
    // Only first place depends on the session. Any code outside 1 to 9 gives a single blank, so an
    // unset position shows as an empty cell.
    switch (position) {
    case 1: return timedPractice ? QStringLiteral("   Pole") : QStringLiteral("   First");
    case 2: return QStringLiteral(" Second");
    case 3: return QStringLiteral("  Third");
    case 4: return QStringLiteral(" Fourth");
    case 5: return QStringLiteral("  Fifth");
    case 6: return QStringLiteral("  Sixth");
    case 7: return QStringLiteral("  Seventh");
    case 8: return QStringLiteral("  Eighth");
    case 9: return QStringLiteral(" Timeout");
    default: return QStringLiteral(" ");
    }
}

HeatLine HeatLineOf(const ViewRecord& r)
{
    HeatLine h;
    h.label = QStringLiteral("Heat Number   =");
    h.shown = true;
    const QString n = General(r.HeatNumber);
    const QString count = General(r.HeatCount);
    // Tested before the final, so heat number 0 stays hidden even when FinalHeatOffset is 0 too.
    if (r.HeatNumber == 0 || r.HeatNumber == 100) {
        h.label = QStringLiteral(" ");
        h.shown = false;
    } else if (r.HeatNumber == r.FinalHeatOffset) {
        h.box = QStringLiteral("Final");
    } else if (r.FinalSequence != kFalse) {
        // Heat 3 of 8 reads "3 out of 8 Final" here; a record without a heat count reads "3
        // Final".
        h.box = r.RecordHasHeatCount != kFalse ? n + QStringLiteral(" out of ") + count + QStringLiteral(" Final")
                                               : n + QStringLiteral("   Final");
    } else {
        h.box = r.RecordHasHeatCount != kFalse ? n + QStringLiteral(" out of ") + count : n;
    }
    return h;
}

int ViewGridLastRow(const ViewRecord& r)
{
    // Asks for the normal-screen layout, so free practice ends at row 10 here although the
    // large-screen layout ends it at 11.
    return ViewGridLayoutFor(r.RecordSessionType, r.RecordHasFuel != kFalse, false).GridLastRow;
}

ViewGridLayout ViewGridLayoutFor(int sessionType, bool hasFuel, bool largeScreen)
{
    ViewGridLayout l;
    const bool race = sessionType == 0;
    l.raceRowsShown = race;
    l.fuelRowsShown = race && hasFuel;
    l.lagShown = sessionType != 2;
    if (largeScreen) {
        // Rows of 410 twips; practice keeps the twelve rows up to "Lag Time" either way.
        l.rowHeight = 410;
        if (race) {
            // Last row and height must change together. Large-screen heights are 420 twips a row
            // plus 30, so rows 0 to 14 need 15 x 420 + 30 = 6330; the normal heights below follow
            // 330 a row plus 30, giving 4980 for the same rows.
            l.GridLastRow = hasFuel ? 17 : 14;
            l.gridHeight = hasFuel ? 7590 : 6330;
        } else {
            l.GridLastRow = 11;
            l.gridHeight = 5070;
        }
        return l;
    }
    if (race) {
        l.GridLastRow = hasFuel ? 17 : 14;
        l.gridHeight = hasFuel ? 5970 : 4980;
    } else if (sessionType == 1) {
        l.GridLastRow = 11;
        l.gridHeight = 3990;
    } else {
        l.GridLastRow = 10;
        l.gridHeight = 3660;
    }
    return l;
}

ViewDisplay ComputeViewDisplay(const ViewRecord& r, const LapRecordEntry& lapRecord,
                               const std::array<QString, 10>& lagTexts)
{
    ViewDisplay d;
    d.LagTexts = lagTexts;
    d.speedUnit = MetricUnits != kFalse ? QStringLiteral("KPH") : QStringLiteral("MPH");
    d.lengths = ViewLengthsOf(r.TrackLengthOfRecord);
    const double speedLength = d.lengths.SpeedLengthOfRecord;
    // The fastest speed from the stored fastest lap: 0 for a time not above 0.000001 s,
    // none (and "-") for none.
    const MaybeTime storedFastest = MaybeTime::FromStored(r.RecordFastestLap);
    const std::optional<double> fastestSpeed =
        storedFastest.Map([speedLength](double t) { return t > 0.000001 ? speedLength / t * 3600 / 1000 : 0.0; });
    d.fastestSpeed = fastestSpeed.value_or(0);
    d.fastestSpeedText = FigureText(fastestSpeed, u"0.0", QStringLiteral("-"));
    d.trackLengthText = FormatPattern(d.lengths.ShownLengthOfRecord / 1000,
                                      ScaleDistances != kFalse ? u"0.000" : u"0.0");
    d.GridLastRow = ViewGridLastRow(r);
    const FastestLap fastest = MarkFastestLap(r);
    d.fastestLap = fastest.time;
    d.fastestLane = fastest.lane;
    d.fastestShown = MaybeTime::FromStored(fastest.time).IsTime();
    d.fastestLapText = TimeShortest(MaybeTime::FromStored(fastest.time), QStringLiteral("-"));
    d.heat = HeatLineOf(r);
    for (auto& row : d.cells)
        row.fill(QStringLiteral(" "));

    // Clamped because the cells have room for eight lanes, whatever count the record holds.
    const int n = std::clamp<int>(r.RecordLaneCount, 0, 8);
    // Lanes that drove laps with no time at all, and with an average but no best lap.
    std::vector<int> untimedLanes, noBestLanes;
    if (!d.fastestShown) {
        // Said where the director reads the blank: laps driven, none fit to be a
        // figure (its timing stopped across them), or no lap at all.
        const bool lapsDriven = std::any_of(r.RowLaps.begin(), r.RowLaps.begin() + n, [](double l) { return l > 0; });
        d.fastestLapText = lapsDriven ? QStringLiteral("-  ") + NoSureLapText() : QStringLiteral("-  no lap timed");
        d.fastestSpeedText = QStringLiteral("-");
    }
    bool fractional = false;
    // A lap count is fractional when rounding it to a whole number changes it, as with 12.5. One
    // such lane is enough to show the laps of every lane with two decimals.
    for (int i = 0; i < n; ++i)
        if (r.RowLaps[i] != ParseNumber(FormatPattern(r.RowLaps[i], u"0")))
            fractional = true;

    const bool freePractice = r.RecordSessionName == u"Free Practice";
    const bool timed = r.RecordSessionType == 1;
    const bool race = r.RecordSessionType == 0;
    int winner = -1;
    if (!freePractice) {
        // The loop runs on after a match, so the highest lane wins if several hold position 1.
        // With no match, WinnerColumn keeps its default of 8, which is past the last lane column.
        for (int i = 0; i < n; ++i)
            if (r.RowPositions[i] == 1)
                winner = i;
        d.LagTexts.fill(QStringLiteral(" "));
    }
    if (winner >= 0) {
        d.WinnerColumn = winner;
        d.WinnerDriverName = r.RowDrivers[winner];
    }
    // Not-a-number equals nothing, so no lane can match until a record time has been read.
    double recordTime = std::numeric_limits<double>::quiet_NaN();
    if (lapRecord.LapRecordFound)
        recordTime = ParseNumber(lapRecord.LapRecordTimeText);

    for (int i = 0; i < n; ++i) {
        auto cell = [&](int row) -> QString& { return d.cells[size_t(row)][size_t(i)]; };
        if (!freePractice)
            cell(2) = PositionWord(r.RowPositions[i], timed);
        cell(1) = r.RowDrivers[i];
        cell(3) = r.RowCars[i];
        cell(4) = fractional ? FormatPattern(r.RowLaps[i], u"0.00") : General(r.RowLaps[i]);
        // A time of none and what is worked out from it are blank cells; a lane that
        // drove laps with them is named in the note under the grid.
        const QString none = QStringLiteral(" ");
        const MaybeTime avg = MaybeTime::FromStored(r.RowAverageTimes[i]);
        const MaybeTime best = MaybeTime::FromStored(r.RowBestTimes[i]);
        cell(5) = TimeText(avg, u"0.000", none);
        cell(6) = FigureText(ViewSpeed(speedLength, avg), u"0.0", none);
        cell(7) = TimeShortest(best, none);
        cell(8) = FigureText(ViewSpeed(speedLength, best), u"0.0", none);
        // The match is exact: the record's text must parse to the same value as the stored best
        // time, with no tolerance.
        if (best.IsTime() && lapRecord.LapRecordFound && recordTime == best.Stored()) {
            d.lapRecordLanes[size_t(i)] = true;
            d.anyLapRecordLane = true;
        }
        if (r.RowLaps[i] > 0 && avg.IsNone() && best.IsNone())
            untimedLanes.push_back(i);
        else if (r.RowLaps[i] > 0 && best.IsNone())
            noBestLanes.push_back(i);
        cell(9) = FormatPattern(ToScaleSpeed(r.RowDistances[i]), u"0.0");
        const double laps = r.RowLaps[i];
        // No laps means a true elapsed time of zero, while laps without an average give a blank.
        // 12 laps at 5.25 s give "63.000".
        cell(10) = laps > 0 ? FigureText(avg.Map([laps](double a) { return laps * a; }), u"0.000", none)
                            : FormatPattern(0, u"0.000");
        if (race || timed) {
            const int32_t p = r.RowPositions[i];
            QString lag;
            bool write = false;
            // The winner, and every lane when there is no winner, gets a blank lag. A position
            // outside 1 to 8 writes nothing, leaving the blank from the initial fill.
            if (p == 1 || winner < 0) {
                lag = QStringLiteral(" ");
                write = true;
            } else if (p >= 2 && p <= 8) {
                write = true;
                if (timed) {
                    lag = FigureText(TimeDifference(best, MaybeTime::FromStored(r.RowBestTimes[winner])), u"0.000",
                                     none);
                } else {
                    const double diff = r.RowLaps[winner] - r.RowLaps[i];
                    const MaybeTime winnerAvg = MaybeTime::FromStored(r.RowAverageTimes[winner]);
                    // The gap is given in laps from about one lap up, with 0.999 allowing for
                    // inexact fractions; otherwise it is a time. Three laps behind reads "3 Laps";
                    // with 50 laps each at 5.2 s and 5.1 s the lag is 260 - 255 = "5.000".
                    if (std::fabs(diff) >= 0.999)
                        lag = General(diff) + (diff > 1 ? QStringLiteral(" Laps") : QStringLiteral(" Lap"));
                    else if (avg.IsTime() && winnerAvg.IsTime())
                        lag = FormatPattern(r.RowLaps[i] * avg.Stored() - r.RowLaps[winner] * winnerAvg.Stored(),
                                            u"0.000");
                    else
                        lag = none;
                }
            }
            if (write) {
                cell(11) = lag;
                d.LagTexts[size_t(i)] = lag;
            }
        }
        if (race) {
            if (r.RecordHasLeadLaps != kFalse)
                cell(12) = General(r.RecordLeadLaps[i]);
            // A lane that never crossed keeps the race's no-time: blank, as its other
            // times are.
            if (r.RecordHasReactionTimes != kFalse)
                cell(13) = TimeShortest(MaybeTime::FromStored(r.RowReactionTimes[i]), none);
            if (r.RecordHasFuel != kFalse) {
                cell(15) = FormatPattern(r.RecordFuelUsed[i], u"0");
                cell(16) = r.LaneFuelLevels[i] == 0 ? QStringLiteral("Fuel Out") : FormatPattern(r.LaneFuelLevels[i], u"0");
                cell(17) = FormatPattern(r.LanePitStops[i], u"0");
            }
        }
    }
    d.untimedNote = UntimedLanesNote(untimedLanes, noBestLanes);
    if (race) {
        const auto points = LeagueLanePoints(r, fastest.time);
        // A total may be negative under the clamp, so -1 alone does not prove that a lane has no
        // points; the lap test does that.
        for (int i = 0; i < n; ++i)
            if (points[size_t(i)] >= std::numeric_limits<int16_t>::min() && r.RowLaps[i] > 0)
                d.cells[14][size_t(i)] = General(points[size_t(i)]);
        if (fractional) {
            if (r.RecordRaceByLaps == kFalse)
                d.FractionalTimedRace = true;
            if (winner >= 0) {
                // Replaces the lags written in the lane loop, in the cells and in LagTexts alike,
                // since the gap is now a fraction of a lap: 41.75 against 40.5 reads "1.25 Laps".
                // The winner and lanes with 0.99 laps or fewer get an empty text.
                for (int i = 0; i < n; ++i) {
                    QString lag;
                    if (i != winner && r.RowLaps[i] > 0.99)
                        lag = FormatPattern(r.RowLaps[winner] - r.RowLaps[i], u"0.00") + QStringLiteral(" Laps");
                    d.LagTexts[size_t(i)] = lag;
                    d.cells[11][size_t(i)] = lag;
                }
            }
        }
    }
    return d;
}
