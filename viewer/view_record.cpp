#include "viewer/view_record.h"

#include "core/names_numbers.h"
#include "core/race_shared.h"
#include "core/record_lines.h"
#include "core/result_rows.h"
#include "core/rounding.h"
#include "core/shared.h"
#include "core/skimmed_item.h"
#include "files/text_items.h"
#include "files/text_writer.h"
#include "platform/wall_clock.h"

#include <QDateTime>
#include <QFile>
#include <algorithm>
#include <cstring>
#include <string_view>
#include <cmath>
#include <limits>

namespace {

// Whether a number stands in front of the text, as ReadNumber reads one (blanks, a
// sign, a point, then a digit), not the 0 it gives for no number.
bool NumberInFront(QStringView text)
{
    qsizetype i = 0;
    while (i < text.size() && (text[i] == u' ' || text[i] == u'\t'))
        ++i;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+'))
        ++i;
    if (i < text.size() && text[i] == u'.')
        ++i;
    return i < text.size() && text[i] >= u'0' && text[i] <= u'9';
}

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

// The keys of the results file's items that the viewer reads.
enum class Key {
    None, Rec, Edt, Size, Ht, Hq, Sch, Cap, Fl, Clas, Tl, Rl, Lps, Min, Ft, Et, Qty, Type,
    Drv, Pos, Car, Laps, Llap, Rt, At, Bt, Td, Fuel, Used, Pit
};

bool Starts(const char* data, qsizetype size, std::string_view key)
{
    return size >= qsizetype(key.size()) && std::memcmp(data, key.data(), key.size()) == 0;
}

// The key an item's text starts with, from its first bytes. No key starts another,
// so the first that matches is the only one.
Key KeyOf(const char* d, qsizetype n)
{
    if (n < 2)
        return Key::None;
    switch (d[0]) {
    case 'A': return Starts(d, n, "AT") ? Key::At : Key::None;
    case 'B': return Starts(d, n, "BT") ? Key::Bt : Key::None;
    case 'C':
        return Starts(d, n, "CAP") ? Key::Cap : Starts(d, n, "CLAS") ? Key::Clas : Starts(d, n, "CAR") ? Key::Car : Key::None;
    case 'D': return Starts(d, n, "DRV") ? Key::Drv : Key::None;
    case 'E': return Starts(d, n, "EDT") ? Key::Edt : Starts(d, n, "ET") ? Key::Et : Key::None;
    case 'F':
        return Starts(d, n, "FL") ? Key::Fl : Starts(d, n, "FT") ? Key::Ft : Starts(d, n, "FUEL") ? Key::Fuel : Key::None;
    case 'H': return Starts(d, n, "HT") ? Key::Ht : Starts(d, n, "HQ") ? Key::Hq : Key::None;
    case 'L':
        return Starts(d, n, "LPS") ? Key::Lps : Starts(d, n, "LAPS") ? Key::Laps : Starts(d, n, "LLAP") ? Key::Llap : Key::None;
    case 'M': return Starts(d, n, "MIN") ? Key::Min : Key::None;
    case 'P': return Starts(d, n, "POS") ? Key::Pos : Starts(d, n, "PIT") ? Key::Pit : Key::None;
    case 'Q': return Starts(d, n, "QTY") ? Key::Qty : Key::None;
    case 'R': return Starts(d, n, "REC") ? Key::Rec : Starts(d, n, "RL") ? Key::Rl : Starts(d, n, "RT") ? Key::Rt : Key::None;
    case 'S': return Starts(d, n, "SIZE") ? Key::Size : Starts(d, n, "SCH") ? Key::Sch : Key::None;
    case 'T':
        return Starts(d, n, "TL") ? Key::Tl : Starts(d, n, "TYPE") ? Key::Type : Starts(d, n, "TD") ? Key::Td : Key::None;
    case 'U': return Starts(d, n, "USED") ? Key::Used : Key::None;
    default: return Key::None;
    }
}

Key KeyOf(SkimmedItem& item)
{
    const std::string_view text = item.KeyText();
    return KeyOf(text.data(), qsizetype(text.size()));
}

// A text of the record met while reading: where it stands and from which column it
// counts, decoded only when the record is accepted.
struct PendingText {
    bool set = false;
    ItemPlace place;
    int column = 0;

    void Take(const ItemPlace& at, int from)
    {
        set = true;
        place = at;
        column = from;
    }
    // The text, or the empty text when the record has no such line.
    QString Decode(const ItemReader& in) const
    {
        return set ? SkimmedItem(in, place).From(column) : QString();
    }
};

// The session name of a record: a race's by its handicaps (a kind the program does not
// know names a plain race), a practice's by its type.
QString SessionNameOf(const ViewRecordNumbers& r)
{
    switch (r.RecordSessionType) {
    case 1: return QStringLiteral("Timed Practice");
    case 2: return QStringLiteral("Free Practice");
    default: break;
    }
    if (r.RecordIsHandicap == kTrue) {
        if (r.RecordHandicapKind == 1)
            return QStringLiteral("Drivers H/C Race ");
        if (r.RecordHandicapKind == 2)
            return QStringLiteral("Lane H/C Race ");
        if (r.RecordHandicapKind == 3)
            return QStringLiteral("Full Handicap Race");
    }
    return QStringLiteral("Race");
}

// The texts of the record being read, each the last one met since its REC.
struct PendingTexts {
    PendingText date, editDate, type, cls, elapsed;
    std::array<PendingText, 8> drivers, cars;
};

// Accepts the scanned record: its numbers, its texts (decoded now; a line the record
// lacks gives the empty text, never an earlier record's), and the bytes of its span.
void TakeRecord(const ItemReader& in, const ViewRecordNumbers& numbers, const PendingTexts& texts, ViewRecord& record)
{
    static_cast<ViewRecordNumbers&>(record) = numbers;
    record.RecordDateText = texts.date.Decode(in);
    record.RecordEditDate = texts.editDate.Decode(in);
    record.RecordClassStored = texts.cls.Decode(in);
    QString cls = record.RecordClassStored;
    record.RecordClassName = ProperName(cls);
    record.RecordElapsedText = texts.elapsed.Decode(in);
    record.RecordTypeText = texts.type.Decode(in);
    record.RecordSessionName = SessionNameOf(numbers);
    for (size_t lane = 0; lane < texts.drivers.size(); ++lane) {
        record.StoredDrivers[lane] = texts.drivers[lane].Decode(in);
        QString driver = record.StoredDrivers[lane];
        record.RowDrivers[lane] = ProperName(driver);
        record.StoredCars[lane] = texts.cars[lane].Decode(in);
        QString car = record.StoredCars[lane];
        record.RowCars[lane] = ProperName(car);
    }
    record.SpanBytes = in.Bytes().mid(record.SpanStart, record.SpanEnd - record.SpanStart);
}

// A fuel quantity held in the window's unit, in litres for the file.
double FuelLitres(double quantity)
{
    return FuelInGallons != kFalse ? quantity * LitresPerGallon : quantity;
}

bool EndsWithBlank(const QString& text)
{
    return !text.isEmpty() && (text.back() == u' ' || text.back() == u'\t');
}

// A line of one item, key and text: between double quotes when the text holds a comma
// or ends in a blank, which an unquoted item would split or drop.
QString TextLine(const QString& key, const QString& text)
{
    const QString line = key + text;
    return text.contains(u',') || EndsWithBlank(text) ? QuotedItem(line) : line;
}

}  // namespace

bool ReadViewRecord(ItemReader& in, ViewRecord& record)
{
    // The scratch record: its numbers start as the record's, its texts as "not met".
    ViewRecordNumbers r = record;
    PendingTexts texts;
    Marks marks;
    int lane = 0;
    ItemPlace place;
    while (in.Skim(place)) {
        SkimmedItem item(in, place);
        const Key key = KeyOf(item);
        if (key == Key::None)
            continue;
        const bool inLane = lane >= 0 && lane < 8;
        bool laneEnd = false;
        switch (key) {
        case Key::None:
            break;
        case Key::Rec: {
            // A record starts afresh: nothing of an earlier record stands in for a
            // line it lacks, but the heat count and the race's length unit, which
            // carry on.
            const int16_t heatCount = r.HeatCount;
            const Flag byLaps = r.RecordRaceByLaps;
            r = ViewRecordNumbers{};
            r.HeatCount = heatCount;
            r.RecordRaceByLaps = byLaps;
            texts = PendingTexts{};
            texts.date.Take(place, 5);
            r.SpanStart = place.lineStart;
            lane = 0;
            marks = Marks{};
            marks.date = 0;
            if (StartDateFilterSet == kTrue || EndDateFilterSet == kTrue) {
                const QString date = item.From(5);
                if (StartDateFilterSet == kTrue) {
                    const int16_t cmp = CompareDates(RangeStartDate, date);
                    if (cmp == 1 || cmp == kNotADate)
                        marks.date = 1;
                }
                if (EndDateFilterSet == kTrue) {
                    const int16_t cmp = CompareDates(date, RangeEndDate);
                    if (cmp == 1 || cmp == kNotADate)
                        marks.date = 1;
                }
            }
            marks.heat = HeatSelect == 1 ? 1 : 0;
            // A record lacking CLAS, TYPE or TL never passes on the previous verdict.
            marks.cls = ClassFilterSet == kTrue ? 1 : 0;
            marks.type = 1;
            marks.length = AllTrackLengths == kFalse ? 1 : 0;
            break;
        }
        case Key::Edt:
            texts.editDate.Take(place, 5);
            break;
        case Key::Size: {
            int16_t v = 0;
            if (!FitWhole(item.Val(6), v))
                marks.bad = 1;
            else if (v == 1)
                r.FinalHeatOffset = 100;
            break;
        }
        case Key::Ht: {
            // A heat line without a number in front leaves the heat read before it.
            if (!NumberInFront(item.From(4)))
                break;
            int16_t v = 0;
            if (!FitWhole(item.Number(4), v)) {
                marks.bad = 1;
                break;
            }
            // The last heat line decides, with the final offset in force where it stands.
            r.HeatNumber = v;
            r.FinalSequence = kFalse;
            r.HeatOffsetAtHeat = r.FinalHeatOffset;
            marks.heat = HeatSelect == 1 ? 1 : 0;
            if (v >= r.FinalHeatOffset)
                marks.heat = HeatSelect == 2 ? 1 : 0;
            if (v > r.FinalHeatOffset) {
                r.FinalSequence = kTrue;
                r.HeatNumber = int16_t(v - r.FinalHeatOffset);
            }
            break;
        }
        case Key::Hq:
            if (!FitWhole(item.Number(4), r.HeatCount))
                marks.bad = 1;
            r.RecordHasHeatCount = kTrue;
            break;
        case Key::Sch:
            // Kept so that an update writes the scheme back.
            if (FitWhole(item.Val(5), r.RecordScheme))
                r.RecordHasScheme = kTrue;
            break;
        case Key::Cap:
            if (!FitWhole(item.Number(5), r.RecordHandicapKind))
                marks.bad = 1;
            r.RecordIsHandicap = kTrue;
            break;
        case Key::Fl:
            r.RecordHasFuel = kTrue;
            break;
        case Key::Clas:
            texts.cls.Take(place, 6);
            marks.cls = (ClassFilterSet == kTrue && item.From(6).toUpper() != CurrentClassName.toUpper()) ? 1 : 0;
            break;
        case Key::Tl:
            if (!Finite(item.Number(4), r.TrackLengthOfRecord))
                marks.bad = 1;
            marks.length = (AllTrackLengths == kFalse && r.TrackLengthOfRecord != double(TrackLength)) ? 1 : 0;
            break;
        case Key::Rl:
            if (!FitWhole(item.Val(4), r.RecordRaceLength))
                marks.bad = 1;
            break;
        case Key::Lps:
            r.RecordRaceByLaps = kTrue;
            break;
        case Key::Min:
            r.RecordRaceByLaps = kFalse;
            break;
        case Key::Ft:
            if (!Finite(item.Number(4), r.RecordFastestLap))
                marks.bad = 1;
            break;
        case Key::Et:
            texts.elapsed.Take(place, 4);
            break;
        case Key::Qty:
            if (!FitWhole(item.Val(5), r.RecordLaneCount))
                marks.bad = 1;
            break;
        case Key::Type:
            texts.type.Take(place, 6);
            marks.type = 1;
            if (item.TextIs(6, "RACE")) {
                r.RecordSessionType = 0;
                if (IncludeRaces == kTrue)
                    marks.type = 0;
            } else if (item.TextIs(6, "TP")) {
                r.RecordSessionType = 1;
                if (IncludeTimedPractice == kTrue)
                    marks.type = 0;
            } else if (item.TextIs(6, "UP")) {
                r.RecordSessionType = 2;
                if (IncludeFreePractice == kTrue)
                    marks.type = 0;
            }
            break;
        case Key::Drv:
            if (inLane)
                texts.drivers[lane].Take(place, 5);
            break;
        case Key::Pos: {
            int32_t v = 0;
            if (!FitWhole(item.Val(5), v))
                marks.bad = 1;
            else if (inLane)
                r.RowPositions[lane] = v;
            break;
        }
        case Key::Car:
            if (inLane)
                texts.cars[lane].Take(place, 5);
            break;
        case Key::Laps: {
            double v = 0;
            if (!Finite(item.Number(6), v))
                marks.bad = 1;
            else if (inLane)
                r.RowLaps[lane] = v;
            break;
        }
        case Key::Llap: {
            int32_t v = 0;
            if (!FitWhole(item.Number(6), v))
                marks.bad = 1;
            else if (inLane)
                r.RecordLeadLaps[lane] = v;
            r.RecordHasLeadLaps = kTrue;
            break;
        }
        case Key::Rt: {
            double v = 0;
            if (!Finite(item.Number(4), v))
                marks.bad = 1;
            else if (inLane)
                r.RowReactionTimes[lane] = v;
            r.RecordHasReactionTimes = kTrue;
            break;
        }
        case Key::At: {
            double v = 0;
            if (!Finite(item.Number(4), v))
                marks.bad = 1;
            else if (inLane)
                r.RowAverageTimes[lane] = v;
            break;
        }
        case Key::Bt: {
            double v = 0;
            if (!Finite(item.Number(4), v))
                marks.bad = 1;
            else if (inLane)
                r.RowBestTimes[lane] = v;
            break;
        }
        case Key::Td: {
            double v = 0;
            if (!Finite(item.Number(4), v))
                marks.bad = 1;
            else if (inLane)
                r.RowDistances[lane] = v;
            laneEnd = r.RecordHasFuel == kFalse;
            break;
        }
        case Key::Fuel: {
            double v = 0;
            if (!Finite(item.Number(6), v))
                marks.bad = 1;
            else if (inLane)
                r.LaneFuelLevels[lane] = FuelInGallons != kFalse ? v / LitresPerGallon : v;
            break;
        }
        case Key::Used: {
            double v = 0;
            if (!Finite(item.Number(6), v))
                marks.bad = 1;
            else if (inLane)
                r.RecordFuelUsed[lane] = FuelInGallons != kFalse ? v / LitresPerGallon : v;
            break;
        }
        case Key::Pit: {
            int16_t v = 0;
            if (!FitWhole(item.Number(5), v))
                marks.bad = 1;
            else if (inLane)
                r.LanePitStops[lane] = v;
            laneEnd = r.RecordHasFuel == kTrue;
            break;
        }
        }
        if (!laneEnd)
            continue;
        ++lane;
        if (lane == r.RecordLaneCount && r.RecordLaneCount >= 1 && r.RecordLaneCount <= 8 && marks.AllPass()) {
            r.RecordEndPosition = in.Offset();
            // The span runs on to the next record's REC line.
            const QByteArray& bytes = in.Bytes();
            r.SpanEnd = bytes.size();
            ItemPlace next;
            while (in.Skim(next)) {
                SkimmedItem item(in, next);
                if (KeyOf(item) == Key::Rec) {
                    r.SpanEnd = next.lineStart;
                    break;
                }
            }
            in.Seek(r.RecordEndPosition);
            TakeRecord(in, r, texts, record);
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
    // Texts go back as they were read, quoted where an unquoted item would not hold
    // them; a number goes back in a form that reads back as the same number.
    KeyedLineWriter out;
    RecordLineWriter item(out);
    out.AddLine(TextLine(QString(), recLine));
    out.AddLine(TextLine(QStringLiteral("EDT "), editStamp));
    // The heat line keeps its place beside the size line, so that it reads back under
    // the final offset it was read with.
    const bool heatFirst = r.HeatNumber != 0 && r.HeatOffsetAtHeat != r.FinalHeatOffset;
    const auto size = [&] {
        if (r.FinalHeatOffset == 100)
            item.FinalSize();
    };
    if (!heatFirst)
        size();
    if (r.HeatNumber != 0)
        item.Heat(r.FinalSequence != kFalse ? int64_t(r.HeatNumber) + r.HeatOffsetAtHeat : r.HeatNumber);
    if (heatFirst)
        size();
    // The heat count stays with the record even where its heat line reads 0.
    if (r.RecordHasHeatCount != kFalse)
        item.HeatCount(r.HeatCount);
    if (r.RecordHasScheme != kFalse)
        item.Scheme(r.RecordScheme);
    // The handicap line keeps the kind read, known to the program or not.
    if (r.RecordIsHandicap != kFalse)
        item.Handicap(r.RecordHandicapKind);
    if (r.RecordHasFuel != kFalse)
        item.FuelRace();
    out.AddLine(TextLine(QStringLiteral("TYPE "), r.RecordTypeText));
    out.AddLine(TextLine(QStringLiteral("CLAS "), r.RecordClassStored));
    item.TrackLength(r.TrackLengthOfRecord);
    const int n = std::clamp<int>(r.RecordLaneCount, 0, 8);
    const bool race = r.RecordTypeText == u"RACE";
    if (race)
        item.RaceLength(r.RecordRaceLength, r.RecordRaceByLaps == kTrue);
    if (r.RecordHasLeadLaps != kFalse) {
        int32_t most = 0;
        for (int i = 0; i < n; ++i)
            most = std::max(most, r.RecordLeadLaps[i]);
        item.MostLeadLaps(most);
    }
    item.FastestLap(r.RecordFastestLap);
    if (r.RecordHasReactionTimes != kFalse) {
        double best = 1000;
        for (int i = 0; i < n; ++i)
            if (r.RowReactionTimes[i] < best)
                best = r.RowReactionTimes[i];
        item.BestReaction(best);
    }
    out.AddLine(TextLine(QStringLiteral("ET "), r.RecordElapsedText));
    item.LaneCount(r.RecordLaneCount);
    const bool freePractice = r.RecordSessionName == u"Free Practice";
    for (int i = 0; i < n; ++i) {
        out.AddLine(TextLine(QStringLiteral("DRV "), r.StoredDrivers[i]));
        if (!freePractice)
            item.Position(r.RowPositions[i]);
        out.AddLine(TextLine(QStringLiteral("CAR "), r.StoredCars[i]));
        item.Laps(r.RowLaps[i]);
        if (r.RecordHasLeadLaps != kFalse)
            item.LeadLaps(r.RecordLeadLaps[i]);
        if (r.RecordHasReactionTimes != kFalse)
            item.Reaction(r.RowReactionTimes[i]);
        item.AverageLap(r.RowAverageTimes[i]);
        item.BestLap(r.RowBestTimes[i]);
        item.Distance(r.RowDistances[i]);
        // A record with a fuel line ends each lane at its PIT line, whatever its
        // session: a practice read with one keeps its fuel lines.
        if (r.RecordHasFuel != kFalse)
            item.Fuel(FuelLitres(r.LaneFuelLevels[i]), FuelLitres(r.RecordFuelUsed[i]), r.LanePitStops[i]);
        else if (r.RecordSessionType == 0)
            item.NoFuel();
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
