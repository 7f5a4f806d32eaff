// The page frame every result display prints its list on ("All Results"): a title, the
// "printed on" line, the framed "Input Sort Parameters" box listing the filter, and the
// ruled "Sort Information" table continued over numbered pages. Each display fills a
// ResultListPrintout with its own values (its members table) and rows.
#pragma once

#include <QString>
#include <vector>

class PrintSurface;
class QWidget;

// One row of the parameters box. A row that growsBox (the lane row) makes the box 150
// twips taller.
struct ParameterRow {
    QString label;
    QString value;
    bool bold = false;
    bool growsBox = false;
};

// A text of the table at its X.
struct PrintCell {
    int x = 0;
    QString text;
};

struct ResultListPrintout {
    QString jobName;
    QString title;
    int titleX = 0;
    QString printedOn = QStringLiteral("View Printed on ");
    int printedOnX = 3000;
    int boxBottom = 5100;           // the parameters box's lower edge without a lane row
    int labelX = 3800;
    int valueX = 6000;
    std::vector<ParameterRow> parameters;
    std::vector<PrintCell> headings;
    int lineLeft = 200;             // the table's horizontal lines
    int lineRight = 11300;
    std::vector<int> columnLines;   // its vertical lines
    int firstPageRows = 25;         // a page break follows row firstPageRows,
    int rowsPerPage = 45;           // then every rowsPerPage rows, also after the last
    double pageNumberPoints = 11;
    std::vector<std::vector<PrintCell>> rows;
};

// Prints the frame's parts on a surface; the window's print state lives here while it
// prints.
class ResultListPrinter {
public:
    ResultListPrinter(PrintSurface& surface, const ResultListPrintout& printout);

    // The whole document on the surface (begun by the caller, ended after it).
    void PrintAllResults();

    // The printer set-up, title, printed-on line, "Input Sort Parameters" and the
    // parameters box with its lines; sets ParameterBoxBottom.
    void PrintPageHead();
    void PrintSortParameters();
    void PrintParameterRow(const ParameterRow& row);
    void PrintSortInformation();
    void PrintTableHeading();
    void PrintTableRow(const std::vector<PrintCell>& row);
    void DrawTableLines();

    int PrintLineY = 0;
    int ParameterBoxBottom = 0;
    int TableTop = 0;
    int TableBottom = 0;

private:
    PrintSurface& p_;
    const ResultListPrintout& out_;
};

// One print job of the list, portrait; a printer that cannot start or finish gets
// "Printer Not Available". True when it was printed.
bool PrintResultList(const ResultListPrintout& printout, QWidget* parent);

// The parameters box's lines from X 3000 to 7500, top 2500, divided at X 5200.
void DrawParameterBox(PrintSurface& p, int bottom);
// The printer set-up of the result printouts: width 4, solid, monochrome, black.
void SetUpResultPrinter(PrintSurface& p);
