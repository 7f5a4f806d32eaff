// The sequence sheets that the lane and driver sequence views print: a header with
// the race parameters, then the heats side by side in framed blocks of up to nine
// heat columns, placed on the pages by page rules; and the attendance list. All
// positions are twips from the top-left corner of the printable page, in
// "Times New Roman".
#pragma once

#include <QString>
#include <functional>

class PrintSurface;

enum class PageRule {
    // Block 2 below the first when it has at most 16 rows; blocks 3, 5, 7, ... on a new
    // page; blocks 4, 6, 8, ... below when they have at most 24 rows.
    Alternating,
    // Three blocks on the first page, then four a page (lane rows only).
    Fixed,
};

// What a view puts into its blocks: rows 1 to `rows`, the label of each row and the
// text of each row in each heat (heats from 1), and where a cell stands in its heat
// column (1600 lane sheets, 1520 driver sheet).
struct SheetRows {
    int rows = 0;
    std::function<QString(int row)> label;
    std::function<QString(int row, int heat)> cell;
    int cellOffset = 1600;
};

class SequenceSheet {
public:
    explicit SequenceSheet(PrintSurface& surface) : s_(surface) {}

    // The first page's header: title, print date, parameter box. Leaves T = 2800.
    void PrintSheetHeader(const QString& title);
    // A line of the parameter box: the value cut at the box's right rule BoxRight.
    void PrintParameterLine(const QString& label, const QString& value);
    // The text at (X, Y) in 9 point, whole or shortened with "…" before the column's
    // right rule Right, then Y moves
    // 300 down.
    void PrintBlockCell(const QString& text);
    void DrawBlockFrame();
    // Every heat of the sequence for one set of rows, from the top t0 (the run title
    // "Lane Sequence" at t0 + 100, the first block at t0 + 600). A block that would end
    // below the printable page starts a new page.
    void PageRun(int t0, PageRule rule, const SheetRows& rows);
    // A new page for a further run; its top is 400.
    void NewPage();

    // Sheet state of the block being printed.
    long T = 0, B = 0, L = 0;
    int X = 0, Y = 0;
    int Right = 0;
    int BoxRight = 7500;  // the parameter box's right rule
    int F = 1, C = 0;
    int heatsPerBlock = 9;
    int r = 0;
    // The pitch of the heat columns: 1000, or wider for names that need it, with as
    // many heats to a block as the page then holds.
    int step = 1000;
    // From the block's left edge to the rule after the rows' labels: 1500, or wider for
    // the widest label.
    int labels = 1500;

private:
    void PrintBlock(const SheetRows& rows);
    // Where a position of the block prints: as laid out on a page wide enough for nine
    // heat columns, else narrowed in proportion from the block's left rule.
    int BlockX(long x) const;
    void SetFont(double points, bool bold = false, bool italic = false);
    // The pitch and the heats to a block for the run's rows: each heat column holds
    // the widest of its cells whole.
    void PlanHeatColumns(const SheetRows& rows, int heats);

    PrintSurface& s_;
};

// The date and time a printout shows: "mm/dd/yyyy hh:mm" with month-first dates,
// else "dd/mm/yyyy hh:mm".
QString SheetStamp();
// "Race", "Timed Practice" or "Free Practice".
QString SessionName(int sequenceType);

// ---- The sheets of the views ----

// The name of heat table cell (position p, heat h), both from 1: the team when
// teams are shown, else the driver; "" for an empty cell.
QString HeatCellName(int p, int h, bool teams);
// The first-heat positions before the first "No_Driver"; PositionsPerHeat when none.
int CountLeadingEntrants();
// The position (from 1) entrant `name` holds in heat h, lanes first, then marshal
// positions, the last match winning; a "Moveup" name gets no marshal position; 0 when
// it has none.
int EntrantPlace(const QString& name, int h);

// "Lapvane Track Sequence Display" with every position, in runs of 30 rows.
void PrintLaneSheetAll(PrintSurface& surface, bool teams);
// The same title with the lanes only.
void PrintLaneSheetDrivers(PrintSurface& surface, bool teams);
// "Lapvane Driver Sequence Display": entrants in runs of 30.
void PrintDriverSheet(PrintSurface& surface);
// "Lapvane Attendance List": the names of heat 1's positions in columns.
void PrintAttendanceList(PrintSurface& surface);
