/*
 * Turns a class's lane handicap file into per-lane handicaps for the coming race, and prints the
 * lane and driver handicap lists. Reading goes in one pass that collects the reference lap, the
 * lane count and the raw advantages, because the items may come in any order. Only then does
 * ConvertLaneAdvantage work out each lane, and one value that does not fit spoils the whole load.
 * The printouts read the shared race settings and handicap arrays directly, and draw their rows
 * before the rules, whose lower end comes from the last row.
 */
#include "setup/lane_handicaps.h"

#include "core/names_numbers.h"
#include "core/rounding.h"
#include "core/setup_shared.h"
#include "files/text_items.h"
#include "platform/print_surface.h"
#include "platform/wall_clock.h"
#include "setup/handicap_files.h"
#include "setup/setup_controls.h"
#include "setup/typed_entry.h"

#include <QApplication>
#include <QFileInfo>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <vector>

QString LaneHandicapFilePath(const QString& className)
{
    QString cls = className;
    const QString name = FirstSpaceToUnderscore(cls);
    // Refusing separators and the dot names keeps the path directly inside AppFolder.
    // ReadLaneHandicapFile reports the empty result as NotFound.
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")
        || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')))
        return {};
    return AppFolder + name + QStringLiteral(".txt");
}

// r must be above 0, since it is a divisor in the sums below; ReadLaneHandicapFile checks that
// first.
std::optional<int32_t> ConvertLaneAdvantage(int64_t v, double r, const LaneHandicapRace& race)
{
    double seconds = 0;
    if (!race.byTime) {
        // In doubles: the product of a file's advantage and the laps may lie beyond 64
        // bits, and is then refused below rather than wrapped.
        seconds = double(v) * double(race.laps) / 1000.0;
    } else {
        // r in ms becomes minutes per lap: 10 minutes at 6000 ms are 10 / 0.1 = 100 laps, so an
        // advantage of 50 ms per lap gives 5 seconds.
        const double lapsInRace = race.minutes / (r / 60000.0);
        seconds = double(v) * lapsInRace / 1000.0;
    }
    auto whole = WholeInRange(seconds, kInt32Min, kInt32Max);
    // Laps are derived from the already whole seconds, not from the raw product: 12 seconds at a
    // 6000 ms lap are 2 laps.
    if (whole && !race.asStartDelay)
        whole = WholeInRange(double(*whole) / (r / 1000.0), kInt32Min, kInt32Max);
    if (!whole)
        return std::nullopt;
    return static_cast<int32_t>(*whole);
}

LaneHandicapLoad ReadLaneHandicapFile(const QString& path, const LaneTable<QString>& laneNames,
                                      const LaneHandicapRace& race)
{
    LaneHandicapLoad load;
    ItemReader in;
    if (!QFileInfo(path).isFile() || !in.Open(path))
        return load;
    // From here each early return means Invalid. values may then be partly filled, so callers must
    // look at status first.
    load.status = LaneHandicapLoad::Invalid;

    // NaN means no reference yet, so the first TrackFile item that yields a number counts, whereas
    // a later QTY replaces an earlier one.
    double reference = NAN;
    double quantity = 0;
    std::array<int64_t, 8> advantage{};
    while (!in.AtEnd()) {
        const QString item = in.Read();
        if (std::isnan(reference) && item.startsWith(QLatin1String("TrackFile"))) {
            reference = ReadNumber(FromColumn(item, 11));
            continue;
        }
        if (item.startsWith(QLatin1String("QTY"))) {
            quantity = RoundHalfEven(ReadNumber(FromColumn(item, 5)));
            continue;
        }
        int lane = -1;
        for (int k = 0; k < 8; ++k) {
            const QString name = laneNames[k].trimmed();
            if (name.isEmpty() || !item.startsWith(name))
                continue;
            // With lanes Red and Red 2, the item "Red 2 40" begins with both names, and the longer
            // one gets it. Of equal names the lower lane wins.
            if (lane < 0 || name.size() > laneNames[lane].trimmed().size())
                lane = k;
        }
        if (lane < 0)
            continue;
        // The extra 1 skips the character between name and number: after the five characters of
        // "Red 2", reading starts at index 6.
        const double value = RoundHalfEven(
            ReadNumber(item.mid(laneNames[lane].trimmed().size() + 1)));
        // The cast to int64_t is undefined for NaN and for values out of its range, so both are
        // stopped before it.
        if (!std::isfinite(value) || std::fabs(value) > 1e15)
            return load;
        advantage[lane] = static_cast<int64_t>(value);
    }
    // The negated test also catches the NaN of a file without a TrackFile item. The upper limit of
    // 8 keeps the loop below inside advantage.
    if (!(reference > 0) || !std::isfinite(reference) || quantity < 1 || quantity > 8)
        return load;

    load.lanes = static_cast<int>(quantity);
    for (int j = 0; j < load.lanes; ++j) {
        const auto converted = ConvertLaneAdvantage(advantage[j], reference, race);
        if (!converted)
            return load;
        load.values[j] = *converted;
    }
    load.status = LaneHandicapLoad::Loaded;
    return load;
}

namespace {

QString PrintedOn()
{
    const QDateTime now = WallClockNow();
    return QStringLiteral("View Printed on ")
        + now.toString(DateOrder == 1 ? QStringLiteral("MM/dd/yyyy hh:mm")
                                      : QStringLiteral("dd/MM/yyyy hh:mm"));
}

PrintFont Font(double points, bool bold = false, bool italic = false)
{
    PrintFont f;
    f.points = points;
    f.bold = bold;
    f.italic = italic;
    return f;
}

}  // namespace

bool PrintLaneHandicaps()
{
    WaitCursor wait;
    auto page = OpenPrintJob(QStringLiteral("Lane Handicap Times"));
    if (!page->Begin(PageOrientation::Portrait))
        return false;
    page->SetMonochrome(true);
    page->SetPen(4, PenStyle::Solid);
    page->SetFont(Font(24, true, true));
    page->Text(2000, 1000, QStringLiteral("Lapvane Lane Handicap Times"));
    page->SetFont(Font(16));
    page->Text(3000, 1630, PrintedOn());
    page->SetFont(Font(11));
    page->Text(3800, 2500, QStringLiteral("Handicap Numbers"));
    page->Text(6000, 2500,
               HandicapAsStartDelay ? QStringLiteral("In Seconds ") : QStringLiteral("In Laps "));
    page->Text(7000, 2500, QStringLiteral(" "));
    page->Text(3800, 3000, QStringLiteral("  Race Length   = "));
    page->Text(6000, 3000, QString::number(RaceByTime ? RaceTimeMinutes : RaceLengthLaps));
    page->Text(7000, 3000, RaceByTime ? QStringLiteral(" Mins") : QStringLiteral(" Laps"));
    page->SetFont(Font(11, true));
    page->Text(3500, 3900, QStringLiteral("Lane Name"));
    page->Text(5500, 3900, QStringLiteral("Handicap"));
    page->SetFont(Font(11));
    int y = 4500;
    for (int lane = 0; lane < 8; ++lane, y += 250) {
        ColumnText(*page, 3500, y, LaneNames[lane], 5000);
        page->Text(5500, y, QString::number(LaneHandicaps[lane]));
    }
    // The loop leaves y one row past the last: 6500 after eight rows from 4500, which puts bottom
    // at 6600.
    const int bottom = y - 250 + 250 + 100;  // the last row + 250 + 100
    for (int ruleY : {3800, 4250, bottom})
        page->Line(3000, ruleY, 7000, ruleY);
    for (int x : {3000, 5000, 7000})
        page->Line(x, 3800, x, bottom);
    return page->End();
}

bool PrintHandicapList()
{
    WaitCursor wait;
    auto page = OpenPrintJob(QStringLiteral("Handicap Times"));
    if (!page->Begin(PageOrientation::Landscape))
        return false;
    page->SetMonochrome(true);
    page->SetPen(4, PenStyle::Solid);
    page->SetFont(Font(24, true, true));
    page->Text(6000, 400, QStringLiteral("Lapvane Handicap Times"));
    page->SetFont(Font(16));
    page->Text(6300, 1000, PrintedOn());
    page->SetFont(Font(11));
    page->Text(5000, 2500, QStringLiteral("Handicap Numbers"));
    page->Text(7200, 2500,
               HandicapAsStartDelay ? QStringLiteral("In Seconds") : QStringLiteral("In Laps"));
    // Five blocks of a driver column and a handicap column, laid out with the driver
    // columns 1000 twips wide; where a name needs more, every block is laid out alike
    // with driver columns as wide as the widest name, the handicap columns narrower
    // if the page needs it, and the names shortened with "…" only where the page
    // cannot hold them.
    struct Block { int nameX, headCapX, capX, nameRight; };
    Block blocks[5] = {{500, 1800, 2000, 1500}, {3000, 4300, 4500, 4000}, {5500, 6800, 7000, 6500},
                       {8000, 9300, 9500, 9000}, {10500, 12000, 12000, 11900}};
    std::vector<int> rules = {200, 1500, 2700, 4000, 5300, 6500, 7800, 9000, 10300, 11900, 13200};
    int widest = 0;
    // The names are measured in the plain 11 point font that the rows use, so this has to come
    // before the switch to bold headings.
    for (size_t slot = 0; slot < std::min<size_t>(110, HandicapNames.size()); ++slot)
        widest = std::max(widest, page->TextWidth(HandicapNames[slot].trimmed()));
    if (widest + kColumnTextGap > 1000) {
        const int limit = page->PageWidth() - kTableEdgeRoom;
        int lead = 300, caps = 1200;
        int nameWidth = widest + kColumnTextGap;
        // For example, a nameWidth of 1500 needs 200 + 5 * 3000 = 15200. With a limit of 15000 the
        // narrower lead and caps leave up to 1960 per name, so 1500 stays and nothing is
        // shortened.
        if (200 + 5 * (lead + nameWidth + caps) > limit) {
            lead = 100;
            caps = 900;
            nameWidth = std::max(1000, std::min(nameWidth, (limit - 200) / 5 - lead - caps));
        }
        rules = {200};
        for (Block& b : blocks) {
            // Each block starts at the right rule of the one before. With lead 100, nameWidth 1500
            // and caps 900 the first has names from 300 to 1800 and ends at 2700, where the second
            // starts.
            const int left = rules.back();
            b.nameX = left + lead;
            b.nameRight = b.nameX + nameWidth;
            b.headCapX = b.nameRight + 150;
            b.capX = b.nameRight + 300;
            rules.push_back(b.nameRight);
            rules.push_back(b.nameRight + caps);
        }
    }
    page->SetFont(Font(11, true));
    for (const Block& b : blocks) {
        page->Text(b.nameX, 3900, QStringLiteral("Driver"));
        page->Text(b.headCapX, 3900, QStringLiteral("H/Cap"));
    }
    page->SetFont(Font(11));
    int y = 4500;
    for (int r = 0; r < 22; ++r, y += 250) {
        for (int b = 0; b < 5; ++b) {
            // Slots run down a block before moving to the next: r 3 in block 2 shows slot 47. A
            // blank slot leaves its place empty.
            const int slot = r + 22 * b;
            const QString name = HandicapNames[slot].trimmed();
            if (name.isEmpty())
                continue;
            NameText(*page, blocks[b].nameX, y, name, blocks[b].nameRight);
            page->Text(blocks[b].capX, y, QString::number(HandicapValues[slot]));
        }
    }
    const int bottom = y - 250 + 100 + 250;  // 100 below the last row's line
    for (int ruleY : {3800, 4250, bottom})
        page->Line(200, ruleY, rules.back(), ruleY);
    for (int x : rules)
        page->Line(x, 3800, x, bottom);
    // Under the table: the drivers given 0 for want of a sure time, the line broken
    // after a name's comma where it would pass the table's right rule.
    if (const QString note = HandicapsWithoutTimeNote(); !note.isEmpty()) {
        const int width = rules.back() - 300;
        int lineY = bottom + 200;
        QString line;
        const auto put = [&](const QString& text) {
            if (lineY + 250 > page->PageHeight()) {
                page->NewPage(PageOrientation::Landscape);
                lineY = 1000;
            }
            page->Text(300, lineY, text);
            lineY += 250;
        };
        // The first piece keeps the note's opening words and the last its ending, so the whole
        // sentence is wrapped; the commas lost in the split are put back.
        const QStringList names = note.split(QStringLiteral(", "));
        for (qsizetype i = 0; i < names.size(); ++i) {
            const QString word = i + 1 < names.size() ? names[i] + QLatin1Char(',') : names[i];
            const QString longer = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
            if (!line.isEmpty() && page->TextWidth(longer) > width) {
                put(line);
                line = word;
            } else {
                line = longer;
            }
        }
        // The loop prints a line only when the next piece does not fit, so the last one is still
        // waiting here.
        put(line);
    }
    return page->End();
}
