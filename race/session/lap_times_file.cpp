/*
 * Turns a session's figures into two comma-separated reports in memory, and gives the lap-times
 * report its name and its place on disk. The builders take a filled input struct and return bytes;
 * a value goes through a cell formatter, is quoted by Text and joins its line in Row. Each
 * per-lane line has one field for every lane, at most eight, even where the caller supplied fewer
 * values, so the columns stay aligned. Only PlaceNewLapTimesFile touches the disk, and it receives
 * the finished bytes.
 */
#include "race/session/lap_times_file.h"

#include "core/names_numbers.h"
#include "core/no_time.h"
#include "core/rounding.h"
#include "files/text_writer.h"

#include <QDir>
#include <QStringList>
#include <algorithm>

namespace {

// The fields are joined just as they come, so free text must have been through Text first; plain
// numbers are passed bare.
void Row(QByteArray& out, const QStringList& fields)
{
    out += fields.join(',').toUtf8();
    out += "\r\n";
}

QString Text(const QString& text)
{
    return QuotedItem(text);
}

// The first character of a format that is no letter: its separator.
QChar SeparatorOf(const QString& format, QChar fallback)
{
    // Letters, quotes and spaces are skipped: "dd.MM.yyyy" gives ".", and a format with nothing
    // else in it gives the fallback.
    for (QChar c : format)
        if (!c.isLetter() && c != '\'' && c != ' ')
            return c;
    return fallback;
}

// Real numbers as their shortest text with a point; a leading zero kept.
QString Real(double value)
{
    return FormatDecimal(value, 0);
}

}  // namespace

QString TimeCellText(double value, int16_t decimals)
{
    if (value == 0)
        return " ";
    return TimeDecimal(MaybeTime::FromStored(value), decimals, " ");
}

QString LapNumberText(double value)
{
    if (value == 0)
        return " ";
    return NumberWithSignBlank(value);
}

QString MarkedValueText(double value, int16_t decimals)
{
    // 6005.999 with three decimals becomes "5.999*    ". The test is strict, so exactly 6000 is
    // still printed as a plain value.
    if (value > 6000)
        return FormatDecimal(value - 6000, decimals) + "*    ";
    return FormatDecimal(value, decimals);
}

QString LapCellText(double value, bool unsure, bool speed)
{
    // The first-lap offset is taken off before the tests below, so that they judge the real time.
    // A stored 6005.999 in doubt gives "5.999?*    ", or "?*    " when speeds are shown.
    const bool firstLap = value > 6000;
    const double time = firstLap ? value - 6000 : value;
    // A lap whose time is none is blank, in doubt or not: there is no time to mark.
    const bool marked = unsure && time != 0 && MaybeTime::FromStored(time).IsTime();
    const QString first = firstLap ? QStringLiteral("*    ") : QString();
    if (marked)
        return speed ? "?" + first : TimeCellText(time, 3) + "?" + first;
    if (speed) {
        // A first-lap-marked lap: the speed of its own time, marked. A lap whose time
        // is none has no speed: " ", as its time would be.
        return firstLap ? FormatDecimal(SpeedFromLapTime(time), 1) + first
                        : FigureDecimal(LapSpeed(MaybeTime::FromStored(value)), 1, " ");
    }
    return firstLap ? MarkedValueText(value, 3) : TimeCellText(value, 3);
}

// Counts may be fractional. With 12.4 and 12.75 laps the second is above the 12 already held, but
// is cut to 12 again, so a part lap adds no row.
int LapTableRowsFor(const LaneTable<double>& laps, int lanes)
{
    int rows = 0;
    for (int i = 0; i < std::min(lanes, 8); ++i)
        if (laps[i] > rows)
            rows = ClampedWhole<int>(laps[i]);
    return std::min(rows, 5000);
}

QByteArray BuildLapTimesFile(const LapTimesInput& in)
{
    QByteArray out;
    const int lanes = std::clamp(in.lanes, 0, 8);
    // Writes one line: the label, then a quoted cell for each lane. `cell` is called with 0 to
    // lanes - 1 only, so it never sees an index above 7.
    const auto perLane = [&](const QString& label, auto cell) {
        QStringList fields{Text(label)};
        for (int i = 0; i < lanes; ++i)
            fields.append(Text(cell(i)));
        Row(out, fields);
    };
    Row(out, {Text("ALLTIMES")});
    Row(out, {Text("Record Date"), Text(in.recordStamp.trimmed().left(21))});
    Row(out, {Text("Lanes Enabled"), QString::number(lanes)});
    Row(out, {Text("Heat Number"), in.heatNumber == "N/A" ? Text("N/A") : in.heatNumber});
    static const char* const kSessions[] = {"Race", "Timed Practice", "Free Practice"};
    Row(out, {Text("Session"),
              Text(in.sessionType >= 0 && in.sessionType <= 2 ? kSessions[in.sessionType] : "")});
    Row(out, {Text("Class "), Text(in.className)});
    Row(out, {Text("Lap Total "), QString::number(in.rows)});
    // The names come in vectors that may be shorter than the lane count, so the index is checked
    // and a missing name gives an empty field. The fixed tables used further down need no such
    // check.
    perLane("Lane Name", [&](int i) { return i < int(in.laneNames.size()) ? in.laneNames[i] : QString(); });
    perLane("Driver Name", [&](int i) { return i < int(in.drivers.size()) ? in.drivers[i] : QString(); });
    perLane("Reaction Times", [&](int i) {
        return in.reactionTimesUsed ? TimeCellText(in.reactions[i], 3) : QString(" ");
    });
    perLane("Best Times", [&](int i) { return TimeCellText(in.best[i], 3); });
    perLane("Best Lap", [&](int i) { return LapNumberText(in.bestLapNumbers[i]); });
    perLane("Worst Times", [&](int i) { return TimeCellText(in.worst[i], 3); });
    perLane("Average Times", [&](int i) { return TimeCellText(in.averages[i], 3); });
    Row(out, {Text("Lap Number"),
              Text(!in.lapSpeeds ? "Lap Times" : in.metric ? "Speed in KPH" : "Speed in MPH")});
    // A table that is not supplied counts as having no rows. Laps beyond a table's end are read as
    // 0 and not in doubt, so the file still gets all `in.rows` lines. The lap number is the index
    // itself, so row 0 of either table is not used.
    const int tableRows = in.table != nullptr ? static_cast<int>(in.table->size()) : 0;
    const int unsureRows = in.unsure != nullptr ? static_cast<int>(in.unsure->size()) : 0;
    for (int n = 1; n <= in.rows; ++n) {
        QStringList fields{QString::number(n)};
        for (int i = 0; i < lanes; ++i) {
            const double value = n < tableRows ? (*in.table)[n][i] : 0.0;
            const bool unsure = n < unsureRows && (*in.unsure)[n][i];
            fields.append(Text(LapCellText(value, unsure, in.lapSpeeds)));
        }
        Row(out, fields);
    }
    return out;
}

QString LapTimesFileName(const QDateTime& when, int16_t dateOrder)
{
    const QLocale& locale = RegionalLocale();
    const QString d(SeparatorOf(locale.dateFormat(QLocale::ShortFormat), '/'));
    const QString t(SeparatorOf(locale.timeFormat(QLocale::ShortFormat), ':'));
    // The separator stands in single quotes so that toString copies it literally. With "." the
    // month-first pattern reads MM'.'dd'.'yyyy.
    const QString date = dateOrder == 1 ? when.toString("MM'" + d + "'dd'" + d + "'yyyy")
                                        : when.toString("dd'" + d + "'MM'" + d + "'yyyy");
    const QString time = when.toString("HH'" + t + "'mm");
    return "ltimes_" + FileSafeName(date) + "_" + FileSafeName(time) + ".csv";
}

PlacedLapTimes PlaceNewLapTimesFile(const QString& folder, const QString& name,
                                    const QByteArray& bytes)
{
    QDir().mkpath(folder);
    // Cuts the four characters of ".csv", so `name` must end in that extension for the numbered
    // names to come out right.
    const QString stem = name.chopped(4);
    PlacedLapTimes placed;
    // Only a name already taken leads to the next number; any other failure ends the search at
    // once, with `path` naming the file that failed. If all 9999 names are taken, `written` stays
    // false and `path` holds the last one tried.
    for (int n = 1; n < 10000; ++n) {
        placed.path = folder + "/" + (n == 1 ? name : stem + "_" + QString::number(n) + ".csv");
        const NewFile result = CreateNewFile(placed.path, bytes);
        if (result != NewFile::AlreadyThere) {
            placed.written = result == NewFile::Written;
            break;
        }
    }
    return placed;
}

QByteArray BuildThrottleReport(const ThrottleInput& in)
{
    const int lanes = std::clamp(in.lanes, 0, 8);
    // A count includes the leading count element, so a highest count of 101 is written as Max
    // Records 101 but gives 100 sample lines.
    int maxRecords = 0;
    for (int i = 0; i < lanes && i < int(in.counts.size()); ++i)
        maxRecords = std::max<int>(maxRecords, in.counts[i]);
    if (maxRecords == 0)
        return {};
    const double rate = in.scanRate == 2 ? 100.0 : in.scanRate == 1 ? 20.0 : 10.0;
    // Rounds by way of a two-decimal text and reads that back as a number, so Real can then print
    // it without needless zeros.
    const auto rounded = [](double v) { return ParseNumber(FormatPattern(v, u"0.00")); };

    QByteArray out;
    Row(out, {Text("PERFORMANCEREPORT")});
    Row(out, {Text("Date & Time"), Text(in.recordStamp.trimmed())});
    Row(out, {Text("Tracks"), QString::number(lanes)});
    Row(out, {Text("Max Records"), QString::number(maxRecords)});
    QStringList counts, names, drivers;
    for (int i = 0; i < lanes; ++i) {
        counts.append(QString::number(i < int(in.counts.size()) ? in.counts[i] : 0));
        names.append(Text(i < int(in.laneNames.size()) ? in.laneNames[i] : QString()));
        drivers.append(Text(i < int(in.drivers.size()) ? in.drivers[i] : QString()));
    }
    Row(out, counts);
    Row(out, names);
    Row(out, drivers);
    // Starts at 1 because element 0 holds the count. The first field is the sample's time in
    // seconds: at 20 a second, sample 5 stands at 0.25.
    for (int s = 1; s < maxRecords; ++s) {
        QStringList fields{Real(rounded(s / rate))};
        for (int i = 0; i < lanes; ++i) {
            double v = 0;
            const int count = i < int(in.counts.size()) ? in.counts[i] : 0;
            // A lane with fewer samples than the longest one falls through with 0, which keeps its
            // column in place to the last line.
            if (s < count && i < int(in.samples.size()) && s < int(in.samples[i].size())) {
                v = in.samples[i][s];
                // Brings a positive sample from a scale of 255 to one of 25: 51 becomes 5 and 255
                // becomes 25. Zero and negative samples are written unscaled.
                if (v > 0)
                    v = v * 25 / 255;
            }
            fields.append(Real(rounded(v)));
        }
        Row(out, fields);
    }
    return out;
}
