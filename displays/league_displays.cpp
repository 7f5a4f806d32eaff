/*
 * Shows, prints and exports league points for drivers, classes and teams. The three lists share
 * RowPoints and pair it with a name array of their own, so the points must belong to the list
 * being opened, and ordering one list rearranges the points for the others. LeagueDisplay supplies
 * the frame, labels and grid. Each derived constructor adds its buttons and ends with a load
 * method that lays out the grid, writes the filter texts, orders the arrays and fills the rows.
 * Printouts, CSV texts and certificates read the arrays, not the grid, and rely on that order.
 */
#include "displays/league_displays.h"

#include "core/lists.h"
#include "core/names_numbers.h"
#include "core/race_shared.h"
#include "core/result_rows.h"
#include "core/selection_order.h"
#include "core/shared.h"
#include "displays/certificate.h"
#include "displays/display_common.h"
#include "displays/display_window.h"
#include "displays/final_generation.h"
#include "platform/controls.h"
#include "platform/grid.h"
#include "platform/popup_menu.h"
#include "platform/twips.h"
#include "platform/window_support.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <algorithm>
#include <utility>

namespace {

// The rows of a league list that exist in its arrays.
int Bounded(int count, std::initializer_list<size_t> sizes)
{
    // A negative count becomes 0, and the smallest array sets the limit: a count of 12 with sizes
    // 50 and 9 gives 9, so loops up to the result stay inside each array passed.
    int n = std::max(count, 0);
    for (size_t s : sizes)
        n = std::min<int>(n, int(s));
    return n;
}

// Sorts in place, most points first. The points, the names and, unless it is null, the second
// array move together, so an entry keeps its own points. The swaps do not check their indexes:
// count must not exceed the size of any array involved, which is why callers take it from
// DriverRows, ClassRows or TeamRows.
template <typename Names>
void OrderByPoints(int count, Names& names, std::vector<QString>* second)
{
    SelectionOrder(
        0, count, count, [](int a, int b) { return RowPoints[a] > RowPoints[b]; },
        [&](int a, int b) {
            std::swap(RowPoints[a], RowPoints[b]);
            std::swap(names[a], names[b]);
            if (second)
                std::swap((*second)[a], (*second)[b]);
        });
}

// RowCars limits the driver rows too, because the driver order swaps it along and the team view of
// disp_points reads it.
int DriverRows() { return Bounded(RowCount, {RowPoints.size(), RowDrivers.size(), RowCars.size()}); }
// Classes and teams have row counts of their own, yet both are bounded by the same RowPoints.
int ClassRows() { return Bounded(ClassRowCount, {RowPoints.size(), RowClasses.size()}); }
int TeamRows() { return Bounded(TeamRowCount, {RowPoints.size(), RowCars.size()}); }

// The rows and the frame values the three lists share.
ListPrintout LeagueFrame(const QString& printedOn = QStringLiteral("View Printed on "))
{
    // These are starting values. The callers set their titles and headings on top and may replace
    // a value, as PointsPrintout does with both rows-per-page figures.
    ListPrintout out = PortraitListPrintout(printedOn);
    out.labelX = 3700;
    out.valueX = 5900;
    out.ruleLeft = 3500;
    out.ruleRight = 7000;
    out.verticalRules = {3500, 5200, 7000};
    out.firstPageRows = 27;
    out.rowsPerPage = 45;
    return out;
}

// Reads names[i] and RowPoints[i] unchecked, so count has to come from the row function that
// belongs to this name array. The points get a position worked out from their value, while the
// names share a fixed one.
void AddPointRows(ListPrintout& out, const std::vector<QString>& names, int count)
{
    for (int i = 0; i < count; ++i)
        out.rows.push_back({{3700, names[i]}, {PointsX(RowPoints[i]), QString::number(RowPoints[i])}});
}

// A null heading leaves the heading line out, so a list without rows then gives an empty text. The
// heading has to arrive as finished CSV, quotes included, since only the names go through CsvText.
// Each line ends in CR LF, the last one too.
QByteArray PointsLines(const char* heading, const std::vector<QString>& names, int count)
{
    QString text;
    if (heading)
        text += QString::fromLatin1(heading) + QStringLiteral("\r\n");
    for (int i = 0; i < count; ++i)
        text += CsvText(names[i]) + QLatin1Char(',') + QString::number(RowPoints[i]) + QStringLiteral("\r\n");
    return text.toUtf8();
}

}  // namespace

// The cars travel with the drivers, so that ShowTeamRows can put each driver's car beside the
// right points.
void OrderRowsByPoints()
{
    OrderByPoints(DriverRows(), RowDrivers, &RowCars);
}

void OrderClassRows()
{
    OrderByPoints(ClassRows(), RowClasses, nullptr);
}

// Here RowCars is the name array itself. RowDrivers is not moved along, so after this its entries
// need not match the points any more.
void OrderTeamRows()
{
    OrderByPoints(TeamRows(), RowCars, nullptr);
}

ListPrintout PointsPrintout()
{
    ListPrintout out = LeagueFrame();
    out.jobName = QStringLiteral("League Table");
    out.title = QStringLiteral("Lapvane Offline League Table");
    out.titleX = 1700;
    out.boxBottom = 5000;
    out.parameters = {
        {QStringLiteral("Start Date"), RangeStartDate},
        {QStringLiteral("End Date"), RangeEndDate},
        {QStringLiteral("Driver"), DriverFilter},
        {QStringLiteral("Race Class"), CurrentClassName},
        {QStringLiteral("Heats"), HeatSelectText(HeatSelect)},
        {QStringLiteral("Seq Number"), NumberOrAll(SelectedSequenceNumber)},
        {QStringLiteral("Heat Number"), NumberOrAll(HeatNumber)},
        {QStringLiteral("Handicap"), HandicapModeName(HandicapSelection)},
    };
    // A count or lane of 0 means that the filter is not set, and its line is then left out rather
    // than printed as 0.
    if (SelectExcludeCount != 0)
        out.parameters.push_back(SelectExcludeLine());
    if (LaneFilter != 0)
        out.parameters.push_back(LaneLine());
    out.headings = {{3800, QStringLiteral("Driver")}, {5600, QStringLiteral("Race Points")}};
    // Replaces the 27 and 45 rows set by LeagueFrame.
    out.firstPageRows = 18;
    out.rowsPerPage = 28;
    AddPointRows(out, RowDrivers, DriverRows());
    return out;
}

// Has no Race Class parameter, unlike the other two printouts, because here the classes are the
// rows.
ListPrintout ClassesPrintout()
{
    ListPrintout out = LeagueFrame(QStringLiteral("Sort printed on "));
    out.jobName = QStringLiteral("Drivers League Sort");
    out.title = QStringLiteral("Lapvane Offline Drivers League Sort");
    out.titleX = 1000;
    out.boxBottom = 4500;
    out.parameters = {
        {QStringLiteral("Start Date"), RangeStartDate},
        {QStringLiteral("End Date"), RangeEndDate},
        {QStringLiteral("Driver"), DriverFilter, 0, true},
        {QStringLiteral("Heats"), HeatSelectText(HeatSelect)},
        {QStringLiteral("Seq Number"), NumberOrAll(SelectedSequenceNumber)},
        {QStringLiteral("Heat Number"), NumberOrAll(HeatNumber)},
        {QStringLiteral("Handicap"), HandicapModeName(HandicapSelection)},
    };
    if (SelectExcludeCount != 0)
        out.parameters.push_back(SelectExcludeLine());
    if (LaneFilter != 0)
        out.parameters.push_back(LaneLine());
    out.headings = {{3800, QStringLiteral("Class")}, {5600, QStringLiteral("Race Points")}};
    out.pageNumberPoints = 12;
    AddPointRows(out, RowClasses, ClassRows());
    return out;
}

ListPrintout TeamsPrintout()
{
    ListPrintout out = LeagueFrame();
    out.jobName = QStringLiteral("Constructors League Table");
    out.title = QStringLiteral("Lapvane Constructor's League Table");
    out.titleX = 1700;
    out.boxBottom = 5500;
    out.parameters = {
        {QStringLiteral("Start Date"), RangeStartDate},
        {QStringLiteral("End Date"), RangeEndDate},
        {QStringLiteral("Car/Team"), CarFilter},
        {QStringLiteral("Race Class"), CurrentClassName},
        {QStringLiteral("Seq Number"), NumberOrAll(SelectedSequenceNumber)},
        {QStringLiteral("Heat Number"), NumberOrAll(HeatNumber)},
        {QStringLiteral("Heats"), HeatSelectText(HeatSelect)},
    };
    // The optional lines are placed by the order of these calls: the lane comes before the
    // handicap and the select or exclude line after it, whereas the other two printouts have both
    // after the handicap.
    if (LaneFilter != 0)
        out.parameters.push_back(LaneLine());
    out.parameters.push_back({QStringLiteral("Handicap"), HandicapModeName(HandicapSelection)});
    if (SelectExcludeCount != 0)
        out.parameters.push_back(SelectExcludeLine());
    out.headings = {{3700, QStringLiteral("Car/Team")}, {5600, QStringLiteral("Race Points")}};
    out.verticalRules = {3500, 7000, 5200};
    AddPointRows(out, RowCars, TeamRows());
    return out;
}

QByteArray PointsCsv()
{
    return PointsLines("\"Drivers\",\"Points\"", RowDrivers, DriverRows());
}

// The one export of the three without a heading line: the null makes PointsLines start with the
// first row.
QByteArray ClassesCsv()
{
    return PointsLines(nullptr, RowClasses, ClassRows());
}

QByteArray TeamsCsv()
{
    return PointsLines("\"Cars/Teams\",\"Points\"", RowCars, TeamRows());
}

// ---- The windows ----

LeagueDisplay::LeagueDisplay(const char* name, const QString& caption, int designWidth,
                             int designHeight, QWidget* parent)
    : QDialog(parent), designWidth_(designWidth), designHeight_(designHeight)
{
    setObjectName(name);
    setWindowTitle(caption);
    // Qt::CustomizeWindowHint turns off the default title bar hints, so just the title and the
    // close button named here are asked for.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    QFont f(QStringLiteral("Times New Roman"));
    SetFontPoints(f, 12);
    setFont(f);
    // The design size is in twips, while Qt wants pixels. The twips are also kept in the members,
    // as LayoutAndGrid needs them again.
    setFixedSize(TwipsToPixels(designWidth), TwipsToPixels(designHeight));
    disp_box = new Grid(this);
    disp_box->setObjectName("disp_box");
    SetGridBorder(disp_box);
    disp_box->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);  // the columns fit
    PlaceTwips(disp_box, 120, 120, 3600, 4980);
    // Gets no place here. Each derived constructor has to place Frame1 before its first AddPair,
    // which takes the width of the value labels from the frame.
    Frame1 = new QGroupBox(QStringLiteral("Input Sort Settings"), this);
    Frame1->setObjectName("Frame1");
    QFont frameFont = font();
    SetFontPoints(frameFont, 9.75);
    Frame1->setFont(frameFont);
}

// Row 0 lies at 300 and each further row 255 lower, so row 3 is at 1065. The value starts at 1300
// and gets the frame's width less 1400, but at least 300: about 1795 in a frame of 3195 twips.
// Returns the value's label; the caption's is handed back only to a caller that passes a pointer
// for it.
QLabel* LeagueDisplay::AddPair(int row, const QString& caption, const char* valueName,
                               const QString& text, QLabel** captionLabel)
{
    const int top = 300 + row * 255;
    const int width = PixelsToTwips(Frame1->width());
    QLabel* c = MakeNamedLabel(Frame1, "", caption, 120, top, 1150, 255);
    if (captionLabel)
        *captionLabel = c;
    return MakeNamedLabel(Frame1, valueName, text, 1300, top, std::max(300, width - 1400), 255);
}

// Takes up nine rows from the given one: seven pairs and the two lines of the handicap setting.
// Started at row 2, as in disp_points, it fills rows 2 to 10. It creates the labels that
// ShowFilterLabels writes to, so it has to run before that.
void LeagueDisplay::AddSummaryPairs(int row, const SummaryTexts& texts)
{
    startname = AddPair(row, QStringLiteral("Start Date  = "), "startname", texts.dateText);
    stopname = AddPair(row + 1, QStringLiteral("Stop Date  = "), "stopname", texts.dateText);
    heatname = AddPair(row + 2, QStringLiteral("Heats         ="), "heatname", texts.heatText);
    Exclude_value = AddPair(row + 3, QStringLiteral("Exclude      ="), "Exclude_value", QStringLiteral("None"),
                            &Exclude_lable);
    Exclude_lable->setObjectName("Exclude_lable");
    seqbox = AddPair(row + 4, texts.seqCaption, "seqbox", texts.seqText);
    Heatbox = AddPair(row + 5, QStringLiteral("Heat No.   ="), "Heatbox", QStringLiteral("All"));
    Labeltrk = AddPair(row + 6, QStringLiteral("Lane         ="), "Labeltrk", QStringLiteral("All"));
    AddHandicapPair(row + 7);
}

void LeagueDisplay::AddHandicapPair(int row)
{
    const int width = PixelsToTwips(Frame1->width());
    MakeNamedLabel(Frame1, "Label7", QStringLiteral("Handicap Settings"), 120, 300 + row * 255, width - 240, 255);
    Hand_label = MakeNamedLabel(Frame1, "Hand_label", QStringLiteral("Select All"), 120,
                                300 + (row + 1) * 255, width - 240, 255);
}

// The lists hold plain pointers to the widgets to be moved, so the buttons and frames must exist
// before this is called. Only the heading and a first row are prepared; the names and points come
// later from FillNameRows.
void LeagueDisplay::LayoutAndGrid(const std::vector<QWidget*>& movedRight,
                                  const std::vector<QWidget*>& movedDown, QPushButton* exitButton,
                                  int rows, const QString& heading0)
{
    // Comes first, because its result is needed by FitLeagueGrid below and the grid's place is
    // read back after it.
    const int shown = LayoutLeagueDisplay(this, designWidth_, designHeight_, movedRight, movedDown,
                                          PixelsToTwips(exitButton->height()), disp_box);
    QFont gridFont = font();
    SetFontPoints(gridFont, 12);
    disp_box->setFont(gridFont);
    disp_box->SetCols(2);
    // Two rows are provisional; FillNameRows sets the real number.
    disp_box->SetRows(2);
    disp_box->SetFixedRows(1);
    disp_box->SetFixedCols(0);
    disp_box->SetLeftCol(0);
    const int w0 = TemplateWidth(font(), QStringLiteral("T.Brenolix      "));
    const int w1 = TemplateWidth(font(), QStringLiteral("Second        "));
    disp_box->SetColWidth(0, w0);
    disp_box->SetColWidth(1, w1);
    // Changes the width only: the place and the height are read back from the grid and turned into
    // twips again, since PlaceTwips sets all four.
    PlaceTwips(disp_box, PixelsToTwips(disp_box->x()), PixelsToTwips(disp_box->y()), w0 + w1 + 60,
               disp_box->height() * kTwipsPerPixel);
    FitLeagueGrid(disp_box, rows, shown);
    disp_box->SetTextMatrix(0, 0, heading0);
    disp_box->SetTextMatrix(0, 1, QStringLiteral("  Points"));
}

// Writes the settings that are in force and leaves the other labels with the texts from
// AddSummaryPairs, such as "None" for the exclusion. The two dates are written in any case, even
// when they are empty.
void LeagueDisplay::ShowFilterLabels()
{
    if (SelectedSequenceNumber > 0)
        seqbox->setText(QString::number(SelectedSequenceNumber));
    if (HeatNumber > 0)
        Heatbox->setText(QString::number(HeatNumber));
    Hand_label->setText(HandicapModeName(HandicapSelection));
    if (SelectExcludeCount != 0) {
        Exclude_lable->setText(SelectBestMode != 0 ? QStringLiteral("Select Best =")
                                                   : QStringLiteral("Exclude Worst ="));
        Exclude_value->setText(QString::number(SelectExcludeCount));
    }
    // A lane outside 1 to 14 leaves "All" standing.
    if (LaneFilter >= 1 && LaneFilter <= 14)
        Labeltrk->setText(LaneFilterText(LaneFilter, false));
    startname->setText(RangeStartDate);
    stopname->setText(RangeEndDate);
    // No heat choice to name: the label keeps its own text.
    const QString heats = HeatSelectText(HeatSelect);
    if (!heats.isEmpty())
        heatname->setText(heats);
}

// The chosen action runs before this returns, so callers can pass lambdas made on the spot
// although they are taken by reference.
void LeagueDisplay::PopUpPrintMenu(const QString& certificateCaption, const std::function<void()>& all,
                                   const std::function<void()>& certificate)
{
    PopupMenuRequest menu;
    menu.menuName = QStringLiteral("Print_menu");
    menu.entries = {PopupEntry{QStringLiteral("All Results")}, PopupEntry{certificateCaption}};
    // The result is compared with the entry's place in the list, counted from 0. Any other value
    // runs neither action.
    const int chosen = ShowPopupMenu(menu, this);
    if (chosen == 0)
        all();
    else if (chosen == 1)
        certificate();
}

// Element 0 is the leader only after the list has been ordered, which the load methods see to.
// With no names at all the certificate is still requested, with an empty name.
void LeagueDisplay::PrintLeaderCertificate(const std::vector<QString>& names, const QString& achievement)
{
    QString name = names.empty() ? QString() : names[0];
    QString text = achievement;
    PrintCertificate(name, text, CurrentClassName, PrintDateNow(), this);
}

// Copies the arrays into the grid as they stand, so ordering has to come first and a later swap
// does not show until this runs again. Grid row r holds element r - 1, because row 0 is the
// heading. Neither names nor RowPoints is checked against rows.
void LeagueDisplay::FillNameRows(const std::vector<QString>& names, int rows)
{
    disp_box->SetRows(rows + 1);
    for (int r = 0; r <= rows; ++r)
        disp_box->SetRowHeight(r, 330);
    for (int r = 1; r <= rows; ++r) {
        disp_box->SetTextMatrix(r, 0, QStringLiteral("  ") + names[r - 1]);
        disp_box->SetTextMatrix(r, 1, PaddedPoints(RowPoints[r - 1]));
    }
    FitGridToTexts(disp_box, 120, true);
}


// ---- disp_points ----

disp_points::disp_points(QWidget* parent)
    : LeagueDisplay("disp_points", QStringLiteral("Display League Points"), 6615, 5880, parent)
{
    PlaceTwips(Frame1, 3300, 60, 3195, 3420);
    Drivername = AddPair(0, QStringLiteral("Driver        ="), "Drivername", QString());
    class_name = AddPair(1, QStringLiteral("Class          = "), "class_name", QString());
    // Driver and class take rows 0 and 1. The dates start empty because ShowFilterLabels sets them
    // during the load.
    AddSummaryPairs(2, {QStringLiteral("Seq no.     ="), QStringLiteral(" All"), QString(), QString()});

    FinalsFrame = new QGroupBox(QStringLiteral("Finals Setup"), this);
    FinalsFrame->setObjectName("FinalsFrame");
    FinalsFrame->setFont(Frame1->font());
    PlaceTwips(FinalsFrame, 3300, 3540, 3195, 1400);
    MakeNamedLabel(FinalsFrame, "Label10", QStringLiteral("No. of Heats"), 120, 300, 1200, 285);
    ht_box = new QComboBox(FinalsFrame);
    ht_box->setObjectName("ht_box");
    ht_box->setEditable(true);
    ht_box->setToolTip(QStringLiteral("Specify number of Heats for the final"));
    PlaceTwips(ht_box, 1400, 280, 1200, 330);
    MakeNamedLabel(FinalsFrame, "Label11", QStringLiteral("Offset"), 120, 680, 1200, 285);
    OF_box = new QComboBox(FinalsFrame);
    OF_box->setObjectName("OF_box");
    OF_box->setEditable(true);
    OF_box->setToolTip(QStringLiteral("Specify  Offset from Best"));
    PlaceTwips(OF_box, 1400, 640, 1200, 330);
    Seq_Box = MakeCommandButton(FinalsFrame, "Seq_Box", QStringLiteral("&Generate"),
                                QStringLiteral("Generate Final  Sequence"), 600, 1000, 1300, 330);
    // Enter therefore starts the generation in this window, while the class and team windows make
    // their exit button the default.
    Seq_Box->setDefault(true);

    teamcom = MakeCommandButton(this, "teamcom", QStringLiteral("&Show Teams"),
                                QStringLiteral("Switch between Drivers and Teams"), 120, 5160, 1455, 495);
    Exportbox = MakeCommandButton(this, "Exportbox", QStringLiteral("E&xport"),
                                  QStringLiteral("Export to Spread Sheet"), 1695, 5160, 1215, 495);
    Print_league = MakeCommandButton(this, "Print_league", QStringLiteral("&Print"),
                                     QStringLiteral("Print sort values"), 3030, 5160, 1215, 495);
    exitbox = MakeCommandButton(this, "exitbox", QStringLiteral("&Exit"), QString(), 4365, 5160, 1215, 495);

    connect(teamcom, &QPushButton::clicked, this, &disp_points::teamcom_Click);
    connect(Exportbox, &QPushButton::clicked, this, &disp_points::Exportbox_Click);
    connect(Print_league, &QPushButton::clicked, this, &disp_points::Print_league_Click);
    connect(Seq_Box, &QPushButton::clicked, this, &disp_points::Seq_Box_Click);
    connect(exitbox, &QPushButton::clicked, this, &disp_points::exitbox_Click);
    InstallHoverBold(this);
    InstallFunctionKeys(this, 15);
    // Runs last, as it lays out and fills the widgets created above.
    disp_points_Load();
}

void disp_points::disp_points_Load()
{
    LayoutAndGrid({exitbox, Print_league, Exportbox, Frame1, FinalsFrame},
                  {exitbox, Print_league, Exportbox, teamcom, Frame1, FinalsFrame}, exitbox, DriverRows(),
                  QStringLiteral("  Driver"));
    // ShowTeams is shared and may still be set from elsewhere. Resetting it makes it agree with
    // the driver rows shown below and with the button's first text, "&Show Teams".
    ShowTeams = kFalse;
    ShowFilterLabels();
    // Has to come before ShowDriverRows, which copies the rows into the grid.
    OrderRowsByPoints();
    ShowDriverRows();
    ShowSettingValue(Drivername, DriverFilter);
    ShowSettingValue(class_name, CurrentClassName);
    FillNumberList(*ht_box, 20);
    FillNumberList(*OF_box, 10);
}

void disp_points::ShowDriverRows()
{
    disp_box->SetTextMatrix(0, 0, QStringLiteral("   Driver"));
    FillNameRows(RowDrivers, DriverRows());
}

// Shows the driver rows again with each driver's car as the name. Points are not added up by team,
// so a car shared by two drivers appears twice.
void disp_points::ShowTeamRows()
{
    disp_box->SetTextMatrix(0, 0, QStringLiteral("   Team"));
    FillNameRows(RowCars, DriverRows());
}

// The button's text names the view that the next click brings, so it changes together with
// ShowTeams and the rows. The arrays are left alone, and both views keep the same order.
void disp_points::teamcom_Click()
{
    if (ShowTeams == kFalse) {
        ShowTeams = kTrue;
        teamcom->setText(QStringLiteral("&Show Drivers"));
        ShowTeamRows();
    } else {
        ShowTeams = kFalse;
        teamcom->setText(QStringLiteral("&Show Teams"));
        ShowDriverRows();
    }
}

void disp_points::Print_league_Click()
{
    PopUpPrintMenu(QStringLiteral("First  Driver Certificate"), [this] { Print_all_Click(); },
                   [this] { Print_Driver_Click(); });
}

void disp_points::Print_all_Click()
{
    // Prints the drivers even while the team view is showing, since PointsPrintout reads
    // RowDrivers and does not ask ShowTeams.
    PrintListJob(PointsPrintout(), this);
}

void disp_points::Print_Driver_Click()
{
    // The leader after ordering, whichever view is shown.
    PrintLeaderCertificate(RowDrivers, QStringLiteral("is top of the League Table"));
}

void disp_points::Exportbox_Click()
{
    // PointsCsv is passed as a function, so its text is built only when RunExport calls it. It
    // lists the drivers whichever view is showing.
    RunExport(QStringLiteral("points.csv"), PointsCsv, this);
}

void disp_points::Seq_Box_Click()
{
    // Opens the same menu as FinalsSetup::Generate, but from this window's own two boxes and with
    // fixed captions.
    ShowGenerateMenu(QStringLiteral("Create from last Automatic Sequence"),
                     QStringLiteral("Create from last Menual Sequence"), ht_box->currentText(),
                     OF_box->currentText(), kPointsFinals, this);
}

void disp_points::exitbox_Click()
{
    accept();
}

// Escape switches between drivers and teams here. The early return matters: passed on, the key
// would reach QDialog, which closes the window on Escape. Other keys go on to the base class.
void disp_points::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        teamcom->click();
        return;
    }
    LeagueDisplay::keyPressEvent(event);
}

// ---- disp_league ----

disp_league::disp_league(QWidget* parent)
    : LeagueDisplay("disp_league", QStringLiteral("Display Driver's League Points"), 6135, 6120, parent)
{
    PlaceTwips(Frame1, 3300, 60, 2715, 3170);
    Drivername = AddPair(0, QStringLiteral("Driver        ="), "Drivername", QStringLiteral("driver"));
    // The start texts for the dates are replaced during the load, but "heat" gives way only to a
    // heats choice that has a text. There is no class pair in this window, so the summary begins
    // at row 1.
    AddSummaryPairs(1, {QStringLiteral("Seq No.      ="), QStringLiteral(" All"), QStringLiteral("date"),
                        QStringLiteral("heat")});

    Exportbox = MakeCommandButton(this, "Exportbox", QStringLiteral("E&xport"),
                                  QStringLiteral("Export to Spread Sheet"), 3300, 3600, 1215, 495);
    Print_league = MakeCommandButton(this, "Print_league", QStringLiteral("&Print"),
                                     QStringLiteral("Print the sorted data"), 3300, 4200, 1215, 495);
    Exitbox = MakeCommandButton(this, "Exitbox", QStringLiteral("&Exit"), QString(), 3300, 4800, 1215, 495);
    Exitbox->setDefault(true);
    connect(Exportbox, &QPushButton::clicked, this, &disp_league::Exportbox_Click);
    connect(Print_league, &QPushButton::clicked, this, &disp_league::Print_league_Click);
    connect(Exitbox, &QPushButton::clicked, this, &disp_league::Exitbox_Click);
    InstallHoverBold(this);
    InstallFunctionKeys(this, 17);
    disp_league_Load();
}

// The row count handed to LayoutAndGrid is taken before the ordering, which is sound because
// ordering only swaps elements.
void disp_league::disp_league_Load()
{
    LayoutAndGrid({Exitbox, Print_league, Exportbox, Frame1}, {Exitbox, Print_league, Exportbox, Frame1},
                  Exitbox, ClassRows(), QStringLiteral("  Classes"));
    ShowFilterLabels();
    OrderClassRows();
    FillNameRows(RowClasses, ClassRows());
    ShowSettingValue(Drivername, DriverFilter);
    // A driver filter its frame still shortens widens the frame into the blank beside the grid.
    WidenFrameForValue(Drivername, DriverFilter);
}

void disp_league::Print_league_Click()
{
    // Prints at once: there is no certificate for classes, so no menu is needed.
    PrintListJob(ClassesPrintout(), this);
}

void disp_league::Exportbox_Click()
{
    RunExport(QStringLiteral("classes.csv"), ClassesCsv, this);
}

void disp_league::Exitbox_Click()
{
    accept();
}

// ---- disp_cars ----

disp_cars::disp_cars(QWidget* parent)
    : LeagueDisplay("disp_cars", QStringLiteral("Constructors Points Display"), 6210, 6675, parent)
{
    PlaceTwips(Frame1, 3300, 60, 2790, 3420);
    carname = AddPair(0, QStringLiteral("Car/Team  ="), "carname", QString());
    class_name = AddPair(1, QStringLiteral("Class          = "), "class_name", QString());
    AddSummaryPairs(2, {QStringLiteral("Seq no.      ="), QStringLiteral("All"), QString(), QString()});

    Print_league = MakeCommandButton(this, "Print_league", QStringLiteral("&Print"),
                                     QStringLiteral("Print the Sorted Data"), 3300, 3840, 1215, 495);
    Exportbox = MakeCommandButton(this, "Exportbox", QStringLiteral("E&xport"),
                                  QStringLiteral("Export the Sorted Data to a Spread Sheet"), 3300, 4440, 1215, 495);
    Exitbox = MakeCommandButton(this, "Exitbox", QStringLiteral("&Exit"), QString(), 3300, 5040, 1215, 495);
    Exitbox->setDefault(true);
    connect(Print_league, &QPushButton::clicked, this, &disp_cars::Print_league_Click);
    connect(Exportbox, &QPushButton::clicked, this, &disp_cars::Exportbox_Click);
    connect(Exitbox, &QPushButton::clicked, this, &disp_cars::Exitbox_Click);
    InstallHoverBold(this);
    InstallFunctionKeys(this, 16);
    disp_cars_Load();
}

void disp_cars::disp_cars_Load()
{
    LayoutAndGrid({Exitbox, Print_league, Exportbox, Frame1}, {Exitbox, Print_league, Exportbox, Frame1},
                  Exitbox, TeamRows(), QStringLiteral("   Car/Team"));
    ShowFilterLabels();
    ShowSettingValue(carname, CarFilter);
    ShowSettingValue(class_name, CurrentClassName);
    // Rearranges RowCars and RowPoints, so it has to come before FillNameRows copies them into the
    // grid.
    OrderTeamRows();
    FillNameRows(RowCars, TeamRows());
    // A filter its frame still shortens widens the frame into the blank beside the grid.
    WidenFrameForValue(carname, CarFilter);
    // Both filters may need more room, so the class is tried after the car filter, on the frame as
    // the first call left it.
    WidenFrameForValue(class_name, CurrentClassName);
}

void disp_cars::Print_league_Click()
{
    PopUpPrintMenu(QStringLiteral("First Team Certificate"), [this] { Print_all_Click(); },
                   [this] { Print_team_Click(); });
}

void disp_cars::Print_all_Click()
{
    PrintListJob(TeamsPrintout(), this);
}

void disp_cars::Print_team_Click()
{
    // RowCars[0] is the leading team because disp_cars_Load has ordered the array.
    PrintLeaderCertificate(RowCars, QStringLiteral("are top of the League Table"));
}

void disp_cars::Exportbox_Click()
{
    RunExport(QStringLiteral("teams.csv"), TeamsCsv, this);
}

void disp_cars::Exitbox_Click()
{
    accept();
}
