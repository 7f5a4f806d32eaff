/*
 * Ranks the rows of a total race time sort by laps, settles equal laps by total time, and offers
 * the ranking as a grid, a printout, a CSV export and certificates. The rows live in the shared
 * arrays RowLaps, RowDrivers, RowCars and RowTotalTimes, counted from 0 and limited by
 * TotalsRowCount. The constructor builds the controls and then calls Total_st_Load, which sorts
 * the arrays in place before it fills the grid. Printing, export and certificates read the same
 * arrays later, so they depend on that sort having run. A total of NaN means the row has no total
 * time, and the sort and the outputs each handle it apart from real times.
 */
#include "displays/total_time_display.h"

#include "core/lists.h"
#include "core/names_numbers.h"
#include "core/no_time.h"
#include "core/race_shared.h"
#include "core/result_rows.h"
#include "core/rounding.h"
#include "core/selection_order.h"
#include "core/shared.h"
#include "displays/csv_line.h"
#include "displays/display_common.h"
#include "displays/display_window.h"
#include "platform/controls.h"
#include "platform/grid.h"
#include "platform/popup_menu.h"
#include "platform/screen.h"
#include "platform/twips.h"
#include "platform/window_support.h"
#include "track/window_place.h"

#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

namespace {

constexpr int kHelpContext = 51;
// The window's size in twips before any growth; FillScreen is given the same figures, so the
// growth is measured from them.
constexpr int kDesignWidth = 7560;
constexpr int kDesignHeight = 6645;
// The height the three buttons are built with. Total_st_Load takes it off the downward shift on a
// full screen, so the two belong together.
constexpr int kExitHeight = 375;
// Where the printout's laps and total times have their decimal points: where the
// digits of three-figure laps and four-figure times ended after their blanks.
constexpr int kLapsPointX = 7900;
constexpr int kTimePointX = 9950;

// A row is spread over four arrays, and both sorts move rows only through here. An array left out
// would part names from their figures.
void SwapRows(int a, int b)
{
    std::swap(RowLaps[a], RowLaps[b]);
    std::swap(RowDrivers[a], RowDrivers[b]);
    std::swap(RowCars[a], RowCars[b]);
    std::swap(RowTotalTimes[a], RowTotalTimes[b]);
}

bool Teams()
{
    return ShowTeams == kTrue;
}

// A row's total time; none (NaN) where laps of its had no average time.
std::optional<double> TotalTime(double total)
{
    return std::isnan(total) ? std::nullopt : std::optional<double>(total);
}

}  // namespace

// Rows that can be read in all four arrays. Indexes start at 0, so the shortest size is itself the
// limit: a RowCount of 12 with 10 cars gives 10, and a negative RowCount gives 0.
int32_t TotalsRowCount()
{
    size_t n = size_t(std::max(RowCount, 0));
    for (size_t s : {RowLaps.size(), RowDrivers.size(), RowCars.size(), RowTotalTimes.size()})
        n = std::min(n, s);
    return int32_t(n);
}

// Puts the most laps first. The order this leaves among equal laps is not final; SortLapTies
// settles it and has to run afterwards.
void reorder_laps()
{
    const int32_t n = TotalsRowCount();
    SelectionOrder(0, n, n, [](int a, int b) { return RowLaps[a] > RowLaps[b]; }, SwapRows);
}

// The last row of the run of equal laps that begins at first, or first itself when the next row
// differs. It needs the rows sorted by laps, so that equal ones are neighbours. For laps 52, 50,
// 50, 48 a start of 1 gives 2 and a start of 0 gives 0.
int32_t FindLapTieEnd(int32_t first)
{
    const int32_t n = TotalsRowCount();
    int32_t k = first;
    // The limit n - 2 keeps k + 1 inside the arrays.
    while (k <= n - 2 && RowLaps[k] == RowLaps[k + 1])
        ++k;
    return k;
}

// Orders the rows first to last, both included, by the shortest total time; the rows around them
// stay where they are.
void SortRunByTotalTime(int32_t first, int32_t last)
{
    SelectionOrder(
        first, last - first + 1, last + 1,
        // None after every total time.
        [](int a, int b) {
            // NaN compares false with every number, so plain doubles would give the sort no
            // consistent order. Totals 310.2, none, 305.8 come out as 305.8, 310.2, none, and of
            // two rows without a total neither goes ahead.
            const std::optional<double> ta = TotalTime(RowTotalTimes[a]), tb = TotalTime(RowTotalTimes[b]);
            return ta && (!tb || *ta < *tb);
        },
        SwapRows);
}

void SortLapTies()
{
    const int32_t n = TotalsRowCount();
    // Every start i of the plain loop that lies inside a run re-sorts the rest of the
    // run, which is already in order: one sort per run gives the same rows.
    int32_t i = 0;
    // Steps from run to run. For laps 52, 50, 50, 48 i takes the values 0, 1 and 3, and only rows
    // 1 and 2 are sorted.
    while (i < n) {
        const int32_t last = FindLapTieEnd(i);
        if (last > i)
            SortRunByTotalTime(i, last);
        i = last + 1;
    }
}

QString TotalsLapsCell(double laps)
{
    // A value equal to its own rounding is whole and shows no decimals; a part lap such as 50.25
    // shows two.
    const bool whole = laps == RoundHalfEven(laps);
    return Padded(laps, FormatDecimal(laps, whole ? 0 : 2), 1, 2, 4);
}

QString TotalsTimeCell(double seconds)
{
    // Has to come before the size tests: NaN fails them all and would be formatted as a number.
    if (!TotalTime(seconds))
        return QStringLiteral("      -");
    // Two blanks stand in for each digit missing before the point, up to three digits: 9.5 gets
    // six, 95.5 four and 950 two. From 1000 on a single blank remains.
    const int blanks = seconds < 10 ? 6 : seconds < 100 ? 4 : seconds < 1000 ? 2 : 1;
    return QString(blanks, QLatin1Char(' ')) + FormatDecimal(seconds, 2);
}

// The name by which a row is listed in the grid, printout and export alike. The row is not checked
// here, so callers keep it below TotalsRowCount.
QString TotalsName(int32_t row)
{
    return Teams() ? RowCars[row] : RowDrivers[row];
}

// Explains the dash that stands for a total. One row without a total is enough to bring it up; an
// empty text tells the window and the printout to leave the note out.
QString TotalsNoTimeNote()
{
    const int32_t n = TotalsRowCount();
    for (int32_t i = 0; i < n; ++i)
        if (!TotalTime(RowTotalTimes[i]))
            return QStringLiteral("-  no total time: laps with no average time");
    return QString();
}

QByteArray TotalsCsv()
{
    // The heading's three items and the order of the items in each row below must stay in step.
    QString text = CsvLine({Teams() ? QStringLiteral("Cars") : QStringLiteral("Drivers"), QStringLiteral("Laps"),
                            QStringLiteral("TotalTimes")})
                       .Line();
    const int32_t n = TotalsRowCount();
    for (int32_t i = 0; i < n; ++i) {
        CsvLine line;
        // The figures go in as numbers, not as the grid's texts, whose leading blanks serve only
        // to line them up.
        line.Text(TotalsName(i)).Number(RowLaps[i]);
        // A total that is none is an empty item.
        if (const std::optional<double> total = TotalTime(RowTotalTimes[i]))
            line.Number(*total);
        else
            line.Text(QString());
        text += line.Line();
    }
    return text.toUtf8();
}

ListPrintout TotalsPrintout()
{
    ListPrintout out = LandscapeListPrintout(QStringLiteral("Total Race Time"),
                                             QStringLiteral("Lapvane Total Race Time Sort"), 4500, 5600, 6700, true);
    out.headings = {{5500, Teams() ? QStringLiteral("Car/Team") : QStringLiteral("Driver")},
                    {7500, QStringLiteral("Race Laps")},
                    {9500, QStringLiteral("Total Time")}};
    out.ruleLeft = 5000;
    out.ruleRight = 11000;
    // These bound three columns 2000 wide. Each heading starts 500 inside its column, and the
    // decimal points at 7900 and 9950 fall in the second and third, so moving a column means
    // changing all of them.
    out.verticalRules = {5000, 7000, 9000, 11000};
    const int32_t n = TotalsRowCount();
    // The numbers line up at their decimal points (a whole number ends there), as
    // blanks in a proportional font cannot line them up.
    for (int32_t i = 0; i < n; ++i) {
        out.rows.push_back({{5500, TotalsName(i)},
                            {kLapsPointX, FormatDecimal(RowLaps[i], 0), true},
                            {kTimePointX, FigureDecimal(TotalTime(RowTotalTimes[i]), 2, QStringLiteral("-")), true}});
    }
    if (const QString note = TotalsNoTimeNote(); !note.isEmpty())
        out.notes.push_back(note);
    return out;
}

// Sizes the grid for its rows plus a heading row, up to a maximum, and centres a short list in the
// space a full one would take. In the normal layout 10 rows leave 10 of 20 unused, so the top
// moves down 5 rows to 1470 and the height is 11 * 270 + 30 = 3000. From 20 rows on, the top stays
// at 120 and the height at 5700.
GridPlace TotalsGridPlaceFor(int32_t viewCount)
{
    GridPlace g;
    int most = 20;
    g.rowHeight = 270;
    g.top = 120;
    if (FullScreenLayout == kTrue) {
        most = ScreenAtLeast1024 == kTrue ? 30 : 24;
        g.rowHeight = 330;
        g.top = 100;
    }
    if (viewCount < most) {
        g.top += int(RoundToInt((most - viewCount) / 2.0 * g.rowHeight));
        g.height = (std::max(viewCount, 0) + 1) * g.rowHeight + 30;
    } else {
        g.height = (most + 1) * g.rowHeight + 30;
    }
    return g;
}

// ---- The window ----

Total_st::Total_st(QWidget* parent) : QDialog(parent)
{
    SetUpDisplayWindow(this, "Total_st", QStringLiteral("Total Race Time Display"), kDesignWidth, kDesignHeight);
    // A provisional place; Total_st_Load sets the final one from the layout and the number of
    // rows.
    disp_box = MakeDisplayGrid(this, 240, 120, 3735, 4215);
    Frame1 = MakeSettingsFrame(this, 4680, 120, 2535, 3855);
    // The lines start a little below the frame's line, clear of it at its caption's font.
    constexpr int kDrop = 75;
    // Fixes the frame, left edge and widths shared by the settings lines. The caption's label is
    // handed back only on request, for a line whose caption is changed later.
    auto pair = [&](int y, const char* caption, const char* name, const QString& text, QLabel** captionLabel = nullptr) {
        return AddSettingPair(Frame1, 120, y + kDrop, QString::fromLatin1(caption), 1230, 1250, name, text, captionLabel);
    };
    // The texts given here are starting values. Total_st_Load replaces those for which a filter is
    // set, so an "All" that stays means no such filter.
    Drivername = pair(240, "Driver       =", "Drivername", QStringLiteral("driver"));
    carname = pair(480, "Car/Team =", "carname", QStringLiteral("car"));
    class_name = pair(720, "Class         = ", "class_name", QStringLiteral("class"));
    heatname = pair(960, "Heats         =", "heatname", QStringLiteral("heats"));
    stopname = pair(1200, "Stop Date  = ", "stopname", QStringLiteral("stop"));
    startname = pair(1440, "Start Date  = ", "startname", QStringLiteral("start"));
    seqbox = pair(1680, "Seq No.     =", "seqbox", QStringLiteral(" All"));
    Heatbox = pair(1920, "Heat No.   =", "Heatbox", QStringLiteral("All"));
    Lastbox = pair(2160, "Last Heats   =", "Lastbox", QStringLiteral("All"));
    // Starts empty instead of "All", and its caption is kept in Label4, so that the line can
    // vanish when no lap quantity is set.
    Lapbox = pair(2400, "Lap Qty    =", "Lapbox", QString(), &Label4);
    Label4->setObjectName("Label4");
    Labeltrk = pair(2640, "Lane         =", "Labeltrk", QStringLiteral("All"));
    SegLabel = MakeNamedLabel(Frame1, "SegLabel", QStringLiteral("Segmented Scores"), 120, 3000 + kDrop, 2300, 240);
    SegLabel->setVisible(false);
    MakeNamedLabel(Frame1, "Label7", QStringLiteral("Handicap Settings"), 120, 3240 + kDrop, 2300, 240);
    Hand_label = MakeNamedLabel(Frame1, "Hand_label", QStringLiteral("Select All"), 120, 3480 + kDrop, 2300, 240);
    noTotalNote = MakeNamedLabel(this, "noTotalNote", QString(), 240, 6240, 3735, 240);
    noTotalNote->setWordWrap(true);
    noTotalNote->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    noTotalNote->hide();

    finals.automaticCaption = QStringLiteral("Create From Last Automatic Sequence");
    finals.manualCaption = QStringLiteral("Create From Last Manual  Sequence");
    finals.Build(this, QStringLiteral("No. of Heats"), 4680, 4080, 2535, 1815);

    Print_league = MakeCommandButton(this, "Print_league", QStringLiteral("&Print"),
                                     QStringLiteral("Print the sorted results"), 4680, 6240, 735, 375);
    Exitbox = MakeCommandButton(this, "Exitbox", QStringLiteral("&Exit"), QStringLiteral("Exit the results sort"),
                                5520, 6240, 735, 375);
    Exportbox = MakeCommandButton(this, "Exportbox", QStringLiteral("E&xport"),
                                  QStringLiteral("Export to Spread Sheet"), 6360, 6240, 855, 375);

    connect(Print_league, &QPushButton::clicked, this, &Total_st::Print_league_Click);
    connect(Exitbox, &QPushButton::clicked, this, &Total_st::Exitbox_Click);
    connect(Exportbox, &QPushButton::clicked, this, &Total_st::Exportbox_Click);
    connect(finals.Seq_Box, &QPushButton::clicked, this, &Total_st::Seq_Box_Click);
    InstallHoverBold(this);
    InstallFunctionKeys(this, kHelpContext);
    // Comes last because loading writes to, moves and measures the controls built above.
    Total_st_Load();
}

// The order of the steps matters: the arrays are sorted before the grid copies them, the grid is
// filled before it is fitted to its texts, and the note is placed once the grid has its final
// size.
void Total_st::Total_st_Load()
{
    // 1. Segmented scores.
    SegLabel->setVisible(SegmentedScores == kTrue);

    // 2. Layout.
    QFont gridFont = font();
    int left = 240;
    int width = 3735;
    if (FullScreenLayout == kTrue) {
        const ScreenGrowth grown = FillScreen(this, kDesignWidth, kDesignHeight);
        // Halving, rounding and doubling makes the growth even before the button height comes off:
        // 1000 gives a shift of 625. The controls move by one common amount and keep their places
        // relative to each other; the grid is not among them, as step 4 places it.
        const int half = int(RoundToInt(grown.height / 2.0));
        MoveAll({Exitbox, Print_league, Exportbox, Frame1, finals.frame}, grown.width, 2 * half - kExitHeight);
        SetFontPoints(gridFont, 12);
        width = 3900;
        left = ScreenAtLeast1024 == kTrue ? 5000 : 4000;
    } else {
        CentreOnScreen(this);
        SetFontPoints(gridFont, 10);
    }
    disp_box->setFont(gridFont);

    // 3. Settings labels.
    ShowSettingValue(Drivername, DriverFilter);
    ShowSettingValue(carname, CarFilter);
    ShowSettingValue(class_name, CurrentClassName);
    // An empty text leaves the label as the constructor set it.
    const QString heats = HeatSelectText(HeatSelect);
    if (!heats.isEmpty())
        heatname->setText(heats);
    stopname->setText(RangeEndDate);
    startname->setText(RangeStartDate);
    if (SelectedSequenceNumber > 0)
        seqbox->setText(QString::number(SelectedSequenceNumber));
    if (HeatNumber > 0)
        Heatbox->setText(QString::number(HeatNumber));
    if (LastHeatsFilter > 0)
        Lastbox->setText(QString::number(LastHeatsFilter));
    if (RaceLengthFilter >= 1)
        Lapbox->setText(QString::number(RaceLengthFilter));
    else
        Label4->setVisible(false);
    if (LaneFilter >= 1 && LaneFilter <= 14)
        Labeltrk->setText(LaneFilterText(LaneFilter, false));
    Hand_label->setText(HandicapModeName(HandicapSelection));

    // 4. Grid height.
    const GridPlace place = TotalsGridPlaceFor(ViewCount);
    PlaceTwips(disp_box, left, place.top, width, place.height);

    // 5. Headings and widths.
    disp_box->SetCols(3);
    // Cuts the grid to its heading row, which is also its fixed row; FillTotalsGrid adds the
    // others after the sort.
    disp_box->SetRows(1);
    disp_box->SetFixedRows(1);
    disp_box->SetFixedCols(0);
    disp_box->SetLeftCol(0);
    disp_box->SetTextMatrix(0, 0, Teams() ? QStringLiteral(" Car / Team") : QStringLiteral("  Driver"));
    disp_box->SetTextMatrix(0, 1, QStringLiteral("    Laps"));
    disp_box->SetTextMatrix(0, 2, QStringLiteral("  Total Time"));
    // The first widths come from sample texts, since the rows are not in the grid yet.
    // FitGridToTexts goes over the grid once they are.
    const int w0 = TemplateWidth(font(), QStringLiteral("T.Brenolix    "));
    const int w1 = TemplateWidth(font(), QStringLiteral("Second        "));
    const int w2 = TemplateWidth(font(), QStringLiteral("Second             "));
    disp_box->SetColWidth(0, w0);
    disp_box->SetColWidth(1, w1);
    disp_box->SetColWidth(2, w2);
    // Wide enough for its columns and the scroll bar, so every column shows.
    PlaceTwips(disp_box, left, place.top, std::max(width, w0 + w1 + w2 + 360), place.height);
    disp_box->SetRowHeight(0, place.rowHeight);
    // The finals frame is hidden for a team list, though its boxes are still filled in step 7.
    if (Teams())
        finals.frame->setVisible(false);

    // 6. Ranking and rows.
    reorder_laps();
    // Must follow reorder_laps and precede FillTotalsGrid, which copies the rows into cells: a
    // later sort would not show in the grid.
    SortLapTies();
    FillTotalsGrid();
    // Starts at 1 because the heading got its height above, and runs only now because these rows
    // did not exist before the fill.
    for (int r = 1; r < disp_box->Rows(); ++r)
        disp_box->SetRowHeight(r, place.rowHeight);
    FitGridToTexts(disp_box, 120, true);
    // A filter its frame still shortens widens the frame, and the finals frame below
    // with it, into the blank beside the grid.
    WidenFrameForValue(Drivername, DriverFilter, {finals.frame});
    WidenFrameForValue(carname, CarFilter, {finals.frame});
    WidenFrameForValue(class_name, CurrentClassName, {finals.frame});
    PlaceNoTotalNote();

    // 7. Finals boxes.
    finals.FillBoxes();
}

// Row 0 of the grid is the heading, so grid row r shows array row r - 1 and the grid needs one row
// more than the arrays.
void Total_st::FillTotalsGrid()
{
    const int32_t n = TotalsRowCount();
    disp_box->SetRows(n + 1);
    for (int32_t r = 1; r <= n; ++r) {
        disp_box->SetTextMatrix(r, 0, TotalsName(r - 1));
        disp_box->SetTextMatrix(r, 1, TotalsLapsCell(RowLaps[r - 1]));
        disp_box->SetTextMatrix(r, 2, TotalsTimeCell(RowTotalTimes[r - 1]));
    }
}

void Total_st::Print_league_Click()
{
    // Worked out each time the menu opens, and handed to both certificate entries.
    const bool certified = FirstRowCertified();
    RunPrintMenu(this, {{"Print All Results", [this] { Print_all_Click(); }},
                        {"Print Driver Certificate", [this] { Print_drv_Click(); }, certified},
                        {"Print Team Certificate", [this] { Print_team_Click(); }, certified}});
}

void Total_st::PlaceNoTotalNote()
{
    const QString note = TotalsNoTimeNote();
    // Text and visibility are set before the early return, so an earlier note disappears when no
    // row needs one any more.
    noTotalNote->setText(note);
    noTotalNote->setVisible(!note.isEmpty());
    if (note.isEmpty())
        return;
    // The font has to be set before heightForWidth, which measures the wrapped text in the label's
    // own font.
    noTotalNote->setFont(disp_box->font());
    // Below the grid's last row, over the grid's width; where that is too narrow for the
    // note it takes a second line.
    const int width = disp_box->width();
    // Qt gives a negative height for a widget whose height does not depend on its width; the
    // height of one line is used then.
    const int height = noTotalNote->heightForWidth(width);
    noTotalNote->setGeometry(disp_box->x(), disp_box->y() + disp_box->height() + TwipsToPixels(60), width,
                             height > 0 ? height : QFontMetrics(noTotalNote->font()).height());
}

// The count is tested first, so row 0 is not read in an empty list. After the sort, a first row
// without a total means that no row with the most laps has one, as the tie sort puts such rows
// last.
bool Total_st::FirstRowCertified() const
{
    // The best total race time is a time: a first row with none has no best to certify.
    return TotalsRowCount() > 0 && TotalTime(RowTotalTimes[0]).has_value();
}

void Total_st::Print_all_Click()
{
    PrintListJob(TotalsPrintout(), this);
}

void Total_st::Print_drv_Click()
{
    // Tested again here, so a call that does not come through the menu prints nothing without a
    // best time.
    if (FirstRowCertified())
        PrintListCertificate(RowDrivers[0], QStringLiteral("has recorded the best total race time"),
                             CurrentClassName, this);
}

// Takes the car of the first row whichever names the list shows, so a team certificate can also
// come from a list of drivers.
void Total_st::Print_team_Click()
{
    if (FirstRowCertified())
        PrintListCertificate(RowCars[0], QStringLiteral("has recorded the best total race time"),
                             CurrentClassName, this);
}

void Total_st::Exportbox_Click()
{
    // TotalsCsv is passed uncalled, which leaves it to RunExport when the text is built.
    RunExport(QStringLiteral("totals.csv"), TotalsCsv, this);
}

void Total_st::Seq_Box_Click()
{
    finals.Generate(this);
}

void Total_st::Exitbox_Click()
{
    // Closes the dialog with the result Accepted. The shared arrays keep their sorted order.
    accept();
}
