// The performance window: a live export imported again in files mode draws the same
// lanes and segments; no data; a refused import; the printout's page.
#include "core/menu_state.h"
#include "core/race_shared.h"
#include "core/shared.h"
#include "platform/screen.h"
#include "platform/twips.h"
#include "race/engine/race_engine_state.h"
#include "support/caption_fit.h"
#include "support/message_recorder.h"
#include "support/recording_print_surface.h"
#include "support/recording_wave_player.h"
#include "support/temp_program_folder.h"
#include "viewer/performance/view_graph.h"
#include "ui/ui_test.h"

#include <QLabel>
#include <QLineEdit>
#include <QTextLayout>
#include <QPushButton>
#include <QtTest>

// init() puts two made-up laps into the global capture buffers. Each test sets PerformanceViewLive
// before it constructs a View_Graph where the mode matters, then compares the window's public
// controls and its drawn points with what those laps must give.
class ViewGraphTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void liveExportThenImportDrawsTheSameLines();
    void noCompletedLapIsReportedOnce();
    void printsOneLandscapePage();
    void onlyUnstoredLiveDataIsAskedAboutOnExit();
    void namesTheReportItCannotImport_data();
    void namesTheReportItCannotImport();
    void axesFollowTheGraph_data();
    void axesFollowTheGraph();
    void voltageTitleStandsOneLetterPerLine();

private:
    std::unique_ptr<TempProgramFolder> folder_;
    std::unique_ptr<MessageRecorder> messages_;
    std::unique_ptr<RecordingWavePlayer> sound_;
};

void ViewGraphTest::init()
{
    folder_ = std::make_unique<TempProgramFolder>();
    messages_ = std::make_unique<MessageRecorder>();
    sound_ = std::make_unique<RecordingWavePlayer>();
    LanesInUse = 2;
    ThrottleScanRate = 2;
    StoreWarnings = kFalse;
    PerformanceDataStored = kFalse;
    CaptureSamplesA.assign(9, std::vector<int16_t>(600, 0));
    CaptureSamplesB.assign(9, std::vector<int16_t>(600, 0));
    // Element 0 is a count and not a sample: 301 here gives 301 drawn points, 451 gives 451, and
    // noCompletedLapIsReportedOnce() writes 0 for a lane without a lap. One lane uses buffer A and
    // the other buffer B, so both are read.
    CaptureSamplesA[0][0] = 301;
    CaptureSamplesB[1][0] = 451;
    // Lane 0 climbs from 0 to 199 and starts over, lane 1 falls from 255 to 156. The different
    // shapes and lengths make swapped lanes or shifted samples show up. Lane 0 is filled beyond
    // its count, and those entries must not be drawn.
    for (int s = 1; s <= 450; ++s) {
        CaptureSamplesA[0][size_t(s)] = int16_t(s % 200);
        CaptureSamplesB[1][size_t(s)] = int16_t(255 - s % 100);
    }
    RowDrivers[0] = "Ann";
    RowDrivers[1] = "Bob";
}

// The screen size and its flag are globals that axesFollowTheGraph() changes. They are put back
// here because this also runs when a test stops at a failed check.
void ViewGraphTest::cleanup()
{
    ScreenAtLeast1024 = kFalse;
    SetScreenSizeForTest({});
    sound_.reset();
    messages_.reset();
    folder_.reset();
}

void ViewGraphTest::liveExportThenImportDrawsTheSameLines()
{
    PerformanceViewLive = kTrue;
    View_Graph live;
    live.show();
    QCOMPARE(live.windowTitle(), QString("View Performance"));
    QCOMPARE(live.drawn.size(), size_t(2));
    QCOMPARE(live.drawn[0].size(), size_t(301));
    QCOMPARE(live.drawn[1].size(), size_t(451));
    // The last of the seven time labels belongs to the longer lap: 451 points are 450 steps, shown
    // as 4.50.
    QCOMPARE(live.tlabel[6]->text(), QString("4.50"));
    QCOMPARE(live.DRV_Label[1]->text(), QString("Bob"));
    live.Exportfilebox->setText(folder_->file("p.csv"));
    live.Exportcom->click();
    QVERIFY(messages_->boxes.isEmpty());
    // init() cleared this flag, so the export must have set it. The question on Exit is about data
    // that is not stored.
    QCOMPARE(PerformanceDataStored, kTrue);

    // The mode is switched before the second window is built. The first one stays alive, because
    // its points are the measure for the imported ones.
    PerformanceViewLive = kFalse;
    View_Graph files;
    files.show();
    QCOMPARE(files.Exportcom->text(), QString("&Import"));
    files.Exportfilebox->setText(folder_->file("p.csv"));
    files.Exportcom->click();
    QVERIFY(messages_->boxes.isEmpty());
    // The sizes are compared before the loops, which index both windows' points by the live
    // window's counts and would otherwise read past the end of a shorter list.
    QCOMPARE(files.drawn.size(), live.drawn.size());
    for (size_t l = 0; l < live.drawn.size(); ++l) {
        QCOMPARE(files.drawn[l].size(), live.drawn[l].size());
        for (size_t i = 0; i < live.drawn[l].size(); ++i) {
            // Within a pixel (15 twips) across; live tenths against the report's hundredths up and down.
            QVERIFY(std::abs(files.drawn[l][i].first - live.drawn[l][i].first) <= 15);
            QVERIFY(std::abs(files.drawn[l][i].second - live.drawn[l][i].second) <= 17);
        }
    }
    // A refused import keeps the graph.
    folder_->write("bad.csv", "\"performancereport\"\r\n");
    files.Exportfilebox->setText(folder_->file("bad.csv"));
    files.Exportcom->click();
    QCOMPARE(messages_->boxes.last().text, "Report File not found\n" + folder_->file("bad.csv"));
    QCOMPARE(files.drawn.size(), size_t(2));
    // The count runs from init(), so it takes in the export and the good import as well as the
    // refused one.
    QCOMPARE(sound_->beeps, 1);
}

void ViewGraphTest::noCompletedLapIsReportedOnce()
{
    // With both counts at 0 neither lane has a lap to draw. They are cleared before the window is
    // built.
    CaptureSamplesA[0][0] = 0;
    CaptureSamplesB[1][0] = 0;
    PerformanceViewLive = kTrue;
    View_Graph w;
    w.show();
    // Hiding and showing again must not repeat the message, which is why one box is expected after
    // two shows.
    w.hide();
    w.show();
    QCOMPARE(messages_->boxes.size(), 1);
    QCOMPARE(messages_->boxes[0].text, QString("No records created"));
    w.Exportfilebox->setText(folder_->file("p.csv"));
    w.Exportcom->click();
    // Trying to export adds a second message, leaves no file behind and does not mark the data as
    // stored.
    QCOMPARE(messages_->boxes.size(), 2);
    QVERIFY(!folder_->exists("p.csv"));
    QCOMPARE(PerformanceDataStored, kFalse);
}

void ViewGraphTest::printsOneLandscapePage()
{
    // The recorder is in place before the window exists and outlives it, so the print job is
    // caught here and can be read afterwards.
    PrintRecorder printer;
    PerformanceViewLive = kTrue;
    View_Graph w;
    w.show();
    w.printbox->click();
    QCOMPARE(printer.jobs.size(), size_t(1));
    const RecordedPrintJob& job = printer.Last();
    QCOMPARE(job.pages, 1);
    QCOMPARE(job.Orientations().first(), PageOrientation::Landscape);
    const PrintCall* title = job.FindText("Voltage / Time Graph");
    // FindText() gives a pointer, so it is checked before the position is read; a missing title
    // then fails the test instead of crashing it.
    QVERIFY(title);
    QCOMPARE(title->y, 3550);
    QVERIFY(job.FindText("Bob"));
    QVERIFY(job.FindText("4.50"));
    // Frame and traces: 4 + 300 + 450 lines, and the statistics box's 5.
    QCOMPARE(job.Calls(PrintCallKind::Line).size(), 4 + 300 + 450 + 5);
}

void ViewGraphTest::onlyUnstoredLiveDataIsAskedAboutOnExit()
{
    // init() switches the warnings off, so this test has to switch them on or neither window would
    // have a reason to ask.
    StoreWarnings = kTrue;
    // Opened from the main menu, nothing loaded: Exit leaves without a question.
    PerformanceViewLive = kFalse;
    View_Graph files;
    files.show();
    files.Exitbox->click();
    QVERIFY(messages_->boxes.isEmpty());
    QVERIFY(!files.isVisible());

    // The session just run, not exported: Exit asks, and No stays.
    PerformanceViewLive = kTrue;
    View_Graph live;
    live.show();
    // The answer is laid ready before the click, because the question comes up while click() is
    // still running.
    messages_->Answer(MsgResult::No);
    live.Exitbox->click();
    // The list covers the whole test, so it also shows that the files window closed without a
    // message.
    QCOMPARE(messages_->Texts(), QStringList{"Do you want to continue without save ?"});
    QVERIFY(live.isVisible());
}

// A report the window cannot import is named in the message by its full path, a
// name without a folder as the program folder's file; the graph stays as it was.
void ViewGraphTest::namesTheReportItCannotImport_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("named");
    QTest::newRow("a missing file") << "reports/gone.csv" << "reports/gone.csv";
    QTest::newRow("a name without a folder") << "gone.csv" << "gone.csv";
    QTest::newRow("a folder") << "reports" << "reports";
    QTest::newRow("a file of another kind") << "other.csv" << "other.csv";
}

void ViewGraphTest::namesTheReportItCannotImport()
{
    QFETCH(QString, typed);
    QFETCH(QString, named);
    // The folder is really made, so the row "reports" names something that exists but is no file,
    // and in "reports/gone.csv" only the file is missing.
    QDir().mkpath(folder_->file("reports"));
    folder_->write("other.csv", "\"ALLTIMES\"\r\n");
    PerformanceViewLive = kFalse;
    View_Graph w;
    w.show();
    const size_t drawn = w.drawn.size();
    // A name with a slash is typed as a full path, one without exactly as it stands. The window
    // must complete the second kind itself, as the expected message has the full path either way.
    w.Exportfilebox->setText(typed.contains('/') ? folder_->file(typed) : typed);
    w.Exportcom->click();
    QCOMPARE(messages_->boxes.size(), 1);
    QCOMPARE(messages_->boxes[0].text, "Report File not found\n" + folder_->file(named));
    QCOMPARE(messages_->boxes[0].title, QString("Error Detected"));
    QCOMPARE(w.drawn.size(), drawn);
}

// Only 800x600 counts as a small screen; the other three must share one larger graph size.
void ViewGraphTest::axesFollowTheGraph_data()
{
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<bool>("large");
    QTest::newRow("800x600") << QSize(800, 600) << false;
    QTest::newRow("1024x768") << QSize(1024, 768) << true;
    QTest::newRow("1280x1024") << QSize(1280, 1024) << true;
    QTest::newRow("1920x1080") << QSize(1920, 1080) << true;
}

void ViewGraphTest::axesFollowTheGraph()
{
    QFETCH(QSize, screen);
    QFETCH(bool, large);
    // Both the screen size and the flag are set before the window is constructed, so its layout is
    // made for the row's screen.
    SetScreenSizeForTest(screen);
    ScreenAtLeast1024 = large ? kTrue : kFalse;
    PerformanceViewLive = kTrue;
    View_Graph w;
    w.show();
    if (large) {
        // The window takes the screen, with room above it for its title bar.
        QVERIFY(w.width() <= screen.width() && w.width() >= screen.width() - 10);
        QVERIFY(w.height() <= screen.height() - 20 && w.height() >= screen.height() - 40);
    }
    QCOMPARE(w.GraphWidth, large ? 14000 : 10000);
    QCOMPARE(w.GraphHeight, large ? 8500 : 5000);
    const QRect graph = w.Graph->geometry();
    QCOMPARE(graph.size(), QSize(TwipsToPixels(w.GraphWidth), TwipsToPixels(w.GraphHeight)));
    // The picture has exactly the size of the control that shows it, so nothing has to be scaled.
    QCOMPARE(w.picture.size(), graph.size());
    // The longer lap spans the whole time axis.
    QCOMPARE(w.drawn[1].back().first, double(w.GraphWidth));
    // Voltage labels beside their sixths of the graph, time labels under theirs.
    for (int i = 0; i < 7; ++i) {
        const QString at = QString("label %1").arg(i);
        // The voltage labels count from the top, so index 0 stands at the upper edge and index 6
        // at the lower. The product comes before the division to keep whole-number precision: with
        // a height of 333, label 1 belongs 55 pixels down, while 1 / 6 alone would be 0.
        const int voltTick = graph.top() + graph.height() * (6 - i) / 6;
        const QRect v = w.Vlabel[size_t(6 - i)]->geometry();
        QVERIFY2(std::abs(v.center().y() - voltTick) <= 10, qPrintable(at));
        QVERIFY2(v.right() <= graph.left(), qPrintable(at));
        const int timeTick = graph.left() + graph.width() * i / 6;
        const QRect t = w.tlabel[size_t(i)]->geometry();
        // A time label is judged by its left edge and may be 40 pixels off its tick, where a
        // voltage label's middle may be only 10 off.
        QVERIFY2(std::abs(t.left() - timeTick) <= 40, qPrintable(at));
        QVERIFY2(t.top() > graph.bottom(), qPrintable(at));
        // Just under the graph, however tall the screen.
        QVERIFY2(t.top() - graph.bottom() <= 20, qPrintable(at));
    }
    // Below the time labels: their title, the drivers side by side, then the file line
    // and the buttons, all inside the window.
    const int timeBottom = w.tlabel[0]->geometry().bottom();
    QVERIFY(w.Label1->y() >= timeBottom);
    const int titleMiddle = w.Label2->geometry().center().y();
    QVERIFY(titleMiddle > graph.top() && titleMiddle < graph.bottom());
    QVERIFY(w.Label2->geometry().right() < graph.left());
    // All eight driver labels are checked for place, though only two lanes are in use. Since
    // right() is a label's last pixel, a greater left edge means that neighbours do not overlap.
    for (int i = 0; i < 8; ++i) {
        const QRect d = w.DRV_Label[size_t(i)]->geometry();
        QVERIFY(d.top() > timeBottom);
        QVERIFY(w.rect().contains(d));
        if (i > 0)
            QVERIFY(d.left() > w.DRV_Label[size_t(i - 1)]->geometry().right());
    }
    QVERIFY(w.DRV_Label[1]->isVisible());
    // The casts give the list a single element type, which the loop over a braced list needs.
    for (QWidget* c : {static_cast<QWidget*>(w.Exportfilebox), static_cast<QWidget*>(w.Label3),
                       static_cast<QWidget*>(w.browse1), static_cast<QWidget*>(w.Exportcom),
                       static_cast<QWidget*>(w.printbox), static_cast<QWidget*>(w.Exitbox)}) {
        QVERIFY2(w.rect().contains(c->geometry()), qPrintable(c->objectName()));
        QVERIFY2(c->y() > w.DRV_Label[0]->geometry().bottom(), qPrintable(c->objectName()));
    }
    QVERIFY(w.printbox->geometry().right() < w.Exitbox->x());
    const QStringList clipped = ClippedCaptions(&w, {true});
    QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join("; ")));
}

// The voltage axis title runs down the graph's side one whole letter to a line.
void ViewGraphTest::voltageTitleStandsOneLetterPerLine()
{
    View_Graph w;
    w.show();
    QLabel* title = w.Label2;
    const int width = title->contentsRect().width();
    // The title is laid out again with the label's own font, width and word wrapping, to see which
    // letters share a line.
    QTextLayout layout(title->text(), title->font());
    QTextOption wrap;
    wrap.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(wrap);
    layout.beginLayout();
    QStringList lines;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // The width must be set before the line's text range is read, as it decides where the line
        // breaks. The space at a break belongs to the line, hence the trimming.
        line.setLineWidth(width);
        lines << title->text().mid(line.textStart(), line.textLength()).trimmed();
        // Word wrapping does not split a word that is too wide but lets it run over, so each
        // line's natural width is checked as well.
        QVERIFY2(line.naturalTextWidth() <= width, qPrintable(lines.last()));
    }
    layout.endLayout();
    QCOMPARE(lines.join(QString()), QString(title->text()).remove(QLatin1Char(' ')));
    // As many lines as letters means one letter to a line. Four letters with two of them sharing a
    // line would give three lines against four.
    QCOMPARE(lines.size(), lines.join(QString()).size());
    QVERIFY(lines.size() * QFontMetrics(title->font()).lineSpacing() <= title->contentsRect().height());
}

// The registration is the initialiser of a global constant, so it is done before the program's
// main() looks for the test by name.
KESTRUN_UI_TEST(ViewGraphTest)
#include "view_graph_test.moc"
