/*
 * Draws a result list on a print surface: a page head, a box of sort parameters that grows with
 * its rows, and a ruled table that runs over as many pages as it needs. PrintResultList starts the
 * print job, and a ResultListPrinter then works down the page. PrintLineY holds the next text
 * line, while ParameterBoxBottom and TableTop carry positions from one step to the next, so the
 * page head must come before the table.
 */
#include "displays/result_printout.h"

#include "displays/display_common.h"
#include "platform/print_surface.h"

namespace {

PrintFont Font(double points, bool bold = false, bool italic = false)
{
    PrintFont f;
    f.points = points;
    f.bold = bold;
    f.italic = italic;
    return f;
}

}  // namespace

void SetUpResultPrinter(PrintSurface& p)
{
    p.SetPen(4, PenStyle::Solid);
    p.SetMonochrome(true);
    p.SetColour(Qt::black);
}

void DrawParameterBox(PrintSurface& p, int bottom)
{
    p.SetPen(4, PenStyle::Solid);
    p.Line(3000, 2500, 7500, 2500);
    p.Line(3000, bottom, 7500, bottom);
    for (int x : {5200, 3000, 7500})
        p.Line(x, 2500, x, bottom);
}

ResultListPrinter::ResultListPrinter(PrintSurface& surface, const ResultListPrintout& printout)
    : p_(surface), out_(printout)
{
}

void ResultListPrinter::PrintAllResults()
{
    // Runs first because it settles ParameterBoxBottom, from which the heading below and the table
    // take their places.
    PrintPageHead();
    p_.SetFont(Font(16, true));
    p_.Text(4000, ParameterBoxBottom + 200, QStringLiteral("Sort Information"));
    PrintSortInformation();
}

void ResultListPrinter::PrintPageHead()
{
    SetUpResultPrinter(p_);
    ParameterBoxBottom = out_.boxBottom;
    p_.SetFont(Font(24, true, true));
    p_.Text(out_.titleX, 1000, out_.title);
    p_.SetFont(Font(16));
    p_.Text(out_.printedOnX, 1630, out_.printedOn + PrintDateNow());
    p_.SetFont(Font(14, true));
    p_.Text(4000, 2050, QStringLiteral("Input Sort Parameters"));
    PrintSortParameters();
}

void ResultListPrinter::PrintSortParameters()
{
    PrintLineY = 2600;
    p_.SetFont(Font(11));
    for (const ParameterRow& row : out_.parameters) {
        PrintParameterRow(row);
        // Adds less than the 250 a row takes, so the starting bottom must leave some room. From
        // 4000, two such rows give 4300.
        if (row.growsBox)
            ParameterBoxBottom += 150;
    }
    // Drawn after the rows, when the bottom is final.
    DrawParameterBox(p_, ParameterBoxBottom);
}

void ResultListPrinter::PrintParameterRow(const ParameterRow& row)
{
    p_.SetFont(Font(11, row.bold));
    p_.Text(out_.labelX, PrintLineY, row.label);
    p_.Text(out_.valueX, PrintLineY, row.value);
    if (row.bold)
        p_.SetFont(Font(11));
    PrintLineY += 250;
}

void ResultListPrinter::PrintSortInformation()
{
    // With the box ending at 4300, the table starts at 5100 and its heading text at 5200.
    TableTop = ParameterBoxBottom + 800;
    PrintLineY = ParameterBoxBottom + 900;
    int page = 1;
    PrintTableHeading();
    const int n = int(out_.rows.size());
    for (int j = 1; j <= n; ++j) {
        PrintTableRow(out_.rows[j - 1]);
        // With 30 rows on the first page and 40 on the others, breaks follow rows 30, 70 and 110.
        // The test for more than 0 also keeps the remainder from dividing by zero.
        const bool pageFull = j == out_.firstPageRows
                              || (j > out_.firstPageRows && out_.rowsPerPage > 0
                                  && (j - out_.firstPageRows) % out_.rowsPerPage == 0);
        if (!pageFull)
            continue;
        // The break follows a full page even after the last row: the new page then
        // carries its headings and an empty ruled table.
        DrawTableLines();
        p_.NewPage(PageOrientation::Portrait);
        p_.SetFont(Font(16, true));
        p_.Text(4000, 1300, QStringLiteral("Sort Information"));
        p_.SetFont(Font(out_.pageNumberPoints));
        p_.Text(4500, 1000, QStringLiteral("Page Number = "));
        ++page;
        p_.Text(6000, 1000, QStringLiteral(" ") + QString::number(page));
        TableTop = 2000;
        PrintLineY = 2100;
        PrintTableHeading();
    }
    // Rules the last page, and also the only page of a list without rows.
    DrawTableLines();
}

void ResultListPrinter::PrintTableHeading()
{
    p_.SetFont(Font(11, true));
    for (const PrintCell& c : out_.headings)
        p_.Text(c.x, PrintLineY, c.text);
    p_.SetFont(Font(11));
    // Puts the first row 700 below TableTop, clear of the rule that DrawTableLines draws at 450.
    PrintLineY += 600;
}

void ResultListPrinter::PrintTableRow(const std::vector<PrintCell>& row)
{
    p_.SetFont(Font(11));
    for (const PrintCell& c : row)
        p_.Text(c.x, PrintLineY, c.text);
    PrintLineY += 250;
}

void ResultListPrinter::DrawTableLines()
{
    // PrintLineY already stands one line past the last row, so three rows put the bottom 700 + 750
    // + 100 = 1550 below TableTop.
    TableBottom = PrintLineY + 100;
    p_.SetPen(4, PenStyle::Solid);
    p_.Line(out_.lineLeft, TableBottom, out_.lineRight, TableBottom);
    p_.Line(out_.lineLeft, TableTop, out_.lineRight, TableTop);
    p_.Line(out_.lineLeft, TableTop + 450, out_.lineRight, TableTop + 450);
    for (int x : out_.columnLines)
        p_.Line(x, TableTop, x, TableBottom);
}

bool PrintResultList(const ResultListPrintout& printout, QWidget* parent)
{
    return RunPrintJob(
        printout.jobName, PageOrientation::Portrait,
        [&](PrintSurface& p) { ResultListPrinter(p, printout).PrintAllResults(); }, parent);
}
