/*
 * Reads a lap-times file into a LapHistory and prints one as a table that may run over several
 * pages. ReadLapTimesPath checks and opens the file, then ReadLapTimesFile takes its items
 * strictly in order: heading pairs, seven summary rows, one row per lap. The caller's history is
 * replaced only after the last item is read, so a false result leaves it as it was.
 * PrintLapHistory draws through LapPrinter, whose PrintY is the place of the next row and whose
 * TableTop is the upper rule of the current table.
 */
#include "viewer/laps/lap_history.h"

#include "core/names_numbers.h"
#include "core/rounding.h"
#include "files/text_items.h"
#include "platform/print_surface.h"
#include "viewer/view_printout.h"
#include "viewer/view_record.h"

#include <QFileInfo>
#include <algorithm>
#include <cmath>

namespace {

constexpr qint64 kMaxLapFileBytes = 16 * 1024 * 1024;

bool ReadCount(const QString& text, int lowest, int highest, int16_t& out)
{
    const double v = ReadNumber(text);
    // A NaN would slip through the range test below, because both comparisons with it are false.
    if (!std::isfinite(v))
        return false;
    const double r = RoundHalfEven(v);
    if (r < lowest || r > highest)
        return false;
    out = int16_t(r);
    return true;
}

// The next n items; false at the end of the data.
bool ReadItems(ItemReader& in, int n, std::array<QString, 10>& fields)
{
    TextItem item;
    // n may be at most 10, the size of fields; the largest asked for is 9, a label and eight
    // lanes.
    for (int i = 0; i < n; ++i) {
        if (!in.Read(item))
            return false;
        fields[size_t(i)] = item.text;
    }
    return true;
}

}  // namespace

bool LapTextInDoubt(const QString& text)
{
    return text.contains(u'?');
}

bool AnyLapInDoubt(const LapHistory& history)
{
    // Bounded by the vector as well as by the total, so a history whose two counts disagree is not
    // read past its end.
    for (int k = 0; k < history.LapFileLapTotal && size_t(k) < history.LapFileLapTexts.size(); ++k)
        for (int lane = 1; lane <= history.LapFileLanes; ++lane)
            if (LapTextInDoubt(history.LapFileLapTexts[size_t(k)][size_t(lane)]))
                return true;
    return false;
}

const QStringList& LapInDoubtLines()
{
    // Built on the first call and kept, so the reference stays good. The sentences run on from
    // line to line: the window joins them with spaces, the printout gives each its own line.
    static const QStringList lines{QStringLiteral("Laps marked ? are in doubt: the lap timing stopped across them,"),
                                   QStringLiteral("or they may hold a lost crossing. Their times are as counted;"),
                                   QStringLiteral("they are no best, worst or fastest lap and no record.")};
    return lines;
}

bool ReadLapTimesFile(ItemReader& in, LapHistory& history)
{
    in.Seek(0);
    LapHistory h;
    std::array<QString, 10> f;
    if (!ReadItems(in, 1, f) || !f[0].startsWith(u"ALLTIMES"))
        return false;
    if (!ReadItems(in, 2, f))
        return false;
    // f[0] is the label and is not looked at, f[1] is the value; the same goes for each pair down
    // to the lap total.
    h.LapFileDate = f[1];
    if (!ReadItems(in, 2, f) || !ReadCount(f[1], 1, 8, h.LapFileLanes))
        return false;
    h.lanesText = f[1];
    if (!ReadItems(in, 2, f))
        return false;
    h.LapFileHeat = f[1];
    if (!ReadItems(in, 2, f))
        return false;
    h.LapFileSession = f[1];
    if (!ReadItems(in, 2, f))
        return false;
    h.LapFileClass = f[1];
    if (!ReadItems(in, 2, f) || !ReadCount(f[1], 0, kMaxLapHistoryLaps, h.LapFileLapTotal))
        return false;
    h.lapTotalText = f[1];
    // A label plus one item per lane, so f[lane] belongs to that lane without an offset: three
    // lanes make 4 items, with the lanes in f[1] to f[3].
    const int n = h.LapFileLanes + 1;
    std::array<QString, 10>* rows[7] = {&h.LapFileLaneNames,   &h.LapFileDriverNames, &h.LapFileReactionTimes,
                                        &h.LapFileBestTimes,   &h.LapFileBestLaps,    &h.LapFileWorstTimes,
                                        &h.LapFileAverageTimes};
    for (auto* row : rows) {
        if (!ReadItems(in, n, f))
            return false;
        for (int lane = 1; lane <= h.LapFileLanes; ++lane)
            (*row)[size_t(lane)] = f[size_t(lane)];
    }
    // ReadItems counts items, not lines, so exactly two have to go here, or the lap texts after
    // them would land in the wrong lanes.
    if (!ReadItems(in, 2, f))  // the "Lap Number" line
        return false;
    h.LapFileLapTexts.resize(size_t(h.LapFileLapTotal));
    for (int k = 0; k < h.LapFileLapTotal; ++k) {
        if (!ReadItems(in, n, f))
            return false;
        for (int lane = 1; lane <= h.LapFileLanes; ++lane)
            h.LapFileLapTexts[size_t(k)][size_t(lane)] = f[size_t(lane)];
    }
    history = std::move(h);
    return true;
}

bool ReadLapTimesPath(const QString& path, LapHistory& history)
{
    const QFileInfo info(path);
    if (!info.isFile() || info.size() > kMaxLapFileBytes)
        return false;
    ItemReader in;
    if (!in.Open(path))
        return false;
    return ReadLapTimesFile(in, history);
}

namespace {

struct LapPrinter {
    PrintSurface& s;
    const LapHistory& h;
    int PrintY = 0;
    int TableTop = 0;

    void Font(double points, bool bold, bool italic = false) { SetViewerPrintFont(s, points, bold, italic); }
    // The right rule of lane n's column (lane 0: the information column).
    int LaneRight(int n) const { return n == 0 ? 2100 : 3300 + 1100 * (n - 1); }
    // Where a table position prints: as laid out on a page wide enough for every lane,
    // else narrowed in proportion from the table's left rule.
    int X(int x) const
    {
        // With one lane or none the table ends at 3300, since lane 1's column is drawn in either
        // case; with eight it ends at 3300 + 7 * 1100 = 11000.
        return FitWithin(x, 200, LaneRight(std::max<int>(1, h.LapFileLanes)), s.PageWidth() - kTableEdgeRoom);
    }
    void Headings()
    {
        Font(11, true);
        ColumnText(s, X(500), PrintY, "Information", X(LaneRight(0)));
        ColumnText(s, X(2500), PrintY, "Lane 1", X(LaneRight(1)));
        // Lane 1's column runs from 2100 to 3300 while the later ones are 1100 wide, hence its
        // separate call above. Lane 3 prints at 4600, between the rules at 4400 and 5500.
        for (int n = 2; n <= h.LapFileLanes; ++n)
            ColumnText(s, X(3500 + 1100 * (n - 2)), PrintY, "Lane  " + QString::number(n), X(LaneRight(n)));
        Font(11, false);
        PrintY += 600;
    }
    // Each text is cut at its column's right rule; names are also kept to their first
    // `cut` characters.
    void Row(const QString& label, const std::array<QString, 10>& cells, int cut = -1)
    {
        ColumnText(s, X(300), PrintY, label, X(LaneRight(0)));
        for (int n = 1; n <= h.LapFileLanes; ++n)
            ColumnText(s, X(n == 1 ? 2200 : 3400 + 1100 * (n - 2)), PrintY,
                       cut > 0 ? cells[size_t(n)].left(cut) : cells[size_t(n)], X(LaneRight(n)));
        PrintY += 250;
    }
    // Whether one more row and the table's bottom rule fit below PrintY.
    bool RowFits() const { return PrintY + 250 + 100 <= s.PageHeight(); }
    void Rules()
    {
        // The rules come after the rows because the bottom one hangs on PrintY, and before
        // NewPage, while the table's page is still the current one.
        const int t = TableTop;
        const int hr = t + 450;
        const int b = PrintY + 100;
        for (int y : {b, t, hr})
            s.Line(X(200), y, X(3300), y);
        for (int x : {200, 2100, 3300})
            s.Line(X(x), t, X(x), b);
        for (int n = 2; n <= h.LapFileLanes; ++n) {
            const int r = 3300 + 1100 * (n - 1);
            s.Line(X(r), t, X(r), b);
            for (int y : {t, hr, b})
                s.Line(X(r - 1100), y, X(r), y);
        }
    }
};

}  // namespace

void PrintLapHistory(PrintSurface& surface, const LapHistory& h)
{
    LapPrinter p{surface, h};
    surface.SetPen(4, PenStyle::Solid);
    surface.SetMonochrome(true);
    surface.SetColour(Qt::black);
    const int boxBottom = 4300;
    p.Font(24, true, true);
    surface.Text(2300, 1000, "Lapvane Complete Lap History");
    p.Font(16, false);
    surface.Text(3000, 1630, "View Printed on " + ViewEditStamp());
    p.Font(14, true);
    surface.Text(4500, 2050, "Race Parameters");
    p.Font(11, false);
    p.PrintY = 2600;
    // Six lines of 250 from 2600 end at 4100, above the box's lower edge at 4300; a seventh would
    // reach 4350 and cross it. The title and the table below are placed from boxBottom and move
    // with it.
    auto line = [&](const QString& label, const QString& value) {
        ColumnText(surface, 3200, p.PrintY, label, 5200);
        ColumnText(surface, 5500, p.PrintY, value, 7500);
        p.PrintY += 250;
    };
    line("Start Date", h.LapFileDate);
    line("Race Class", h.LapFileClass);
    line("Session", h.LapFileSession);
    line("Heat No.", h.LapFileHeat);
    line("Lanes Enabled", " " + QString::number(h.LapFileLanes));
    line("Max Lap Count", " " + QString::number(h.LapFileLapTotal));
    surface.Line(3000, 2500, 7500, 2500);
    surface.Line(3000, boxBottom, 7500, boxBottom);
    for (int x : {5200, 3000, 7500})
        surface.Line(x, 2500, x, boxBottom);
    p.Font(16, true);
    surface.Text(4000, boxBottom + 200, "Lap Time Information");

    p.TableTop = boxBottom + 800;
    p.PrintY = boxBottom + 900;
    p.Headings();
    p.Row("Lane Names", h.LapFileLaneNames, 7);
    p.Row("Driver Names", h.LapFileDriverNames, 7);
    p.Row("Reaction Times", h.LapFileReactionTimes);
    p.Row("Best Times", h.LapFileBestTimes);
    p.Row("Best Lap", h.LapFileBestLaps);
    p.Row("Worst Times", h.LapFileWorstTimes);
    p.Row("Average Times", h.LapFileAverageTimes);
    int page = 1;
    int threshold = 24;
    for (int k = 1; k <= h.LapFileLapTotal && size_t(k) <= h.LapFileLapTexts.size(); ++k) {
        p.Row("Lap No.  " + QString::number(k), h.LapFileLapTexts[size_t(k - 1)]);
        // A page too short for its rows breaks early: the next row and the bottom rule
        // must fit.
        if (k > threshold || !p.RowFits()) {
            p.Rules();
            surface.NewPage(PageOrientation::Portrait);
            p.Font(16, true);
            surface.Text(4000, 1300, "Lap Time Information");
            p.Font(11, false);
            surface.Text(4500, 1000, "Page Number = ");
            ++page;
            surface.Text(6000, 1000, " " + QString::number(page));
            p.TableTop = 2000;
            p.PrintY = 2100;
            p.Headings();
            // On a page tall enough the first break comes at k = 25, so the next is due after lap
            // 70: 45 laps on a later page against 25 on the first, which also carries the box and
            // the summary rows.
            threshold = k + 44;
        }
    }
    p.Rules();
    // Under the table, what a lap marked "?" is, where one is; on a page of its own
    // where the last one has no room left.
    if (!AnyLapInDoubt(h))
        return;
    const QStringList& lines = LapInDoubtLines();
    // Starts clear of the bottom rule, which Rules drew at PrintY + 100; the three lines take 750
    // from here.
    int y = p.PrintY + 400;
    if (y + 250 * int(lines.size()) > surface.PageHeight()) {
        surface.NewPage(PageOrientation::Portrait);
        p.Font(11, false);
        y = 1000;
    }
    for (const QString& text : lines) {
        ColumnText(surface, p.X(300), y, text, surface.PageWidth() - kTableEdgeRoom);
        y += 250;
    }
}
