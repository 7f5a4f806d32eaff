/*
 * Shows voltage traces in a modal window, live from the capture tables or from a report file, and
 * exports, imports and prints them. PerformanceViewLive decides the mode: live data is built and
 * drawn when the window first shows, otherwise the graph stays white until the Import button reads
 * a file. Both ways fill tables and call DrawGraph, which derives volts and times; printing reuses
 * these three members. DrawGraph paints over the picture without clearing it, so the picture has
 * to be white before each call. A successful export sets PerformanceDataStored, which spares the
 * user the question on leaving.
 */
#include "viewer/performance/view_graph.h"

#include "core/alert.h"
#include "core/lists.h"
#include "core/menu_state.h"
#include "core/names_numbers.h"
#include "core/result_rows.h"
#include "core/shared.h"
#include "displays/display_common.h"
#include "files/file_access.h"
#include "files/text_writer.h"
#include "platform/controls.h"
#include "platform/file_dialog.h"
#include "platform/fonts.h"
#include "platform/messagebox.h"
#include "platform/print_surface.h"
#include "platform/screen.h"
#include "platform/twips.h"
#include "platform/wall_clock.h"
#include "platform/wave_player.h"
#include "platform/win_colour.h"
#include "platform/window_support.h"
#include "track/window_place.h"
#include "viewer/laps/all_laps.h"
#include "viewer/performance/performance_printout.h"

#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QStyle>

#include <algorithm>

namespace {

constexpr int kPerformanceHelpContext = 55;

}  // namespace

void OpenPerformanceGraph(QWidget* parent)
{
    View_Graph window(parent);
    window.exec();
}

View_Graph::View_Graph(QWidget* parent) : QDialog(parent)
{
    setObjectName("View_Graph");
    setWindowTitle("View Performance");
    PlaceTwips(this, 0, 0, 11880, 7680);
    setFont(PointFont("Times New Roman", 8.25));
    Graph = new QLabel(this);
    Graph->setObjectName("Graph");
    PlaceTwips(Graph, 1200, 240, 10000, 5000);
    static const int vTops[7] = {195, 960, 1800, 2640, 3360, 4200, 5040};
    // Placeholders: DrawGraph overwrites these texts from the scale of the loaded data.
    static const char* const vTexts[7] = {"30V", "25V", "20V", "15V", "10V", "5V", "0V"};
    static const int tLefts[7] = {1200, 2520, 4080, 5640, 7320, 9120, 11040};
    static const int dLefts[8] = {240, 1680, 3120, 4440, 6000, 7560, 9000, 10440};
    for (int i = 0; i < 7; ++i) {
        Vlabel[size_t(i)] = MakeNamedLabel(this, "Vlabel", vTexts[i], 720, vTops[i], 480, 255);
        tlabel[size_t(i)] = MakeNamedLabel(this, "tlabel", "0", tLefts[i], 5400, 615, 375);
    }
    for (int i = 0; i < 8; ++i) {
        DRV_Label[size_t(i)] = MakeNamedLabel(this, "DRV_Label", QStringLiteral("Driver %1").arg(i + 1), dLefts[i],
                                              6120, 1215, 255);
        SetWidgetFontPoints(DRV_Label[size_t(i)], 9.75);
        DRV_Label[size_t(i)]->hide();
    }
    Label1 = MakeNamedLabel(this, "Label1", "Sample Time in Seconds", 4320, 5760, 3000, 330);
    SetWidgetFontPoints(Label1, 12);
    Label2 = MakeNamedLabel(this, "Label2", "V o l t a g e R e c o r d e d", 240, 720, 135, 4695);
    SetWidgetFontPoints(Label2, 12);
    // The text is single letters with spaces between them, so word wrap can break after each
    // letter and the label reads downwards once it is narrow enough.
    Label2->setWordWrap(true);
    Label2->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    {
        // One letter per line: as wide as the widest letter, which at this size is
        // narrower than any two letters with the space between them.
        const QFontMetrics fm(Label2->font());
        int widest = 0;
        for (const QChar letter : Label2->text())
            widest = std::max(widest, fm.horizontalAdvance(letter));
        Label2->resize(widest + 1, Label2->height());
    }
    Label3 = MakeNamedLabel(this, "Label3", "Performance Export File", 1560, 6720, 4000, 330);
    SetWidgetFontPoints(Label3, 12);
    Exportfilebox = new QLineEdit(this);
    Exportfilebox->setObjectName("Exportfilebox");
    Exportfilebox->setToolTip("Select the Export File Name");
    PlaceTwips(Exportfilebox, 360, 7080, 6375, 375);
    browse1 = MakeCommandButton(this, "browse1", " &Browse", "Search for the Export file name", 6960, 7080, 975, 495);
    Exportcom = MakeCommandButton(this, "Exportcom", "E&xport", "Export File to Spread Sheet", 8280, 7080, 975, 495);
    printbox = MakeCommandButton(this, "printbox", "&Print", "Print Data", 9480, 7080, 975, 495);
    Exitbox = MakeCommandButton(this, "Exitbox", "&Exit", "Exit this Screen", 10800, 7080, 975, 495);
    for (QWidget* w : {static_cast<QWidget*>(Exportfilebox), static_cast<QWidget*>(browse1),
                       static_cast<QWidget*>(Exportcom), static_cast<QWidget*>(printbox),
                       static_cast<QWidget*>(Exitbox)})
        SetWidgetFontPoints(w, 12);
    connect(browse1, &QPushButton::clicked, this, &View_Graph::browse1_Click);
    connect(Exportcom, &QPushButton::clicked, this, &View_Graph::Exportcom_Click);
    connect(Exitbox, &QPushButton::clicked, this, &View_Graph::Exitbox_Click);
    connect(printbox, &QPushButton::clicked, this, &View_Graph::printbox_Click);
    InstallHoverBold(this);
    InstallFunctionKeys(this, kPerformanceHelpContext);
    // Comes last, since it moves, resizes and relabels the widgets made above.
    Form_Load();
}

void View_Graph::Form_Load()
{
    CentreOnScreen(this);
    if (ScreenAtLeast1024 == kTrue) {
        LayoutLargeScreen();
    } else {
        GraphHeight = 5000;
        GraphWidth = 10000;
    }
    // The graph's size in twips is settled by now. Label and picture get the same pixel size, so
    // polylines scaled to GraphWidth and GraphHeight fill both.
    Graph->resize(TwipsToPixels(GraphWidth), TwipsToPixels(GraphHeight));
    picture = QImage(TwipsToPixels(GraphWidth), TwipsToPixels(GraphHeight), QImage::Format_RGB32);
    // A new QImage has undefined content until it is filled.
    picture.fill(Qt::white);
    Graph->setPixmap(QPixmap::fromImage(picture));
    if (PerformanceViewLive == kTrue) {
        const QDateTime now = WallClockNow();
        // The date holds slashes and the time a colon, neither of which a Windows file name may
        // contain, so both pass through FileSafeName on their way into the default export name.
        const QString date = QLocale::c().toString(now, DateOrder == 1 ? "MM/dd/yyyy" : "dd/MM/yyyy");
        Exportfilebox->setText(AppFolder + kPerformanceGraphsFolder + "/Perform_" + FileSafeName(date) + "_" +
                               FileSafeName(QLocale::c().toString(now, "hh:mm")) + ".csv");
    } else {
        // The export box and button double as the import controls here; Exportcom_Click tells the
        // two uses apart by the same flag.
        Label3->setText("Import File Name");
        Exportfilebox->setText(PerformanceGraphPath);
        Exportcom->setText("&Import");
    }
}

void View_Graph::LayoutLargeScreen()
{
    // The whole screen: the file line and buttons move down by the height gained, the
    // right-hand buttons across by the width gained, and the graph grows.
    const int w0 = PixelsToTwips(width());
    const int h0 = PixelsToTwips(height());
    // The whole window, title bar and borders included, takes the screen: the buttons
    // at its foot stay above the screen's edge.
    FillScreenWithFrame(this);
    // The gain is measured against the size noted before the window was enlarged, because the
    // widgets are shifted by the difference from their design places.
    const int dW = PixelsToTwips(width()) - w0;
    const int dH = PixelsToTwips(height()) - h0;
    // The time axis, its title and the driver labels stay under the graph, which grows
    // by less than a tall screen gains.
    const int graphGain = 8500 - 5000;
    // A gain in height of 4000 twips moves the axis down by 3500, the graph's own growth; a gain
    // of 3000 moves it by 3000.
    const int axisDown = std::min(dH, graphGain);
    for (QWidget* w : {static_cast<QWidget*>(Exportfilebox), static_cast<QWidget*>(Label3),
                       static_cast<QWidget*>(browse1), static_cast<QWidget*>(Exportcom),
                       static_cast<QWidget*>(printbox), static_cast<QWidget*>(Exitbox)})
        ShiftTwips(w, 0, dH);
    ShiftTwips(Label1, dW / 2, axisDown);
    ShiftTwips(Label2, 0, axisDown / 2);
    ShiftTwips(Exitbox, dW, 0);
    ShiftTwips(printbox, dW, 0);
    GraphHeight = 8500;
    GraphWidth = 14000;
    // Axis labels at a sixth of the graph apart; driver labels an eighth apart, from
    // the first one's design place.
    const int graphLeft = PixelsToTwips(Graph->x());
    const int graphTop = PixelsToTwips(Graph->y());
    // Read before the loop below moves this label; the row starts 1500 twips to the right of it.
    const int driverLeft = PixelsToTwips(DRV_Label[0]->x()) + 1500;
    for (int i = 0; i < 7; ++i) {
        QLabel* v = Vlabel[size_t(i)];
        // Six steps of 1417 make 8502, so the last label stands to the graph's lower edge at 8500
        // as the first does to its upper edge, about 100 twips higher.
        v->move(v->x(), TwipsToPixels(graphTop - 100 + i * 1417));
        QLabel* t = tlabel[size_t(i)];
        // The last time label ends at the window's edge at the latest.
        t->move(std::min(TwipsToPixels(graphLeft - 100 + i * 2283), width() - t->width()),
                t->y() + TwipsToPixels(axisDown));
    }
    for (int i = 0; i < 8; ++i) {
        QLabel* d = DRV_Label[size_t(i)];
        d->move(TwipsToPixels(driverLeft + i * 1700), d->y() + TwipsToPixels(axisDown));
    }
}

void View_Graph::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The live tables are built once, when the window first shows: its own message
    // box must not repeat "No records created" when the window becomes active again.
    if (PerformanceViewLive != kTrue || liveShown_)
        return;
    // Set before the tables are built, so it already holds while the message box below is open.
    // When nothing was recorded, the window stays open with a blank graph.
    liveShown_ = true;
    if (!BuildLiveTables(tables)) {
        PlayAlertSound();
        ShowMessage("No records created", "Error Detected", MsgButtons::Ok, MsgIcon::Information, this);
        return;
    }
    DrawGraph();
}

void View_Graph::DrawGraph()
{
    // Both scales come first: GraphLines needs the full-scale voltage and the total time, and
    // printbox_Click later prints from the same two members.
    volts = SetVoltageScale(tables);
    times = ShowTimeLabels(tables);
    for (int i = 0; i < 7; ++i) {
        Vlabel[size_t(i)]->setText(volts.labels[size_t(i)]);
        tlabel[size_t(i)]->setText(times.labels[size_t(i)]);
    }
    // An imported report may have fewer lanes than the one shown before, whose surplus names would
    // otherwise remain.
    for (QLabel* l : DRV_Label)
        l->hide();
    for (int l = 0; l < tables.GraphLaneCount && l < 8; ++l) {
        QLabel* label = DRV_Label[size_t(l)];
        label->setText(tables.LaneDriverNames[size_t(l)]);
        QPalette pal = label->palette();
        pal.setColor(QPalette::WindowText, WinColourToQColor(ColourFromName(tables.GraphLaneNames[size_t(l)], 0)));
        label->setPalette(pal);
        label->show();
    }
    drawn = GraphLines(tables, volts.FullScaleVolts, times.TotalTimeMs, GraphWidth, GraphHeight);
    QPainter painter(&picture);
    // A line's index is its lane number, which is why it also picks the colour name; a lane
    // without samples has an empty line and draws nothing.
    for (size_t l = 0; l < drawn.size(); ++l) {
        painter.setPen(WinColourToQColor(ColourFromName(tables.GraphLaneNames[l], 1)));
        const auto& line = drawn[l];
        // Points are in twips and the picture in pixels, hence the division; 5 points make 4
        // strokes.
        for (size_t i = 1; i < line.size(); ++i)
            painter.drawLine(QPointF(line[i - 1].first / kTwipsPerPixel, line[i - 1].second / kTwipsPerPixel),
                             QPointF(line[i].first / kTwipsPerPixel, line[i].second / kTwipsPerPixel));
    }
    painter.end();
    // The label holds a pixmap made from the picture, so new strokes show only after it is set
    // again.
    Graph->setPixmap(QPixmap::fromImage(picture));
}

void View_Graph::browse1_Click()
{
    FileDialogRequest request;
    request.title = "Select Performance File";
    request.filter = "TXT (*.txt)|*.txt|CSV (*.csv)|*.csv|All (*.*)|*.*";
    request.selectedFilter = "CSV (*.csv)";
    request.defaultSuffix = "txt";
    request.mustExist = true;
    request.folder = AppFolder + kPerformanceGraphsFolder;
    request.fileName = Exportfilebox->text();
    const QString chosen = AskFile(request, this);
    if (chosen.isEmpty()) {
        SystemBeep();
        return;
    }
    // Only the name changes here; reading or writing waits for Exportcom_Click.
    Exportfilebox->setText(chosen);
}

void View_Graph::Exportcom_Click()
{
    QString path = Exportfilebox->text().trimmed();
    // A name without a folder means the program folder.
    if (!path.isEmpty() && !path.contains('/'))
        path = AppFolder + path;
    if (PerformanceViewLive == kTrue) {
        ExportFileName = path;
        // Built again from the capture tables rather than from the tables on display, and checked
        // for emptiness before the file is touched, so an existing report is not replaced by an
        // empty one.
        const QByteArray bytes = PerformanceReportBytes();
        if (bytes.isEmpty()) {
            PlayAlertSound();
            ShowMessage("No records created", "Error Detected", MsgButtons::Ok, MsgIcon::Information, this);
            return;
        }
        // On failure PerformanceDataStored stays as it was, so ConfirmLeaveUnsaved can still ask
        // on leaving.
        if (!ReplaceFile(path, bytes)) {
            PlayAlertSound();
            ShowMessage("Unable to Create File", "Error Detected", MsgButtons::Ok, MsgIcon::Information, this);
            return;
        }
        // Stored only once a report was written.
        PerformanceDataStored = kTrue;
        return;
    }
    ImportFilePath = path;
    PerformanceTables read;
    if (!ReadPerformanceReport(path, read)) {
        // The graph keeps what it showed: a partial read never mixes two heats.
        SystemBeep();
        ShowMessage(NamingFile("Report File not found", path), "Error Detected", MsgButtons::Ok,
                    MsgIcon::Information, this);
        return;
    }
    tables = std::move(read);
    // DrawGraph adds strokes to what the picture holds; without this fill the old traces would
    // remain among the new ones.
    picture.fill(Qt::white);
    DrawGraph();
}

void View_Graph::printbox_Click()
{
    // The job prints from copies, so the page keeps to one set of tables and scales. The lambda
    // refers to these locals and therefore has to run before this method returns.
    const PerformanceTables t = tables;
    const VoltageScale v = volts;
    const TimeScale s = times;
    RunPrintJob("Performance Data", PageOrientation::Landscape, [&](PrintSurface& surface) {
        PrintPerformance(surface, t, v, s);
    }, this);
}

// True means the window may close. The question appears only when three things hold together:
// StoreWarnings is not kFalse, PerformanceDataStored is not kTrue, and the window shows live data.
// Then only the answer Yes gives true.
bool View_Graph::ConfirmLeaveUnsaved()
{
    // Only the live data of the session just run can be left unstored: a window that
    // shows report files has nothing of its own to keep.
    if (StoreWarnings == kFalse || PerformanceDataStored == kTrue || PerformanceViewLive != kTrue)
        return true;
    PlayAlertSound();
    return ShowMessage("Do you want to continue without save ?", "Performance Parameters not Stored",
                       MsgButtons::YesNo, MsgIcon::None, this) == MsgResult::Yes;
}

void View_Graph::Exitbox_Click()
{
    if (ConfirmLeaveUnsaved())
        close();
}
