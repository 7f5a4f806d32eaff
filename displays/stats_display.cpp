/*
 * Turns the collected figures of one driver into texts and shows them in two grids or prints them
 * on one page. The raw figures are shared values that must be in place before the window is made;
 * WorkOutStatistics derives speed, handicap and rating from them. The row builders combine both,
 * padded for the grids and mostly plain for paper. The window does all this while it is
 * constructed and keeps the derived figures for printing, but the printout reads the shared values
 * again, so they must not change in between. Texts are filled in first and the layout is fitted to
 * them afterwards.
 */
#include "displays/stats_display.h"

#include "core/names_numbers.h"
#include "core/no_time.h"
#include "core/result_rows.h"
#include "core/rounding.h"
#include "core/shared.h"
#include "displays/display_common.h"
#include "displays/display_window.h"
#include "displays/list_printout.h"
#include "platform/controls.h"
#include "platform/grid.h"
#include "platform/print_surface.h"
#include "platform/screen.h"
#include "platform/twips.h"
#include "platform/window_support.h"
#include "track/window_place.h"

#include <QStyle>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <algorithm>
#include <limits>

namespace {

constexpr int kHelpContext = 37;

// Rounds instead of cutting the decimals off: 74.6 gives "75".
QString Whole(double v) { return QString::number(RoundToInt(v)); }
QString WholeOrNone(std::optional<double> v) { return v ? Whole(*v) : QStringLiteral("-"); }

// The class or car of the fastest lap: none without a best time.
QString FastestLapText(const QString& stored)
{
    // Without a best time the stored class or car is ignored, whatever text it still holds.
    return MaybeTime::FromStored(BestTime).IsTime() ? stored : QString();
}

// A time of the parameter grid: three blanks and its three decimals; blank for none.
QString GridTime(double stored)
{
    // Map formats only a real time; for none its result stays empty and value_or supplies the
    // blank text.
    return MaybeTime::FromStored(stored).Map([](double t) { return QStringLiteral("   ") + FormatDecimal(t, 3); }).value_or(QString());
}

PrintFont Font(double points, bool bold = false)
{
    PrintFont f;
    f.points = points;
    f.bold = bold;
    return f;
}

}  // namespace

// The blanks set the number off from the cell's edge in the grids; the print rows format their
// numbers without them.
QString PaddedCount(int32_t n)
{
    return QStringLiteral("   ") + QString::number(n);
}

namespace {

// The driver's best average and the field's fastest, as times.
MaybeTime DriverAverage() { return MaybeTime::FromStored(BestAverageTime); }
MaybeTime FieldFastest() { return MaybeTime::FromStored(MinimumFound); }

}  // namespace

// Places the driver's best average on a scale from MinimumFound, worth 100, to MaximumFound, worth
// 0. With 5.0 and 7.0 as the ends, an average of 5.5 lies a quarter of the way along, so the value
// is 75, shown as "75%" and "Very Good".
void RateDriver(DriverStatsFigures& f)
{
    f.PerformanceValue = 0;
    const std::optional<double> average = DriverAverage().Seconds();
    // Without an average, or without a field to compare it with, both texts become "-". The value
    // stays 0, so the texts alone tell a missing rating from a real 0.
    if (!average || FieldFastest().IsNone()) {
        f.PerformanceText = QStringLiteral("-");
        f.RatingText = QStringLiteral("-");
        return;
    }
    // This text stands when the field has no spread, for instance with a single average in it: the
    // division by d is skipped and the value reads "0%".
    f.RatingText = QStringLiteral("Undefined");
    const double d = MaximumFound - MinimumFound;
    if (d > 0) {
        f.PerformanceValue = 100 - (*average - MinimumFound) / d * 100;
        const double v = f.PerformanceValue;
        // The limits are exclusive, tested from the top and applied to the unrounded value: 80 is
        // "Very Good" and 80.4 "Excellent", though both show as "80%". Whatever is 20 or less,
        // negative values included, ends as "Beginner".
        f.RatingText = v > 99   ? QStringLiteral("Ace")
                       : v > 80 ? QStringLiteral("Excellent")
                       : v > 70 ? QStringLiteral("Very Good")
                       : v > 60 ? QStringLiteral("Good")
                       : v > 40 ? QStringLiteral("Average")
                       : v > 30 ? QStringLiteral("Poor")
                       : v > 20 ? QStringLiteral("Bad")
                                : QStringLiteral("Beginner");
    }
    f.PerformanceText = Whole(f.PerformanceValue) + QLatin1Char('%');
}

DriverStatsFigures WorkOutStatistics()
{
    DriverStatsFigures f;
    QString unit = QStringLiteral("MPH");
    // The length is converted once here, so one speed formula serves both units.
    double length = TrackLengthOfRecord;
    if (MetricUnits != 0) {
        unit = QStringLiteral("KPH");
        length = TrackLengthOfRecord * 1.6087;
    }
    // This caption, with its two leading blanks, remains when there is no speed to show; otherwise
    // it is replaced below.
    f.BestSpeedCaption = QStringLiteral("  Best Speed in ") + unit;
    const QString minutes = QString::number(StatsPeriodMinutes);
    f.MaxLapsCaption = QStringLiteral(" Max Laps in ") + minutes + QStringLiteral(" Mins");
    f.LeadLapsCaption = QStringLiteral(" Lead Laps in ") + minutes + QStringLiteral(" Mins");
    const std::optional<double> best = MaybeTime::FromStored(BestTime).Seconds();
    // The fastest lap's lane (its class and car likewise) only with a best time.
    const int lane = best ? int(RoundToInt(ReadNumber(BestTimeLane))) : 0;
    // Lanes count from 1 and the names from 0, so lane 3 takes LaneNames[2]. Any other number,
    // such as the 0 used without a best time, gives a blank instead of reading outside the table.
    f.FastestLaneName = lane >= 1 && lane <= 8 ? LaneNames[lane - 1] : QStringLiteral(" ");
    // The limit also keeps a zero or tiny time out of the division below.
    f.speedShown = best && *best > 0.1;
    if (f.speedShown) {
        // Length per second times 3600 is length per hour, and 1000 units of length count as one
        // unit of speed: a length of 20 in 5 s gives 20 / 5 * 3600 / 1000 = 14.4.
        f.BestSpeed = length / *best * 3600 / 1000;
        f.BestSpeedCaption = QStringLiteral("Best Speed in ") + unit;
    }
    // Ten laps at MaximumFound less ten at the driver's average: 7.0 and 5.5 give 70 - 55 = 15
    // seconds. MaximumFound is used only once the field is known to have a time.
    if (FieldFastest().IsTime())
        f.TenLapHandicap = DriverAverage().Map([](double average) { return MaximumFound * 10 - average * 10; });
    RateDriver(f);
    return f;
}

// Explains the blanks and dashes in the figures, in at most two lines. The second line follows the
// same two conditions as RateDriver, so a rating of "-" comes with its reason; a change to one
// needs the other. An empty result means there is nothing to explain, and the window then hides
// its label. The printout takes the same lines.
std::vector<QString> StatisticsNotes()
{
    // Laps among the driver's entries, none with a time fit to be a figure, or no lap.
    const QString why = StatsLapEntries > 0 ? NoSureLapText() : QStringLiteral("no lap timed");
    std::vector<QString> notes;
    if (MaybeTime::FromStored(BestTime).IsNone())
        notes.push_back(QStringLiteral("No best time or speed: ") + why);
    if (DriverAverage().IsNone())
        notes.push_back(QStringLiteral("No average time, handicap or rating: ") + why);
    else if (FieldFastest().IsNone())
        notes.push_back(QStringLiteral("No handicap or rating: no average time in the field"));
    return notes;
}

// The heading and 16 parameters make the 17 rows disp_Stats_Load gives the grid, so a row added
// here needs that number raised as well. Without a speed its row is kept but left empty, which
// holds the count and the places of the rows below. An empty RowPoints counts as 0 points.
std::vector<std::pair<QString, QString>> StatisticsGridRows(const DriverStatsFigures& f)
{
    const QString three = QStringLiteral("   ");
    QString cls = FastestLapText(BestTimeClass);
    QString car = FastestLapText(BestTimeCar);
    return {
        {QStringLiteral(" Parameter"), QStringLiteral(" Value")},
        {QStringLiteral(" Overall League Points"), PaddedCount(RowPoints.empty() ? 0 : RowPoints[0])},
        {f.MaxLapsCaption, three + FormatDecimal(StatsMaxPeriodLaps, 0)},
        {f.LeadLapsCaption, PaddedCount(StatsMaxLeadLaps)},
        {QStringLiteral("  Overall Best Time"), GridTime(BestTime)},
        f.speedShown ? std::pair{f.BestSpeedCaption, three + FormatDecimal(f.BestSpeed, 1)}
                     : std::pair{QString(), QString()},
        {QStringLiteral("  Best Average Time"), GridTime(BestAverageTime)},
        {QStringLiteral("  Best Reaction Time"), GridTime(BestReactionTime)},
        {QStringLiteral("  Fastest Class"), QLatin1Char(' ') + ProperName(cls)},
        {QStringLiteral("  Fastest Car"), QLatin1Char(' ') + ProperName(car)},
        {QStringLiteral("  Fastest Lane"), QLatin1Char(' ') + f.FastestLaneName},
        {QStringLiteral("  Final Wins"), PaddedCount(FinalWins)},
        {QStringLiteral("  Total Wins"), PaddedCount(TotalWins)},
        {QStringLiteral("  No. of Non Finishes"), PaddedCount(NonFinishes)},
        {QStringLiteral("10 Lap Handicap Time"), QStringLiteral("  ") + WholeOrNone(f.TenLapHandicap)},
        {QStringLiteral("  Performance Value"), QStringLiteral("  ") + f.PerformanceText},
        {QStringLiteral("  Rating"), QLatin1Char(' ') + f.RatingText},
    };
}

// The heading and eight places fill the nine rows disp_Stats_Load sets. First place is TotalWins,
// the same figure the parameter grid shows as "Total Wins".
std::vector<std::pair<QString, QString>> PlacingsGridRows()
{
    return {
        {QStringLiteral(" Position"), QStringLiteral(" Placing Quantity")},
        {QStringLiteral(" First"), PaddedCount(TotalWins)},
        {QStringLiteral(" Second"), PaddedCount(SecondPlaces)},
        {QStringLiteral(" Third"), PaddedCount(ThirdPlaces)},
        {QStringLiteral(" Fourth"), PaddedCount(FourthPlaces)},
        {QStringLiteral(" Fifth"), PaddedCount(FifthPlaces)},
        {QStringLiteral(" Sixth"), PaddedCount(SixthPlaces)},
        {QStringLiteral(" Seventh"), PaddedCount(SeventhPlaces)},
        {QStringLiteral(" Eighth"), PaddedCount(EighthPlaces)},
    };
}

// On paper both grids become one list, so the second to eighth places stand among the other
// parameters. There is no heading row, since the printout has its own headings, and the maximum
// laps get two decimals where the grid shows none. The list has 22 rows, or 23 with a reaction
// time.
std::vector<std::pair<QString, QString>> StatisticsPrintRows(const DriverStatsFigures& f)
{
    std::vector<std::pair<QString, QString>> rows = {
        {QStringLiteral("Overall League Points"), QString::number(RowPoints.empty() ? 0 : RowPoints[0])},
        {f.MaxLapsCaption, FormatPattern(StatsMaxPeriodLaps, u"0.00")},
        {f.LeadLapsCaption, QString::number(StatsMaxLeadLaps)},
        {QStringLiteral("Overall Best Time"), TimeDecimal(MaybeTime::FromStored(BestTime), 3)},
        // No speed from none; a best time of 0.1 s or less keeps the speed of 0.0.
        {f.BestSpeedCaption,
         FigureDecimal(MaybeTime::FromStored(BestTime).Map([&](double) { return f.BestSpeed; }), 1)},
        {QStringLiteral("Best Average Time"), TimeDecimal(DriverAverage(), 3)},
    };
    // A missing reaction time drops its row here, where the grid keeps a blank one. As the row
    // belongs between the average and the class, the list is built in two parts around it.
    if (MaybeTime::FromStored(BestReactionTime).IsTime())
        rows.push_back({QStringLiteral("Best Reaction Time"), TimeDecimal(MaybeTime::FromStored(BestReactionTime), 3)});
    QString cls = FastestLapText(BestTimeClass);
    QString car = FastestLapText(BestTimeCar);
    const std::pair<QString, QString> rest[] = {
        {QStringLiteral("Fastest Class"), ProperName(cls)},
        {QStringLiteral("Fastest Car"), ProperName(car)},
        {QStringLiteral("Fastest Lane"), f.FastestLaneName},
        {QStringLiteral("Final Wins"), QString::number(FinalWins)},
        {QStringLiteral("Total Wins"), QString::number(TotalWins)},
        {QStringLiteral("Total Runner Up"), QString::number(SecondPlaces)},
        {QStringLiteral("Third Place Total"), QString::number(ThirdPlaces)},
        {QStringLiteral("Fourth Place Total"), QString::number(FourthPlaces)},
        {QStringLiteral("Fifth Place Total"), QString::number(FifthPlaces)},
        {QStringLiteral("Sixth Place Total"), QString::number(SixthPlaces)},
        {QStringLiteral("Seventh Place Total"), QString::number(SeventhPlaces)},
        {QStringLiteral("Eighth Place Total"), QString::number(EighthPlaces)},
        {QStringLiteral("Number of Non Finishes"), QString::number(NonFinishes)},
        {QStringLiteral("10 Lap Handicap Time"), WholeOrNone(f.TenLapHandicap)},
        {QStringLiteral("Performance Value"), f.PerformanceText},
        {QStringLiteral("Rating"), f.RatingText},
    };
    rows.insert(rows.end(), std::begin(rest), std::end(rest));
    return rows;
}

// The order of drawing matters: the page head sets ParameterBoxBottom, the driver's heading is
// placed from it, and the table comes after both.
void DrawStatistics(PrintSurface& p, const DriverStatsFigures& f)
{
    ListPrintout out = PortraitListPrintout(QStringLiteral("Sort printed on "), 3500);
    out.title = QStringLiteral("Lapvane Driver Statistics");
    out.titleX = 2500;
    out.boxBottom = 4500;
    out.labelX = 3300;
    out.valueX = 6000;
    out.parameters = {
        {QStringLiteral("Start Date"), RangeStartDate},
        {QStringLiteral("End Date"), RangeEndDate},
        {QStringLiteral("Driver"), DriverFilter},
        {QStringLiteral("Race Class"), CurrentClassName},
        {QStringLiteral("Heats"), HeatSelectText(HeatSelect)},
        {QStringLiteral("Handicap"), HandicapModeName(HandicapSelection)},
    };
    // The line about selected or excluded results appears only when such a count is set.
    if (SelectExcludeCount != 0)
        out.parameters.push_back(SelectExcludeLine());
    // The statistics list takes the table's place: headed by the driver instead of
    // "Sort Information", on one page.
    out.headings = {{3300, QStringLiteral("Parameter")}, {6100, QStringLiteral("Value")}};
    for (const auto& [label, value] : StatisticsPrintRows(f))
        out.rows.push_back({{3300, label}, {6100, value}});
    out.ruleLeft = 3000;
    out.ruleRight = 7500;
    // The outer rules match ruleLeft and ruleRight; the one at 5700 parts the labels at 3300 from
    // the values at 6100.
    out.verticalRules = {3000, 7500, 5700};
    // With the largest int as the first page's row count, the list never reaches a page break.
    out.firstPageRows = std::numeric_limits<int>::max();
    out.notes = StatisticsNotes();
    ListPrinter printer(p, out);
    printer.PrintPageHead();
    // Read from the printer after the head is drawn, not from out.boxBottom, so the heading goes
    // by the box edge the printer reports.
    const int boxBottom = printer.ParameterBoxBottom;
    p.SetFont(Font(16, true));
    p.Text(3500, boxBottom + 200, QStringLiteral("Statistics For "));
    ColumnText(p, 5500, boxBottom + 200, DriverFilter, p.PageWidth());
    printer.PrintResultTable();
}

// Prints the figures it is given instead of working them out anew, so speed, handicap and rating
// agree with the window.
bool PrintStatistics(const DriverStatsFigures& figures, QWidget* parent)
{
    return RunPrintJob(QStringLiteral("Driver Statistics"), PageOrientation::Portrait,
                       [&](PrintSurface& p) { DrawStatistics(p, figures); }, parent);
}

// ---- The window ----

disp_Stats::disp_Stats(QWidget* parent) : QDialog(parent)
{
    setObjectName("disp_Stats");
    setWindowTitle("Display Driver's Statistics");
    // With CustomizeWindowHint only the hints listed here apply, so the title bar has a close
    // button but none to minimise or maximise.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    QFont font12(QStringLiteral("Times New Roman"));
    SetFontPoints(font12, 12);
    setFont(font12);
    // disp_Stats_Load subtracts this same size, 9210 by 7290, from the screen's to find the spare
    // room, so the two places must change together.
    setFixedSize(TwipsToPixels(9210), TwipsToPixels(7290));

    Label2 = MakeNamedLabel(this, "Label2", QStringLiteral("Driver Statistics"), 1080, 120, 2500, 330);
    Disp_box = new Grid(this);
    Disp_box->setObjectName("Disp_box");
    SetGridBorder(Disp_box);
    PlaceTwips(Disp_box, 240, 480, 3495, 5630);
    Frame1 = new QGroupBox(QStringLiteral("Input Sort Settings"), this);
    Frame1->setObjectName("Frame1");
    QFont small = font();
    SetFontPoints(small, 9.75);
    Frame1->setFont(small);
    PlaceTwips(Frame1, 5400, 120, 2295, 2295);
    // Makes one caption and value line of the frame, 255 twips below the one before: row 4 lies at
    // 300 + 4 * 255 = 1320. It returns the value label; the caption is handed back only on
    // request, which the exclusion line needs because loading may reword it.
    auto pair = [this](int row, const char* captionName, const QString& caption, const char* name,
                       const QString& text, QLabel** captionLabel = nullptr) {
        QLabel* c = MakeNamedLabel(Frame1, captionName, caption, 120, 300 + row * 255, 1100, 255);
        if (captionLabel)
            *captionLabel = c;
        return MakeNamedLabel(Frame1, name, text, 1250, 300 + row * 255, 1000, 255);
    };
    class_name = pair(0, "Label1", QStringLiteral("Class          = "), "class_name", QString());
    startname = pair(1, "start", QStringLiteral("Start Date  = "), "startname", QString());
    stopname = pair(2, "finish", QStringLiteral("Stop Date  = "), "stopname", QString());
    heatname = pair(3, "heatsel", QStringLiteral("Heats         ="), "heatname", QString());
    Exclude_value = pair(4, "Exclude_lable", QStringLiteral("Exclude      ="), "Exclude_value",
                         QStringLiteral("None"), &Exclude_lable);
    MakeNamedLabel(Frame1, "Label7", QStringLiteral("Handicap Settings"), 120, 300 + 5 * 255, 2000, 255);
    Hand_label = MakeNamedLabel(Frame1, "Hand_label", QStringLiteral("Select All"), 120, 300 + 6 * 255, 2000, 255);
    Pos_box = new Grid(this);
    Pos_box->setObjectName("Pos_box");
    SetGridBorder(Pos_box);
    PlaceTwips(Pos_box, 5400, 2640, 3375, 2985);
    notesLabel = MakeNamedLabel(this, "notesLabel", QString(), 240, 6170, 4900, 500);
    notesLabel->setFont(small);
    notesLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Hidden until ShowNotes has text for it. While hidden it does not count as a neighbour in
    // RoomRightOf, so it cannot narrow the grids.
    notesLabel->hide();
    Print_league = MakeCommandButton(this, "Print_league", QStringLiteral("&Print"),
                                     QStringLiteral("Print the Statistics"), 5400, 5880, 1215, 495);
    Exitbox = MakeCommandButton(this, "Exitbox", QStringLiteral("&Exit"), QString(), 5400, 6600, 1215, 495);
    Exitbox->setDefault(true);
    connect(Print_league, &QPushButton::clicked, this, &disp_Stats::Print_league_Click);
    connect(Exitbox, &QPushButton::clicked, this, &disp_Stats::Exitbox_Click);
    InstallHoverBold(this);
    InstallFunctionKeys(this, kHelpContext);
    // Loading moves and fills the controls above, so it has to come after they are made.
    disp_Stats_Load();
}

void disp_Stats::disp_Stats_Load()
{
    if (ScreenAtLeast1024 == kTrue) {
        const QSize screen = FillScreenWithFrame(this);
        // The room beyond the design size, in twips. A screen of 15360 by 11520 gives dw 6150 and
        // dh 2115; the frame and buttons then move 6150 right and 4230 down, less the height of
        // one button.
        const int dw = screen.width() - 9210;
        const int dh = int(RoundToInt((screen.height() - 7290) / 2.0));
        const int down = 2 * dh - PixelsToTwips(Exitbox->height());
        ShiftTwips(Exitbox, dw, down);
        ShiftTwips(Print_league, dw, down);
        ShiftTwips(Frame1, dw, down);
        ShiftTwips(Disp_box, 5000, 1000);
        ShiftTwips(Label2, 5000, 1000);
        // Has to follow the shift of Disp_box, since the placings grid takes its position and
        // width from where that grid now stands.
        Pos_box->setGeometry(Disp_box->x(), Disp_box->y() + Disp_box->height() + TwipsToPixels(100),
                             Disp_box->width(), Pos_box->height());
    } else {
        CentreOnScreen(this);
    }
    // The figures are kept in the window: the grid rows below and a later printout both use them.
    figures = WorkOutStatistics();
    Hand_label->setText(HandicapModeName(HandicapSelection));
    setWindowTitle(QStringLiteral("Display Drivers Statistics for ") + DriverFilter);
    // Comes after the frame has been moved, because the room for a long name is measured from
    // where the frame stands.
    ShowClassName();
    startname->setText(RangeStartDate);
    stopname->setText(RangeEndDate);
    const QString heats = HeatSelectText(HeatSelect);
    if (!heats.isEmpty())
        heatname->setText(heats);
    // Without a count, the caption and the "None" set by the constructor stay.
    if (SelectExcludeCount != 0) {
        Exclude_lable->setText(SelectBestMode != 0 ? QStringLiteral("Select Best =")
                                                   : QStringLiteral("Exclude Worst ="));
        Exclude_value->setText(QString::number(SelectExcludeCount));
    }

    const QFont& f = font();
    Disp_box->setFont(f);
    Disp_box->SetCols(2);
    Disp_box->SetRows(17);
    Disp_box->SetFixedRows(1);
    Disp_box->SetFixedCols(1);
    // Only a starting width from a sample text; FitGrids refits the columns once the texts are in.
    Disp_box->SetColWidth(0, TemplateWidth(f, QStringLiteral(" Overall Average Time   ")));
    Disp_box->SetColWidth(1, TemplateWidth(f, QStringLiteral(" Parameter Value")));
    const auto rows = StatisticsGridRows(figures);
    for (int r = 0; r < int(rows.size()); ++r) {
        Disp_box->SetTextMatrix(r, 0, rows[r].first);
        Disp_box->SetTextMatrix(r, 1, rows[r].second);
    }

    Pos_box->setFont(f);
    Pos_box->SetCols(2);
    Pos_box->SetRows(9);
    Pos_box->SetFixedRows(1);
    Pos_box->SetFixedCols(1);
    int col0 = TemplateWidth(f, QStringLiteral(" Position   "));
    if (FullScreenLayout == kTrue)
        col0 += TemplateWidth(f, QStringLiteral("Extra     ")) - PixelsToTwips(2);
    Pos_box->SetColWidth(0, col0);
    Pos_box->SetColWidth(1, TemplateWidth(f, QStringLiteral(" Placing Quantity  ")));
    const auto places = PlacingsGridRows();
    for (int r = 0; r < int(places.size()); ++r) {
        Pos_box->SetTextMatrix(r, 0, places[r].first);
        Pos_box->SetTextMatrix(r, 1, places[r].second);
    }
    // The grids must have their final size before the notes are placed, since ShowNotes positions
    // its label by their edges.
    FitGrids();
    ShowNotes();
}

void disp_Stats::ShowNotes()
{
    const std::vector<QString> notes = StatisticsNotes();
    notesLabel->setVisible(!notes.empty());
    if (notes.empty())
        return;
    notesLabel->setText(QStringList(notes.begin(), notes.end()).join(QLatin1Char('\n')));
    // Under the parameter grid, or under the placings grid where that lies below it;
    // where the window has no room left below, beside the parameter grid at its top.
    const bool placingsBelow = Pos_box->y() >= Disp_box->y() + Disp_box->height();
    // The notes go under whichever grid ends lower in the column of the parameter grid.
    const QWidget* above = placingsBelow ? Pos_box : Disp_box;
    const int gap = TwipsToPixels(60);
    // One text line for each note, plus 4 spare pixels.
    const int lines = QFontMetrics(notesLabel->font()).lineSpacing() * int(notes.size()) + 4;
    QPoint at(above->x(), above->y() + above->height() + gap);
    if (at.y() + lines > height() - gap)
        at = QPoint(Disp_box->x() + Disp_box->width() + TwipsToPixels(120), Disp_box->y());
    // The width of 1 is provisional: RoomRightOf needs the label's final position and height to
    // find its neighbours, but not its width. The next line then widens it to the room found, and
    // to no less than 1.
    notesLabel->setGeometry(at.x(), at.y(), 1, lines);
    notesLabel->resize(std::max(RoomRightOf(notesLabel) - at.x(), 1), lines);
}

// Returns an x coordinate, not a width, so callers subtract the control's left edge. At 15 twips a
// pixel, the unmoved parameter grid starts at 16 and the settings frame beside it at 360; with a
// margin of 8 the result is 352, which leaves the grid 336 pixels.
int disp_Stats::RoomRightOf(const QWidget* grid) const
{
    // Up to the window's margin, or a margin short of the first control beside the grid.
    const int margin = TwipsToPixels(120);
    int right = width() - margin;
    // Only controls that start further right and share some height with the given one limit it.
    // isVisibleTo is used because the window itself is not yet shown during loading, when
    // isVisible would be false for every control.
    for (const QWidget* w : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (w != grid && w->isVisibleTo(this) && w->x() > grid->x() && w->y() < grid->y() + grid->height() &&
            w->y() + w->height() > grid->y())
            right = std::min(right, w->x() - margin);
    return right;
}

void disp_Stats::ShowClassName()
{
    const QFontMetrics metrics(class_name->font());
    // The label is a child of the frame, so its x plus the text width, with 8 pixels to spare, is
    // directly the frame width needed. The frame is widened only for a name that does not fit, and
    // no further than the room beside it.
    const int need = class_name->x() + metrics.size(Qt::TextSingleLine, CurrentClassName).width() + 8;
    if (need > Frame1->width())
        Frame1->resize(std::min(need, RoomRightOf(Frame1) - Frame1->x()), Frame1->height());
    ShowSettingValue(class_name, CurrentClassName);
}

void disp_Stats::FitGrids()
{
    // Each row as high as its letters need, descenders included (a grid whose rows then
    // outgrow it scrolls); each column as wide as its headings, names and values; each
    // grid as wide as its columns and its scroll bar, growing right into the room beside
    // it. Where that room is too short, the columns give up the blank room beside their
    // texts, then the value column the rest: a value it then cuts ends in an ellipsis
    // and shows whole under the pointer.
    for (Grid* grid : {Disp_box, Pos_box}) {
        // This relies on Disp_box coming first in the loop, so that its width is already final.
        if (grid == Pos_box && ScreenAtLeast1024 == kTrue)
            Pos_box->resize(Disp_box->width(), Pos_box->height());  // under it, as wide
        for (int r = 0; r < grid->Rows(); ++r)
            grid->FitRowHeight(r);
        for (int c = 0; c < grid->Cols(); ++c)
            grid->FitColWidth(c);
        // The scroll bar's width is set aside whenever the policy allows one, even if it is not
        // showing, so that its appearance does not cover the columns.
        int pixels = 2 * grid->frameWidth();
        if (grid->verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff)
            pixels += style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, grid);
        for (int c = 0; c < grid->Cols(); ++c)
            pixels += TwipsToPixels(grid->ColWidth(c)) + 1;
        const int room = RoomRightOf(grid) - grid->x();
        if (pixels > room) {
            // Narrowing may yield less than was asked, so the gain is measured from the columns.
            // With 400 pixels needed and room for 336, texts that give up 40 leave 360, and the
            // last column gives the remaining 24.
            const int before = grid->ColsWidthPixels();
            NarrowColumnsToTexts(grid, pixels - room);
            pixels -= before - grid->ColsWidthPixels();
        }
        if (pixels > room) {
            const int last = grid->Cols() - 1;
            grid->SetColWidth(last, grid->ColWidth(last) - PixelsToTwips(pixels - room));
            pixels = room;
        }
        // A grid is only ever widened here; one with width to spare keeps it.
        if (pixels > grid->width())
            grid->resize(pixels, grid->height());
    }
}

void disp_Stats::Print_league_Click()
{
    // Uses the figures worked out on loading; the other values are read from the shared state at
    // this moment.
    PrintStatistics(figures, this);
}

void disp_Stats::Exitbox_Click()
{
    accept();
}
