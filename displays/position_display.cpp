/*
 * Turns the entry positions handed over by the race position sort into ordered rows, and shows
 * them in a grid that can be printed, certified and exported. The constructor builds the controls
 * and then calls R_sort_Load, which sizes the grid from the handed-over counts, lets
 * BuildPositionRows read the results file and fills the grid group by group. The rows live in
 * shared parallel arrays where one index is one result, and RowPositions and PlaceEntryCounts
 * serve as input first and are then overwritten as output. So anything that needs the handed-over
 * values must run before BuildPositionRows. The export reads the arrays, while the list printout
 * takes its texts back from the grid.
 */
#include "displays/position_display.h"

#include "core/alert.h"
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
#include "displays/display_rows.h"
#include "displays/display_window.h"
#include "files/text_items.h"
#include "platform/controls.h"
#include "platform/grid.h"
#include "platform/messagebox.h"
#include "platform/popup_menu.h"
#include "platform/screen.h"
#include "platform/twips.h"
#include "platform/wall_clock.h"
#include "platform/window_support.h"
#include "results/results_scan.h"
#include "track/window_place.h"

#include <QApplication>
#include <QCheckBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <algorithm>
#include <utility>

namespace {

constexpr int kHelpContext = 13;
// The window's size in twips, given both to the set-up and to FillScreen, so the growth on a full
// screen is measured from the same size the controls were placed for.
constexpr int kDesignWidth = 10935;
constexpr int kDesignHeight = 6450;
// Matches the height of the Exit button made in the constructor; R_sort_Load takes it off the
// growth in height.
constexpr int kExitHeight = 375;

// The result is a view into item, so item must outlive it and stay unchanged while the key is
// compared. An item without a blank is a key as a whole.
QStringView KeyOf(const QString& item)
{
    const int blank = item.indexOf(QLatin1Char(' '));
    return blank < 0 ? QStringView(item) : QStringView(item).left(blank);
}

QString ProperFrom(const QString& item, int column)
{
    QString text = FromColumn(item, column);
    return ProperName(text);
}

// Every row array holds at least n rows.
void SizeRows(size_t n)
{
    GrowRows(RowDates, n);
    GrowRows(RowDrivers, n);
    GrowRows(RowCars, n);
    GrowRows(RowPlaceWords, n);
    GrowRows(RowTimeTexts, n);
    GrowRows(RowClasses, n);
    GrowRows(PositionAverageTimes, n);
    GrowRows(RowLaps, n);
    GrowRows(RowPositions, n);
}

// The ordering must move all parts of a result together. A new array whose values are shown,
// printed or exported needs its swap here, or its values would stay behind with another driver.
void SwapRows(int a, int b)
{
    std::swap(RowLaps[a], RowLaps[b]);
    std::swap(RowDrivers[a], RowDrivers[b]);
    std::swap(RowCars[a], RowCars[b]);
    std::swap(RowDates[a], RowDates[b]);
    std::swap(RowPlaceWords[a], RowPlaceWords[b]);
    std::swap(RowTimeTexts[a], RowTimeTexts[b]);
    std::swap(RowClasses[a], RowClasses[b]);
    std::swap(PositionAverageTimes[a], PositionAverageTimes[b]);
}

// The rows of the list that exist in every array.
int32_t ListRows()
{
    // A negative RowCount counts as no rows. The loop then cuts the count to the shortest array:
    // with RowCount 12 and only 10 cars the answer is 10, so callers can index every array checked
    // here.
    size_t n = size_t(std::max(RowCount, 0));
    for (size_t s : {RowDates.size(), RowDrivers.size(), RowCars.size(), RowPlaceWords.size(),
                     RowTimeTexts.size(), RowClasses.size(), PositionAverageTimes.size(), RowLaps.size()})
        n = std::min(n, s);
    return int32_t(n);
}

QString LapsText(double laps)
{
    // Whole lap counts lose their decimals and part laps show two, so 12 and 12.5 are told apart
    // at a glance.
    return laps == RoundHalfEven(laps) ? FormatDecimal(laps, 0) : FormatDecimal(laps, 2);
}

// Indexed by PositionSortOrder, as are the achievements in PrintCertificateOf: 0 average time, 1
// best time, 2 laps. The three meanings must stay in step.
const char* const kOrderNames[] = {"Average Time", "Best Time", "Laps"};

}  // namespace

QString PlaceWord(int64_t place)
{
    static const char* const words[] = {"First", "Second", "Third", "Fourth", "Fifth",
                                        "Sixth", "Seventh", "Eighth", "Timeout"};
    // The table starts at index 0 for place 1, and the range check keeps a place of 0 or 10 from
    // reading outside it.
    if (place >= 1 && place <= 9)
        return QString::fromLatin1(words[place - 1]);
    return QStringLiteral(" ");
}

QString PositionTimeCell(const QString& timeText)
{
    // The stored no-time value is no time: "-", padded as a short time.
    const std::optional<double> time = MaybeTime::FromStored(ParseNumber(timeText)).Seconds();
    if (!time)
        return Padded(0, QStringLiteral("-"), 1, 2, 4);
    return Padded(*time, timeText, 1, 2, 4);
}

QString PositionLapsCell(double laps)
{
    return Padded(laps, LapsText(laps), 1, 2, 3);
}

QString PositionRaceTimeCell(double laps, double averageTime)
{
    // Laps with no average time have no race time ("-"); no laps, no time.
    const std::optional<double> total =
        laps > 0 ? MaybeTime::FromStored(averageTime).Map([laps](double a) { return laps * a; }) : 0.0;
    if (!total)
        return Padded(0, QStringLiteral("-"), 1, 3, 5);
    // Zero laps arrive here as a total of 0 and not as none, so they show a number even when the
    // average is missing. 20 laps at an average of 5.25 give 105.000.
    return Padded(*total, FormatDecimal(*total, 3), 1, 3, 5);
}

// Goes through the file once and compares each DRV item only with the next position wanted, which
// is why the positions must ascend. A position given twice, as in 40, 40, 90, matches once; the
// second 40 is then waited for until the file ends, and 90 is not read.
int32_t ReadGroupResults(ItemReader& reader, const std::vector<int32_t>& positions, int32_t start)
{
    const int32_t n = int32_t(positions.size());
    // The rows are written by index below, so the arrays must reach start + n before the reading
    // begins.
    SizeRows(size_t(start) + size_t(n));
    // Each place group is searched from the top again, as its first entry may stand before the
    // last entry of the group read previously.
    reader.Seek(0);
    int32_t i = 0;
    QString stamp, cls, driver, car, place, lapsText, timeText, averageText;
    // True from a wanted DRV item to its BT item. Outside that span the items of an entry are
    // passed over.
    bool matching = false;
    TextItem item;
    while (i < n && reader.Read(item)) {
        const QString& text = item.text;
        const QStringView key = KeyOf(text);
        // The REC and CLAS values are taken whether or not an entry is wanted, because a later DRV
        // item uses the last ones met before it.
        if (key == u"REC") {
            stamp = FromColumn(text, 5);
        } else if (key == u"CLAS") {
            cls = FromColumn(text, 6);
        } else if (key == u"DRV") {
            // The loop condition keeps i below n, so there is still a wanted position to compare
            // with.
            matching = EntryFilePosition(reader) == positions[i];
            if (matching) {
                driver = ProperFrom(text, 5);
                // Values left from the entry before are cleared, so an entry that lacks an item
                // does not show another driver's car, place or times.
                car.clear();
                place = QStringLiteral(" ");
                lapsText.clear();
                timeText.clear();
                averageText.clear();
            }
        } else if (!matching) {
            continue;
        } else if (key == u"POS") {
            const double value = ParseNumber(FromColumn(text, 5));
            // The size is checked before rounding, so a huge or not-a-number value becomes place 0
            // and shows as a blank instead of being forced into an integer.
            place = PlaceWord(std::abs(value) < 1e9 ? RoundToInt(value) : 0);
        } else if (key == u"CAR") {
            car = ProperFrom(text, 5);
        } else if (key == u"LAPS") {
            lapsText = ProperFrom(text, 6);
        } else if (key == u"AT") {
            timeText = ProperFrom(text, 4);
            // The average is kept apart from the shown time: under best time order the BT item
            // replaces timeText, yet the race time is still worked out from the average.
            averageText = timeText;
        } else if (key == u"BT") {
            // BT closes the entry and writes the row, so POS, CAR, LAPS and AT count only if they
            // come before it. For orders other than 1 the time shown stays the one from AT.
            if (PositionSortOrder == 1)
                timeText = ProperFrom(text, 4);
            const int32_t r = start + i;
            RowDrivers[r] = driver;
            RowCars[r] = car;
            RowPlaceWords[r] = place;
            RowDates[r] = stamp;
            RowClasses[r] = cls;
            RowTimeTexts[r] = timeText;
            PositionAverageTimes[r] = ParseNumber(averageText);
            RowLaps[r] = ParseNumber(lapsText);
            RowPositions[r] = positions[i];
            ++i;
            // Until the next wanted DRV, later items can no longer change the values gathered for
            // this row.
            matching = false;
        }
    }
    // Less than n when the file ended before all positions were met; the caller carries on with
    // this count, not with the number asked for.
    return i;
}

void OrderGroupByLaps(int32_t first, int32_t end)
{
    // The comparison is strict, so of two rows with equal laps neither counts as coming before the
    // other.
    SelectionOrder(
        first, end - first, end, [](int a, int b) { return RowLaps[a] > RowLaps[b]; }, SwapRows);
}

void OrderGroupByTime(int32_t first, int32_t end)
{
    // None after every time.
    std::vector<MaybeTime> times(size_t(std::max(end, 0)));
    // The times are parsed once, ahead of the many comparisons. The vector is indexed by the row
    // number itself, so entries below first exist but are not used.
    for (int32_t r = first; r < end; ++r)
        times[r] = MaybeTime::FromStored(ParseNumber(RowTimeTexts[r]));
    SelectionOrder(
        first, end - first, end, [&](int a, int b) { return times[a] < times[b]; },
        [&](int a, int b) {
            // The parsed times must travel with their rows, since the comparison looks them up by
            // row number; without this swap the next comparison would judge a row by another row's
            // time.
            std::swap(times[a], times[b]);
            SwapRows(a, b);
        });
}

bool BuildPositionRows()
{
    // The hand-over's positions, place by place; the rows are written over them.
    int64_t total = 0;
    for (int p = 0; p < 8; ++p)
        total += std::max(PlaceEntryCounts[p], 0);
    // The counts are not trusted beyond the positions really present. With counts 3 and 2 but only
    // 4 positions, the second group below gets 1.
    total = std::min<int64_t>(total, int64_t(RowPositions.size()));
    // A copy is needed because ReadGroupResults writes RowPositions from row 0 on, over positions
    // of later groups that are still to be read.
    const std::vector<int32_t> handed(RowPositions.begin(), RowPositions.begin() + total);
    // Cleared before the file is opened, so a failed open leaves an empty list and not the
    // handed-over count.
    RowCount = 0;
    RowsFound = 0;
    ItemReader reader;
    if (!OpenActiveResults(reader)) {
        PlaceEntryCounts.fill(0);
        return false;
    }
    int64_t q = 0;
    int32_t rows = 0;
    for (int p = 0; p < 8; ++p) {
        // A negative count is taken as 0, and no group reaches past the positions left after q.
        const int64_t n = std::min<int64_t>(std::max(PlaceEntryCounts[p], 0), total - q);
        if (n <= 0) {
            PlaceEntryCounts[p] = 0;
            continue;
        }
        // File order, so that the group is read in one pass.
        std::vector<int32_t> group(handed.begin() + q, handed.begin() + q + n);
        std::sort(group.begin(), group.end());
        // The group goes in right behind the rows already read, so the places follow each other
        // without gaps even when some entries were not found.
        const int32_t got = ReadGroupResults(reader, group, rows);
        if (PositionSortOrder == 2)
            OrderGroupByLaps(rows, rows + got);
        else
            OrderGroupByTime(rows, rows + got);
        // From here on the count means rows read. R_sort_Load walks the groups by these counts, so
        // they must add up to RowCount.
        PlaceEntryCounts[p] = got;
        rows += got;
        // q walks the handed-over positions and rows the finished list, so they advance by
        // different amounts: with 3 handed over and 2 found, q grows by 3 and rows by 2.
        q += n;
    }
    RowCount = rows;
    RowsFound = rows;
    return true;
}

QByteArray PositionsCsv()
{
    QString text = CsvLine({"Dates", "Drivers", "Cars", "Positions", "Average Times", "Lap Qty", "Race Time"}).Line();
    // Bounded by the arrays as well as by RowCount, so the file holds only rows for which every
    // column exists.
    const int32_t n = ListRows();
    for (int32_t i = 0; i < n; ++i) {
        text += CsvLine()
                    .Text(RowDates[i])
                    .Text(RowDrivers[i])
                    .Text(RowCars[i])
                    .Text(RowPlaceWords[i])
                    .Text(PositionTimeCell(RowTimeTexts[i]))
                    .Number(RowLaps[i])
                    .Text(PositionRaceTimeCell(RowLaps[i], PositionAverageTimes[i]))
                    .Line();
    }
    return text.toUtf8();
}

ListPrintout PositionsPrintout(const std::vector<std::vector<QString>>& gridRows)
{
    ListPrintout out = LandscapeListPrintout(QStringLiteral("Position Table"),
                                             QStringLiteral("Lapvane Offline Position Table"), 4600, 5500, 6500, false);
    out.headings = {{1600, QStringLiteral("Race Date")},
                    {3800, QStringLiteral("Driver")},
                    {5600, QStringLiteral("Car/Team")},
                    {7350, QStringLiteral("Position")},
                    {8700, PositionSortOrder == 1 ? QStringLiteral("Best Time") : QStringLiteral("Average Time")},
                    {10450, QStringLiteral("Race Laps")},
                    {12000, QStringLiteral("Race Time")}};
    out.verticalRules = {1300, 3500, 5200, 6700, 8600, 10150, 11700, 13250};
    // ViewCount includes the heading row, hence the 1 taken off. A ViewCount of 0 gives -1, and
    // the loop then prints no rows.
    const int64_t n = std::min<int64_t>(int64_t(gridRows.size()), int64_t(ViewCount) - 1);
    for (int64_t k = 0; k < n; ++k) {
        const std::vector<QString>& c = gridRows[size_t(k)];
        // All seven cells are read below, so the first shorter row ends the list.
        if (c.size() < 7)
            break;
        out.rows.push_back({{1400, c[0]},
                            {3800, c[1]},
                            {5700, c[2]},
                            {7250, c[3]},
                            {9000, c[4]},
                            {AlignedX(ParseNumber(c[5]), 10450, 10550, 10650), c[5]},
                            {12100, c[6]}});
    }
    return out;
}

GridPlace PositionGridPlace(int32_t shownRows, int designTop)
{
    // A short list is centred in the space of a full one, and a long list is held to that space.
    // In the normal window 10 rows of 270 move the top down by (16 - 10) / 2 * 270 = 810 and give
    // a height of 2735; 20 rows keep the top and get 16 * 270 + 35 = 4355.
    GridPlace g;
    int limit = 16;
    g.rowHeight = 270;
    g.top = designTop;
    // On a full screen the top given by the caller is replaced, and rows are taller and more of
    // them fit.
    if (FullScreenLayout == kTrue) {
        limit = ScreenAtLeast1024 == kTrue ? 25 : 19;
        g.rowHeight = 330;
        g.top = 100;
    }
    const int32_t shown = std::max<int32_t>(shownRows, 0);
    if (shown < limit)
        g.top += int(RoundToInt((limit - shown) / 2.0 * g.rowHeight));
    g.height = int(std::min<int32_t>(shown, limit)) * g.rowHeight + 35;
    return g;
}

// ---- The window ----

R_sort::R_sort(QWidget* parent) : QDialog(parent)
{
    SetUpDisplayWindow(this, "R_sort", QStringLiteral("Race Position Display"), kDesignWidth, kDesignHeight);
    disp_box = MakeDisplayGrid(this, 360, 240, 8655, 4215);
    // The frame's line a little higher than the settings, clear of the first line of
    // them at its caption's font; the frame ends where it did. It stands a margin in from
    // the window's left edge, so its caption starts on its line inside the window.
    constexpr int kDrop = 60;
    Frame1 = MakeSettingsFrame(this, 120, 4920 - kDrop, 7575, 1500 + kDrop);
    // Adding kDrop inside the frame offsets the frame's own move upward, so the settings keep
    // their place in the window.
    auto pair = [&](int x, int y, const char* caption, int valueX, const char* name, const QString& text) {
        return AddSettingPair(Frame1, x, y + kDrop, QString::fromLatin1(caption), valueX, 1300, name, text);
    };
    Drivername = pair(120, 240, "Driver       =", 1200, "Drivername", QString());
    carname = pair(120, 480, "Car/Team =", 1200, "carname", QString());
    class_name = pair(120, 720, "Class         = ", 1200, "class_name", QString());
    heatname = pair(120, 960, "Heats         =", 1200, "heatname", QString());
    Labeltrk = pair(120, 1200, "Lane        =", 1200, "Labeltrk", QStringLiteral("All"));
    stopname = pair(2520, 240, "Stop Date  = ", 3600, "stopname", QString());
    startname = pair(2520, 480, "Start Date  = ", 3600, "startname", QString());
    seqbox = pair(2520, 720, "Seq No.     =", 3525, "seqbox", QStringLiteral(" All"));
    Heatbox = pair(2520, 960, "Heat No.   =", 3555, "Heatbox", QStringLiteral("All"));
    Lastbox = pair(2520, 1200, "Last Heats   =", 3720, "Lastbox", QStringLiteral("All"));
    Sortname = pair(4560, 1200, "Secondary Sort by ", 6360, "Sortname", QString());
    // The value stops at the frame's edge.
    Sortname->resize(TwipsToPixels(7575 - 6360 - 60), Sortname->height());
    // The boxes fill column by column. Index 4, the fifth place, goes to column 1, row 1, at x
    // 4560 + 990 = 5550 and y 330 + 285 = 615.
    for (int i = 0; i < 8; ++i) {
        auto* box = new QCheckBox(QStringLiteral("%1%2 Pos").arg(i + 1).arg(i == 0 ? "st" : i == 1 ? "nd" : i == 2 ? "rd" : "th"), Frame1);
        box->setObjectName(QStringLiteral("Place%1").arg(i + 1));
        // The boxes only show which places the sort selected; R_sort_Load ticks them and the user
        // cannot change them.
        box->setEnabled(false);
        // Three columns of place boxes, each tall and wide enough for its caption
        // beside the box, the first row below the frame's line, clear of the dates
        // beside them; the last column ends inside the frame.
        PlaceTwips(box, 4560 + (i / 3) * 990, 270 + kDrop + (i % 3) * 285, 1005, 315);
        PlaceBoxes[i] = box;
    }

    finals.automaticCaption = QStringLiteral("Create from Last Automatic Sequence");
    finals.manualCaption = QStringLiteral("Create from Last Manual  Sequence");
    finals.Build(this, QStringLiteral("No. of Hts"), 7920, 4920, 1815, 1455);

    Exportbox = MakeCommandButton(this, "Exportbox", QStringLiteral("E&xport"),
                                  QStringLiteral("Export to Spread Sheet"), 9960, 5040, 855, 375);
    Print_league = MakeCommandButton(this, "Print_league", QStringLiteral("&Print"),
                                     QStringLiteral("Print sorted results"), 9960, 5520, 855, 375);
    Exitbox = MakeCommandButton(this, "Exitbox", QStringLiteral("&Exit"), QString(), 9960, 6000, 855, 375);
    // The three buttons of the column in one face and size.
    for (QPushButton* b : {Exportbox, Print_league, Exitbox})
        SetWidgetFontPoints(b, 8.25);

    connect(Exportbox, &QPushButton::clicked, this, &R_sort::Exportbox_Click);
    connect(Print_league, &QPushButton::clicked, this, &R_sort::Print_league_Click);
    connect(Exitbox, &QPushButton::clicked, this, &R_sort::Exitbox_Click);
    connect(finals.Seq_Box, &QPushButton::clicked, this, &R_sort::Seq_Box_Click);
    InstallHoverBold(this);
    InstallFunctionKeys(this, kHelpContext);
    // Must stay last, as it fills the controls made above. It can also show the missing file
    // message while the constructor is still running.
    R_sort_Load();
}

void R_sort::R_sort_Load()
{
    // 1. Layout.
    const bool full = FullScreenLayout == kTrue;
    QFont gridFont = font();
    if (full) {
        const ScreenGrowth grown = FillScreen(this, kDesignWidth, kDesignHeight);
        const int dh = grown.height - kExitHeight;
        // The buttons and the finals frame move right and down, but the settings frame only moves
        // down. On a wider screen this opens the room between them that WidenSettingsForNames
        // uses.
        MoveAll({Exportbox, Print_league, Exitbox, finals.frame}, grown.width, dh);
        ShiftTwips(Frame1, 0, dh);
        SetFontPoints(gridFont, 12);
    } else {
        CentreOnScreen(this);
        SetFontPoints(gridFont, 10);
    }
    disp_box->setFont(gridFont);

    // 2. Settings labels.
    WidenSettingsForNames();
    ShowSettingValue(Drivername, DriverFilter);
    ShowSettingValue(carname, CarFilter);
    ShowSettingValue(class_name, CurrentClassName);
    heatname->setText(HeatSelectText(HeatSelect));
    // A filter outside its range leaves the "All" set by the constructor in place; the sequence,
    // heat and last heats values below work the same way at 0 or less.
    if (LaneFilter >= 1 && LaneFilter <= 14)
        Labeltrk->setText(LaneFilterText(LaneFilter, false));
    stopname->setText(RangeEndDate);
    startname->setText(RangeStartDate);
    if (SelectedSequenceNumber > 0)
        seqbox->setText(QString::number(SelectedSequenceNumber));
    if (HeatNumber > 0)
        Heatbox->setText(QString::number(HeatNumber));
    if (LastHeatsFilter > 0)
        Lastbox->setText(QString::number(LastHeatsFilter));
    if (PositionSortOrder >= 0 && PositionSortOrder <= 2)
        Sortname->setText(QString::fromLatin1(kOrderNames[PositionSortOrder]));
    for (int i = 0; i < 8; ++i)
        PlaceBoxes[i]->setChecked(PlacesSelected[i] == kTrue);

    // 3. Grid size, from the rows handed over (the heading row included).
    ShownRowCount = std::min<int32_t>(ViewCount, RowCount);
    const GridPlace place = PositionGridPlace(ShownRowCount, 240);
    const int left = full ? (ScreenAtLeast1024 == kTrue ? 2000 : 360) : 360;
    const int width = full ? 10700 : 8655;
    PlaceTwips(disp_box, left, place.top, width, place.height);

    // 4. Headings and widths.
    disp_box->SetCols(7);
    // Only the heading row exists at first; FillGridRows adds the others as each group is filled.
    disp_box->SetRows(1);
    disp_box->SetFixedRows(1);
    disp_box->SetFixedCols(0);
    disp_box->SetLeftCol(0);
    // Sample texts, one for each column, whose widths set the starting column widths before any
    // result is known.
    const QString templates[] = {WallClockNow().toString(QStringLiteral("dd/MM/yyyy hh:mm ")),
                                 QStringLiteral("T.Brenolix  "),   QStringLiteral("Corvexa     "),
                                 QStringLiteral("Second      "),   QStringLiteral("Second      "),
                                 QStringLiteral("   Second   "),   QStringLiteral("Second         ")};
    const int extra = full ? PixelsToTwips(QFontMetrics(font()).horizontalAdvance(QStringLiteral("Ext"))) : 0;
    for (int c = 0; c < 7; ++c)
        disp_box->SetColWidth(c, TemplateWidth(font(), templates[c]) + extra);
    const QString headings[] = {QStringLiteral("Date"), QStringLiteral("Driver"), QStringLiteral("Car / Team"),
                                QStringLiteral("Position"),
                                PositionSortOrder == 1 ? QStringLiteral("Best Time") : QStringLiteral("Av Time"),
                                QStringLiteral("Race Laps"), QStringLiteral("Race Time")};
    for (int c = 0; c < 7; ++c)
        disp_box->SetTextMatrix(0, c, headings[c]);
    disp_box->SetRowHeight(0, place.rowHeight);

    // 5. Rows, place by place.
    if (!BuildPositionRows()) {
        PlayAlertSound();
        ShowMessage(QStringLiteral("Results File not found"), QStringLiteral("Error Detected"), MsgButtons::Ok,
                    MsgIcon::Information, this);
    }
    // Repeats the group order in which the rows were written. Counts of 3, 0 and 2 fill rows 0 to
    // 2 and then 3 to 4.
    int32_t q = 0;
    for (int p = 0; p < 8; ++p) {
        const int32_t n = PlaceEntryCounts[p];
        if (n > 0) {
            FillGridRows(q, q + n);
            q += n;
        }
    }
    // Waits until all groups are in, since the rows must exist before they can be given a height;
    // row 0 got its height with the headings.
    for (int r = 1; r < disp_box->Rows(); ++r)
        disp_box->SetRowHeight(r, place.rowHeight);
    FitGridToTexts(disp_box);

    // 6. Finals boxes.
    finals.FillBoxes();
}

void R_sort::WidenSettingsForNames()
{
    // The first column of the settings as wide as the driver, car and class it shows
    // need, a gap before the next column included: the columns on its right move right
    // by as much and the frame grows with them into the room beside it, a margin short
    // of the finals frame or the window's edge. What that room cannot give, the values
    // show cut, whole under the pointer.
    constexpr int kGap = 4;  // as the value labels keep before the next control
    const QFontMetrics metrics(Drivername->font());
    int need = 0;
    for (const QString& text : {DriverFilter, CarFilter, CurrentClassName})
        need = std::max(need, metrics.horizontalAdvance(text) + 2 + kGap);
    // Direct children only: anything nested deeper moves along with its parent and would otherwise
    // be shifted twice.
    const QList<QWidget*> inside = Frame1->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    // Ends as the left edge of the nearest control to the right of the name column, or the frame's
    // width if there is none.
    int next = Frame1->width();
    for (const QWidget* w : inside)
        if (w->x() > Drivername->x())
            next = std::min(next, w->x());
    const int margin = TwipsToPixels(120);
    int right = width() - margin;
    // The finals frame limits the growth only when it stands to the right of the settings frame.
    if (finals.frame->x() > Frame1->x())
        right = std::min(right, finals.frame->x() - margin);
    // The smaller of what the texts lack and what the room allows. A need of 150 pixels with 120
    // available lacks 30, but with 20 free the growth is 20. Qt's right() is one pixel short of
    // the true edge, hence the final 1.
    const int grow = std::min(need - (next - Drivername->x()), right - Frame1->geometry().right() - 1);
    // Either the names already fit or there is no room; the frame is not made smaller in either
    // case.
    if (grow <= 0)
        return;
    for (QWidget* w : inside)
        if (w->x() > Drivername->x())
            w->move(w->x() + grow, w->y());
    Frame1->resize(Frame1->width() + grow, Frame1->height());
}

void R_sort::FillGridRows(int32_t first, int32_t end)
{
    GrowRows(ExportTimeTexts, size_t(end));
    GrowRows(ExportRaceTimeTexts, size_t(end));
    // Sets the whole grid's row count, heading included, so the groups must be filled in ascending
    // order; a later call with a smaller end would cut off rows.
    disp_box->SetRows(end + 1);
    for (int32_t r = first; r < end; ++r) {
        ExportTimeTexts[r] = PositionTimeCell(RowTimeTexts[r]);
        ExportRaceTimeTexts[r] = PositionRaceTimeCell(RowLaps[r], PositionAverageTimes[r]);
        // Row r of the arrays is row r + 1 of the grid, because grid row 0 holds the headings.
        disp_box->SetTextMatrix(r + 1, 0, RowDates[r]);
        disp_box->SetTextMatrix(r + 1, 1, RowDrivers[r]);
        disp_box->SetTextMatrix(r + 1, 2, RowCars[r]);
        disp_box->SetTextMatrix(r + 1, 3, RowPlaceWords[r]);
        disp_box->SetTextMatrix(r + 1, 4, ExportTimeTexts[r]);
        disp_box->SetTextMatrix(r + 1, 5, PositionLapsCell(RowLaps[r]));
        disp_box->SetTextMatrix(r + 1, 6, ExportRaceTimeTexts[r]);
    }
}

std::vector<std::vector<QString>> R_sort::GridRows() const
{
    std::vector<std::vector<QString>> rows;
    for (int r = 1; r < disp_box->Rows(); ++r) {
        std::vector<QString> cells;
        for (int c = 0; c < 7; ++c)
            cells.push_back(disp_box->TextMatrix(r, c));
        rows.push_back(std::move(cells));
    }
    return rows;
}

void R_sort::Exportbox_Click()
{
    // The function itself is handed over, not its result, so the text is built from the arrays
    // when RunExport calls it.
    RunExport(QStringLiteral("positions.csv"), PositionsCsv, this);
}

void R_sort::Print_league_Click()
{
    // Decided once for both certificates, so the menu offers them only when the first row has a
    // figure to certify.
    const bool certified = FirstRowCertified();
    RunPrintMenu(this, {{"Print All Results", [this] { Print_all_Click(); }},
                        {"Print Driver Certificate", [this] { Print_drv_Click(); }, certified},
                        {"Print Team Certificate", [this] { Print_team_Click(); }, certified}});
}

bool R_sort::FirstRowCertified() const
{
    if (ListRows() < 1)
        return false;
    // Ordered by a time, the first row is certified for its time: none is no fastest.
    const int order = PositionSortOrder >= 0 && PositionSortOrder <= 2 ? PositionSortOrder : 0;
    // Any order but 2 is judged by time, just as BuildPositionRows sorts by time for anything but
    // 2. A laps certificate needs no valid time.
    return order == 2 || MaybeTime::FromStored(ParseNumber(RowTimeTexts[0])).IsTime();
}

void R_sort::Print_all_Click()
{
    PrintListJob(PositionsPrintout(GridRows()), this);
}

void R_sort::PrintCertificateOf(QString& name)
{
    static const char* const achievements[] = {"has recorded the fastest average time",
                                               "has recorded the fastest time", "has recorded the most laps"};
    // Besides checking the figure, this proves that row 0 exists in every array ListRows looks at,
    // so RowClasses[0] below can be read.
    if (!FirstRowCertified())
        return;
    const int order = PositionSortOrder >= 0 && PositionSortOrder <= 2 ? PositionSortOrder : 0;
    PrintListCertificate(name, QString::fromLatin1(achievements[order]), RowClasses[0], this);
}

void R_sort::Print_drv_Click()
{
    // FirstRowCertified is asked only inside the call, after RowDrivers[0] has been referred to,
    // so the empty list must be caught here.
    if (!RowDrivers.empty())
        PrintCertificateOf(RowDrivers[0]);
}

void R_sort::Print_team_Click()
{
    if (!RowCars.empty())
        PrintCertificateOf(RowCars[0]);
}

void R_sort::Seq_Box_Click()
{
    finals.Generate(this);
}

void R_sort::Exitbox_Click()
{
    // Closes the dialog with the accepted result, also when nothing was printed or exported.
    accept();
}
