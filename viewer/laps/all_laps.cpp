/*
 * Runs the modal window that imports a lap-times file and shows its heat as a grid with a settings
 * frame. The constructor builds the controls, then all_laps_Load lays them out and, when
 * LapTimesFileWritten is set, imports that file at once. An import reads into a local LapHistory;
 * only a complete read replaces history, from which ShowHistory fills the labels and the grid and
 * printbox_Click prints. The grid, the settings frame and the print button stay hidden until an
 * import succeeds.
 */
#include "viewer/laps/all_laps.h"

#include "core/menu_state.h"
#include "core/rounding.h"
#include "core/shared.h"
#include "displays/display_common.h"
#include "files/file_access.h"
#include "platform/controls.h"
#include "platform/file_dialog.h"
#include "platform/fonts.h"
#include "platform/grid.h"
#include "platform/messagebox.h"
#include "platform/print_surface.h"
#include "platform/twips.h"
#include "platform/wave_player.h"
#include "platform/window_support.h"
#include "track/window_place.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

QString ImportFilePath;

namespace {

constexpr int kLapHistoryHelpContext = 57;

// Allowances for one lane count; the two extras are in pixels and come on top of a sample text's
// width.
struct ColumnRule {
    int nameLength;
    int laneExtra;
    int firstExtra;
};
// Indexed by the lane count itself, which ReadLapTimesFile keeps from 1 to 8. With four lanes,
// names keep 16 characters and each lane column gets 60 + 2 pixels beyond its sample; with eight,
// 6 characters and 2 pixels.
constexpr ColumnRule kColumnRules[9] = {{20, 450, 30}, {20, 450, 30}, {20, 200, 30}, {16, 110, 30}, {16, 60, 30},
                                        {14, 35, 25},  {12, 20, 10},  {8, 9, 0},     {6, 0, 0}};

}  // namespace

void OpenLapHistory(QWidget* parent)
{
    all_laps window(parent);
    window.exec();
}

all_laps::all_laps(QWidget* parent) : QDialog(parent)
{
    setObjectName("all_laps");
    setWindowTitle("View All Lap Timing");
    PlaceTwips(this, 0, 0, 11880, 8490);
    setFont(PointFont(QStringLiteral("Times New Roman"), 8.25));
    disp_box = new Grid(this);
    disp_box->setObjectName("disp_box");
    PlaceTwips(disp_box, 480, 600, 9135, 4875);
    disp_box->SetScrollBars(Grid::ScrollBars::Vertical);
    Frame1 = new QGroupBox(" Settings", this);
    Frame1->setObjectName("Frame1");
    PlaceTwips(Frame1, 360, 6360, 11055, 1095);
    SetWidgetFontPoints(Frame1, 9.75);
    // Each entry carries the address of a label member, so the loop below makes caption and value
    // label together and stores the value label where ShowHistory looks for it. A setting added
    // here also needs its member and a line in ShowHistory.
    struct Setting {
        const char* caption;
        QLabel** value;
        const char* name;
        int left, valueLeft, top;
    } settings[] = {{"Date and Time", &Date_Label, "Date_Label", 120, 1920, 240},
                    {"Class", &Class_Label, "Class_Label", 5040, 6480, 240},
                    {"Tracks Enabled", &Track_Label, "Track_Label", 7800, 9960, 240},
                    {"Session", &Session_Label, "Session_Label", 120, 1920, 600},
                    {"Heat No", &Heat_Label, "Heat_Label", 5040, 6480, 600},
                    {"Lap Total", &Lap_Label, "Lap_Label", 7800, 9960, 600}};
    for (const Setting& s : settings) {
        MakeNamedLabel(Frame1, "", s.caption, s.left, s.top, 1700, 300);
        *s.value = MakeNamedLabel(Frame1, s.name, QString(), s.valueLeft, s.top, 2400, 300);
    }
    Label3 = MakeNamedLabel(this, "Label3", "Lap Timing Import File", 1560, 7560, 4000, 300);
    SetWidgetFontPoints(Label3, 12);
    filebox = new QLineEdit(this);
    filebox->setObjectName("filebox");
    filebox->setToolTip("Select the Export File Name");
    PlaceTwips(filebox, 360, 7920, 6375, 375);
    browse1 = MakeCommandButton(this, "browse1", " &Browse", "Search for the Export file name", 6960, 7800, 975, 495);
    Exportcom = MakeCommandButton(this, "Exportcom", "&Import", "Export File to Spread Sheet", 8280, 7800, 975, 495);
    printbox = MakeCommandButton(this, "printbox", "&Print", "Print Data", 9480, 7800, 975, 495);
    Exitbox = MakeCommandButton(this, "Exitbox", "&Exit", "Exit this Screen", 10680, 7800, 975, 495);
    for (QPushButton* b : {browse1, Exportcom, printbox, Exitbox})
        SetWidgetFontPoints(b, 12);
    connect(browse1, &QPushButton::clicked, this, &all_laps::browse1_Click);
    connect(Exportcom, &QPushButton::clicked, this, &all_laps::Exportcom_Click);
    connect(printbox, &QPushButton::clicked, this, &all_laps::printbox_Click);
    connect(Exitbox, &QPushButton::clicked, this, &all_laps::Exitbox_Click);
    InstallHoverBold(this);
    InstallFunctionKeys(this, kLapHistoryHelpContext);
    // Comes last: it moves the controls made above and may run a whole import, which writes to the
    // labels and shows the grid, so they have to exist by now.
    all_laps_Load();
}

void all_laps::all_laps_Load()
{
    CentreOnScreen(this);
    PlaceTwips(disp_box, 480, 100, 9300, 4875);
    SetWidgetFontPoints(disp_box, 12);
    disp_box->hide();
    printbox->hide();
    Frame1->hide();
    if (FullScreenLayout == kTrue) {
        // The whole screen, frame included: the settings frame moves down by the height
        // gained, so the grid's rows never reach it.
        const int designWidth = PixelsToTwips(width());
        const int designHeight = PixelsToTwips(height());
        // Both design sizes have to be taken before this call changes the window, since dW and dH
        // are the room gained over them.
        const QSize inside = FillScreenWithFrame(this);
        const int dW = inside.width() - designWidth;
        const int dH = inside.height() - designHeight;
        // Moves a control from where it stands now, so shifts add up: printbox and Exitbox go down
        // by dH and then right by dW.
        auto ShiftTwips = [](QWidget* w, int dx, int dy) {
            w->move(w->x() + TwipsToPixels(dx), w->y() + TwipsToPixels(dy));
        };
        ShiftTwips(Frame1, 0, dH);
        PlaceTwips(disp_box, 1000, 100, 9300, 5315);
        GridRowHeight = 330;
        GridVisibleRows = 17;
        if (ScreenAtLeast1024 == kTrue) {
            for (QWidget* w : std::initializer_list<QWidget*>{Label3, filebox, browse1, Exportcom, printbox, Exitbox})
                ShiftTwips(w, 0, dH);
            ShiftTwips(printbox, dW, 0);
            ShiftTwips(Exitbox, dW, 0);
            PlaceTwips(disp_box, 3000, 100, 9300, 8285);
            GridVisibleRows = 25;
        }
    } else {
        GridRowHeight = 270;
        GridVisibleRows = 14;
    }
    Label3->setText("Import File Name");
    Exportcom->setText("&Import");
    filebox->setText(AppFolder + kLapTimesFolder + "/ltimes");
    // With storage off the notice comes instead of the import, even when LapTimesFileWritten is
    // set. The window still opens afterwards, and a file can be picked by hand.
    if (LapTimeStorage == kFalse) {
        SystemBeep();
        ShowMessage("Report File not found", "Facility not enabled", MsgButtons::Ok, MsgIcon::Information, this);
    } else if (LapTimesFileWritten == kTrue) {
        filebox->setText(LastLapTimesPath);
        Exportcom_Click();
    }
}

// Only puts the chosen path in the box; reading it takes a press of Exportcom. An empty answer
// leaves the box as it was.
void all_laps::browse1_Click()
{
    FileDialogRequest request;
    request.title = "Select All Laps File";
    request.filter = "TXT (*.txt)|*.txt|CSV (*.csv)|*.csv|All (*.*)|*.*";
    request.selectedFilter = "CSV (*.csv)";
    request.defaultSuffix = "txt";
    request.mustExist = true;
    request.folder = AppFolder + kLapTimesFolder;
    request.fileName = filebox->text();
    const QString chosen = AskFile(request, this);
    if (chosen.isEmpty()) {
        SystemBeep();
        return;
    }
    // Paths keep their case: the file systems here tell cases apart.
    filebox->setText(chosen);
}

void all_laps::Exportcom_Click()
{
    ImportFilePath = filebox->text().trimmed();
    // A name without a folder means the program folder.
    if (!ImportFilePath.isEmpty() && !ImportFilePath.contains('/'))
        ImportFilePath = AppFolder + ImportFilePath;
    // An empty box leaves the path empty, which ReadLapTimesPath does not accept as a file, so it
    // ends in the message below.
    LapHistory read;
    if (!ReadLapTimesPath(ImportFilePath, read)) {
        // Nothing shown changes: a failed import never mixes two heats.
        SystemBeep();
        ShowMessage(NamingFile("Report File not found", ImportFilePath), "Error Detected", MsgButtons::Ok,
                    MsgIcon::Information, this);
        return;
    }
    history = std::move(read);
    ShowHistory();
    disp_box->show();
    printbox->show();
    Frame1->show();
}

void all_laps::ShowHistory()
{
    const LapHistory& h = history;
    Date_Label->setText(h.LapFileDate);
    Track_Label->setText(h.lanesText);
    Heat_Label->setText(h.LapFileHeat);
    Session_Label->setText(h.LapFileSession);
    Class_Label->setText(h.LapFileClass);
    Lap_Label->setText(h.lapTotalText);
    const int lanes = h.LapFileLanes;
    const ColumnRule rule = kColumnRules[lanes];
    // Measured in the window's font, not the 12 point one of the grid, so these widths are a
    // starting point that FitGridToTexts adjusts at the end.
    const QFontMetrics metrics(font());
    disp_box->SetCols(lanes + 1);
    disp_box->SetColWidth(0, int(RoundHalfEven((rule.firstExtra + 2) * kTwipsPerPixel +
                                               PixelsToTwips(metrics.horizontalAdvance("Description      ")))));
    for (int n = 1; n <= lanes; ++n)
        disp_box->SetColWidth(n, int(RoundHalfEven((rule.laneExtra + 2) * kTwipsPerPixel +
                                                   PixelsToTwips(metrics.horizontalAdvance("Number          ")))));
    // The grid has seven summary rows, the "Lap No." row and one row per lap, laps + 8 in all;
    // laps + 7 is the index of the last one.
    const int laps = h.LapFileLapTotal;
    int top = 100;
    int width = 9300;
    int height = 0;
    // With 14 visible rows of 270 and 4 laps, 11 is under 14: the top moves down by 3 * 270 / 2 =
    // 405 to 505 and the height is 12 * 270 + 35 = 3275. With 30 laps the height stops at 15 * 270
    // + 35 = 4085, the rest is reached by scrolling, and the grid is 400 wider.
    if (laps + 7 < GridVisibleRows) {
        // Half the spare rows above the grid, a half row included.
        top += int(RoundHalfEven((GridVisibleRows - (laps + 7)) * GridRowHeight / 2.0));
        height = (laps + 8) * GridRowHeight + 35;
    } else {
        height = (GridVisibleRows + 1) * GridRowHeight + 35;
        width += 400;
    }
    // Only the left edge carries over from the layout; the width starts again from 9300, so
    // widening done for an earlier import does not pile up.
    const int left = disp_box->x() * kTwipsPerPixel;
    PlaceTwips(disp_box, left, top, width, height);
    disp_box->SetRows(laps + 8);
    for (int row = 0; row < laps + 8; ++row)
        disp_box->SetRowHeight(row, GridRowHeight);
    disp_box->SetRow(0);
    disp_box->SetCol(0);
    // Paired by position with rows below: a heading moved or added here needs the same change
    // there, or values stand beside the wrong caption.
    static const char* const headings[7] = {"   Lane Names", "   Driver Names", "   Reaction Times", "   Best Times",
                                            "   Best Lap", "   Worst Times", "   Average Times"};
    const std::array<QString, 10>* rows[7] = {&h.LapFileLaneNames,   &h.LapFileDriverNames, &h.LapFileReactionTimes,
                                              &h.LapFileBestTimes,   &h.LapFileBestLaps,    &h.LapFileWorstTimes,
                                              &h.LapFileAverageTimes};
    for (int r = 0; r < 7; ++r) {
        disp_box->SetTextMatrix(r, 0, headings[r]);
        for (int n = 1; n <= lanes; ++n) {
            const QString& v = (*rows[r])[size_t(n)];
            if (r > 1) {
                disp_box->SetTextMatrix(r, n, " " + v);
                continue;
            }
            // Names keep the lane count's length in the cell; one cut shows whole under
            // the pointer.
            const QString name = v.left(rule.nameLength);
            disp_box->SetTextMatrix(r, n, (r == 0 ? "   " : "  ") + name);
            if (name.trimmed() != v.trimmed())
                disp_box->SetCellToolTip(r, n, v.trimmed());
        }
    }
    disp_box->SetTextMatrix(7, 0, "   Lap No.");
    for (int n = 1; n <= lanes; ++n)
        disp_box->SetTextMatrix(7, n, " Lane  " + QString::number(n));
    // Lap k stands in grid row 7 + k but in element k - 1 of the texts: lap 1 is row 8 and element
    // 0.
    for (int k = 1; k <= laps; ++k) {
        disp_box->SetTextMatrix(7 + k, 0, "       " + QString::number(k));
        for (int n = 1; n <= lanes; ++n) {
            const QString& lap = h.LapFileLapTexts[size_t(k - 1)][size_t(n)];
            disp_box->SetTextMatrix(7 + k, n, " " + lap);
            // A lap in doubt shows as the file marks it, and says why under the pointer
            // (an earlier import's note goes).
            disp_box->SetCellToolTip(7 + k, n, LapTextInDoubt(lap) ? LapInDoubtLines().join(' ') : QString());
        }
    }
    // The columns widen to their texts in the grid's font, the grid with them as far
    // as the window allows; a grid still too narrow scrolls sideways.
    disp_box->SetScrollBars(Grid::ScrollBars::Both);
    FitGridToTexts(disp_box);
}

void all_laps::printbox_Click()
{
    // A copy for the job; the lambda holds it by reference, so RunPrintJob has to be done with the
    // lambda before it returns.
    const LapHistory h = history;
    RunPrintJob("Lap History", PageOrientation::Portrait, [&](PrintSurface& s) { PrintLapHistory(s, h); }, this);
}

void all_laps::Exitbox_Click()
{
    close();
}
