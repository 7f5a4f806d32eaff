/*
 * Turns a page layout with its rows of positioned cells into drawing calls on a print surface, and
 * builds the landscape and portrait starting layouts. The running positions PrintY,
 * ParameterBoxBottom, ParameterBoxRight, TableTop and TableBottom pass from one printing step to
 * the next, so the steps depend on their order: heading block, parameter box, column plan, table,
 * notes. Layout positions stay untouched; PageX translates each table position into its printed
 * one once PlanColumns has measured the texts. The layout builders read the shared filter settings
 * at the moment they are called.
 */
#include "displays/list_printout.h"

#include "core/names_numbers.h"
#include "core/result_rows.h"
#include "core/shared.h"
#include "displays/certificate.h"
#include "displays/display_common.h"

#include <algorithm>
#include <limits>

namespace {

// The least room between a column's rule and its texts once they move closer to it.
constexpr int kColumnLead = 100;

PrintFont Font(double points, bool bold = false, bool italic = false)
{
    PrintFont f;
    f.points = points;
    f.bold = bold;
    f.italic = italic;
    return f;
}

// The printer set-up of the list printouts: width 4, solid, monochrome, black.
void SetUpListPrinter(PrintSurface& p)
{
    p.SetPen(4, PenStyle::Solid);
    p.SetMonochrome(true);
    p.SetColour(Qt::black);
}

}  // namespace

// Both arguments are kept as references, so the surface and the layout must outlive the printer.
ListPrinter::ListPrinter(PrintSurface& surface, const ListPrintout& layout) : p_(surface), out_(layout) {}

void ListPrinter::PrintAllResults()
{
    // Goes first because the heading and the table below take their Y from the ParameterBoxBottom
    // it leaves.
    PrintPageHead();
    p_.SetFont(Font(16, true));
    p_.Text(out_.sortInfoX, ParameterBoxBottom + out_.sortInfoGap, QStringLiteral("Sort Information"));
    PrintResultTable();
}

void ListPrinter::PrintPageHead()
{
    SetUpListPrinter(p_);
    // Reset before the parameter lines, each of which adds its growth to it.
    ParameterBoxBottom = out_.boxBottom;
    p_.SetFont(Font(24, true, true));
    p_.Text(out_.titleX, 1000, out_.title);
    p_.SetFont(Font(out_.secondLinePoints));
    for (const ListCell& c : out_.secondLine)
        p_.Text(c.x, 1630, c.text);
    p_.SetFont(Font(14, true));
    p_.Text(out_.parametersHeadingX, 2050, QStringLiteral("Input Sort Parameters"));
    PrintSortParameters();
}

void ListPrinter::PrintSortParameters()
{
    PrintY = 2600;
    // A value wider than its cell widens the box to the right, into the page's free
    // width; only a value wider than that is cut at the page's edge.
    ParameterBoxRight = out_.boxRight;
    // A first pass only measures, each value in the font it prints in, carrying the widest edge
    // found so far. The final right edge must be known before any line prints, since values are
    // cut at it.
    for (const ParameterLine& line : out_.parameters) {
        p_.SetFont(Font(11, line.bold));
        ParameterBoxRight = RightEdgeFor(p_, out_.valueX, p_.TextWidth(line.value), ParameterBoxRight);
    }
    p_.SetFont(Font(11));
    for (const ParameterLine& line : out_.parameters) {
        PrintParameterLine(line);
        // The box grows by the line's own amount, independent of the 250 twips PrintY advances.
        // The rules are drawn after this loop because only then is the bottom final.
        ParameterBoxBottom += line.grow;
    }
    const int b = ParameterBoxBottom;
    const int right = ParameterBoxRight;
    p_.SetPen(4, PenStyle::Solid);
    p_.Line(out_.boxLeft, 2500, right, 2500);
    p_.Line(out_.boxLeft, b, right, b);
    for (int x : {out_.boxDivider, out_.boxLeft, right})
        p_.Line(x, 2500, x, b);
}

void ListPrinter::PrintParameterLine(const ParameterLine& line)
{
    if (line.bold)
        p_.SetFont(Font(11, true));
    ColumnText(p_, out_.labelX, PrintY, line.label, out_.boxDivider);
    ColumnText(p_, out_.valueX, PrintY, line.value, ParameterBoxRight);
    // The caller sets the regular font just once for all lines, so a bold line has to restore it.
    if (line.bold)
        p_.SetFont(Font(11));
    PrintY += 250;
}

void ListPrinter::PrintResultTable()
{
    // Must precede the headings: they, the rows and the rules all go through PageX, which reads
    // the plan.
    PlanColumns();
    TableTop = ParameterBoxBottom + 800;
    PrintY = ParameterBoxBottom + 900;
    PrintTableHeadings();
    int page = 1;
    // The number of the row after which the page breaks. With 16 rows on the first page and 30 on
    // later ones, it breaks after row 16, then after row 46. An earlier break for lack of height
    // counts the next page's rows from that row.
    int threshold = out_.firstPageRows;
    const int n = int(out_.rows.size());
    for (int j = 1; j <= n; ++j) {
        PrintResultRow(out_.rows[j - 1]);
        if (j < threshold && RowFits())
            continue;
        // A full page breaks even after the last row: the new page then shows its
        // headings over an empty ruled table.
        threshold = j + out_.rowsPerPage;
        // The finished page's rules need its PrintY and its TableTop, so they are drawn before the
        // new page starts and both are reset.
        DrawTableRules();
        p_.NewPage(out_.orientation);
        p_.SetFont(Font(16, true));
        p_.Text(out_.nextSortInfoX, 1300, QStringLiteral("Sort Information"));
        p_.SetFont(Font(out_.pageNumberPoints));
        p_.Text(out_.pageNumberX, 1000, QStringLiteral("Page Number = "));
        ++page;
        p_.Text(out_.pageNumberValueX, 1000, QStringLiteral(" ") + QString::number(page));
        TableTop = 2000;
        PrintY = 2100;
        PrintTableHeadings();
    }
    // Closes the last page's table; with no rows at all, this still rules a table of headings
    // alone.
    DrawTableRules();
    PrintNotes();
}

void ListPrinter::PrintNotes()
{
    if (out_.notes.empty())
        return;
    p_.SetFont(Font(11));
    // Relies on the TableBottom that the last DrawTableRules call set. The room is tested for all
    // notes together, so they move to a new page as one block.
    PrintY = TableBottom + 200;
    if (PrintY + 250 * int(out_.notes.size()) > p_.PageHeight()) {
        p_.NewPage(out_.orientation);
        PrintY = 1300;
    }
    for (const QString& note : out_.notes) {
        ColumnText(p_, PageX(out_.ruleLeft), PrintY, note, p_.PageWidth());
        PrintY += 250;
    }
}

void ListPrinter::PrintTableHeadings()
{
    p_.SetFont(Font(11, true));
    for (const ListCell& c : out_.headings)
        ColumnText(p_, PageX(c.x), PrintY, c.text, ColumnRight(c.x));
    p_.SetFont(Font(11));
    // Headings stand 100 below TableTop and their rule 450 below it, so the first row, 700 below,
    // starts 250 under that rule.
    PrintY += 600;
}

void ListPrinter::DrawTableRules()
{
    // PrintY already points at the row that would come next, so the bottom rule lies 350 below the
    // top of the last printed row. RowFits reserves the same 100.
    TableBottom = PrintY + 100;
    p_.SetPen(4, PenStyle::Solid);
    for (int y : {TableBottom, TableTop, TableTop + 450})
        p_.Line(PageX(out_.ruleLeft), y, PageX(out_.ruleRight), y);
    for (int x : out_.verticalRules)
        p_.Line(PageX(x), TableTop, PageX(x), TableBottom);
}

void ListPrinter::PrintResultRow(const std::vector<ListCell>& row)
{
    for (const ListCell& c : row) {
        int x = PageX(c.x);
        if (c.atDecimalPoint) {
            qsizetype point = c.text.indexOf(QLatin1Char('.'));
            if (point < 0)
                point = c.text.indexOf(QLatin1Char(','));
            // For "12.5" the text moves left by the width of "12", putting the point at x. A comma
            // serves when there is no point, and a text with neither ends at x.
            x -= p_.TextWidth(point < 0 ? c.text : c.text.left(point));
        }
        // The column edge is looked up by the cell's layout position, not by the moved x, which
        // may already lie in the column to the left.
        ColumnText(p_, x, PrintY, c.text, ColumnRight(c.x));
    }
    PrintY += 250;
}

bool ListPrinter::RowFits() const
{
    // The next row at PrintY, 250 deep, and the bottom rule 100 below it.
    return PrintY + 250 + 100 <= p_.PageHeight();
}

int ListPrinter::ColumnRight(int x) const
{
    // The largest int stands for "no rule found". A rule exactly at x does not count as its right
    // edge, so a text starting on a rule belongs to the column right of it.
    int right = std::numeric_limits<int>::max();
    for (int rule : out_.verticalRules)
        if (rule > x && rule < right)
            right = rule;
    return right == std::numeric_limits<int>::max() ? p_.PageWidth() : PageX(right);
}

int ListPrinter::TableX(int x) const
{
    // A vertical rule may stand right of ruleRight, so the scale is taken from the rightmost of
    // them all.
    int right = out_.ruleRight;
    for (int rule : out_.verticalRules)
        right = std::max(right, rule);
    return FitWithin(x, out_.ruleLeft, right, p_.PageWidth() - kTableEdgeRoom);
}

int ListPrinter::ColumnOf(int x) const
{
    // Columns include their left rule but not their right one, so the last rule gives -1. Before
    // planning, rules_ is empty and every position gives -1.
    for (size_t i = 0; i + 1 < rules_.size(); ++i)
        if (rules_[i] <= x && x < rules_[i + 1])
            return int(i);
    return -1;
}

int ListPrinter::PageX(int x) const
{
    // Positions left of the table, or without a planned column, are only scaled. This test and the
    // next one ensure that ColumnOf below finds a column.
    if (rules_.size() < 2 || x < rules_.front())
        return TableX(x);
    // Whatever stands at or right of the last rule moves by as much as that rule moved.
    if (x >= rules_.back())
        return TableX(x) + placed_.back() - TableX(rules_.back());
    const int i = ColumnOf(x);
    if (x == rules_[size_t(i)])
        return placed_[size_t(i)];  // the rule itself
    // If rules at 3000 and 6000 print unscaled and the first column between them grows by 400, a
    // text at 6300 prints at 6400 + 300 = 6700, less its column's shift.
    return placed_[size_t(i)] + TableX(x) - TableX(rules_[size_t(i)]) - shift_[size_t(i)];
}

void ListPrinter::PlanColumns()
{
    // ColumnOf needs the rules in ascending order, and a rule listed twice would make a column of
    // no width. The outer rules are added because they bound the first and last columns.
    rules_ = out_.verticalRules;
    rules_.push_back(out_.ruleLeft);
    rules_.push_back(out_.ruleRight);
    std::sort(rules_.begin(), rules_.end());
    rules_.erase(std::unique(rules_.begin(), rules_.end()), rules_.end());
    placed_.clear();
    for (int rule : rules_)
        placed_.push_back(TableX(rule));
    if (rules_.size() < 2)
        return;
    const size_t columns = rules_.size() - 1;
    // The room each column's texts take from its left rule, their gap before the next
    // rule included.
    std::vector<int> need(columns, 0);
    // The least distance of a column's texts from its rule.
    std::vector<int> lead(columns, 0);
    std::vector<bool> measured(columns, false);
    const auto measure = [&](const ListCell& c) {
        // Blank texts and those outside the rules claim no room in a column.
        const int i = ColumnOf(c.x);
        if (i < 0 || c.text.trimmed().isEmpty())
            return;
        int start = TableX(c.x) - placed_[size_t(i)];
        if (c.atDecimalPoint) {
            qsizetype point = c.text.indexOf(QLatin1Char('.'));
            if (point < 0)
                point = c.text.indexOf(QLatin1Char(','));
            start -= p_.TextWidth(point < 0 ? c.text : c.text.left(point));
        }
        need[size_t(i)] = std::max(need[size_t(i)], start + p_.TextWidth(c.text) + kColumnTextGap);
        // The first text sets the value outright; a plain minimum would stick at the initial 0.
        lead[size_t(i)] = measured[size_t(i)] ? std::min(lead[size_t(i)], start) : start;
        measured[size_t(i)] = true;
    };
    // Widths depend on the surface's current font, so headings are measured in bold and rows in
    // regular, as they print.
    p_.SetFont(Font(11, true));
    for (const ListCell& c : out_.headings)
        measure(c);
    p_.SetFont(Font(11));
    for (const auto& row : out_.rows)
        for (const ListCell& c : row)
            measure(c);
    // Each column's widths from its rules, grown where short: first into the page's
    // free width, then from the column with the most room to spare. Returns the twips
    // still missing.
    std::vector<int> width(columns);
    // Each call starts again from the placed rules. For widths 1000 and 2000, needs 1500 and 1200
    // and 300 free on the page, the first column takes 300 from the page and 200 from its
    // neighbour, giving 1500 and 1800.
    const auto plan = [&](const std::vector<int>& needs) {
        for (size_t i = 0; i < columns; ++i)
            width[i] = placed_[i + 1] - placed_[i];
        int free = std::max(0, p_.PageWidth() - kTableEdgeRoom - placed_.back());
        int short_ = 0;
        for (size_t i = 0; i < columns; ++i) {
            int missing = needs[i] - width[i];
            const int fromPage = std::clamp(missing, 0, free);
            width[i] += fromPage;
            free -= fromPage;
            missing -= fromPage;
            // A donor gives no more than its spare, so it never falls below its own need. Each
            // round either covers the shortage or uses up one donor, which ends the loop.
            while (missing > 0) {
                size_t donor = columns;
                int spare = 0;
                for (size_t j = 0; j < columns; ++j)
                    if (j != i && width[j] - needs[j] > spare) {
                        donor = j;
                        spare = width[j] - needs[j];
                    }
                if (donor == columns)
                    break;
                const int take = std::min(missing, spare);
                width[donor] -= take;
                width[i] += take;
                missing -= take;
            }
            // A column with room to spare has a negative shortage, which must not offset another
            // column's.
            short_ += std::max(missing, 0);
        }
        return short_;
    };
    shift_.assign(columns, 0);
    if (plan(need) > 0) {
        // Still short: every column's texts move left to a little past its rule.
        std::vector<int> closer = need;
        for (size_t i = 0; i < columns; ++i) {
            // A column whose texts start 400 past its rule shifts by 300 and needs 300 less; one
            // starting within 100 stays put. Any shortage left after the second plan shows as cut
            // texts.
            shift_[i] = std::max(0, lead[i] - kColumnLead);
            closer[i] -= shift_[i];
        }
        plan(closer);
    }
    // Done last, since measuring and planning read the unplanned positions. The leftmost rule
    // stays fixed and each later one follows from the widths.
    for (size_t i = 0; i < columns; ++i)
        placed_[i + 1] = placed_[i] + width[i];
}

ListPrintout LandscapeListPrintout(const QString& jobName, const QString& title, int titleX, int printedOnX,
                                   int parametersHeadingX, bool heatsBeforeSequence)
{
    ListPrintout out;
    out.jobName = jobName;
    out.title = title;
    out.titleX = titleX;
    out.secondLine = {{printedOnX, QStringLiteral("View Printed on ") + PrintDateNow()}};
    out.parametersHeadingX = parametersHeadingX;
    out.boxBottom = 4500;
    out.parameters = {
        {QStringLiteral("Start Date"), RangeStartDate},
        {QStringLiteral("End Date"), RangeEndDate},
        {QStringLiteral("Driver"), DriverFilter},
        {QStringLiteral("Race Class"), CurrentClassName},
        {QStringLiteral("Car/Team"), CarFilter},
    };
    const ParameterLine heats{QStringLiteral("Heats"), HeatSelectText(HeatSelect)};
    if (heatsBeforeSequence)
        out.parameters.push_back(heats);
    // Seven lines from 2600 end at 4350, inside a box grown from 4500 to 4700; a lane line takes
    // them to 4600 and the box to 4850.
    out.parameters.push_back({QStringLiteral("Seq Number"), NumberOrAll(SelectedSequenceNumber), 200});
    if (!heatsBeforeSequence)
        out.parameters.push_back(heats);
    out.parameters.push_back({QStringLiteral("Handicap"), HandicapModeName(HandicapSelection)});
    if (LaneFilter != 0)
        out.parameters.push_back(LaneLine());
    return out;
}

ParameterLine LaneLine()
{
    return {QStringLiteral("Lane"), LaneFilterText(LaneFilter, true), 150};
}

ParameterLine SelectExcludeLine()
{
    return {SelectBestMode != 0 ? QStringLiteral("Select Best") : QStringLiteral("Exclude Worst"),
            QString::number(SelectExcludeCount)};
}

ListPrintout PortraitListPrintout(const QString& printedOn, int printedOnX)
{
    // Title, job name, parameter lines, headings, rows and vertical rules are left for the caller
    // to fill in.
    ListPrintout out;
    out.orientation = PageOrientation::Portrait;
    out.secondLine = {{printedOnX, printedOn + PrintDateNow()}};
    out.parametersHeadingX = 4000;
    out.boxLeft = 3000;
    out.boxRight = 7500;
    out.boxDivider = 5200;
    out.labelX = 3800;
    out.valueX = 6000;
    out.boxBottom = 5100;
    out.sortInfoX = 4000;
    out.ruleLeft = 200;
    out.ruleRight = 11300;
    out.firstPageRows = 25;
    out.rowsPerPage = 45;
    out.nextSortInfoX = 4000;
    out.pageNumberX = 4500;
    out.pageNumberValueX = 6000;
    return out;
}

bool PrintListJob(const ListPrintout& layout, QWidget* parent)
{
    return RunPrintJob(
        layout.jobName, layout.orientation,
        [&](PrintSurface& p) { ListPrinter(p, layout).PrintAllResults(); }, parent);
}

bool PrintListCertificate(QString& name, const QString& achievement, QString& cls, QWidget* parent)
{
    // A local copy keeps the caller's achievement unchanged, while name and cls are handed on as
    // the caller's own variables.
    QString text = achievement;
    return PrintCertificate(name, text, cls, PrintDateNow(), parent);
}

int AlignedX(double value, int wide, int middle, int narrow)
{
    // The bounds belong to the upper case: 100 takes wide and 10 takes middle, while negative
    // values fall to narrow.
    return value >= 100 ? wide : value >= 10 ? middle : narrow;
}

QString Padded(double value, const QString& text, int b100, int b10, int bLess)
{
    // The blanks depend on the value, not on the text's length: with counts 0, 2 and 4, a value of
    // 7 gets four blanks and 12.5 gets two.
    const int blanks = value >= 100 ? b100 : value >= 10 ? b10 : bLess;
    return QString(blanks, QLatin1Char(' ')) + text;
}
