// The page frame every result display prints its list on: a heading block (title, a
// second line, "Input Sort Parameters"), the boxed sort parameters, and the ruled "Sort
// Information" table continued over numbered pages. Each display describes its own copy
// of the layout in a ListPrintout (positions, texts, page capacities) and hands over its
// rows as printed cells. LandscapeListPrintout and PortraitListPrintout give the
// layouts most displays start from.
#pragma once

#include "platform/print_surface.h"

#include <QString>
#include <vector>

// A text at its X on the line being printed. A number lined up at its decimal point
// has its point at x: its whole part ends there, whatever the font's widths.
struct ListCell {
    int x = 0;
    QString text;
    bool atDecimalPoint = false;
};

// A line of the parameter box; the box grows by `grow` twips after it. A bold line
// prints in bold and sets the font back to regular after it.
struct ParameterLine {
    QString label;
    QString value;
    int grow = 0;
    bool bold = false;
};

struct ListPrintout {
    QString jobName;
    // Every page's orientation, set by each printout itself.
    PageOrientation orientation = PageOrientation::Landscape;
    QString title;                    // 24 pt bold italic at (titleX, 1000)
    int titleX = 0;
    std::vector<ListCell> secondLine; // at Y 1630 in secondLinePoints
    double secondLinePoints = 16;
    int parametersHeadingX = 0;       // "Input Sort Parameters", 14 pt bold at Y 2050
    int boxLeft = 6000;
    int boxRight = 10500;
    int boxDivider = 8200;
    int labelX = 6800;
    int valueX = 9000;
    int boxBottom = 4500;             // ParameterBoxBottom before the lines' growth
    std::vector<ParameterLine> parameters;
    int sortInfoX = 7000;             // the first "Sort Information"
    int sortInfoGap = 200;            // its Y below the box
    std::vector<ListCell> headings;
    std::vector<std::vector<ListCell>> rows;
    int ruleLeft = 1300;
    int ruleRight = 13250;
    std::vector<int> verticalRules;
    // Lines under the table (11 pt, at the table's left rule): what the list leaves
    // out and why, e.g. the entries that drove laps with no time fit to be listed.
    std::vector<QString> notes;
    int firstPageRows = 16;           // rows on page 1, then rowsPerPage on each page;
                                      // the largest int keeps the list on one page.
    int rowsPerPage = 30;             // Fewer go on a page that cannot hold them.
    int nextSortInfoX = 7350;         // continuation pages: "Sort Information" at Y 1300
    int pageNumberX = 7450;           // "Page Number = " at Y 1000
    int pageNumberValueX = 9000;
    double pageNumberPoints = 11;
};

// The page frame on a begun surface, with the running positions of the printout.
class ListPrinter {
public:
    ListPrinter(PrintSurface& surface, const ListPrintout& layout);

    // The whole document on the surface (begun by the caller, ended after it).
    void PrintAllResults();
    // The printer set-up, title, second line, "Input Sort Parameters" and the parameter
    // box with its rules; sets ParameterBoxBottom and ParameterBoxRight.
    void PrintPageHead();
    void PrintSortParameters();
    void PrintParameterLine(const ParameterLine& line);
    void PrintResultTable();
    // The layout's notes under the table's bottom rule, on a new page where this one
    // has no room for them.
    void PrintNotes();
    void PrintTableHeadings();
    void DrawTableRules();
    // A row's cells, each cut at the right edge of its column (the first rule to its
    // right, else the page's edge).
    void PrintResultRow(const std::vector<ListCell>& row);
    // Where a table position of the layout (a column's text or rule) prints: the same X
    // on a page as wide as the table, else narrowed in proportion from the table's left
    // rule, so that its right rule and every column stay within the printable width.
    int TableX(int x) const;
    // Where a table position prints once the columns are planned (PlanColumns): a
    // column too narrow for its widest text grows, first into the page's free width
    // right of the table, then into the room other columns leave beside their widest
    // texts; the positions inside a column keep their distance from its left rule, or,
    // where the page is too narrow even then, all move to a little past it.
    int PageX(int x) const;
    // Measures every heading and row text in the font it prints in and plans the
    // columns; PrintResultTable does it before the headings.
    void PlanColumns();

    int PrintY = 0;
    int ParameterBoxBottom = 0;
    // The box's right rule: the layout's, or right of it where a value needs the room.
    int ParameterBoxRight = 0;
    int TableTop = 0;
    int TableBottom = 0;

private:
    // Whether one more row and the table's bottom rule fit on the page below PrintY.
    bool RowFits() const;
    // The printed right edge of the column that a text starting at x (a layout
    // position) stands in: the first rule to its right, else the page's edge.
    int ColumnRight(int x) const;

    // The column of a layout position: the index of the rule at its left, or -1
    // outside the table's rules.
    int ColumnOf(int x) const;

    PrintSurface& p_;
    const ListPrintout& out_;
    std::vector<int> rules_;   // the layout's rules, left to right
    std::vector<int> placed_;  // where each prints
    std::vector<int> shift_;   // how far each column's texts move left towards its rule
};

// The landscape layout the race position and total race time printouts share: title,
// printed-on line, the box from 6000 to 10500 with its parameter lines ("Heats" after
// "Seq Number", or before it), the lane line when a lane is chosen, 16 rows on the first
// page and 30 on each further one.
ListPrintout LandscapeListPrintout(const QString& jobName, const QString& title, int titleX, int printedOnX,
                                   int parametersHeadingX, bool heatsBeforeSequence);

// The "Lane" line of the box for LaneFilter, which makes the box 150 twips taller.
ParameterLine LaneLine();
// The "Select Best" or "Exclude Worst" line with SelectExcludeCount.
ParameterLine SelectExcludeLine();

// The portrait layout the league, time, statistics, driver laps and summary printouts
// start from: the printed-on text at (printedOnX, 1630), "Input Sort Parameters" at X 4000, the box from
// 3000 to 7500 divided at 5200 with labels at 3800 and values at 6000, bottom 5100,
// "Sort Information" at X 4000, rules from 200 to 11300, 25 rows on the first page and
// 45 on each further one, numbered at X 4500 and 6000.
ListPrintout PortraitListPrintout(const QString& printedOn = QStringLiteral("View Printed on "),
                                  int printedOnX = 3000);

// One print job of the list with the hourglass pointer; a printer that cannot start or
// finish gets "Printer Not Available" and the window stays as it was. True when printed.
bool PrintListJob(const ListPrintout& layout, QWidget* parent);

// A landscape certificate through PrintCertificate.
bool PrintListCertificate(QString& name, const QString& achievement, QString& cls, QWidget* parent);

// The X at which a laps or time text starts so that its digits end in line: wide for
// values of 100 or more, middle from 10, narrow below.
int AlignedX(double value, int wide, int middle, int narrow);

// A number text after the blanks that line it up: b100 blanks for 100 or more, b10 from
// 10, bLess below.
QString Padded(double value, const QString& text, int b100, int b10, int bLess);
