/*
 * Edits a record's grid on copies, so the record stays untouched until the copies are applied.
 * StartEdit makes the copies, ClickViewCell decides which row opens, FillViewBox supplies the text
 * to start from, ChangeViewCell checks what was typed, updates the copy and returns the cell texts
 * to redraw, and ApplyEdit writes everything back. No state is kept here: it all lives in the
 * context and copies the caller passes along. ApplyEdit needs copies that StartEdit made from the
 * same record, because it overwrites laps, times and distances of each lane whether they were
 * edited or not.
 */
#include "viewer/view_edit.h"

#include "core/names_numbers.h"
#include "core/no_time.h"
#include "core/rounding.h"
#include "core/shared.h"
#include "core/typed_number.h"
#include "files/text_writer.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// A speed cell: blank for a time that is none.
QString SpeedCell(const ViewEditContext& ctx, double stored)
{
    return FigureText(ViewSpeed(ctx.SpeedLengthOfRecord, MaybeTime::FromStored(stored)), u"0.0", QStringLiteral(" "));
}

// A time cell or box: blank for none.
QString TimeCell(double stored, QStringView pattern)
{
    return TimeText(MaybeTime::FromStored(stored), pattern, QStringLiteral(" "));
}

// The elapsed time of laps at an average: blank where laps have no average time.
QString ElapsedCell(double laps, double average, QStringView pattern)
{
    // Checked before the average, so a lane without laps shows zero even when it has no average
    // time.
    if (!(laps > 0))
        return FormatPattern(0, pattern);
    return FigureText(MaybeTime::FromStored(average).Map([laps](double a) { return laps * a; }), pattern,
                      QStringLiteral(" "));
}

QString PlainPositionWord(int32_t p)
{
    static const char* const words[] = {"First", "Second", "Third", "Fourth", "Fifth",
                                        "Sixth", "Seventh", "Eighth", "Timeout"};
    // Unlike PositionWord, these words carry no padding, and position 1 is "First" in timed
    // practice too. Code 9 is the timeout.
    if (p >= 1 && p <= 9)
        return QString::fromLatin1(words[p - 1]);
    return QStringLiteral(" ");
}

}  // namespace

const char* ViewRowCaption(int row)
{
    // The index is the grid row number that the click, fill and change functions switch on, so the
    // order here must match theirs. ChangeViewCell also puts these captions in its message.
    static const char* const captions[18] = {"",
                                             "Driver",
                                             "Race Position",
                                             "Car / Team",
                                             "Laps Completed",
                                             "Average Time",
                                             "Av Speed (MPH)",
                                             "Best Time",
                                             "Best Speed (MPH)",
                                             "Distance (Miles)",
                                             "Elapsed Time",
                                             "Lag Time",
                                             "Lead Laps",
                                             "Reaction Time",
                                             "League Points",
                                             "Fuel Used",
                                             "Fuel Left",
                                             "Pit Stops"};
    return row >= 0 && row < 18 ? captions[row] : "";
}

ViewEditCopies StartEdit(const ViewRecord& r)
{
    ViewEditCopies e;
    const int n = std::clamp<int>(r.RecordLaneCount, 0, 8);
    for (int i = 0; i < n; ++i) {
        e.EditDrivers[i] = r.RowDrivers[i];
        e.EditCars[i] = r.RowCars[i];
        // Free practice has no positions to edit, so the copies keep their defaults. ApplyEdit
        // makes the same test, which keeps those defaults out of the record.
        if (r.RecordSessionName != u"Free Practice")
            e.EditPositions[i] = r.RowPositions[i];
        e.EditLaps[i] = r.RowLaps[i];
        e.EditAverageTimes[i] = r.RowAverageTimes[i];
        e.EditBestTimes[i] = r.RowBestTimes[i];
        e.EditDistances[i] = r.RowDistances[i];
        // The race time the laps of a fractional timed race divide: none's is no time.
        e.EditRaceTimes[i] = MaybeTime::FromStored(r.RowAverageTimes[i])
                                 .Map([&](double a) { return r.RowLaps[i] * a; })
                                 .value_or(std::nan(""));
        // Each optional group is copied only if the record has it, and ApplyEdit guards its writes
        // with the same flags. The two sets of tests must stay in step.
        if (r.RecordHasReactionTimes != 0)
            e.EditReactionTimes[i] = r.RowReactionTimes[i];
        if (r.RecordHasLeadLaps != 0)
            e.EditLeadLaps[i] = r.RecordLeadLaps[i];
        if (r.RecordHasFuel != 0) {
            e.EditPitStops[i] = r.LanePitStops[i];
            e.EditFuelLeft[i] = r.LaneFuelLevels[i];
            e.EditFuelUsed[i] = r.RecordFuelUsed[i];
        }
    }
    return e;
}

ClickOutcome ClickViewCell(const ViewEditContext& ctx, int row, int col)
{
    const ViewRecord& r = *ctx.record;
    ClickOutcome o;
    // Starts out as a refusal. Each empty branch below leaves it so, and only the final else opens
    // the clicked cell itself.
    o.beep = true;
    int lead = -1;  // the editable row a refused derived row leads to
    if (row == 0) {
    } else if (row == 14 || row == 11 || row == 10 || row == 6) {
        // A speed is worked out from a time, so a click on row 6 leads to the average in row 5. In
        // the same way row 8 leads to row 7, and the distance in row 9 leads to the laps in row 4.
        if (row == 6)
            lead = 5;
    } else if (r.RecordSessionType != 0 && row > 10) {
    } else if (row == 13 && r.RecordHasReactionTimes == 0) {
    } else if (row == 8) {
        lead = 7;
    } else if (row == 9) {
        lead = 4;
    } else if (row == 5 && ctx.FractionalTimedRace) {
    } else if (row == 2 && r.RecordSessionType == 2) {
    } else if (col > r.RecordLaneCount - 1 || col < 0) {
    } else {
        o.beep = false;
        o.open = true;
        o.openRow = row;
        return o;
    }
    if (lead > 0 && col >= 0 && col <= r.RecordLaneCount - 1) {
        // The target row must pass the same tests, so a click on average speed in a fractional
        // timed race opens nothing. The beep stays set even when the other row opens. The
        // recursion is one step deep, because rows 4, 5 and 7 set no lead.
        const ClickOutcome target = ClickViewCell(ctx, lead, col);
        if (target.open) {
            o.open = true;
            o.openRow = lead;
        }
    }
    return o;
}

BoxFill FillViewBox(const ViewEditContext& ctx, const ViewEditCopies& e, int row, int c)
{
    const ViewRecord& r = *ctx.record;
    BoxFill f;
    // The column is used as an index unchecked, so it must be a lane that ClickViewCell has
    // opened.
    switch (row) {
    case 1: f.text = e.EditDrivers[c]; break;
    case 2: f.text = QString::number(e.EditPositions[c]); break;
    case 3: f.text = e.EditCars[c]; break;
    case 4:
        // Two decimals match the way the grid shows laps in such a race; elsewhere the shortest
        // form is used, so 12 does not become "12.00".
        f.text = ctx.FractionalTimedRace ? FormatPattern(e.EditLaps[c], u"0.00") : ShortestNumber(e.EditLaps[c]);
        break;
    // A time that is none starts blank.
    case 5: f.text = TimeShortest(MaybeTime::FromStored(e.EditAverageTimes[c])); break;
    case 7: f.text = TimeText(MaybeTime::FromStored(e.EditBestTimes[c]), u"0.000"); break;
    case 12:
        // ClickViewCell can open row 12 for a record without lead laps, so the case is caught here
        // and keep is set instead of offering a number.
        if (r.RecordHasLeadLaps != 0)
            f.text = QString::number(e.EditLeadLaps[c]);
        else
            f.keep = true;
        break;
    case 13: f.text = TimeText(MaybeTime::FromStored(e.EditReactionTimes[c]), u"0.000"); break;
    case 15: f.text = FormatPattern(e.EditFuelUsed[c], u"0"); break;
    case 16: f.text = FormatPattern(e.EditFuelLeft[c], u"0"); break;
    case 17: f.text = QString::number(e.EditPitStops[c]); break;
    default: f.keep = true; break;
    }
    return f;
}

ChangeOutcome ChangeViewCell(const ViewEditContext& ctx, ViewEditCopies& e, int row, int c, const QString& text)
{
    // A refusal leaves the copies unchanged and returns no cells, because every case checks its
    // value before it writes. New cases should keep that order.
    ChangeOutcome o;
    if (c < 0 || c > 8)
        return o;
    const ViewRecord& r = *ctx.record;
    const bool empty = text.isEmpty();
    // A number reads as in every number box ("2,5" and "2.5" alike). A text that is not
    // a number is refused like a value that does not fit; one that never can become a
    // number (letters typed) is named in a message.
    const double parsed = TypedText(text).value_or(std::nan(""));
    if (!empty && std::isnan(parsed) && !CouldBecomeNumber(text) && row != 1 && row != 3)
        o.message = QStringLiteral("%1 is not a number").arg(QString::fromLatin1(ViewRowCaption(row)));
    // An empty box takes the fallback. Anything not finite is refused, which covers both text that
    // is no number and values too large to hold.
    auto parsedOr = [&](double fallback, double& out) {
        const double v = empty ? fallback : parsed;
        if (!std::isfinite(v)) {
            o.refused = true;
            return false;
        }
        out = v;
        return true;
    };
    // An empty box keeps a time that is none as none.
    auto timeOr = [&](double current, double& out) {
        if (empty && MaybeTime::FromStored(current).IsNone()) {
            out = current;
            return true;
        }
        // Emptying a box that held a real time sets 0.1 s, not zero, so the speed worked out from
        // it stays an ordinary division.
        return parsedOr(0.1, out);
    };
    auto put = [&](int at, const QString& t) { o.cells.emplace_back(at, t); };
    switch (row) {
    case 1:
    case 3: {
        QString& target = row == 1 ? e.EditDrivers[c] : e.EditCars[c];
        if (empty) {
            // An emptied name is stored as one blank, not as an empty string.
            target = QStringLiteral(" ");
        } else {
            QString name = text;
            target = ProperName(name);
        }
        (row == 1 ? e.driverChanged : e.carChanged)[c] = true;
        // Only the cell text is cut to 11 characters; the copy keeps the whole name. The changed
        // flag set above is what makes ApplyEdit write it.
        put(row, target.left(11));
        break;
    }
    case 2: {
        // An empty box goes back to the record's own position, not to an earlier edit.
        int32_t v = r.RowPositions[c];
        int16_t typed = 0;
        if (!empty) {
            if (!FitWhole(parsed, typed)) {
                o.refused = true;
                return o;
            }
            v = typed;
        }
        e.EditPositions[c] = v;
        // Numbers above 9 are not refused for lack of a word: a typed 12 is stored and its cell
        // turns blank.
        put(2, PlainPositionWord(v));
        break;
    }
    case 4: {
        double v = 0;
        if (!parsedOr(0, v))
            return o;
        // The distance and, in a race by minutes with fractions, the average follow the
        // laps: a lap count that would make either of them no number is refused.
        const double distance = r.TrackLengthOfRecord * v / 1000;
        // The race time stays fixed while the laps change, so the average has to move. 40.5 laps
        // at 6 s make 243 s, and correcting the laps to 41 gives 243 / 41 = 5.927. At half a lap
        // or less the old average stays.
        const bool averageFollows = ctx.FractionalTimedRace && v > 0.5;
        // Laps with no race time keep an average of none.
        const double average =
            !averageFollows ? 0.0 : std::isnan(e.EditRaceTimes[c]) ? kNoTimeSeconds : e.EditRaceTimes[c] / v;
        if (!std::isfinite(distance) || !std::isfinite(average)) {
            o.refused = true;
            return o;
        }
        e.EditLaps[c] = v;
        put(4, ShortestNumber(v));
        put(9, FormatPattern(v * ctx.ShownLengthOfRecord / 1000, u"0.0"));
        // The copy holds the distance from the record's raw track length, while the cell above
        // uses the length in the shown unit, so the two figures can differ.
        e.EditDistances[c] = distance;
        if (ctx.FractionalTimedRace) {
            if (averageFollows) {
                e.EditAverageTimes[c] = average;
                put(5, TimeCell(e.EditAverageTimes[c], u"0.000"));
                put(6, SpeedCell(ctx, e.EditAverageTimes[c]));
            }
        } else {
            // Here the average stays and the elapsed time follows: 20 laps at 5.5 s give
            // "110.000".
            put(10, ElapsedCell(v, e.EditAverageTimes[c], u"0.000"));
        }
        break;
    }
    case 5: {
        double v = 0;
        if (!timeOr(e.EditAverageTimes[c], v))
            return o;
        e.EditAverageTimes[c] = v;
        put(5, TimeShortest(MaybeTime::FromStored(v), QStringLiteral(" ")));
        put(6, SpeedCell(ctx, v));
        // Average speed and elapsed time both derive from the average, so they are redrawn with
        // it.
        put(10, ElapsedCell(e.EditLaps[c], v, u"0.00"));
        break;
    }
    case 7: {
        double v = 0;
        if (!timeOr(e.EditBestTimes[c], v))
            return o;
        e.EditBestTimes[c] = v;
        put(7, TimeShortest(MaybeTime::FromStored(v), QStringLiteral(" ")));
        put(8, SpeedCell(ctx, v));
        break;
    }
    case 9: {
        double v = 0;
        if (!parsedOr(0, v))
            return o;
        e.EditDistances[c] = v;
        put(9, ShortestNumber(v));
        break;
    }
    case 12: {
        // A record without this column returns neither a refusal nor a cell, so nothing changes.
        if (r.RecordHasLeadLaps == 0 || c > 8)
            return o;
        int32_t v = 0;
        if (!FitWhole(empty ? 0.0 : parsed, v)) {
            o.refused = true;
            return o;
        }
        e.EditLeadLaps[c] = v;
        put(12, QString::number(v));
        break;
    }
    case 13: {
        if (r.RecordHasReactionTimes == 0 || c > 8)
            return o;
        double v = 0;
        if (!timeOr(e.EditReactionTimes[c], v))
            return o;
        e.EditReactionTimes[c] = v;
        put(13, TimeShortest(MaybeTime::FromStored(v), QStringLiteral(" ")));
        break;
    }
    case 15:
    case 16: {
        if (r.RecordHasFuel == 0 || c > 8)
            return o;
        double v = 0;
        if (!parsedOr(0, v))
            return o;
        // The file holds litres: a quantity in gallons must still be a number then.
        if (FuelInGallons != 0 && !std::isfinite(v * LitresPerGallon)) {
            o.refused = true;
            return o;
        }
        (row == 15 ? e.EditFuelUsed : e.EditFuelLeft)[c] = v;
        put(row, ShortestNumber(v));
        break;
    }
    case 17: {
        // Pit stops follow the context's own switch, not RecordHasFuel as the two fuel quantities
        // do.
        if (!ctx.FuelRowsEditable || c > 8)
            return o;
        int16_t v = 0;
        if (!FitWhole(empty ? 0.0 : parsed, v)) {
            o.refused = true;
            return o;
        }
        e.EditPitStops[c] = v;
        put(17, QString::number(v));
        break;
    }
    default:
        break;
    }
    return o;
}

void ApplyEdit(ViewRecord& r, const ViewEditCopies& e)
{
    const int n = std::clamp<int>(r.RecordLaneCount, 0, 8);
    for (int i = 0; i < n; ++i) {
        // Names are rewritten only where they were edited, so an untouched lane keeps its stored
        // spelling. For an edited one the shown name is made from the text cleaned for the file,
        // so both come from the same source.
        if (e.driverChanged[i]) {
            r.StoredDrivers[i] = SafeFileText(e.EditDrivers[i]);
            QString shown = r.StoredDrivers[i];
            r.RowDrivers[i] = ProperName(shown);
        }
        if (e.carChanged[i]) {
            r.StoredCars[i] = SafeFileText(e.EditCars[i]);
            QString shown = r.StoredCars[i];
            r.RowCars[i] = ProperName(shown);
        }
        r.RowLaps[i] = e.EditLaps[i];
        r.RowAverageTimes[i] = e.EditAverageTimes[i];
        r.RowBestTimes[i] = e.EditBestTimes[i];
        r.RowDistances[i] = e.EditDistances[i];
        if (r.RecordHasLeadLaps != 0)
            r.RecordLeadLaps[i] = e.EditLeadLaps[i];
        if (r.RecordHasReactionTimes != 0)
            r.RowReactionTimes[i] = e.EditReactionTimes[i];
        if (r.RecordSessionName != u"Free Practice")
            r.RowPositions[i] = e.EditPositions[i];
        if (r.RecordHasFuel != 0) {
            r.LanePitStops[i] = e.EditPitStops[i];
            r.LaneFuelLevels[i] = e.EditFuelLeft[i];
            r.RecordFuelUsed[i] = e.EditFuelUsed[i];
        }
    }
    // Must come after the loop, as it searches the best times just written back. Otherwise an
    // edited best time would leave the old fastest lap in the record.
    r.RecordFastestLap = MarkFastestLap(r).time;
}
