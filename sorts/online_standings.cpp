/*
 * Ranks the entrants of a sequence by points or by laps, then shows that order, prints it and
 * passes it on to a final. RankStandings copies the totals into the shared Rank arrays and sorts
 * them; the Sort dialog's grid, PrintStandings and MatchFinalEntrants read those arrays, so it has
 * to run first. MatchFinalEntrants turns the ranked names into slot indexes in
 * FinalEntrantIndexes, which the two file writers use. The automatic final is written before the
 * manual one, because the manual writer changes the track and marshal counts that both use.
 */
#include "sorts/online_standings.h"

#include "core/alert.h"
#include "core/names_numbers.h"
#include "core/race_shared.h"
#include "core/ranking.h"
#include "core/rounding.h"
#include "core/shared.h"
#include "files/text_writer.h"
#include "platform/controls.h"
#include "platform/grid.h"
#include "platform/messagebox.h"
#include "platform/print_surface.h"
#include "platform/screen.h"
#include "platform/twips.h"
#include "platform/wall_clock.h"
#include "platform/window_support.h"
#include "sequences/sequence_file.h"
#include "sequences/sequence_model.h"
#include "track/window_place.h"

#include <QFontMetrics>
#include <algorithm>
#include <QLabel>
#include <QPushButton>
#include <QStyle>

// Slot index in SequenceDriverNames for each ranked place, counted from 0 and filled by
// MatchFinalEntrants. The TRK and MAR lines carry it plus 1, since 0 there means an empty place;
// the manual final lists it as it stands.
std::array<int16_t, kFinalEntrantSlots> FinalEntrantIndexes{};

namespace {

constexpr int kHelpContext = 48;

// Bounds the loops over the Rank arrays: a PositionsPerHeat below 0 gives 0 and one above
// kRankSlots is cut to it, so no index runs past the arrays.
int RankedCount()
{
    return std::clamp<int>(PositionsPerHeat, 0, kRankSlots);
}

bool ByPoints()
{
    return ShowTotalPoints == kTrue;
}

QString PrintDate()
{
    return WallClockNow().toString(DateOrder == 1 ? "MM/dd/yyyy hh:mm" : "dd/MM/yyyy hh:mm");
}

QString LapsText(double laps)
{
    return FormatDecimal(laps, FractionalTotalsShown == kTrue ? 2 : 0);
}

}  // namespace

// Selection sort in which names and times move with the points, so one index stays one entrant.
// Equal points are not split by time, and a swap can turn their order round: 5, 5, 9 becomes 9,
// the second 5, the first 5.
void SortStandingsByPoints()
{
    const int n = RankedCount();
    for (int i = 0; i < n; ++i) {
        int best = i;
        for (int j = i + 1; j < n; ++j)
            if (RankPoints[j] > RankPoints[best])
                best = j;
        if (best != i) {
            std::swap(RankPoints[i], RankPoints[best]);
            std::swap(RankNames[i], RankNames[best]);
            std::swap(RankSecondaryKeys[i], RankSecondaryKeys[best]);
        }
    }
}

void RankStandings()
{
    FractionalTotalsShown = kFalse;
    const int n = RankedCount();
    for (int i = 0; i < n; ++i) {
        if (ByPoints()) {
            RankPoints[i] = EntrantTotalPoints[i];
        } else {
            // One total that is not whole is enough: 12.5 rounds to 12, differs, and every
            // entrant's laps then show two decimals. That also takes the time column off the grid.
            if (RoundHalfEven(EntrantTotalLaps[i]) != EntrantTotalLaps[i])
                FractionalTotalsShown = kTrue;
            RankKeys[i] = FractionalLapScoring == kTrue ? FractionalLapTotals[i] : EntrantTotalLaps[i];
        }
        RankNames[i] = EntrantName(i);
        RankSecondaryKeys[i] = EntrantTotalTimes[i];
    }
    if (ByPoints()) {
        SortStandingsByPoints();
    } else {
        SortValuesDescending();
        SortTies();
    }
}

// Looks through all 120 slots without stopping at a match, so if a name stands in slots 3 and 40,
// 40 is kept.
void MatchFinalEntrants()
{
    const int n = RankedCount();
    for (int i = 0; i < n; ++i)
        for (int slot = 0; slot < 120; ++slot)
            if (SequenceDriverNames[slot] == RankNames[i])
                FinalEntrantIndexes[i] = int16_t(slot);
}

// Places the ranking on the lanes first and on marshal duty after them. With 6 lanes, 4 marshals
// and 10 ranked, TRK1 to TRK6 take places 1 to 6, MAR1 to MAR4 take places 7 to 10, and MAR5 to
// MAR44 are written as 0.
bool WriteStandingsAutoFinal(const QString& path)
{
    KeyedLineWriter out;
    AddHeader(out);
    out.AddNumber(QStringLiteral("SCH "), SequenceScheme);
    out.AddNumber(QStringLiteral("TKC "), ManualTrackCount);
    out.AddFlag(QStringLiteral("SIZE "), ScreenAtLeast1024 == kTrue);
    out.AddFlag(QStringLiteral("FIN "), 1);
    out.AddText(QStringLiteral("HLD "), HoldoffText());
    out.AddText(QStringLiteral("NAM "), SequenceFileName);
    // A place beyond the ranked entrants stays empty (0), never a copy of entrant 1.
    const int ranked = RankedCount();
    const int lanes = std::clamp<int>(ManualTrackCount, 0, kFinalEntrantSlots);
    for (int n = 1; n <= lanes; ++n)
        out.AddNumber(QStringLiteral("TRK%1").arg(n), n - 1 < ranked ? FinalEntrantIndexes[n - 1] + 1 : 0);
    for (int m = 1; m <= 44; ++m) {
        const int at = lanes + m - 1;
        const bool marshal = m <= ManualMarshalCount && at < ranked;
        out.AddNumber(QStringLiteral("MAR%1").arg(m), marshal ? FinalEntrantIndexes[at] + 1 : 0);
    }
    AddNamePairs(out, 99);
    return out.WriteTo(path);
}

bool WriteStandingsManualFinal(const QString& path)
{
    // Shares the places between tracks and marshals: 10 places on 6 tracks leave 4 marshals, while
    // 4 places on 6 tracks cut the tracks to 4 with no marshals. The shared counts stay changed
    // after the call, so a file that needs the old ones has to be written earlier.
    if (PositionsPerHeat < ManualTrackCount) {
        ManualTrackCount = PositionsPerHeat;
        ManualMarshalCount = 0;
    } else {
        ManualMarshalCount = int16_t(PositionsPerHeat - ManualTrackCount);
    }
    KeyedLineWriter out;
    AddHeader(out);
    out.AddLine(QStringLiteral("SCH 7"));
    out.AddNumber(QStringLiteral("TKC "), ManualTrackCount);
    out.AddFlag(QStringLiteral("FIN "), 1);
    out.AddText(QStringLiteral("HLD "), HoldoffText());
    out.AddText(QStringLiteral("NAM "), SequenceFileName);
    AddNamePairs(out, 118);
    out.AddLine(QStringLiteral("MANUAL "));
    out.AddNumber(QStringLiteral("TQ "), ManualTrackCount);
    out.AddNumber(QStringLiteral("MQ "), ManualMarshalCount);
    out.AddNumber(QStringLiteral("HQ "), 1);
    out.AddNumber(QStringLiteral("HT "), 1);
    const int n = RankedCount();
    for (int i = 0; i < n; ++i)
        out.AddLine(NumberForm(FinalEntrantIndexes[i]));
    out.AddLine(QStringLiteral("END"));
    return out.WriteTo(path);
}

namespace {

PrintFont Font(double points, bool bold = false, bool italic = false)
{
    PrintFont f;
    f.points = points;
    f.bold = bold;
    f.italic = italic;
    return f;
}

// The standings table: the driver column from 5000 to its rule, then the points or laps
// and the total time columns of 2000 each. The driver column grows for the widest name
// into the page's free width, the columns after it moving right.
struct StandingsTable {
    int driverRule = 7000;
    int Shift() const { return driverRule - 7000; }
    int Right() const { return 11000 + Shift(); }
};

StandingsTable PlanStandingsTable(PrintSurface& p, int rows)
{
    StandingsTable t;
    p.SetFont(Font(11));
    int widest = 0;
    for (int j = 0; j < rows; ++j)
        widest = std::max(widest, p.TextWidth(RankNames[size_t(j)]));
    // Right() is still 11000 here, so room is what the page has left beside the unmoved table.
    // With 600 of room, a name that asks for a rule at 8000 gets 7600; a page with no room keeps
    // the rule at 7000.
    const int room = p.PageWidth() - kTableEdgeRoom - t.Right();
    // A blank's room more than the least gap before the rule, so a name stands clear of it.
    t.driverRule = std::min(RightEdgeFor(p, 5500, widest + 60, 7000), 7000 + std::max(0, room));
    return t;
}

// Moves y 600 down to the first row and leaves the plain 11 point font set, which the rows printed
// next depend on.
void PrintTableHeading(PrintSurface& p, const StandingsTable& t, int& y)
{
    p.SetFont(Font(11, true));
    p.Text(5500, y, QStringLiteral("Driver"));
    p.Text(7500 + t.Shift(), y, ByPoints() ? QStringLiteral(" Points") : QStringLiteral(" Laps"));
    p.Text(9500 + t.Shift(), y, QStringLiteral("Total Time"));
    p.SetFont(Font(11));
    y += 600;
}

// Drawn after a page's rows, since only then is the bottom known. tableTop + 450 is the rule
// between the heading, 100 below the top, and the first row, 700 below it.
void DrawTableLines(PrintSurface& p, const StandingsTable& t, int tableTop, int y)
{
    const int bottom = y + 100;
    p.SetPen(4, PenStyle::Solid);
    p.Line(5000, bottom, t.Right(), bottom);
    p.Line(5000, tableTop, t.Right(), tableTop);
    p.Line(5000, tableTop + 450, t.Right(), tableTop + 450);
    for (int x : {5000, t.driverRule, 9000 + t.Shift(), t.Right()})
        p.Line(x, tableTop, x, bottom);
}

QString TimeText(double t)
{
    // Two blanks stand in for each digit missing before the point, which brings the figures
    // roughly into line: 9.5 gets 6 blanks, 45.2 gets 4 and 123.4 gets 2.
    const int blanks = t < 10 ? 6 : t < 100 ? 4 : t < 1000 ? 2 : 1;
    return QString(blanks, QLatin1Char(' ')) + FormatDecimal(t, 3);
}

}  // namespace

// Prints the Rank arrays as they stand, without sorting them again. Gives false when the print job
// cannot begin, otherwise what End reports.
bool PrintStandings()
{
    auto job = OpenPrintJob(QStringLiteral("Online Race Sort"));
    PrintSurface& p = *job;
    if (!p.Begin(PageOrientation::Landscape))
        return false;
    p.SetMonochrome(true);
    p.SetColour(Qt::black);
    p.SetPen(2, PenStyle::Solid);
    p.SetFont(Font(24, true, true));
    p.Text(5000, 1000, QStringLiteral("Lapvane Online Race Sort"));
    p.SetFont(Font(16));
    p.Text(5600, 1630, QStringLiteral("View Printed on ") + PrintDate());
    p.SetFont(Font(14, true));
    p.Text(6700, 2050, QStringLiteral("Sort Parameters"));

    p.SetFont(Font(11));
    int y = 2600;
    // Until the sequence is complete, HeatNumber is taken as one ahead of the last finished heat,
    // so 5 prints as after heat 4.
    const int heat = SequenceComplete == kTrue ? HeatNumber : HeatNumber - 1;
    QString session = QStringLiteral("Normal Race ");
    if (LaneHandicapsEnabled == kTrue && DriverHandicapRace == kTrue)
        session = QStringLiteral("Handicap Race");
    else if (LaneHandicapsEnabled == kTrue)
        session = QStringLiteral("Lane H/C Race");
    else if (DriverHandicapRace == kTrue)
        session = QStringLiteral("Drv's H/C Race");
    const std::pair<QString, QString> rows[] = {
        {QStringLiteral("After Heat"), QString::number(heat)},
        {QStringLiteral("Max Heats"), QString::number(HeatCount)},
        {QStringLiteral("Race Class"), CurrentClassName},
        {RaceByTime != 0 ? QStringLiteral("Race Length (Mins)") : QStringLiteral("Race Length (Laps)"),
         QString::number(RaceByTime != 0 ? RaceTimeMinutes : RaceLengthLaps)},
        {QStringLiteral("Session"), session},
        {QStringLiteral("Race Type"), FinalSequence != 0 ? QStringLiteral("Final") : QStringLiteral("Non Final")},
    };
    // A value wider than its cell widens the box to the right, into the page's free width.
    int boxRight = 10500;
    for (const auto& [label, value] : rows)
        boxRight = RightEdgeFor(p, 8800, p.TextWidth(value), boxRight);
    for (const auto& [label, value] : rows) {
        ColumnText(p, 6200, y, label, 8200);
        NameText(p, 8800, y, value, boxRight);
        y += 250;
    }
    // The box has a fixed height: six rows of 250 from 2600 end at 4100, above its bottom line at
    // 4500. Added rows have to stay above that line too.
    p.SetPen(4, PenStyle::Solid);
    p.Line(6000, 2500, boxRight, 2500);
    p.Line(6000, 4500, boxRight, 4500);
    for (int x : {8200, 6000, boxRight})
        p.Line(x, 2500, x, 4500);

    p.SetFont(Font(16, true));
    p.Text(7000, 4700, QStringLiteral("Sort Information"));
    int tableTop = 5300;
    y = 5400;
    const int n = RankedCount();
    const StandingsTable table = PlanStandingsTable(p, n);
    PrintTableHeading(p, table, y);
    int page = 1;
    int threshold = 18;  // the rows on the first page, then 30 on each further one
    for (int j = 0; j < n; ++j) {
        // A name the page cannot give room to is shortened with "…" before its rule.
        NameText(p, 5500, y, RankNames[j], table.driverRule);
        const QString value = ByPoints() ? QString::number(RankPoints[j]) : LapsText(RankKeys[j]);
        ColumnText(p, 7500 + table.Shift(), y, QStringLiteral(" ") + value, 9000 + table.Shift());
        ColumnText(p, 9500 + table.Shift(), y, TimeText(RankSecondaryKeys[j]), table.Right());
        y += 250;
        // Fewer rows go on a page too short for them: the next row and the bottom rule
        // below it must fit.
        if (j + 1 >= threshold || y + 250 + 100 > p.PageHeight()) {
            // Counts on from the row just printed, so a page ended early by its height also allows
            // up to 30 more: a break after row 18 sets 48, one after row 15 sets 45.
            threshold = j + 1 + 30;
            // The lines belong to the page being left, so they must be drawn before NewPage.
            DrawTableLines(p, table, tableTop, y);
            p.NewPage(PageOrientation::Landscape);
            ++page;
            p.SetFont(Font(16, true));
            p.Text(7350, 1300, QStringLiteral("Sort Information"));
            p.SetFont(Font(11));
            p.Text(7450, 1000, QStringLiteral("Page Number = "));
            p.Text(9000, 1000, QString::number(page));
            tableTop = 2000;
            y = 2100;
            PrintTableHeading(p, table, y);
        }
    }
    DrawTableLines(p, table, tableTop, y);
    return p.End();
}

Sort::Sort(QWidget* parent) : QDialog(parent)
{
    setObjectName("Sort");
    setWindowTitle("Online Sort");
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    SetWidgetFontPoints(this, 12);
    setFixedSize(TwipsToPixels(4905), TwipsToPixels(5775));

    // Each number stands a blank's width after its caption, however wide the font
    // draws the caption.
    const QFontMetrics metrics(font());
    // Works in twips from the 12 point font set above: a caption at 480 that measures 1000 moves
    // its number to 1480, while one of 700 ends at 1180 and leaves it at the designed 1400.
    const auto after = [&metrics](int left, const QString& caption, int designLeft) {
        return std::max(designLeft, left + PixelsToTwips(metrics.horizontalAdvance(caption + ' ')));
    };
    Label1 = MakeNamedLabel(this, "Label1", "At Heat", 480, 120, 900, 285);
    HeatBox = MakeNamedLabel(this, "HeatBox", QString(), after(480, "At Heat", 1400), 120, 600, 285);
    Label2 = MakeNamedLabel(this, "Label2", "out of ", 2100, 120, 900, 285);
    HeatsBox = MakeNamedLabel(this, "HeatsBox", QString(), after(2100, "out of", 3000), 120, 600, 285);
    disp_box = new Grid(this);
    disp_box->setObjectName("disp_box");
    PlaceTwips(disp_box, 480, 480, 4000, 4095);
    // "&Generate Final" takes the room its caption needs from the two short captions
    // beside it.
    Seq_Box = MakeCommandButton(this, "Seq_Box", "&Generate Final", "Generate Final  Sequence", 240, 5040, 1980, 400);
    Seq_Box->setDefault(true);
    Printcom = MakeCommandButton(this, "Printcom", "&Print", "Print sort data", 2340, 5040, 1080, 400);
    exitbox = MakeCommandButton(this, "exitbox", "&Exit", "Exit from this screen", 3540, 5040, 1080, 400);
    connect(Seq_Box, &QPushButton::clicked, this, &Sort::Seq_Box_Click);
    connect(Printcom, &QPushButton::clicked, this, &Sort::Printcom_Click);
    connect(exitbox, &QPushButton::clicked, this, &Sort::exitbox_Click);
    InstallHoverBold(this);
    InstallFunctionKeys(this, kHelpContext);
    Sort_Load();
}

// Measures in the grid's 10 point font, as the dialog's own 12 point metrics would give too wide a
// column. Trailing blanks in the text count as room.
int Sort::TemplateWidth(const QString& text) const
{
    QFont f = font();
    SetFontPoints(f, 10);
    return PixelsToTwips(QFontMetrics(f).horizontalAdvance(text) + 2);
}

void Sort::Sort_Load()
{
    CentreOnScreen(this);
    if (FullScreenLayout == 0)
        move(x() + TwipsToPixels(2000), y());
    HeatBox->setText(QString::number(SequenceComplete == kTrue ? HeatNumber : HeatNumber - 1));
    HeatsBox->setText(QString::number(HeatCount));
    StandingsRowCount = EliminationSequence == kTrue ? ManualTrackCount : PositionsPerHeat;
    StandingsRowCount = int16_t(std::clamp<int>(StandingsRowCount, 0, RankedCount()));
    Seq_Box->setVisible(EliminationSequence != kTrue && SequenceComplete != 0);

    QFont gridFont = disp_box->font();
    SetFontPoints(gridFont, 10);
    disp_box->setFont(gridFont);
    // Up to 16 rows the grid grows with the list, so 10 rows give 3000 twips; a longer list gets a
    // fixed 4350 and scrolls.
    const int height = StandingsRowCount <= 16 ? 270 * StandingsRowCount + 300 : 4350;
    PlaceTwips(disp_box, 480, 480, 4000, height);
    disp_box->SetCols(3);
    disp_box->SetRows(2);
    disp_box->SetFixedRows(1);
    disp_box->SetFixedCols(0);
    disp_box->SetTextMatrix(0, 0, "   Driver");
    disp_box->SetColWidth(0, TemplateWidth("T.Brenolix       "));
    disp_box->SetTextMatrix(0, 1, ByPoints() ? "   Points" : "   Laps");
    disp_box->SetColWidth(1, TemplateWidth("Second       "));

    // Comes before the choice of columns, because it settles FractionalTotalsShown, and before the
    // grid is filled from the arrays it sorts.
    RankStandings();
    int designWidth = 4000;
    if (ByPoints() || FractionalTotalsShown == kTrue) {
        // Only the driver and value columns: no empty third column to scroll to.
        disp_box->SetCols(2);
        designWidth = 2600;
    } else {
        disp_box->SetTextMatrix(0, 2, "   Total Time");
        disp_box->SetColWidth(2, TemplateWidth("Second             "));
    }
    disp_box->SetScrollBars(StandingsRowCount > 16 ? Grid::ScrollBars::Vertical
                                                   : Grid::ScrollBars::None);
    FillStandingsGrid();
    // Each row as high as its font, descenders included, on this screen's scale.
    for (int r = 0; r < disp_box->Rows(); ++r)
        disp_box->FitRowHeight(r);
    FitGridToStandings(designWidth, height);
}

void Sort::FitGridToStandings(int designWidth, int gridHeight)
{
    // Each column as wide as its heading and its names and figures need, and the grid as
    // wide as the columns it shows (and the vertical scroll bar of a long list): nothing
    // to scroll across, no horizontal scroll bar taking a row's room, and every name
    // whole. A grid wider than the window's room widens the window, keeping the grid's
    // margin on its right, as far as the screen allows; the columns then cut what the
    // screen cannot hold, each cut text ending in an ellipsis, whole under the pointer.
    for (int col = 0; col < disp_box->Cols(); ++col)
        disp_box->FitColWidth(col);
    int columns = 2 * disp_box->frameWidth() + disp_box->ColsWidthPixels();
    if (StandingsRowCount > 16)
        columns += disp_box->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, disp_box);
    const int left = TwipsToPixels(480);
    // Taken before the window is widened; afterwards width() would no longer give the designed
    // margin.
    const int margin = width() - left - TwipsToPixels(4000);
    const int frame = 2 * style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this);
    const int widest = ScreenSizePixels().width() - frame;
    if (left + columns + margin > width()) {
        // Wider by as much on each side, on the screen.
        const int wider = std::min(widest, left + columns + margin);
        const int grown = wider - width();
        setFixedSize(wider, height());
        move(std::clamp(x() - grown / 2, 0, std::max(0, widest - wider)), y());
    }
    const int room = width() - left - margin;
    // Reached only when the screen set the limit. The driver column gives up the whole shortfall:
    // 500 pixels of columns in 440 of room cost it 60.
    if (columns > room) {
        const int name = 0;
        disp_box->SetColWidth(name, disp_box->ColWidth(name) - PixelsToTwips(columns - room));
        columns = room;
    }
    disp_box->setGeometry(left, TwipsToPixels(480), std::max(TwipsToPixels(designWidth), columns),
                          TwipsToPixels(gridHeight));
}

// Row 0 is the heading, so entrant i goes to row i + 1 and the grid needs i + 2 rows. The time is
// written only for whole laps, as Sort_Load gives the grid no third column otherwise; with no
// entrants the blank row set there stays.
void Sort::FillStandingsGrid()
{
    for (int i = 0; i < StandingsRowCount; ++i) {
        disp_box->SetRows(i + 2);
        disp_box->SetTextMatrix(i + 1, 0, "  " + RankNames[i]);
        if (ByPoints()) {
            disp_box->SetTextMatrix(i + 1, 1, "  " + QString::number(RankPoints[i]));
        } else {
            disp_box->SetTextMatrix(i + 1, 1, "  " + LapsText(RankKeys[i]));
            if (FractionalTotalsShown != kTrue)
                disp_box->SetTextMatrix(i + 1, 2, "  " + FormatDecimal(RankSecondaryKeys[i], 0));
        }
    }
}

void Sort::Seq_Box_Click()
{
    MatchFinalEntrants();
    // FinalSequence is raised only while the files are written and is put back whether or not that
    // worked.
    const Flag kept = FinalSequence;
    FinalSequence = kTrue;
    // The && keeps the needed order and skips the manual file when the automatic one fails. If
    // only the second fails, the first has already been written and the failure message still
    // appears.
    const bool written = WriteStandingsAutoFinal(AutoFinalPath) && WriteStandingsManualFinal(ManualFinalPath);
    FinalSequence = kept;
    if (!written) {
        PlayAlertSound();
        ShowMessage("Unable to Create File", "Error Detected", MsgButtons::Ok, MsgIcon::Information, this);
        return;
    }
    ShowMessage("Final Sequence Created", "Generation Successfull", MsgButtons::Ok, MsgIcon::Information, this);
}

// The order printed is the one Sort_Load ranked when the dialog opened.
void Sort::Printcom_Click()
{
    if (!PrintStandings())
        ReportPrinterNotAvailable(this);
}

void Sort::exitbox_Click()
{
    reject();
}
