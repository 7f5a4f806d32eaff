/*
 * Prints the heat sequence as paged tables, by lane or by driver, and a separate attendance list.
 * The names come from the shared HeatTable, whose cells index the driver and car name arrays. For
 * a sequence sheet, the caller prints the header, then hands PageRun a SheetRows whose callbacks
 * supply row labels and cells; PageRun sizes the columns, splits the heats into blocks and has
 * PrintBlock draw each one. These steps share the sheet's members for block position, column sizes
 * and text cursor, so each relies on the values the step before it left. The attendance list draws
 * straight on the surface.
 */
#include "manual_sequences/sequence_sheets.h"

#include "core/lists.h"
#include "core/shared.h"
#include "platform/print_surface.h"
#include "platform/wall_clock.h"
#include "sequences/sequence_model.h"

#include <algorithm>

namespace {

constexpr int kRunRows = 30;

// These three clamp the shared counts before they are used as loop bounds, so a negative count
// gives an empty loop and a large one stays within the table's dimensions.
int Heats() { return std::clamp<int>(HeatCount, 0, kHeatTableHeats); }
int Positions() { return std::clamp<int>(PositionsPerHeat, 0, kHeatTablePlaces); }
int Lanes() { return std::clamp<int>(ManualTrackCount, 0, 8); }

// Row label of position p on the lane sheets.
QString LanePositionLabel(int p)
{
    // Positions past the lanes are numbered again from 1: with 6 lanes, position 8 becomes "
    // Marshall 2".
    return p <= Lanes() ? LaneName(p - 1) : QStringLiteral(" Marshall %1").arg(p - Lanes());
}

QString DriverSheetCell(const QString& name, int h)
{
    // Place 0 means the name does not appear in this heat, which leaves the cell blank. With 6
    // lanes, place 3 prints the third lane's name and place 8 prints "Marshall 2"; the filler name
    // gets no number.
    const int place = EntrantPlace(name, h);
    if (place == 0)
        return {};
    if (place <= Lanes())
        return LaneName(place - 1);
    if (name == QLatin1String(kFillerDriverName))
        return QStringLiteral("Marshall");
    return QStringLiteral("Marshall %1").arg(place - Lanes());
}

QString EntrantName(int e)
{
    // Heat 1 serves as the list of entrants: entrant e is whoever holds position e there, so row
    // order on the driver sheet follows that heat.
    return HeatCellName(e, 1, false);
}

}  // namespace

QString SheetStamp()
{
    const QDateTime now = WallClockNow();
    return now.toString(DateOrder == 1 ? QStringLiteral("MM/dd/yyyy hh:mm")
                                       : QStringLiteral("dd/MM/yyyy hh:mm"));
}

QString SessionName(int sequenceType)
{
    switch (sequenceType) {
    case 0: return QStringLiteral("Race");
    case 1: return QStringLiteral("Timed Practice");
    case 2: return QStringLiteral("Free Practice");
    default: return {};
    }
}

void SequenceSheet::SetFont(double points, bool bold, bool italic)
{
    PrintFont f;
    f.points = points;
    f.bold = bold;
    f.italic = italic;
    s_.SetFont(f);
}

void SequenceSheet::PrintSheetHeader(const QString& title)
{
    s_.SetMonochrome(true);
    s_.SetPen(2, PenStyle::Solid);
    heatsPerBlock = 9;
    // The first block's usual top, level with the bottom of the parameter box drawn below.
    T = 2800;
    SetFont(20, true, true);
    s_.Text(2500, 400, title);
    SetFont(12);
    s_.Text(3800, 1000, QStringLiteral("View Printed on ") + SheetStamp());
    SetFont(11);
    Y = 1500;
    const std::pair<QString, QString> lines[] = {{QStringLiteral("Session"), SessionName(SequenceType)},
                                                 {QStringLiteral("Race Class"), SequenceClass},
                                                 {QStringLiteral("Scheme"), QString::number(SequenceScheme)}};
    // A value wider than its cell widens the box to the right, into the page's free width.
    BoxRight = 7500;
    // All values must be measured before any is printed, since PrintParameterLine uses BoxRight as
    // the limit for its text and the box's rules are drawn to it.
    for (const auto& [label, value] : lines)
        BoxRight = RightEdgeFor(s_, 6000, s_.TextWidth(value), BoxRight);
    for (const auto& [label, value] : lines)
        PrintParameterLine(label, value);
    s_.SetColour(Qt::black);
    s_.Line(3000, 1500, BoxRight, 1500);
    s_.Line(3000, 2800, BoxRight, 2800);
    s_.Line(5200, 1500, 5200, 2800);
    s_.Line(3000, 1500, 3000, 2800);
    s_.Line(BoxRight, 1500, BoxRight, 2800);
}

void SequenceSheet::PrintParameterLine(const QString& label, const QString& value)
{
    ColumnText(s_, 3800, Y, label, 5200);
    ColumnText(s_, 6000, Y, value, BoxRight);
    Y += 250;
}

// Expects X, Y and Right to be set for the column, and moves Y down one row of 300 so that
// successive calls fill the column from top to bottom.
void SequenceSheet::PrintBlockCell(const QString& text)
{
    SetFont(9);
    NameText(s_, X, Y, text, Right);
    Y += 300;
}

void SequenceSheet::DrawBlockFrame()
{
    // Each heat column's rules lie 70 left of its nominal start, so one column's right rule is
    // also the next one's left edge. The rule at T + 420 separates the headings from the rows.
    for (int j = 0; j < C; ++j) {
        const int x0 = static_cast<int>(L) + labels + step * j;
        s_.Line(BlockX(x0 + step - 70), T, BlockX(x0 + step - 70), B);
        for (long y : {T, B, T + 420})
            s_.Line(BlockX(x0 - 70), y, BlockX(x0 + step - 70), y);
    }
    for (long y : {T, B, T + 420})
        s_.Line(BlockX(L + 50), y, BlockX(L + labels), y);
    s_.Line(BlockX(L + labels), T, BlockX(L + labels), B);
    s_.Line(BlockX(L + 50), T, BlockX(L + 50), B);
}

int SequenceSheet::BlockX(long x) const
{
    // Text and rules both take their x from here, with the block's own left and right edges as the
    // range, so they stay aligned whatever the fit does. With no heat columns the block ends at
    // the label column.
    const long right = C > 0 ? L + labels + step * C - 70 : L + labels;
    return FitWithin(int(x), int(L + 50), int(right), s_.PageWidth() - kTableEdgeRoom);
}

void SequenceSheet::NewPage()
{
    s_.NewPage(PageOrientation::Portrait);
    s_.SetMonochrome(true);
    s_.SetPen(2, PenStyle::Solid);
    // Continuation pages have no header, so their blocks start near the top.
    T = 400;
}

void SequenceSheet::PrintBlock(const SheetRows& rows)
{
    // Narrow heat columns stand further right the fewer they are; wide ones from the left.
    L = step == 1000 ? (9 - C) * 600 + 500 : 500;
    // A wide label column moves the block left as far as the page needs.
    L = std::max(500L, std::min(L, long(s_.PageWidth() - kTableEdgeRoom - (labels + step * C - 70))));
    // PageRun repeats this height when it tests whether a block fits, so the two must change
    // together. Rows advance by 300 but count as 320 here: 8 rows give a height of 2860, with the
    // last row's text starting at 2550.
    B = T + r * 320 + 300;
    SetFont(9);
    ColumnText(s_, BlockX(L + 400), T + 100, QStringLiteral("Position"), BlockX(L + labels));
    for (int j = 0; j < C; ++j)
        ColumnText(s_, BlockX(L + labels + 200 + step * j), T + 100, QStringLiteral("Heat %1").arg(F + j),
                   BlockX(L + labels + step * j + step - 70));
    X = BlockX(L + 200);
    Y = T + 450;
    Right = BlockX(L + labels);
    for (int i = 1; i <= r; ++i)
        PrintBlockCell(rows.label(i));
    for (int j = 0; j < C; ++j) {
        // The cell offset is counted as if the label column were 1500 wide, so subtracting 1500
        // keeps the gap after the label rule when that column grows. An offset of 1520 starts the
        // text 20 right of the nominal label width.
        X = BlockX(L + labels + rows.cellOffset - 1500 + step * j);
        Y = T + 450;
        Right = BlockX(L + labels + step * j + step - 70);
        for (int i = 1; i <= r; ++i)
            PrintBlockCell(rows.cell(i, F + j));
    }
    DrawBlockFrame();
}

void SequenceSheet::PlanHeatColumns(const SheetRows& rows, int heats)
{
    // A name takes at most 10 characters: the columns grow for names that long, and
    // a longer text is shortened at its column's rule.
    constexpr int kNameCharacters = 10;
    // Widths must be measured in the font PrintBlockCell prints with.
    SetFont(9);
    int widest = 0, widestLabel = 0;
    for (int i = 1; i <= rows.rows; ++i) {
        widestLabel = std::max(widestLabel, s_.TextWidth(rows.label(i).left(kNameCharacters)));
        for (int h = 1; h <= heats; ++h)
            widest = std::max(widest, s_.TextWidth(rows.cell(i, h).left(kNameCharacters)));
    }
    // The rows' labels start 200 right of the block's left edge, their rule 1500 from it
    // or as far as the widest label needs.
    labels = std::max(1500, 200 + widestLabel + kColumnTextGap);
    // A cell's room runs from its offset to its column's rule, less the gap before it.
    const int need = rows.cellOffset - 1500 + widest + kColumnTextGap + 70;
    // With a cell offset of 1520, need is 90 plus the widest name and kColumnTextGap, so the
    // column stays at 1000 until name and gap together exceed 910.
    step = std::max(1000, need);
    heatsPerBlock = 9;
    // The standard layout keeps its nine columns without consulting the page width; only widened
    // columns reduce the count, and never below one.
    if (step == 1000 && labels == 1500)
        return;
    // As many heats as lie on the page at full width.
    while (heatsPerBlock > 1 && 500 + labels + step * heatsPerBlock - 70 > s_.PageWidth() - kTableEdgeRoom)
        --heatsPerBlock;
}

void SequenceSheet::PageRun(int t0, PageRule rule, const SheetRows& rows)
{
    r = rows.rows;
    SetFont(16, true);
    s_.Text(3800, t0 + 100, QStringLiteral("Lane Sequence"));
    const int heats = Heats();
    // With no heats only the title is printed, since there is no block to place.
    if (heats < 1)
        return;
    PlanHeatColumns(rows, heats);
    F = 1;
    C = std::min(heats, heatsPerBlock);
    T = t0 + 600;
    PrintBlock(rows);
    // n is the number of the block about to be placed. F must advance by the old C before C is cut
    // to the heats that remain: 30 heats at nine per block give 9, 9, 9 and 3.
    for (int n = 2;; ++n) {
        F += C;
        if (F > heats)
            break;
        C = std::min(heats - F + 1, heatsPerBlock);
        bool below;
        // Alternating puts at most two blocks on a page: odd blocks open a new one, and even ones
        // go below if the rows are few enough, at most 16 for the second block and 24 later. Fixed
        // puts three blocks on the first page, under the header, and four on later ones, so blocks
        // 4, 8 and 12 open pages.
        if (rule == PageRule::Alternating)
            below = n == 2 ? r <= 16 : (n % 2 == 1 ? false : r <= 24);
        else
            below = n < 4 || (n - 4) % 4 != 0;
        const long top = B + 200;
        // The rule only proposes stacking; a block that would pass the page's bottom still moves
        // to a new page, where NewPage resets T.
        if (below && top + r * 320 + 300 <= s_.PageHeight()) {
            T = top;
        } else {
            NewPage();
        }
        PrintBlock(rows);
    }
}

QString HeatCellName(int p, int h, bool teams)
{
    // p and h count from 1 while the table counts from 0. Positions or heats outside the table,
    // and cells that hold no usable name index, give an empty string, so callers need no range
    // checks of their own.
    if (p < 1 || p > kHeatTablePlaces || h < 1 || h > kHeatTableHeats)
        return {};
    const int v = HeatTable[p - 1][h - 1];
    if (v < 0 || v >= kNameEntries || v == kEmptyCell)
        return {};
    return teams ? SequenceCarNames[v] : SequenceDriverNames[v];
}

int CountLeadingEntrants()
{
    // Stops at the first filler name in heat 1, so names after it are not counted; without a
    // filler, every position counts.
    const int positions = Positions();
    for (int e = 1; e <= positions; ++e)
        if (EntrantName(e) == QLatin1String(kFillerDriverName))
            return e - 1;
    return positions;
}

int EntrantPlace(const QString& name, int h)
{
    int place = 0;
    const int positions = Positions();
    // A name starting with "Moveup" is looked for on the lanes only, so one standing at a marshal
    // position counts as absent. For other names the search runs to the end, and the highest
    // matching position wins.
    const bool moveup = name.startsWith(QLatin1String("Moveup"));
    for (int p = 1; p <= positions; ++p) {
        if (p > Lanes() && moveup)
            continue;
        if (HeatCellName(p, h, false) == name)
            place = p;
    }
    return place;
}

void PrintLaneSheetAll(PrintSurface& surface, bool teams)
{
    SequenceSheet sheet(surface);
    sheet.PrintSheetHeader(QStringLiteral("Lapvane Track Sequence Display"));
    const int positions = Positions();
    // The first run shows positions 1 to 30; further runs of 30 follow on new pages.
    for (int first = 1, t0 = 2800; first == 1 || first <= positions; first += kRunRows, t0 = 400) {
        if (first > 1)
            sheet.NewPage();
        SheetRows rows;
        // With 65 positions the runs hold 30, 30 and 5 rows. The loop's test for first == 1 lets
        // the first run go ahead even with no positions.
        rows.rows = std::min(positions - first + 1, kRunRows);
        // The callbacks get row numbers within the run, so first turns them into positions: row 1
        // of the second run is position 31.
        rows.label = [first](int i) { return LanePositionLabel(first + i - 1); };
        rows.cell = [first, teams](int i, int h) { return HeatCellName(first + i - 1, h, teams); };
        sheet.PageRun(t0, PageRule::Alternating, rows);
    }
}

void PrintLaneSheetDrivers(PrintSurface& surface, bool teams)
{
    SequenceSheet sheet(surface);
    sheet.PrintSheetHeader(QStringLiteral("Lapvane Track Sequence Display"));
    SheetRows rows;
    // Only the lanes are listed, so marshal positions never reach this sheet and one run is
    // enough.
    rows.rows = Lanes();
    rows.label = [](int i) { return LaneName(i - 1); };
    rows.cell = [teams](int i, int h) { return HeatCellName(i, h, teams); };
    sheet.PageRun(2800, PageRule::Fixed, rows);
}

void PrintDriverSheet(PrintSurface& surface)
{
    SequenceSheet sheet(surface);
    sheet.PrintSheetHeader(QStringLiteral("Lapvane Driver Sequence Display"));
    const int positions = Positions();
    for (int first = 1; first == 1 || first <= positions; first += kRunRows) {
        const int count = first == 1 ? std::min(CountLeadingEntrants(), kRunRows)
                                     : std::min(positions - first + 1, kRunRows);
        if (first > 1)
            sheet.NewPage();
        SheetRows rows;
        rows.rows = count;
        rows.cellOffset = 1520;
        rows.label = [first](int i) { return EntrantName(first + i - 1); };
        rows.cell = [first](int i, int h) { return DriverSheetCell(EntrantName(first + i - 1), h); };
        sheet.PageRun(first == 1 ? 2800 : 400, PageRule::Alternating, rows);
    }
}

namespace {

// Where a column's names end and its "Dues Paid" column ends, as laid out: 1100 and 2200
// right of the names' start.
constexpr int kAttendanceDivider = 1100;
constexpr int kAttendanceRight = 2200;

// Both offsets are measured from the x where a column's names start, so one pair serves every
// column on the page.
struct AttendanceColumns {
    int divider = kAttendanceDivider;
    int right = kAttendanceRight;
};

// A column of names from x, with its "Dues Paid" column after them.
void PrintAttendanceColumn(PrintSurface& s, int x, int t, int first, int last, AttendanceColumns w)
{
    s.Line(x - 70, t + 350, x + w.right, t + 350);
    s.Line(x - 70, t + 700, x + w.right, t + 700);
    PrintFont f;
    f.points = 9;
    s.SetFont(f);
    // At the standard width one spaced string carries both headings; once the divider has moved,
    // the second heading is placed relative to it.
    if (w.divider == kAttendanceDivider) {
        s.Text(x, t + 450, QStringLiteral("  Driver               Dues Paid"));
    } else {
        s.Text(x, t + 450, QStringLiteral("  Driver"));
        s.Text(x + w.divider + 100, t + 450, QStringLiteral("Dues Paid"));
    }
    int y = t + 750;
    // The bottom rule's place when no name is printed. Otherwise it follows the last row, so a
    // column closes just under its names.
    int end = t + 850;
    for (int p = first; p <= last; ++p) {
        const QString n = HeatCellName(p, 1, false);
        // A filler is skipped before y advances, so it leaves no gap in the list.
        if (n == QLatin1String(kFillerDriverName))
            continue;
        NameText(s, x, y, n, x + w.divider);
        // The upright rules are redrawn from the heading down to each new row, so they reach
        // exactly as far as the names do.
        for (int vx : {x - 70, x + w.divider, x + w.right})
            s.Line(vx, t + 350, vx, y + 300);
        end = y + 300;
        y += 300;
    }
    s.Line(x - 70, end, x + w.right, end);
}

}  // namespace

void PrintAttendanceList(PrintSurface& surface)
{
    surface.SetMonochrome(true);
    surface.SetPen(2, PenStyle::Solid);
    PrintFont title;
    title.points = 20;
    title.bold = true;
    title.italic = true;
    surface.SetFont(title);
    surface.Text(3500, 400, QStringLiteral("Lapvane Attendance List"));
    PrintFont plain;
    plain.points = 12;
    surface.SetFont(plain);
    surface.Text(4200, 1000, QStringLiteral("Printed on ") + SheetStamp());
    struct Column { int first, last, x, t; };
    // Ten rows fill the upper columns to 1200 + 750 + 3000 = 4950, just above the lower columns'
    // top at 5000. The list ends at position 99.
    static constexpr Column kColumns[] = {{1, 10, 500, 1200},   {11, 20, 3000, 1200},
                                          {21, 30, 5500, 1200}, {31, 40, 8000, 1200},
                                          {41, 60, 500, 5000},  {61, 80, 3000, 5000},
                                          {81, 99, 5500, 5000}};
    const int positions = Positions();
    // The names' column grows for the widest name into the room between the columns
    // (they stand 2500 apart), the "Dues Paid" column keeping room for its heading.
    PrintFont nameFont;
    nameFont.points = 9;
    surface.SetFont(nameFont);
    int widest = 0;
    for (int p = 1; p <= std::min(positions, 99); ++p)
        if (HeatCellName(p, 1, false) != QLatin1String(kFillerDriverName))
            widest = std::max(widest, surface.TextWidth(HeatCellName(p, 1, false)));
    // The heading starts 100 right of the divider, and the other 100 is left free after it.
    const int dues = 200 + surface.TextWidth(QStringLiteral("Dues Paid"));
    AttendanceColumns widths;
    widths.divider = std::max(kAttendanceDivider, widest + kColumnTextGap);
    // The cap of 2400 keeps a column clear of its neighbour, whose left rule stands at 2500 - 70 =
    // 2430.
    widths.right = std::min(2400, std::max(kAttendanceRight, widths.divider + dues));
    // When the cap bites, the names give way: with dues at 900 and a wanted divider of 1700, right
    // becomes 2400 and the divider moves back to 1500.
    widths.divider = std::min(widths.divider, widths.right - dues);
    for (const Column& c : kColumns) {
        // Columns are listed in ascending order, so the first one past the last position ends the
        // loop. The first column is drawn even with no positions, as an empty heading.
        if (c.first > 1 && positions < c.first)
            break;
        PrintAttendanceColumn(surface, c.x, c.t, c.first, std::min(positions, c.last), widths);
    }
}
