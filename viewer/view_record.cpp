#include "viewer/view_record.h"

#include "core/names_numbers.h"
#include "core/race_shared.h"
#include "core/result_rows.h"
#include "core/rounding.h"
#include "core/shared.h"
#include "files/text_items.h"
#include "files/text_writer.h"
#include "platform/wall_clock.h"
#include "race/engine/race_engine_state.h"

#include <QDateTime>
#include <QFile>
#include <algorithm>
#include <cmath>
#include <limits>

namespace {

bool Finite(double value, double& out)
{
    if (!std::isfinite(value))
        return false;
    out = value;
    return true;
}

// The rejection marks of one record: each 0 when the record passes that test.
struct Marks {
    int date = 1;
    int heat = 0;
    int cls = 0;
    int type = 0;
    int length = 0;
    int bad = 0;  // a value beyond its field
    bool AllPass() const { return (date | heat | cls | type | length | bad) == 0; }
};

// A number item's value from its 1-based column: the regional reading, without
// copying the text where the separator is a point.
double Number(const QString& item, int column)
{
    if (DecimalSeparatorIsPoint())
        return column - 1 < item.size() ? ReadNumber(QStringView(item).mid(column - 1)) : 0.0;
    return ParseNumber(FromColumn(item, column));
}

// The leading number of the text from its column, a point as the separator.
double Val(const QString& item, int column)
{
    return column - 1 < item.size() ? ReadNumber(QStringView(item).mid(column - 1)) : 0.0;
}

QString NumberItem(double value)
{
    return (value < 0 ? QString() : QStringLiteral(" ")) + FormatDecimal(value, 0) + QStringLiteral(" ");
}

}  // namespace

bool ReadViewRecord(ItemReader& in, ViewRecord& record)
{
    ViewRecord r = record;
    Marks marks;
    int lane = 0;
    TextItem item;
    while (in.Read(item)) {
        const QString& t = item.text;
        if (t.isEmpty())
            continue;
        const bool inLane = lane >= 0 && lane < 8;
        bool laneEnd = false;
        const QChar c = t[0];
        if (t.startsWith(u"REC")) {
            r.FinalHeatOffset = 50;
            r.RecordHasHeatCount = r.RecordHasLeadLaps = r.FinalSequence = kFalse;
            r.RecordHasReactionTimes = r.RecordHasFuel = r.RecordIsHandicap = kFalse;
            r.RecordHasScheme = kFalse;
            r.HeatNumber = 0;
            r.RecordEditDate.clear();
            r.RecordDateText = FromColumn(t, 5);
            r.SpanStart = item.lineStart;
            lane = 0;
            marks = Marks{};
            marks.date = 0;
            if (StartDateFilterSet == kTrue || EndDateFilterSet == kTrue) {
                if (StartDateFilterSet == kTrue) {
                    const int16_t cmp = CompareDates(RangeStartDate, r.RecordDateText);
                    if (cmp == 1 || cmp == kNotADate)
                        marks.date = 1;
                }
                if (EndDateFilterSet == kTrue) {
                    const int16_t cmp = CompareDates(r.RecordDateText, RangeEndDate);
                    if (cmp == 1 || cmp == kNotADate)
                        marks.date = 1;
                }
            }
            marks.heat = HeatSelect == 1 ? 1 : 0;
            // A record lacking CLAS, TYPE or TL never passes on the previous verdict.
            marks.cls = ClassFilterSet == kTrue ? 1 : 0;
            marks.type = 1;
            marks.length = AllTrackLengths == kFalse ? 1 : 0;
        } else if (c == u'E' && t.startsWith(u"EDT")) {
            r.RecordEditDate = FromColumn(t, 5);
        } else if (c == u'S' && t.startsWith(u"SIZE")) {
            int16_t v = 0;
            if (!FitWhole(Val(t, 6), v))
                marks.bad = 1;
            else if (v == 1)
                r.FinalHeatOffset = 100;
        } else if (c == u'H' && t.startsWith(u"HT")) {
            int16_t v = 0;
            if (!FitWhole(Number(t, 4), v)) {
                marks.bad = 1;
            } else {
                r.HeatNumber = v;
                if (v >= r.FinalHeatOffset)
                    marks.heat = HeatSelect == 2 ? 1 : 0;
                else if (HeatSelect == 2)
                    marks.heat = 0;
                if (v > r.FinalHeatOffset) {
                    r.FinalSequence = kTrue;
                    r.HeatNumber = int16_t(v - r.FinalHeatOffset);
                }
            }
        } else if (c == u'H' && t.startsWith(u"HQ")) {
            if (!FitWhole(Number(t, 4), r.HeatCount))
                marks.bad = 1;
            r.RecordHasHeatCount = kTrue;
        } else if (c == u'S' && t.startsWith(u"SCH")) {
            // Kept so that an update writes the scheme back.
            if (FitWhole(Val(t, 5), r.RecordScheme))
                r.RecordHasScheme = kTrue;
        } else if (c == u'C' && t.startsWith(u"CAP")) {
            if (!FitWhole(Number(t, 5), r.RecordHandicapKind))
                marks.bad = 1;
            r.RecordIsHandicap = kTrue;
        } else if (c == u'F' && t.startsWith(u"FL")) {
            r.RecordHasFuel = kTrue;
        } else if (c == u'C' && t.startsWith(u"CLAS")) {
            QString value = FromColumn(t, 6);
            r.RecordClassStored = value.trimmed();
            marks.cls = (ClassFilterSet == kTrue && value.toUpper() != CurrentClassName.toUpper()) ? 1 : 0;
            r.RecordClassName = ProperName(value);
        } else if (c == u'T' && t.startsWith(u"TL")) {
            if (!Finite(Number(t, 4), r.TrackLengthOfRecord))
                marks.bad = 1;
            marks.length = (AllTrackLengths == kFalse && r.TrackLengthOfRecord != double(TrackLength)) ? 1 : 0;
        } else if (c == u'R' && t.startsWith(u"RL")) {
            if (!FitWhole(Val(t, 4), r.RecordRaceLength))
                marks.bad = 1;
        } else if (c == u'L' && t.startsWith(u"LPS")) {
            r.RecordRaceByLaps = kTrue;
        } else if (c == u'M' && t.startsWith(u"MIN")) {
            r.RecordRaceByLaps = kFalse;
        } else if (c == u'F' && t.startsWith(u"FT")) {
            if (!Finite(Number(t, 4), r.RecordFastestLap))
                marks.bad = 1;
        } else if (c == u'E' && t.startsWith(u"ET")) {
            r.RecordElapsedText = FromColumn(t, 4);
        } else if (c == u'Q' && t.startsWith(u"QTY")) {
            if (!FitWhole(Val(t, 5), r.RecordLaneCount))
                marks.bad = 1;
        } else if (c == u'T' && t.startsWith(u"TYPE")) {
            r.RecordTypeText = FromColumn(t, 6);
            marks.type = 1;
            if (r.RecordTypeText == u"RACE") {
                r.RecordSessionType = 0;
                if (r.RecordIsHandicap == kTrue) {
                    if (r.RecordHandicapKind == 1)
                        r.RecordSessionName = QStringLiteral("Drivers H/C Race ");
                    else if (r.RecordHandicapKind == 2)
                        r.RecordSessionName = QStringLiteral("Lane H/C Race ");
                    else if (r.RecordHandicapKind == 3)
                        r.RecordSessionName = QStringLiteral("Full Handicap Race");
                } else {
                    r.RecordSessionName = QStringLiteral("Race");
                }
                if (IncludeRaces == kTrue)
                    marks.type = 0;
            } else if (r.RecordTypeText == u"TP") {
                r.RecordSessionName = QStringLiteral("Timed Practice");
                r.RecordSessionType = 1;
                if (IncludeTimedPractice == kTrue)
                    marks.type = 0;
            } else if (r.RecordTypeText == u"UP") {
                r.RecordSessionName = QStringLiteral("Free Practice");
                r.RecordSessionType = 2;
                if (IncludeFreePractice == kTrue)
                    marks.type = 0;
            }
        } else if (c == u'D' && t.startsWith(u"DRV")) {
            if (inLane) {
                QString value = FromColumn(t, 5);
                r.StoredDrivers[lane] = value;
                r.RowDrivers[lane] = ProperName(value);
            }
        } else if (c == u'P' && t.startsWith(u"POS")) {
            int32_t v = 0;
            if (!FitWhole(Val(t, 5), v))
                marks.bad = 1;
            else if (inLane)
                r.RowPositions[lane] = v;
        } else if (c == u'C' && t.startsWith(u"CAR")) {
            if (inLane) {
                QString value = FromColumn(t, 5);
                r.StoredCars[lane] = value;
                r.RowCars[lane] = ProperName(value);
            }
        } else if (c == u'L' && t.startsWith(u"LAPS")) {
            double v = 0;
            if (!Finite(Number(t, 6), v))
                marks.bad = 1;
            else if (inLane)
                r.RowLaps[lane] = v;
        } else if (c == u'L' && t.startsWith(u"LLAP")) {
            int32_t v = 0;
            if (!FitWhole(Number(t, 6), v))
                marks.bad = 1;
            else if (inLane)
                r.RecordLeadLaps[lane] = v;
            r.RecordHasLeadLaps = kTrue;
        } else if (c == u'R' && t.startsWith(u"RT")) {
            double v = 0;
            if (!Finite(Number(t, 4), v))
                marks.bad = 1;
            else if (inLane)
                r.RowReactionTimes[lane] = v;
            r.RecordHasReactionTimes = kTrue;
        } else if (c == u'A' && t.startsWith(u"AT")) {
            double v = 0;
            if (!Finite(Number(t, 4), v))
                marks.bad = 1;
            else if (inLane)
                r.RowAverageTimes[lane] = v;
        } else if (c == u'B' && t.startsWith(u"BT")) {
            double v = 0;
            if (!Finite(Number(t, 4), v))
                marks.bad = 1;
            else if (inLane)
                r.RowBestTimes[lane] = v;
        } else if (c == u'T' && t.startsWith(u"TD")) {
            double v = 0;
            if (!Finite(Number(t, 4), v))
                marks.bad = 1;
            else if (inLane)
                r.RowDistances[lane] = v;
            laneEnd = r.RecordHasFuel == kFalse;
        } else if (c == u'F' && t.startsWith(u"FUEL")) {
            double v = 0;
            if (!Finite(Number(t, 6), v))
                marks.bad = 1;
            else if (inLane)
                r.LaneFuelLevels[lane] = FuelInGallons != kFalse ? v / LitresPerGallon : v;
        } else if (c == u'U' && t.startsWith(u"USED")) {
            double v = 0;
            if (!Finite(Number(t, 6), v))
                marks.bad = 1;
            else if (inLane)
                r.RecordFuelUsed[lane] = FuelInGallons != kFalse ? v / LitresPerGallon : v;
        } else if (c == u'P' && t.startsWith(u"PIT")) {
            int16_t v = 0;
            if (!FitWhole(Number(t, 5), v))
                marks.bad = 1;
            else if (inLane)
                r.LanePitStops[lane] = v;
            laneEnd = r.RecordHasFuel == kTrue;
        }
        if (!laneEnd)
            continue;
        ++lane;
        if (lane == r.RecordLaneCount && r.RecordLaneCount >= 1 && r.RecordLaneCount <= 8 && marks.AllPass()) {
            r.RecordEndPosition = in.Offset();
            // The span runs on to the next record's REC line.
            const QByteArray& bytes = in.Bytes();
            r.SpanEnd = bytes.size();
            TextItem next;
            while (in.Read(next)) {
                if (next.text.startsWith(u"REC")) {
                    r.SpanEnd = next.lineStart;
                    break;
                }
            }
            in.Seek(r.RecordEndPosition);
            r.SpanBytes = bytes.mid(r.SpanStart, r.SpanEnd - r.SpanStart);
            record = std::move(r);
            return true;
        }
    }
    return false;
}

void PublishViewRecord(const ViewRecord& record)
{
    const int n = std::clamp<int>(record.RecordLaneCount, 0, 8);
    GrowRows(RowLaps, size_t(n) + 1);
    for (int i = 0; i < n; ++i) {
        RowDrivers[i] = record.RowDrivers[i];
        RowCars[i] = record.RowCars[i];
        RowLaps[i] = record.RowLaps[i];
        RowAverageTimes[i] = record.RowAverageTimes[i];
        RowDistances[i] = record.RowDistances[i];
        LaneFuelLevels[i] = record.LaneFuelLevels[i];
        LanePitStops[i] = record.LanePitStops[i];
    }
    SessionType = record.RecordSessionType;
    TrackLengthOfRecord = record.TrackLengthOfRecord;
}

QString ViewEditStamp()
{
    const QDateTime now = WallClockNow();
    const QString format = DateOrder == 1 ? QStringLiteral("MM/dd/yyyy hh:mm") : QStringLiteral("dd/MM/yyyy hh:mm");
    return QLocale::c().toString(now, format).trimmed();
}

QByteArray WriteViewRecord(const ViewRecord& r, const QString& recLine, const QString& editStamp)
{
    KeyedLineWriter out;
    out.AddLine(recLine);
    out.AddLine(QStringLiteral("EDT ") + editStamp);
    if (r.FinalHeatOffset == 100)
        out.AddLine(QStringLiteral("SIZE 1"));
    if (r.HeatNumber != 0) {
        const int64_t heat = r.FinalSequence != kFalse ? int64_t(r.HeatNumber) + r.FinalHeatOffset : r.HeatNumber;
        out.AddNumber(QStringLiteral("HT "), heat);
        if (r.RecordHasHeatCount != kFalse)
            out.AddNumber(QStringLiteral("HQ "), r.HeatCount);
    }
    if (r.RecordHasScheme != kFalse)
        out.AddNumber(QStringLiteral("SCH "), r.RecordScheme);
    if (r.RecordIsHandicap != kFalse && r.RecordHandicapKind >= 1 && r.RecordHandicapKind <= 3)
        out.AddLine(QStringLiteral("CAP ") + QString::number(r.RecordHandicapKind));
    if (r.RecordHasFuel != kFalse)
        out.AddLine(QStringLiteral("FL 1"));
    out.AddLine(QStringLiteral("TYPE ") + r.RecordTypeText);
    out.AddLine(QStringLiteral("CLAS ") + r.RecordClassStored);
    out.AddLine(QStringLiteral("TL ") + NumberItem(r.TrackLengthOfRecord));
    const int n = std::clamp<int>(r.RecordLaneCount, 0, 8);
    const bool race = r.RecordTypeText == u"RACE";
    if (race) {
        out.AddNumber(QStringLiteral("RL "), r.RecordRaceLength);
        out.AddLine(r.RecordRaceByLaps == kTrue ? QStringLiteral("LPS") : QStringLiteral("MIN"));
    }
    if (r.RecordHasLeadLaps != kFalse) {
        int32_t most = 0;
        for (int i = 0; i < n; ++i)
            most = std::max(most, r.RecordLeadLaps[i]);
        out.AddNumber(QStringLiteral("MAXL "), most);
    }
    out.AddLine(QStringLiteral("FT ") + FormatDecimal(r.RecordFastestLap, 3));
    if (r.RecordHasReactionTimes != kFalse) {
        double best = 1000;
        for (int i = 0; i < n; ++i)
            if (r.RowReactionTimes[i] < best)
                best = r.RowReactionTimes[i];
        out.AddLine(QStringLiteral("XT ") + FormatDecimal(best, 3));
    }
    out.AddLine(QStringLiteral("ET ") + r.RecordElapsedText);
    out.AddNumber(QStringLiteral("QTY "), r.RecordLaneCount);
    const bool freePractice = r.RecordSessionName == u"Free Practice";
    for (int i = 0; i < n; ++i) {
        out.AddLine(QStringLiteral("DRV ") + SafeFileText(r.StoredDrivers[i]));
        if (!freePractice)
            out.AddNumber(QStringLiteral("POS "), r.RowPositions[i]);
        out.AddLine(QStringLiteral("CAR ") + SafeFileText(r.StoredCars[i]));
        out.AddLine(QStringLiteral("LAPS ") + FormatDecimal(r.RowLaps[i], 0));
        if (r.RecordHasLeadLaps != kFalse)
            out.AddNumber(QStringLiteral("LLAP "), r.RecordLeadLaps[i]);
        if (r.RecordHasReactionTimes != kFalse)
            out.AddLine(QStringLiteral("RT ") + FormatDecimal(r.RowReactionTimes[i], 3));
        out.AddLine(QStringLiteral("AT ") + FormatDecimal(r.RowAverageTimes[i], 3));
        out.AddLine(QStringLiteral("BT ") + FormatDecimal(r.RowBestTimes[i], 3));
        out.AddLine(QStringLiteral("TD ") + FormatDecimal(r.RowDistances[i], 1));
        if (r.RecordSessionType != 0)
            continue;
        if (r.RecordHasFuel == kFalse) {
            out.AddLine(QStringLiteral("FUEL 0.0"));
            out.AddLine(QStringLiteral("PIT 0"));
        } else {
            const double k = FuelInGallons != kFalse ? LitresPerGallon : 1.0;
            out.AddLine(QStringLiteral("FUEL ") + NumberItem(r.LaneFuelLevels[i] * k));
            out.AddLine(QStringLiteral("USED ") + NumberItem(r.RecordFuelUsed[i] * k));
            out.AddNumber(QStringLiteral("PIT "), r.LanePitStops[i]);
        }
    }
    return out.Bytes();
}

QString RecordRecItem(const ViewRecord& record)
{
    // The REC item is the first item of the span: up to a comma or the line end.
    ItemReader in(record.SpanBytes);
    TextItem item;
    while (in.Read(item))
        if (item.text.startsWith(u"REC"))
            return item.text;
    return QStringLiteral("REC ") + record.RecordDateText;
}

RewriteResult RewriteViewRecord(const QString& path, ViewRecord& record, const QByteArray* replacement)
{
    if (record.SpanStart < 0 || record.SpanBytes.isEmpty())
        return RewriteResult::NotFound;
    ItemReader file;
    if (!file.Open(path))
        return RewriteResult::NotFound;
    const QByteArray& bytes = file.Bytes();
    const QByteArray& span = record.SpanBytes;
    int64_t at = -1;
    if (record.SpanStart + span.size() <= bytes.size() &&
        bytes.mid(record.SpanStart, span.size()) == span) {
        at = record.SpanStart;
    } else {
        // The file changed: the record's bytes must stand at exactly one line start.
        int64_t from = 0;
        int found = 0;
        while ((from = bytes.indexOf(span, from)) >= 0) {
            if (from == 0 || bytes.at(qsizetype(from - 1)) == '\n' || bytes.at(qsizetype(from - 1)) == '\r') {
                ++found;
                at = from;
            }
            ++from;
        }
        if (found != 1)
            return RewriteResult::NotFound;
    }
    QByteArray out;
    const QByteArray added = replacement ? *replacement : QByteArray();
    out.reserve(bytes.size() - span.size() + added.size());
    out.append(bytes.constData(), at);
    out.append(added);
    out.append(bytes.constData() + at + span.size(), bytes.size() - at - span.size());
    if (!ReplaceFile(path, out))
        return RewriteResult::WriteFailed;
    record.SpanStart = at;
    record.SpanEnd = at + added.size();
    record.RecordEndPosition = record.SpanEnd;
    record.SpanBytes = added;
    return RewriteResult::Done;
}
