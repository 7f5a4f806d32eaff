// The windows at each screen size the program accepts: the window, title bar and
// frame included, lies on the screen, every control lies inside its window or frame,
// captions that were cut fit, bold under the pointer included, grids hold their
// columns and their row captions and rows as high as their letters, and no control
// crosses its frame's line (a label's text included), overlaps a control beside it or
// is too narrow for its text.
#include "app/main_layout.h"
#include "app/main_window.h"
#include "displays/export_window.h"
#include "displays/results_summary.h"
#include "sequences/specify.h"
#include "setup/class_set.h"
#include "track/change_add.h"
#include "track/diag_window.h"
#include "track/diagnostic_window.h"
#include "track/hw_found.h"
#include "track/hw_notfound.h"
#include "viewer/performance/view_graph.h"
#include "core/lists.h"
#include "core/menu_state.h"
#include "core/result_rows.h"
#include "core/shared.h"
#include "core/race_shared.h"
#include "sequences/sequence_model.h"
#include "displays/laps_display.h"
#include "displays/league_displays.h"
#include "displays/position_display.h"
#include "displays/stats_display.h"
#include "displays/time_display.h"
#include "displays/total_time_display.h"
#include "manual_sequences/manualseq.h"
#include "platform/fonts.h"
#include "platform/grid.h"
#include "platform/screen.h"
#include "platform/twips.h"
#include "platform/window_support.h"
#include "race/race.h"
#include "setup/adv_setup.h"
#include "setup/conversions.h"
#include "setup/fuel_set.h"
#include "setup/handcap.h"
#include "setup/onsetup.h"
#include "setup/perform.h"
#include "setup/pwr_set.h"
#include "setup/screen_control.h"
#include "setup/set_up.h"
#include "sequences/seqenhanced.h"
#include "setup/track_handicap.h"
#include "sorts/online_standings.h"
#include "sorts/sort_windows.h"
#include "support/caption_fit.h"
#include "support/wide_names.h"
#include "support/window_openers.h"
#include "support/window_test_kit.h"
#include "viewer/disp_view.h"
#include "viewer/laps/all_laps.h"
#include "ui/ui_test.h"

#include <QRegularExpression>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QStyleOptionButton>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSet>
#include <QStyle>
#include <QtTest>

#include <functional>
#include <memory>
#include <vector>

namespace {

struct ScreenSize {
    const char* name;
    QSize size;  // in device-independent pixels, as the program sees it
};

// The screens race PCs have: 4:3 and wide. A desktop scaled to 150 %
// (QT_SCALE_FACTOR=1.5) shows the program its screen in device-independent pixels,
// fonts and twips scaled alike, so 1920x1080 at 150 % is a screen of 1280x720 to
// every layout: the screen-size setter stands for it with that size.
const ScreenSize kScreens[] = {
    {"800x600", {800, 600}},     {"1024x768", {1024, 768}},   {"1280x1024", {1280, 1024}},
    {"1280x720", {1280, 720}},   {"1366x768", {1366, 768}},   {"1920x1080", {1920, 1080}},
    {"1920x1080 at 150 %", {1280, 720}},
};
// The 4:3 screens, where the race window is tried here (its wide screens are tried
// with its own layouts).
constexpr int kSquareScreens = 3;

bool IsRaceWindow(const char* name)
{
    return QByteArray(name) == "Online Control";
}

// The program's screen flags for a screen of this size, as the main menu sets them.
void UseScreen(QSize screen)
{
    SetScreenSizeForTest(screen);
    ApplyScreenFlags(ScreenFlagsFor(screen * kTwipsPerPixel));
}

// The window opened and shown on a screen of this size.
std::unique_ptr<QWidget> ShownAt(const WindowOpener& open, QSize screen)
{
    UseScreen(screen);
    std::unique_ptr<QWidget> window = open();
    window->show();
    return window;
}

QString RectText(const QRect& r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

}  // namespace


class WindowFitTest : public QObject {
    Q_OBJECT

    std::unique_ptr<WindowTestKit> kit;

private slots:
    void init() { kit = std::make_unique<WindowTestKit>(); }
    void cleanup()
    {
        kit.reset();
        SetScreenSizeForTest({});
    }

    void everyWindowLiesOnTheScreen_data()
    {
        QTest::addColumn<WindowOpener>("open");
        QTest::addColumn<QSize>("screen");
        for (int i = 0; i < int(std::size(kScreens)); ++i)
            for (const auto& [name, open] : EveryWindow())
                if (i < kSquareScreens || !IsRaceWindow(name))
                    QTest::addRow("%s at %s", name, kScreens[i].name) << open << kScreens[i].size;
    }

    void everyWindowLiesOnTheScreen()
    {
        QFETCH(WindowOpener, open);
        QFETCH(QSize, screen);
        const std::unique_ptr<QWidget> window = ShownAt(open, screen);
        const QStringList found = OffTheScreen(window.get(), screen);
        QVERIFY2(found.isEmpty(), qPrintable(found.join("\n")));
    }

    // Every caption of every window fits, bold under the pointer included, and every
    // grid cell's text, its letters whole from top to descenders.
    void everyCaptionFits_data() { everyWindowLiesOnTheScreen_data(); }

    void everyCaptionFits()
    {
        QFETCH(WindowOpener, open);
        QFETCH(QSize, screen);
        const std::unique_ptr<QWidget> window = ShownAt(open, screen);
        // The records display lays its lane name boxes over the grid's heading row, each
        // inside its own column (checked in the display's own test).
        const QStringList found = ClippedCaptions(window.get(), {.boldButtons = true})
                                      .filter(QRegularExpression("^(?!QLabel Trackbox. .* runs into Grid disp_box$)"));
        QVERIFY2(found.isEmpty(), qPrintable(found.join("\n")));
        const QStringList cells = ClippedGridCells(window.get(), true) + GridCellsCutBelowOrAbove(window.get());
        QVERIFY2(cells.isEmpty(), qPrintable(cells.join("\n")));
    }

    // No control crosses its frame or another control, no label's text runs over its
    // frame's line, and every text box holds its text.
    void noControlIsCrowded_data() { everyCaptionFits_data(); }

    void noControlIsCrowded()
    {
        QFETCH(WindowOpener, open);
        QFETCH(QSize, screen);
        const std::unique_ptr<QWidget> window = ShownAt(open, screen);
        const QStringList found = CrowdedControls(window.get()) + LabelsOverFrameLines(window.get());
        QVERIFY2(found.isEmpty(), qPrintable(found.join("\n")));
    }

    // The windows that list drivers, cars and classes, filled from a results file of
    // many sessions whose names take their whole 10 characters in wide letters: every
    // name and heading shows whole, and the window still fits its screen uncrowded.
    void everyNameShowsWhole_data()
    {
        QTest::addColumn<WindowOpener>("open");
        QTest::addColumn<QSize>("screen");
        for (const ScreenSize& screen : kScreens)
            for (const auto& [name, open] : WindowsShowingNames())
                QTest::addRow("%s at %s", name, screen.name) << open << screen.size;
    }

    void everyNameShowsWhole()
    {
        QFETCH(WindowOpener, open);
        QFETCH(QSize, screen);
        UseWideNamesResults(kit->folder.path());
        const std::unique_ptr<QWidget> window = ShownAt(open, screen);
        QVERIFY2(kit->messages.boxes.isEmpty(), qPrintable(kit->messages.boxes.value(0).text));
        bool listed = false;
        for (Grid* grid : window->findChildren<Grid*>())
            listed = listed || (grid->isVisibleTo(window.get()) && grid->Rows() > grid->FixedRows());
        QVERIFY2(listed, "no rows listed");
        QStringList found = ClippedGridCells(window.get(), true);
        found += GridCellsCutBelowOrAbove(window.get());
        found += ClippedCaptions(window.get(), {.boldButtons = true});
        found += LabelsOverFrameLines(window.get());
        found += CrowdedControls(window.get());
        found += OffTheScreen(window.get(), screen);
        QVERIFY2(found.isEmpty(), qPrintable(found.join("\n")));
    }

    // The online standings of eight entrants with the widest names, ranked by laps (with
    // the total time column) and by points: every name whole, the grid and its window
    // on the screen, uncrowded.
    void onlineStandingsShowEveryNameWhole_data()
    {
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<bool>("byPoints");
        for (const ScreenSize& screen : kScreens)
            for (bool byPoints : {false, true})
                QTest::addRow("%s by %s", screen.name, byPoints ? "points" : "laps") << screen.size << byPoints;
    }

    void onlineStandingsShowEveryNameWhole()
    {
        QFETCH(QSize, screen);
        QFETCH(bool, byPoints);
        ResetSequenceModel();
        ShowTotalPoints = byPoints ? kTrue : kFalse;
        HeatNumber = 6;
        HeatCount = 6;
        PositionsPerHeat = 8;
        for (int i = 0; i < 8; ++i) {
            SequenceDriverNames[size_t(i)] = kWidestNames[i % kWidestNames.size()];
            HeatTable[i][0] = int16_t(i);
            EntrantTotalLaps[size_t(i)] = 1000 - i;
            EntrantTotalTimes[size_t(i)] = 12345.678 + i;
            EntrantTotalPoints[size_t(i)] = int16_t(1000 - i);
        }
        const std::unique_ptr<QWidget> window = ShownAt(SortAtSequenceEnd, screen);
        auto* standings = static_cast<Sort*>(window.get());
        QCOMPARE(standings->disp_box->Rows(), 9);
        QStringList found = ClippedGridCells(window.get(), true);
        found += ClippedCaptions(window.get(), {.boldButtons = true});
        found += CrowdedControls(window.get());
        found += OffTheScreen(window.get(), screen);
        if (standings->disp_box->horizontalScrollBar()->maximum() > 0)
            found << QStringLiteral("the grid scrolls across");
        ResetSequenceModel();
        PositionsPerHeat = 0;
        QVERIFY2(found.isEmpty(), qPrintable(found.join("\n")));
    }

    // The statistics of a driver whose fastest car, class and lane take ten wide
    // letters: every figure whole, each grid inside the window and clear of the frame
    // and buttons beside it; on a large screen the placings grid as wide as the one above.
    void statisticsShowWideNamesWhole_data() { gridsHoldTheirColumns_data(); }

    void statisticsShowWideNamesWhole()
    {
        QFETCH(QSize, screen);
        UseWideLaneNames();
        LaneNames[2] = QStringLiteral("WWWWWWWWWW");
        BestTimeCar = QStringLiteral("Wwwwwwwwww");
        BestTimeClass = QStringLiteral("Mwmwmwmwmw");
        BestTimeLane = QStringLiteral("3");
        BestTime = 4.101;
        DriverFilter = QStringLiteral("Mwangi-Wum");
        const std::unique_ptr<QWidget> window = ShownAt(Plain<disp_Stats>(), screen);
        auto* stats = static_cast<disp_Stats*>(window.get());
        QCOMPARE(stats->Disp_box->TextMatrix(9, 1), QString(" Wwwwwwwwww"));
        QStringList found = ClippedGridCells(window.get(), true);
        found += GridCellsCutBelowOrAbove(window.get());
        found += CrowdedControls(window.get());
        found += OffTheScreen(window.get(), screen);
        if (ScreenAtLeast1024 == kTrue && stats->Pos_box->width() != stats->Disp_box->width())
            found << QStringLiteral("placings %1 px wide under parameters of %2")
                         .arg(stats->Pos_box->width())
                         .arg(stats->Disp_box->width());
        QVERIFY2(found.isEmpty(), qPrintable(found.join("\n")));
    }

    // The race position display's three buttons share one face and size; its settings
    // frame, caption included, stands inside the window clear of its left edge, and
    // shows a driver, car and class of ten wide letters whole, uncrowded.
    void positionButtonsAlikeAndFrameInside_data() { gridsHoldTheirColumns_data(); }

    void positionButtonsAlikeAndFrameInside()
    {
        QFETCH(QSize, screen);
        DriverFilter = QStringLiteral("Wwwwwwwwww");
        CarFilter = QStringLiteral("Mwmwmwmwmw");
        CurrentClassName = QStringLiteral("Mmmmm-Wwww");
        const std::unique_ptr<QWidget> window = ShownAt(Plain<R_sort>(), screen);
        auto* position = static_cast<R_sort*>(window.get());
        QCOMPARE(position->Exportbox->font(), position->Print_league->font());
        QCOMPARE(position->Exitbox->font(), position->Print_league->font());
        QVERIFY2(position->Frame1->x() >= TwipsToPixels(120), qPrintable(RectText(position->Frame1->geometry())));
        QCOMPARE(position->Drivername->text(), DriverFilter);
        QCOMPARE(position->carname->text(), CarFilter);
        QCOMPARE(position->class_name->text(), CurrentClassName);
        QStringList found = CrowdedControls(window.get()) + LabelsOverFrameLines(window.get());
        found += ClippedCaptions(window.get(), {.boldButtons = true});
        found += OffTheScreen(window.get(), screen);
        QVERIFY2(found.isEmpty(), qPrintable(found.join("\n")));
    }

    // The race window's track power frame holds its lanes, below its line, for every
    // number of lanes found.
    void racePowerFrameHoldsItsLanes()
    {
        SetScreenSizeForTest(QSize(800, 600));
        ApplyScreenFlags(ScreenFlagsFor(QSize(800, 600) * kTwipsPerPixel));
        const auto lanes = LanesFound;
        const auto power = PowerControlAvailable;
        PowerControlAvailable = kTrue;
        for (int n = 1; n <= 8; ++n) {
            LanesFound = int16_t(n);
            Race race;
            race.show();
            const QStringList found = CrowdedControls(race.Power_display);
            QVERIFY2(found.isEmpty(), qPrintable(QStringLiteral("%1 lanes: %2").arg(n).arg(found.join("\n"))));
        }
        LanesFound = lanes;
        PowerControlAvailable = power;
    }

    // The captions that were cut, plain and bold under the pointer.
    void captionsFitBoldIncluded_data()
    {
        QTest::addColumn<WindowOpener>("open");
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<QStringList>("controls");
        const struct {
            const char* name;
            WindowOpener open;
            QStringList controls;
        } windows[] = {
            {"Power Control Setup", Plain<Pwr_set>(), {"Over_runcheck", "partframe", "Exitbox", "cancelbox"}},
            {"Drivers Lap sort", Plain<Lapsort>(), {"worstsel", "Bestsel", "Sort", "Exitbox"}},
            {"Total Race Time Sort", Plain<Time_Total>(), {"lengthlab", "units", "Sort", "Exitbox"}},
            {"Drivers Statistics", Plain<Stats>(), {"Label6", "Sort", "Exitbox"}},
            {"Offline Viewer", Plain<v_sort>(), {"Sort", "Sumbox", "Exitbox"}},
            {"View All Lap Timing", Plain<all_laps>(), {"browse1", "Exportcom", "printbox", "Exitbox"}},
            {"Display Driver Laps", Plain<disp_laps>(), {"heatsel", "Exportbox", "Print_league", "Exitbox"}},
            {"Online Sort", SortAtSequenceEnd, {"Seq_Box", "Printcom", "exitbox"}},
            {"Online Control", RaceOnFourLanes, {"Label15", "Label5", "Exitbox", "Printbox", "Editcom"}},
        };
        for (int i = 0; i < int(std::size(kScreens)); ++i)
            for (const auto& w : windows)
                if (i < kSquareScreens || !IsRaceWindow(w.name))
                    QTest::addRow("%s at %s", w.name, kScreens[i].name) << w.open << kScreens[i].size << w.controls;
    }

    void captionsFitBoldIncluded()
    {
        QFETCH(WindowOpener, open);
        QFETCH(QSize, screen);
        QFETCH(QStringList, controls);
        const std::unique_ptr<QWidget> window = ShownAt(open, screen);
        QStringList found;
        for (const QString& finding : ClippedCaptions(window.get(), {.boldButtons = true}))
            for (const QString& name : controls)
                if (finding.contains(QStringLiteral(" %1 \"").arg(name)) || finding.contains(QStringLiteral(" %1 at").arg(name)))
                    found << finding;
        for (const QString& name : controls)
            QVERIFY2(window->findChild<QWidget*>(name), qPrintable(name));
        QVERIFY2(found.isEmpty(), qPrintable(found.join("\n")));
    }

    // Grids show every column: the statistics display's headings and values, and the
    // records display's eight lanes on the smallest screen.
    void gridsHoldTheirColumns_data()
    {
        QTest::addColumn<QSize>("screen");
        for (const ScreenSize& screen : kScreens)
            QTest::addRow("%s", screen.name) << screen.size;
    }

    void gridsHoldTheirColumns()
    {
        QFETCH(QSize, screen);
        UseScreen(screen);
        auto columns = [](Grid* grid) {
            int pixels = 0;
            for (int c = 0; c < grid->Cols(); ++c)
                pixels += TwipsToPixels(grid->ColWidth(c));
            return pixels;
        };
        disp_Stats stats;
        stats.show();
        for (Grid* grid : {stats.Disp_box, stats.Pos_box})
            QVERIFY2(columns(grid) <= grid->viewport()->width(),
                     qPrintable(QStringLiteral("%1: %2 > %3").arg(grid->objectName()).arg(columns(grid)).arg(grid->viewport()->width())));
        disp_view records;
        records.show();
        QVERIFY2(columns(records.disp_box) <= records.disp_box->viewport()->width(),
                 qPrintable(QStringLiteral("%1 > %2").arg(columns(records.disp_box)).arg(records.disp_box->viewport()->width())));
    }

    // The settings frames' first line of text starts below the frame's line.
    void settingsClearTheirFrameLine_data() { gridsHoldTheirColumns_data(); }

    void settingsClearTheirFrameLine()
    {
        QFETCH(QSize, screen);
        UseWideNamesResults(kit->folder.path());
        const std::unique_ptr<QWidget> laps = ShownAt(Plain<disp_laps>(), screen);
        const std::unique_ptr<QWidget> total = ShownAt(Plain<Total_st>(), screen);
        QStringList found = LabelsOverFrameLine(static_cast<disp_laps*>(laps.get())->Frame1);
        found += LabelsOverFrameLine(static_cast<Total_st*>(total.get())->Frame1);
        QVERIFY2(found.isEmpty(), qPrintable(found.join("\n")));
    }

    // Class names show whole in their grid, descenders included, and in the box that
    // edits them, at every screen.
    void classNamesShowWhole_data() { gridsHoldTheirColumns_data(); }

    void classNamesShowWhole()
    {
        QFETCH(QSize, screen);
        const auto names = ClassNames;
        for (int slot = 0; slot < kClassListSlots; ++slot)
            ClassNames[size_t(slot)] = slot % 2 ? kWideClass : QStringLiteral("Mwangi-Wm");
        const std::unique_ptr<QWidget> window = ShownAt(Plain<Class_set>(), screen);
        auto* classes = static_cast<Class_set*>(window.get());
        classes->Gridseq1->SetRow(2);
        classes->Gridseq1->SetCol(3);
        classes->Gridseq1_Click();
        QVERIFY(classes->editbox->isVisible());
        QStringList found = GridCellsCutBelowOrAbove(window.get());
        found += ClippedGridCells(window.get(), true);
        found += CrowdedControls(window.get());
        found += OffTheScreen(window.get(), screen);
        ClassNames = names;
        QVERIFY2(found.isEmpty(), qPrintable(found.join("\n")));
    }

    // The finals' number boxes hold their widest number, at every screen.
    void finalsBoxesHoldTheirNumbers_data() { everyWindowLiesOnTheScreen_data(); }

    void finalsBoxesHoldTheirNumbers()
    {
        QFETCH(WindowOpener, open);
        QFETCH(QSize, screen);
        const std::unique_ptr<QWidget> window = ShownAt(open, screen);
        int boxes = 0;
        for (QGroupBox* frame : window->findChildren<QGroupBox*>()) {
            if (frame->title() != QStringLiteral("Finals Setup"))
                continue;
            for (QComboBox* box : frame->findChildren<QComboBox*>()) {
                int widest = -1;
                for (int i = 0, most = -1; i < box->count(); ++i)
                    if (const int w = box->fontMetrics().horizontalAdvance(box->itemText(i)); w > most) {
                        most = w;
                        widest = i;
                    }
                QVERIFY2(widest >= 0, qPrintable(box->objectName()));
                box->setCurrentIndex(widest);
                ++boxes;
                // The number, the cursor after it and two pixels clear of the arrow
                // inside the edit's own margins of two pixels either side.
                const int need = box->fontMetrics().horizontalAdvance(box->currentText()) + 1 + 2;
                const int room = box->lineEdit()->width() - 2 * 2;
                if (need > room)
                    QFAIL(qPrintable(QStringLiteral("%1 shows \"%2\": needs %3, has %4")
                                         .arg(box->objectName(), box->currentText()).arg(need).arg(room)));
            }
        }
        if (boxes == 0)
            QSKIP("no finals");

        const QStringList found = CrowdedControls(window.get()).filter(QStringLiteral("QComboBox"));
        QVERIFY2(found.isEmpty(), qPrintable(found.join("\n")));
    }

    // A long list of driver laps keeps its grid clear of the buttons at the foot.
    void lapsDisplayButtonsClearOfALongGrid_data()
    {
        QTest::addColumn<QSize>("screen");
        for (const ScreenSize& screen : kScreens)
            QTest::addRow("%s", screen.name) << screen.size;
    }

    void lapsDisplayButtonsClearOfALongGrid()
    {
        QFETCH(QSize, screen);
        UseScreen(screen);
        RowCount = 60;
        RowLaps.assign(60, 10);
        for (int i = 0; i < 60; ++i)
            RowDrivers[size_t(i)] = QStringLiteral("Driver%1").arg(i);
        disp_laps w;
        w.show();
        for (QWidget* b : {static_cast<QWidget*>(w.Exportbox), static_cast<QWidget*>(w.Print_league),
                           static_cast<QWidget*>(w.Exitbox)})
            QVERIFY2(!b->geometry().intersects(w.disp_box->geometry()),
                     qPrintable(QStringLiteral("%1 at %2, grid at %3")
                                    .arg(b->objectName(), RectText(b->geometry()), RectText(w.disp_box->geometry()))));
        RowCount = 0;
    }

    // A caption that fits its button plain but not bold is drawn bold a little
    // narrower under the pointer, and the plain font comes back when it leaves.
    void boldCaptionUnderThePointerFitsItsButton()
    {
        QDialog window;
        auto* button = new QPushButton(QStringLiteral("&Main View"), &window);
        button->setFont(PointFont(QStringLiteral("Times New Roman"), 12));
        auto* other = new QLabel(QStringLiteral("elsewhere"), &window);
        other->move(0, 60);
        QStyleOptionButton opt;
        opt.initFrom(button);
        opt.text = button->text();
        const int plainWidth = QFontMetrics(button->font()).size(Qt::TextShowMnemonic, button->text()).width();
        QFont bold = button->font();
        bold.setBold(true);
        const int boldWidth = QFontMetrics(bold).size(Qt::TextShowMnemonic, button->text()).width();
        QVERIFY(boldWidth > plainWidth);
        // Room for the plain caption and a pixel more.
        button->resize(100, 30);
        const int margins = button->width()
                            - button->style()->subElementRect(QStyle::SE_PushButtonContents, &opt, button).width();
        button->resize(plainWidth + margins + 1, 30);
        InstallHoverBold(&window);
        window.show();
        const QFont plain = button->font();
        QMouseEvent over(QEvent::MouseMove, QPointF(2, 2), button->mapToGlobal(QPointF(2, 2)), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(button, &over);
        QVERIFY(button->font().bold());
        const QStringList clipped = ClippedCaptions(&window);
        QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join("\n")));
        QMouseEvent away(QEvent::MouseMove, QPointF(2, 2), other->mapToGlobal(QPointF(2, 2)), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(other, &away);
        QCOMPARE(button->font(), plain);
    }

    // Each lane's name box stands on its own row of the handicap grid.
    void laneNamesStandOnTheirRows()
    {
        SequencePending = kTrue;  // all eight lanes
        Track_Handicap w;
        w.show();
        for (int k = 1; k <= 8; ++k) {
            QLineEdit* box = w.Trackbox[size_t(k - 1)];
            const QRect cell = w.trkgrid->CellRect(k, 0).translated(w.trkgrid->viewport()->mapTo(&w, QPoint(0, 0)));
            QVERIFY2(cell.contains(box->geometry().center()),
                     qPrintable(QStringLiteral("lane %1: box at %2, row at %3").arg(k).arg(RectText(box->geometry()), RectText(cell))));
        }
        SequencePending = kFalse;
    }
};

KESTRUN_UI_TEST(WindowFitTest)
#include "window_fit_test.moc"
