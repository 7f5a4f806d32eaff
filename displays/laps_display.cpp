/*
 * Shows the lap totals held in the shared row arrays as a two-column grid and turns the same rows
 * into a printout, a CSV text and a certificate. The constructor builds the widgets and ends with
 * disp_laps_Load, which sorts the shared arrays in place. Printing, export and the certificate
 * read those arrays later, not the grid, and count on row 0 being the leader. LapSortBestPerRace
 * splits the texts into two modes throughout.
 */
#include "displays/laps_display.h"

#include "core/lists.h"
#include "core/names_numbers.h"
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

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <algorithm>
#include <utility>

namespace {

constexpr int kHelpContext = 43;
constexpr int kDesignWidth = 7560;
constexpr int kDesignHeight = 6800;
constexpr int kExitHeight = 375;

// In this mode SelectedSequenceNumber holds a race time in minutes, not a sequence number, so each
// text that uses the number has to ask here first.
bool BestPerRace()
{
    return LapSortBestPerRace != 0;
}

// Gives an empty text when there is no class row, so callers can join it to a caption without a
// check of their own.
QString ClassFound()
{
    return RowClasses.empty() ? QString() : RowClasses[0];
}

// Used for paper and CSV, where the leading blanks of LapsCell are not wanted.
QString RegionalLaps(double laps)
{
    return FormatPattern(laps, u"0.00");
}

}  // namespace

// Takes the smallest of RowCount and the three array sizes, and 0 for a negative count, so a loop
// up to the result stays inside all three arrays. With RowCount 12 and only 10 entries in RowCars
// it gives 10.
int32_t LapsRowCount()
{
    size_t n = size_t(std::max(RowCount, 0));
    for (size_t s : {RowLaps.size(), RowDrivers.size(), RowCars.size()})
        n = std::min(n, s);
    return int32_t(n);
}

// Laps, driver and car are swapped together so that each row stays whole. RowClasses stays out of
// it: its element 0 is the class found, not a column of these rows.
void OrderLapRows()
{
    const int32_t n = LapsRowCount();
    SelectionOrder(
        0, n, n, [](int a, int b) { return RowLaps[a] > RowLaps[b]; },
        [](int a, int b) {
            std::swap(RowLaps[a], RowLaps[b]);
            std::swap(RowDrivers[a], RowDrivers[b]);
            std::swap(RowCars[a], RowCars[b]);
        });
}

QString LapsRecordDateText()
{
    return SelectedRecordStamp.trimmed().left(10);
}

QString LapsCell(double laps)
{
    // Two blanks stand for each digit missing before the point: 87.5 gets four, 112.25 gets two.
    // In a font whose blank is half as wide as a digit, the decimal points then line up.
    const int blanks = laps >= 1000 ? 0 : laps >= 100 ? 2 : laps >= 10 ? 4 : 6;
    return QString(blanks, QLatin1Char(' ')) + FormatDecimal(laps, 2);
}

// The mode is tested before the number, because in best-per-race mode the number is minutes and a
// value below 1 does not mean all sequences.
QString LapsAchievement()
{
    const QString number = NumberWithSignBlank(SelectedSequenceNumber);
    if (BestPerRace())
        return QStringLiteral("has recorded the most laps in ") + number + QStringLiteral(" Mins");
    // The overall total of every sequence (no sequence number chosen, 0): no
    // sequence to name.
    if (SelectedSequenceNumber < 1)
        return QStringLiteral("has recorded the most laps");
    return QStringLiteral("has recorded the most laps in Seq ") + number;
}

QByteArray LapsCsv()
{
    QString text;
    if (!BestPerRace()) {
        const QString stamp = SelectedRecordStamp.trimmed();
        // The stamp is cut after its tenth character: the date goes in the second field and the
        // rest in the third, together with any blank that parted them.
        text += CsvLine({QStringLiteral("Record Date"), stamp.left(10), stamp.mid(10)}).Line();
        text += CsvLine({QStringLiteral("Class Found"), ClassFound()}).Line();
    }
    text += CsvLine({QStringLiteral("Drivers"), QStringLiteral("Laps")}).Line();
    const int32_t n = LapsRowCount();
    // Writes the rows in the arrays' present order, which is most laps first once OrderLapRows has
    // run.
    for (int32_t i = 0; i < n; ++i)
        text += CsvLine({RowDrivers[i], RegionalLaps(RowLaps[i])}).Line();
    return text.toUtf8();
}

ListPrintout LapsPrintout()
{
    ListPrintout out = PortraitListPrintout();
    out.jobName = QStringLiteral("Lap Count Table");
    out.title = QStringLiteral("Lapvane Lap Count Table");
    out.titleX = 2500;
    out.secondLinePoints = 14;
    // Stays empty unless a single sequence was chosen, since the class and the date describe one
    // record and not a total over all sequences.
    out.secondLine.clear();
    if (!BestPerRace() && SelectedSequenceNumber > 0)
        out.secondLine = {{1500, QStringLiteral("Class Name Found = ") + ClassFound()},
                          {5500, QStringLiteral("Date Record = ") + LapsRecordDateText()}};
    out.valueX = 5900;
    out.boxBottom = 4750;
    out.parameters = {
        {QStringLiteral("Start Date"), RangeStartDate},
        {QStringLiteral("End Date"), RangeEndDate},
        {QStringLiteral("Driver"), DriverFilter},
        {QStringLiteral("Race Class"), CurrentClassName},
    };
    // The same number is printed as Race Time or as Seq Number, depending on the mode. The heat
    // number and last heats lines appear only outside best-per-race mode and only when they are
    // above 0.
    if (BestPerRace()) {
        out.parameters.push_back({QStringLiteral("Race Time"), QString::number(SelectedSequenceNumber)});
    } else {
        out.parameters.push_back({QStringLiteral("Seq Number"), NumberOrAll(SelectedSequenceNumber)});
        if (HeatNumber > 0)
            out.parameters.push_back({QStringLiteral("Heat Number"), QString::number(HeatNumber)});
        if (LastHeatsFilter > 0)
            out.parameters.push_back({QStringLiteral("Last Heats"), QString::number(LastHeatsFilter)});
    }
    out.parameters.push_back({QStringLiteral("Handicap"), HandicapModeName(HandicapSelection)});
    // The heats choice and the select or exclude count are alternatives: a count that is set is
    // not printed in best-per-race mode.
    if (BestPerRace())
        out.parameters.push_back({QStringLiteral("Heats"), HeatSelectText(HeatSelect, true)});
    else if (SelectExcludeCount != 0)
        out.parameters.push_back(SelectExcludeLine());
    if (LaneFilter != 0)
        out.parameters.push_back(LaneLine());
    out.sortInfoGap = 300;
    // Only the heading follows ShowTeams; the names below it come from RowDrivers in both cases,
    // as they do in the grid.
    out.headings = {{3800, ShowTeams == kTrue ? QStringLiteral("Team") : QStringLiteral("Driver")},
                    {5600, QStringLiteral("Race Laps")}};
    out.ruleLeft = 3500;
    out.ruleRight = 7000;
    out.verticalRules = {3500, 5200, 7000};
    out.firstPageRows = 27;
    const int32_t n = LapsRowCount();
    for (int32_t i = 0; i < n; ++i)
        out.rows.push_back({{3800, RowDrivers[i]}, {AlignedX(RowLaps[i], 5900, 6000, 6100), RegionalLaps(RowLaps[i])}});
    return out;
}

// Centres a short list in the room of a full one. In the normal layout a full grid has 16 rows,
// top 120 and height 5640, so its middle is at 2940. With 10 rows the top becomes 120 + 3 * 330 =
// 1110 and the height 3660, which keeps the middle at 2940. A negative count is treated as 0 and
// leaves just the heading's height; a longer list keeps the full height.
GridPlace LapsGridPlaceFor(int32_t rows)
{
    int visible = 16;
    GridPlace g;
    g.top = 120;
    if (FullScreenLayout == kTrue) {
        visible = ScreenAtLeast1024 == kTrue ? 30 : 24;
        g.top = 100;
    }
    if (rows < visible) {
        g.top += int(RoundToInt((visible - std::max(rows, 0)) / 2.0 * 330));
        g.height = std::max(rows, 0) * 330 + 360;
    } else {
        g.height = visible * 330 + 360;
    }
    return g;
}

// ---- The window ----

disp_laps::disp_laps(QWidget* parent) : QDialog(parent)
{
    SetUpDisplayWindow(this, "disp_laps", QStringLiteral("Display Driver Laps"), kDesignWidth, kDesignHeight);
    disp_box = MakeDisplayGrid(this, 240, 120, 4200, 5640);
    Frame1 = MakeSettingsFrame(this, 4680, 120, 2700, 3855);
    // The lines start a little below the frame's line, clear of it at its caption's font.
    constexpr int kDrop = 75;
    // Adds one caption with its value and returns the value's label. The caption's label is handed
    // back only where disp_laps_Load changes or hides it later.
    auto pair = [&](int y, const char* caption, const char* name, const QString& text, QLabel** captionLabel = nullptr) {
        return AddSettingPair(Frame1, 120, y + kDrop, QString::fromLatin1(caption), 1430, 1200, name, text, captionLabel);
    };
    Drivername = pair(240, "Driver       =", "Drivername", QString());
    class_name = pair(480, "Class         = ", "class_name", QString());
    startname = pair(720, "Start Date  = ", "startname", QString());
    stopname = pair(960, "Stop Date  = ", "stopname", QString());
    // The caption is blank for now, because disp_laps_Load decides by mode what the number means.
    seq_num = pair(1200, "", "seq_num", QString(), &heatsel);
    heatsel->setObjectName("heatsel");
    Heatbox = pair(1440, "Heat No.   =", "Heatbox", QStringLiteral("All"), &HeatCaption);
    Lastbox = pair(1680, "Last Heats   =", "Lastbox", QStringLiteral("All"));
    Exclude_value = pair(1920, "Exclude      =", "Exclude_value", QStringLiteral("None"), &Exclude_lable);
    Exclude_lable->setObjectName("Exclude_lable");
    Labeltrk = pair(2160, "Lane         =", "Labeltrk", QStringLiteral("All"));
    SegLabel = MakeNamedLabel(Frame1, "SegLabel", QStringLiteral("Segmented Scores"), 120, 2520 + kDrop, 2400, 240);
    SegLabel->setVisible(false);
    MakeNamedLabel(Frame1, "Label7", QStringLiteral("Handicap Settings"), 120, 2880 + kDrop, 2400, 240);
    Hand_label = MakeNamedLabel(Frame1, "Hand_label", QStringLiteral("Select All"), 120, 3120 + kDrop, 2400, 240);

    finals.automaticCaption = QStringLiteral("Create from Last Automatic Sequence");
    finals.manualCaption = QStringLiteral("Create from Last Manual Sequence");
    finals.Build(this, QStringLiteral("No. of Heats"), 4680, 4080, 2700, 1455);

    date_lable = MakeNamedLabel(this, "date_lable", QString(), 4680, 5600, 2800, 240);
    class_label = MakeNamedLabel(this, "class_label", QString(), 4680, 5860, 2800, 240);

    Print_league = MakeCommandButton(this, "Print_league", QStringLiteral("&Print"),
                                     QStringLiteral("Print the sorted results"), 4680, 6300, 735, 375);
    Exitbox = MakeCommandButton(this, "Exitbox", QStringLiteral("&Exit"), QString(), 5520, 6300, 735, 375);
    Exportbox = MakeCommandButton(this, "Exportbox", QStringLiteral("E&xport"),
                                  QStringLiteral("Export to Spread Sheet"), 6360, 6300, 855, 375);

    connect(Print_league, &QPushButton::clicked, this, &disp_laps::Print_league_Click);
    connect(Exitbox, &QPushButton::clicked, this, &disp_laps::Exitbox_Click);
    connect(Exportbox, &QPushButton::clicked, this, &disp_laps::Exportbox_Click);
    // Seq_Box is null until finals.Build has run, so this connection has to come after it.
    connect(finals.Seq_Box, &QPushButton::clicked, this, &disp_laps::Seq_Box_Click);
    InstallHoverBold(this);
    InstallFunctionKeys(this, kHelpContext);
    // Comes last, since it moves, hides and fills the widgets created above through pointers that
    // start out null.
    disp_laps_Load();
}

// Fits the window to the shared settings, then sorts and fills the grid. The constructor's texts
// serve as defaults: a filter that is 0 leaves its "All" or "None" standing.
void disp_laps::disp_laps_Load()
{
    // 1.
    SegLabel->setVisible(SegmentedScores == kTrue);
    // 2. Layout.
    int left = 240;
    if (FullScreenLayout == kTrue) {
        const ScreenGrowth grown = FillScreen(this, kDesignWidth, kDesignHeight);
        // The controls go down by 375 twips less than the window grows, which leaves them that
        // much more room at the bottom.
        const int dh = grown.height - kExitHeight;
        MoveAll({Exitbox, Print_league, Frame1, finals.frame, date_lable, class_label}, grown.width, dh);
        // Moves down only. The sideways place is worked out next from Print_league, which must
        // already have been moved by then.
        ShiftTwips(Exportbox, 0, dh);
        // Beside "&Print", clear of the grid's corner however many rows it shows.
        Exportbox->move(Print_league->x() - Exportbox->width() - TwipsToPixels(240), Exportbox->y());
        left = ScreenAtLeast1024 == kTrue ? 5000 : 4000;
    } else {
        CentreOnScreen(this);
    }
    // 3.
    if (ShowTeams == kTrue)
        finals.frame->setVisible(false);
    // 4.
    Hand_label->setText(HandicapModeName(HandicapSelection));
    LapsRecordDate = LapsRecordDateText();
    // 5.
    if (SelectedSequenceNumber >= 1)
        date_lable->setText(QStringLiteral("Record Date = ") + LapsRecordDate);
    else
        date_lable->setVisible(false);
    // 6.
    if (HeatNumber > 0)
        Heatbox->setText(NumberWithSignBlank(HeatNumber));
    if (LastHeatsFilter > 0)
        Lastbox->setText(NumberWithSignBlank(LastHeatsFilter));
    // 7. Labels by mode.
    if (BestPerRace()) {
        Heatbox->setVisible(false);
        HeatCaption->setVisible(false);
        heatsel->setText(QStringLiteral("Race Time  ="));
        Exclude_lable->setText(QStringLiteral("Heats         = "));
        Exclude_value->move(TwipsToPixels(1200), Exclude_value->y());
        Exclude_value->setText(HeatSelectText(HeatSelect));
        class_label->setVisible(false);
        // Step 5 leaves the date showing for a number of 1 or more, but here the number is
        // minutes, so the label has to be hidden again.
        date_lable->setVisible(false);
    } else if (SelectedSequenceNumber >= 1) {
        heatsel->setText(QStringLiteral("Seq Num    ="));
        class_label->setText(QStringLiteral("Class Name Found   =   ") + ClassFound());
    } else {
        heatsel->setText(QStringLiteral("Seq Num    =   All"));
        // The caption holds the value too: it takes the value's room as well.
        heatsel->resize(Frame1->width() - heatsel->x() - TwipsToPixels(120), heatsel->height());
        seq_num->setVisible(false);
        class_label->setVisible(false);
    }
    // 8.
    if (!BestPerRace() && SelectExcludeCount != 0) {
        // In best-per-race mode these two labels already hold the heats choice, which is why the
        // mode is tested before they are overwritten.
        Exclude_lable->setText(SelectBestMode != 0 ? QStringLiteral("Select Best =") : QStringLiteral("Exclude Worst ="));
        Exclude_value->setText(QString::number(SelectExcludeCount));
    }
    // 9, 10.
    if (LaneFilter >= 1 && LaneFilter <= 14)
        Labeltrk->setText(LaneFilterText(LaneFilter, false));
    // Written in each mode; for a total over all sequences the label was hidden in step 7, so its
    // 0 is not seen.
    seq_num->setText(QString::number(SelectedSequenceNumber));
    // 11. Grid size.
    QFont gridFont = font();
    SetFontPoints(gridFont, 12);
    disp_box->setFont(gridFont);
    // Counted before the sort. That is sound because sorting swaps elements and leaves the array
    // sizes alone, so n still fits when the rows are filled in.
    const int32_t n = LapsRowCount();
    const GridPlace place = LapsGridPlaceFor(n);
    // 12. Headings and widths.
    const bool teams = ShowTeams == kTrue;
    if (teams)
        setWindowTitle(QStringLiteral("Display Team Laps"));
    disp_box->SetCols(2);
    disp_box->SetRows(1);
    disp_box->SetFixedRows(1);
    disp_box->SetFixedCols(0);
    disp_box->SetLeftCol(0);
    disp_box->SetTextMatrix(0, 0, teams ? QStringLiteral("  Team") : QStringLiteral("   Driver"));
    disp_box->SetTextMatrix(0, 1, QStringLiteral("  Laps"));
    // The widths are measured from sample texts in the window's font, not from the names in the
    // rows.
    const int w0 = TemplateWidth(font(), QStringLiteral("T.Brenolix      "));
    const int w1 = TemplateWidth(font(), QStringLiteral("Second        "));
    disp_box->SetColWidth(0, w0);
    disp_box->SetColWidth(1, w1);
    PlaceTwips(disp_box, left, place.top, w0 + w1 + 360, place.height);
    // 13, 14. Order and rows.
    OrderLapRows();
    // Row 0 is the heading, so n results need n + 1 rows and result i goes to grid row i + 1.
    disp_box->SetRows(n + 1);
    for (int r = 0; r <= n; ++r)
        disp_box->SetRowHeight(r, 330);
    for (int32_t i = 0; i < n; ++i) {
        disp_box->SetTextMatrix(i + 1, 0, QStringLiteral("  ") + RowDrivers[i]);
        disp_box->SetTextMatrix(i + 1, 1, LapsCell(RowLaps[i]));
    }
    FitGridToTexts(disp_box, 120, true);
    // 15.
    ShowSettingValue(Drivername, DriverFilter);
    class_name->setText(CurrentClassName);
    startname->setText(RangeStartDate);
    stopname->setText(RangeEndDate);
    // A driver filter its frame still shortens widens the frame, and the finals frame
    // below with it, into the blank beside the grid.
    WidenFrameForValue(Drivername, DriverFilter, {finals.frame});
    finals.FillBoxes();
}

void disp_laps::Print_league_Click()
{
    RunPrintMenu(this, {{"All Results", [this] { Print_all_Click(); }},
                        {"Best Lap Certificate", [this] { Print_first_Click(); }}});
}

void disp_laps::Print_all_Click()
{
    // The printout is built at the click, from the shared rows and settings as they stand then.
    PrintListJob(LapsPrintout(), this);
}

void disp_laps::Print_first_Click()
{
    // LapsRowCount does not look at RowClasses, so that array needs its own test before element 0
    // is read. Without a leader or a class the click does nothing.
    if (LapsRowCount() < 1 || RowClasses.empty())
        return;
    PrintListCertificate(RowDrivers[0], LapsAchievement(), RowClasses[0], this);
}

void disp_laps::Exportbox_Click()
{
    // The name is made from the present number, which goes up only afterwards: a cancelled export
    // leaves the same name for the next one. At INT16_MAX the number stops rising and the last
    // name is used again.
    RunExport(QStringLiteral("laps%1.csv").arg(LapsExportNumber), LapsCsv, this);
    // The number counts the exports not cancelled in this run of the program.
    if (ExportCancelled != kTrue && LapsExportNumber < INT16_MAX)
        ++LapsExportNumber;
}

void disp_laps::Seq_Box_Click()
{
    finals.Generate(this);
}

void disp_laps::Exitbox_Click()
{
    accept();
}
