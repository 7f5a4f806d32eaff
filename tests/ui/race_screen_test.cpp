// The race window's load and layouts on the five screen classes, its keys and hover
// rules, and "&Online"'s stopped window: the window is built offscreen over a
// simulated PCI card.
#include "core/menu_state.h"
#include "core/names_numbers.h"
#include "core/shared.h"
#include "platform/grid.h"
#include "platform/picture_panel.h"
#include "platform/screen.h"
#include "platform/twips.h"
#include "platform/twips_rect.h"
#include "platform/window_support.h"
#include "race/engine/race_engine_state.h"
#include "race/race.h"
#include "race/screen/race_screen_shared.h"
#include "race/screen/screen_rules.h"
#include "support/race_screen_size.h"
#include "support/race_window_fixture.h"
#include "support/recording_wave_player.h"
#include "track/registers.h"
#include "ui/ui_test.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QtTest>
#include <memory>

// Builds the race window under chosen global settings and checks what loading and the layout
// methods make of them: positions in twips, captions, lane boxes, grids, keys and hover effects.
// Before each test and each data row, init sets a start of four lanes on a 1024 x 768 screen, and
// cleanup undoes it. A test sets the globals it varies before it constructs Race, because the load
// reads them; a value that the load itself writes, such as HeatNumber, has to be set afterwards.
class RaceScreenTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void layoutByScreenClassAndSession_data();
    void layoutByScreenClassAndSession();
    void fullScreenLoadMovesTheBottomControls();
    void normalScreenKeepsTheDesignSizeCentred();
    void wideScreensGetGreyBoxesAndYellowOverlay();
    void powerFrameByLanesFound_data();
    void powerFrameByLanesFound();
    void powerBoxesShowWideLaneNames_data();
    void powerBoxesShowWideLaneNames();
    void noPowerControlHidesTheFrameAndRestoresTheOverrunsAtClose();
    void fuelNeedsVoltageOrFalseStartInputsAndIsRestoredAtClose();
    void unitsAndCaptions_data();
    void unitsAndCaptions();
    void totalLapsViewInASequenceRace();
    void laneNamesInBoxesOrInTheHeaderRow();
    void laneBoxesWithThreeLanes();
    void bigScreenPanelLayout();
    void marshalsGrids_data();
    void marshalsGrids();
    void functionKeys();
    void editingRefusesRowsWithTheSystemBeep_data();
    void editingRefusesRowsWithTheSystemBeep();
    void hoverRules();
    void stoppedStateAfterLoad();
    void informationCaptionsAndSessionHintFit();

private:
    // Made new in init and destroyed in cleanup, so it outlives the windows, which are locals of
    // the test functions.
    std::unique_ptr<RaceWindowFixture> fixture_;
};

void RaceScreenTest::init()
{
    // The fixture comes first, so that the values assigned below it are the ones a test starts
    // with.
    fixture_ = std::make_unique<RaceWindowFixture>();
    LanesFound = 4;
    PowerControlAvailable = kTrue;
    FalseStartAvailable = kTrue;
    VoltageSensingAvailable = kFalse;
    SequencePending = kFalse;
    UseScreen(1024, 768);
}

void RaceScreenTest::cleanup()
{
    SetScreenSizeForTest(QSize());
    // functionKeys installs a responder that holds a reference to its own local list. It has to be
    // removed here, because a failed check returns from the test early and the list is then gone.
    SetHelpResponder({});
    fixture_.reset();
}

void RaceScreenTest::layoutByScreenClassAndSession_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("session");
    QTest::addColumn<bool>("fuel");
    QTest::addColumn<int>("step");
    QTest::addColumn<int>("label5Top");
    QTest::addColumn<int>("panelHeight");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("rowHeight");
    QTest::addColumn<int>("columnWidth");  // 0: the template width of the normal class
    QTest::addColumn<int>("cellHeight");   // 0: from the font on the normal class
    QTest::addColumn<int>("panelWidth");   // four lanes; 0: as wide as its columns

    // The row count follows the session: 12 in timed and free practice, 15 in a race and 18 in a
    // race with fuel. The panel height and the last row index depend on it.
    QTest::newRow("800 race") << 800 << 600 << 0 << false << 312 << 360 << 4760 << 15 << 294
                              << 0 << 0 << 0;
    QTest::newRow("800 timed") << 800 << 600 << 1 << false << 312 << 360 << 3810 << 12 << 294
                               << 0 << 0 << 0;
    QTest::newRow("800 fuel") << 800 << 600 << 0 << true << 312 << 360 << 5700 << 18 << 294
                              << 0 << 0 << 0;
    // From this class upwards the panel height is rows x cellHeight x 15 + 30 twips, 15 twips
    // being one pixel: 12 x 28 x 15 + 30 = 5070 here. The panel width is 4 x columnWidth + 82: 4 x
    // 1650 + 82 = 6682. A change to one of these columns has to be carried into the others.
    QTest::newRow("1024 timed") << 1024 << 864 << 1 << false << 420 << 490 << 5070 << 12
                                << 410 << 1650 << 28 << 6682;
    QTest::newRow("1024 race") << 1024 << 864 << 0 << false << 420 << 490 << 6330 << 15 << 410
                               << 1650 << 28 << 6682;
    // 768 pixels are a little low for the class's rows: 27 pixels a row instead of 28,
    // the headings centred on them.
    QTest::newRow("1024x768 fuel") << 1024 << 768 << 0 << true << 405 << 480 << 18 * 405 + 30
                                   << 18 << 390 << 1650 << 27 << 6682;
    QTest::newRow("1024x768 timed") << 1024 << 768 << 1 << false << 405 << 480 << 12 * 405 + 30
                                    << 12 << 390 << 1650 << 27 << 6682;
    // 720 pixels are too low for the 1280 class's fonts: the 1024 class, its rows
    // narrowed.
    QTest::newRow("1280x720 fuel") << 1280 << 720 << 0 << true << 375 << 435 << 18 * 375 + 30
                                   << 18 << 360 << 1650 << 25 << 6682;
    QTest::newRow("1152 free") << 1152 << 864 << 2 << false << 480 << 580 << 5790 << 12 << 458
                               << 1875 << 32 << 7582;
    QTest::newRow("1280 fuel") << 1280 << 1024 << 0 << true << 530 << 610 << 9480 << 18 << 510
                               << 2100 << 35 << 8482;
    QTest::newRow("1440 fuel") << 1440 << 900 << 0 << true << 480 << 580 << 8670 << 18 << 458
                               << 1875 << 32 << 7582;
}

void RaceScreenTest::layoutByScreenClassAndSession()
{
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, session);
    QFETCH(bool, fuel);
    QFETCH(int, step);
    QFETCH(int, label5Top);
    QFETCH(int, panelHeight);
    QFETCH(int, rows);
    QFETCH(int, rowHeight);
    QFETCH(int, columnWidth);
    QFETCH(int, cellHeight);
    QFETCH(int, panelWidth);
    UseScreen(width, height);
    FuelManagementEnabled = fuel ? kTrue : kFalse;
    Race race;
    int16_t type = int16_t(session);
    // The session reaches the window through this argument; the test does not set SessionType
    // itself, and expects the layout to have stored it there.
    race.LayoutLaneGrid(type);

    QCOMPARE(SessionType, int16_t(session));
    QCOMPARE(TwipsTop(race.Label5), label5Top);
    const QList<QLabel*> headings = race.RowHeadings();
    for (int i = 1; i < headings.size(); ++i)
        QCOMPARE(TwipsTop(headings[i]) - TwipsTop(headings[i - 1]), step);
    QCOMPARE(TwipsHeight(race.Picture1), panelHeight);
    QCOMPARE(race.disp_box->Rows(), rows);
    QCOMPARE(race.dummy->Rows(), rows);
    QCOMPARE(int(race.st.LaneGridLastRow), rows - 1);
    for (int row = 0; row < rows; ++row) {
        QCOMPARE(race.disp_box->RowHeight(row), rowHeight);
        QCOMPARE(race.dummy->RowHeight(row), rowHeight);
    }
    const int col0 = race.disp_box->ColWidth(0);
    if (columnWidth != 0)
        QCOMPARE(col0, columnWidth);
    // The normal class has no fixed column width in the table, so there the test asks for a
    // positive width and uses the one found to work out the panel width below.
    QVERIFY(col0 > 0);
    for (int col = 1; col < LanesFound; ++col)
        QCOMPARE(race.disp_box->ColWidth(col), col0);
    // The cell pitch is the column in pixels plus one: 1650 twips are 110 pixels, which gives 111.
    QCOMPARE(int(race.st.LaneCellWidth), int(std::nearbyint(col0 / 15.0 + 1)));
    if (cellHeight != 0)
        QCOMPARE(int(race.st.LaneCellHeight), cellHeight);
    // The drawn texts' pitch is the grid's own, so every text lands in its cell.
    const QRect r4 = race.disp_box->CellRect(4, 0), r5 = race.disp_box->CellRect(5, 1);
    // Cell (5, 1) is one row below and one column to the right of cell (4, 0), so this one pair of
    // rectangles measures both pitches.
    QCOMPARE(r5.top() - r4.top(), int(race.st.LaneCellHeight));
    QCOMPARE(r5.left() - r4.left(), int(race.st.LaneCellWidth));
    if (panelWidth == 0)
        panelWidth = LanesFound * (col0 + 15) + 30;
    QCOMPARE(TwipsWidth(race.disp_box), panelWidth);
    QCOMPARE(TwipsWidth(race.Picture1), panelWidth);
    // The overlay covers column 0 below the header row.
    QCOMPARE(TwipsTop(race.dummy), TwipsTop(race.disp_box) + rowHeight + 15);
    QCOMPARE(TwipsHeight(race.dummy), TwipsHeight(race.disp_box) - rowHeight - 15);
    // Headings by session: lag time not in free practice, race rows, fuel rows.
    QCOMPARE(race.Label14->isHidden(), session == 2);
    QCOMPARE(race.Label21->isHidden(), session != 0);
    QCOMPARE(race.Label24->isHidden(), session != 0);
    QCOMPARE(race.Label28->isHidden(), !(session == 0 && fuel));
}

void RaceScreenTest::fullScreenLoadMovesTheBottomControls()
{
    UseScreen(1024, 768);
    Race race;
    // The window with its title bar and frame fills the screen.
    const int frame = race.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, &race);
    const int title = race.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &race);
    QCOMPARE(race.pos(), QPoint(0, 0));
    QCOMPARE(race.width() + 2 * frame, 1024);
    QCOMPARE(race.height() + title + 2 * frame, 768);
    // The inside is 12000 + dx by 9000 + dy twips: the controls go down dy - 375, right dx.
    const int dx = PixelsToTwips(race.width()) - 12000;
    // The height gain is halved, rounded and doubled again, so dy is always even. A gain of 2505
    // twips gives 1252.5, which rounds to the even 1252, and so 2504; using the gain directly
    // would be one twip off.
    const int dy = 2 * int(std::nearbyint((PixelsToTwips(race.height()) - 9000) / 2.0));
    // The whole screen would give 15360 - 12000 = 3360 and 11520 - 9000 = 2520 twips; the title
    // bar and the frame take part of that. The bounds make sure that the window really grew, since
    // offsets near zero would prove little below.
    QVERIFY(dx > 3000 && dy > 2000);
    QCOMPARE(TwipsLeft(race.Exitbox), 10920 + dx);
    QCOMPARE(TwipsTop(race.Exitbox), 8160 + dy - 375);
    QCOMPARE(TwipsTop(race.Printbox), 7560 + dy - 375);
    QCOMPARE(TwipsLeft(race.Editcom), 10920 + dx);
    QCOMPARE(TwipsTop(race.Picture2), 6000 + dy - 375);
    QCOMPARE(TwipsTop(race.Label18), 5760 + dy - 375);
    QCOMPARE(TwipsTop(race.Power_display), 5880 + dy - 375);
    // The extra width is shared out: the power frame goes right by a fixed 1628 twips and the
    // control group by dx less 1628. With dx at 3240 their left edges are 9172 - 5468 = 3704 twips
    // apart, close to the 3720 of the design.
    QCOMPARE(TwipsLeft(race.Power_display), 3840 + 1628);
    QCOMPARE(TwipsLeft(race.racecontrol), 7560 + dx - 1628);
    QCOMPARE(TwipsTop(race.racecontrol), 5760 + dy - 375);
    QCOMPARE(TwipsLeft(race.seqcontrols), TwipsLeft(race.racecontrol));
    QCOMPARE(TwipsLeft(race.Editcontrol), TwipsLeft(race.seqcontrols));
    QCOMPARE(TwipsTop(race.Editcontrol), 5900 + dy - 375);
    QCOMPARE(TwipsLeft(race.RaceFrame), TwipsLeft(race.seqcontrols));
    QCOMPARE(TwipsWidth(race.RaceFrame), 3300);
    QCOMPARE(TwipsTop(race.Picture3), 7080 + dy - 375);
    QCOMPARE(TwipsLeft(race.Picture3), TwipsLeft(race.Editcontrol));
}

void RaceScreenTest::normalScreenKeepsTheDesignSizeCentred()
{
    UseScreen(800, 600);
    Race race;
    const TwipsRect window = GetTwipsRect(&race);
    QCOMPARE(window.width, 11880);
    QCOMPARE(window.height, 8595);
    // Centred with its title bar and frame.
    const int frame = race.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, &race);
    const int title = race.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &race);
    // The design size of 11880 x 8595 twips is 792 x 573 pixels. A window's pos() is the corner of
    // its frame, so the frame and the title bar count in the centring: a frame 4 pixels wide gives
    // (800 - 792 - 8) / 2 = 0.
    QCOMPARE(race.pos(), QPoint((800 - 792 - 2 * frame) / 2, (600 - 573 - title - 2 * frame) / 2));
    QCOMPARE(TwipsLeft(race.Exitbox), 10920);
    QCOMPARE(TwipsTop(race.Exitbox), 8160);
    QCOMPARE(TwipsTop(race.Label5), 360);
    QCOMPARE(GetTwipsRect(race.Picture3).left, 7440);
    QCOMPARE(GetTwipsRect(race.Picture3).top, 7080);
}

void RaceScreenTest::wideScreensGetGreyBoxesAndYellowOverlay()
{
    UseScreen(1440, 900);
    Race race;
    QCOMPARE(race.Power_display->palette().color(QPalette::Window), QColor(128, 128, 128));
    QCOMPARE(race.Power3->palette().color(QPalette::Window), QColor(128, 128, 128));
    QVERIFY(race.Trackbox1->font().bold());
    QVERIFY(race.Power3->font().bold());
    QCOMPARE(race.dummy->CellBackColor(2, 0), QColor(255, 255, 128));

    // The counter-case: at 1280 x 1024 the power frame keeps the application's own window colour
    // and its boxes are not bold. The first window is still open here, so the class has to be
    // taken from the screen at each construction.
    UseScreen(1280, 1024);
    Race narrower;
    QVERIFY(!narrower.Power3->font().bold());
    QCOMPARE(narrower.Power_display->palette().color(QPalette::Window),
             QApplication::palette().color(QPalette::Window));
}

void RaceScreenTest::powerFrameByLanesFound_data()
{
    QTest::addColumn<int>("lanes");
    QTest::addColumn<int>("height");
    // The heights go in pairs of lanes, so an odd count gets the height of the next even one:
    // three lanes need the same 1650 twips as four.
    QTest::newRow("1") << 1 << 1200;
    QTest::newRow("2") << 2 << 1200;
    QTest::newRow("3") << 3 << 1650;
    QTest::newRow("4") << 4 << 1650;
    QTest::newRow("5") << 5 << 2150;
    QTest::newRow("6") << 6 << 2150;
    QTest::newRow("7") << 7 << 2655;
    QTest::newRow("8") << 8 << 2655;
}

void RaceScreenTest::powerFrameByLanesFound()
{
    QFETCH(int, lanes);
    QFETCH(int, height);
    LanesFound = int16_t(lanes);
    // LaneNames counts from 0 and the power boxes from 1, so entry 1 is the caption of Power2. The
    // caption is the name with a blank added, which is why the check below expects "Blue ".
    LaneNames[1] = "Blue";
    Race race;
    QCOMPARE(TwipsHeight(race.Power_display), height);
    for (int lane = 1; lane <= 8; ++lane)
        QCOMPARE(race.PowerBoxOf(lane)->isHidden(), lane > lanes);
    QCOMPARE(race.Power2->text(), QString("Blue "));
    QVERIFY(!race.Power_display->isHidden());
}

void RaceScreenTest::powerBoxesShowWideLaneNames_data()
{
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<int>("lanes");
    QTest::addColumn<bool>("whole");
    QTest::newRow("800x600") << QSize(800, 600) << 8 << false;
    QTest::newRow("1280x720") << QSize(1280, 720) << 8 << true;
    QTest::newRow("1366x768") << QSize(1366, 768) << 8 << true;
    QTest::newRow("1366x768, one lane") << QSize(1366, 768) << 1 << true;
}

// Lane names of ten wide letters: on a screen with room beside the Track
// Power frame the frame widens and every name shows whole; where the window has none,
// a name beside the Home button shows its start with "…" and whole under the pointer.
// No box reaches under the Home button or over the frame's line.
void RaceScreenTest::powerBoxesShowWideLaneNames()
{
    QFETCH(QSize, screen);
    QFETCH(int, lanes);
    QFETCH(bool, whole);
    UseScreen(screen.width(), screen.height());
    LanesFound = int16_t(lanes);
    const QStringList names = {"Wwwwwwwwww", "Mmmmmmmmmm", "Wmwmwmwmwm", "Mwmwmwmwmw",
                               "Wwwwwmmmmm", "Mmmmmwwwww", "Wmmmmmmmmw", "Mwwwwwwwwm"};
    for (int k = 0; k < 8; ++k)
        LaneNames[size_t(k)] = names[k];
    Race race;
    race.show();
    const QRect home = race.Homebox->geometry();
    // The frame's rectangle is taken in by one pixel on each side, so that the button has to clear
    // the frame's line and not just its outer edge.
    QVERIFY(race.Power_display->rect().adjusted(1, 1, -1, -1).contains(home));
    for (int lane = 1; lane <= lanes; ++lane) {
        QCheckBox* box = race.PowerBoxOf(lane);
        const QString name = names[lane - 1];
        // A box that wants more width than it has would have its caption cut off by the widget
        // itself, without the ellipsis. This check therefore holds for whole and for shortened
        // names.
        QVERIFY2(box->sizeHint().width() <= box->width(), qPrintable(box->text()));
        QVERIFY2(!box->geometry().intersects(home), qPrintable(name));
        QVERIFY2(box->geometry().right() < race.Power_display->width() - 1, qPrintable(name));
        if (box->text() == name + " ") {
            QVERIFY(box->toolTip().isEmpty());
        } else {
            // A shortened caption is allowed just where the data row does not promise whole names.
            // Chopping two characters takes off the ellipsis and the blank, and what is left must
            // be the start of the name: "Wwww… " leaves "Wwww".
            QVERIFY2(!whole, qPrintable(box->text()));
            QVERIFY2(box->text().endsWith(QStringLiteral("\u2026 ")) && name.startsWith(box->text().chopped(2)),
                     qPrintable(box->text()));
            QCOMPARE(box->toolTip(), name);
        }
    }
    // The frame may widen to the right for long names, but it has to end before the race control
    // group.
    QVERIFY(race.Power_display->geometry().right() < race.racecontrol->x());
}

void RaceScreenTest::noPowerControlHidesTheFrameAndRestoresTheOverrunsAtClose()
{
    PowerControlAvailable = kFalse;
    // Without power control the load sets both overruns to 0. They start at different values other
    // than zero, so that the checks after closing can tell a restored value from a cleared or a
    // swapped one.
    OverrunAtFinishSeconds = 3;
    OverrunAtPauseSeconds = 2;
    {
        Race race;
        QVERIFY(race.Power_display->isHidden());
        QCOMPARE(OverrunAtFinishSeconds, int16_t(0));
        QCOMPARE(OverrunAtPauseSeconds, int16_t(0));
        QCOMPARE(HandicapAsStartDelay, kFalse);
        race.reject();
    }
    QCOMPARE(OverrunAtFinishSeconds, int16_t(3));
    QCOMPARE(OverrunAtPauseSeconds, int16_t(2));

    // A value the operator set while the window was open stays.
    {
        Race race;
        OverrunAtPauseSeconds = 4;
    }
    // Each overrun is settled on its own at close. Both were 0 after the load; the finish value
    // still reads 0 and goes back to 3, while the pause value was changed to 4 in the meantime and
    // is left alone.
    QCOMPARE(OverrunAtFinishSeconds, int16_t(3));
    QCOMPARE(OverrunAtPauseSeconds, int16_t(4));

    PowerControlAvailable = kTrue;
    // One lane is switched off beforehand, to show that loading with power control turns it on
    // again and does not merely leave the lanes as they were.
    LanePowerOn[2] = kFalse;
    Race powered;
    QCOMPARE(HandicapAsStartDelay, kTrue);
    QCOMPARE(int(powered.st.AllPowerOn), -1);
    QCOMPARE(LanePowerOn[2], kTrue);  // every lane powered
}

void RaceScreenTest::fuelNeedsVoltageOrFalseStartInputsAndIsRestoredAtClose()
{
    FuelManagementEnabled = kTrue;
    // init makes the false start inputs available, so they have to be taken away here; with either
    // kind of input present, fuel management would stay on.
    FalseStartAvailable = kFalse;
    VoltageSensingAvailable = kFalse;
    {
        Race race;
        QCOMPARE(FuelManagementEnabled, kFalse);
        QCOMPARE(FuelHardwareAvailable, kFalse);
    }
    // Leaving the block destroys the window, and that alone has to bring the operator's setting
    // back: no close or reject is called.
    QCOMPARE(FuelManagementEnabled, kTrue);

    // The false start inputs are still missing, so voltage sensing is enough by itself to keep
    // fuel management.
    VoltageSensingAvailable = kTrue;
    Race race;
    QCOMPARE(FuelManagementEnabled, kTrue);
    QCOMPARE(FuelHardwareAvailable, kTrue);
}

void RaceScreenTest::unitsAndCaptions_data()
{
    QTest::addColumn<bool>("metric");
    QTest::addColumn<bool>("scale");
    QTest::addColumn<double>("perLap");  // distance shown for one lap
    QTest::addColumn<QString>("distance");
    QTest::addColumn<QString>("speed");
    QTest::addColumn<QString>("fastest");
    // The scaled distances follow from the actual ones with the factor 32: 16.665 yards x 32 =
    // 533.28 yards, and divided by 1760 that is 0.303 miles; 15.232 metres x 32 = 487.4 metres, or
    // 0.487 kilometres. That 0.303 has the same digits as the track length of 303 is chance.
    QTest::newRow("imperial at scale") << false << true << 0.303 << "Distance (Miles)"
                                       << "Best Speed (MPH)" << "Fastest Speed (MPH)";
    QTest::newRow("imperial actual") << false << false << 16.665 << "Distance (Yards)"
                                     << "Best Speed (MPH)" << "Fastest Speed (MPH)";
    QTest::newRow("metric actual") << true << false << 15.232 << "Distance (Mtrs)"
                                   << "Best Speed (KPH)" << "Fastest Speed (KPH)";
    QTest::newRow("metric at scale") << true << true << 0.487 << "Distance (KMtrs)"
                                     << "Best Speed (KPH)" << "Fastest Speed (KPH)";
}

void RaceScreenTest::unitsAndCaptions()
{
    QFETCH(bool, metric);
    QFETCH(bool, scale);
    QFETCH(double, perLap);
    QFETCH(QString, distance);
    QFETCH(QString, speed);
    QFETCH(QString, fastest);
    TrackLength = 303;
    ScaleFactor = 32;
    MetricUnits = metric ? kTrue : kFalse;
    ScaleDistances = scale ? kTrue : kFalse;
    Race race;
    // LapLengthFactor is in thousandths of the unit shown and may carry a fraction, so it is
    // rounded before the division: a factor that rounds to 16665 stands for 16.665 yards a lap.
    QCOMPARE(std::round(race.st.LapLengthFactor) / 1000.0, perLap);
    QCOMPARE(race.st.SpeedUnitText, QString(metric ? "KPH" : "MPH"));
    QCOMPARE(race.distlable->text(), distance);
    QCOMPARE(race.timebest->text(), speed);
    QCOMPARE(race.speedav->text(), QString(metric ? "Lap Speed (KPH)" : "Lap Speed (MPH)"));
    QCOMPARE(race.Racegrid->TextMatrix(5, 0), fastest);
    QCOMPARE(race.st.TotalsFilePath, AppFolder + "totals.txt");
    // The load has already set the captions. A second call must leave them the same, because the
    // method works from the settings and not from the text already there.
    race.SetUnitCaptions();
    QCOMPARE(race.distlable->text(), distance);
    QCOMPARE(race.st.TotalLapsView, 0);
}

void RaceScreenTest::totalLapsViewInASequenceRace()
{
    // The total laps view needs all three settings together: the option, a pending sequence and
    // session type 0. They are set before the window is built, so that the load already chooses
    // the view.
    ShowLapsAndPosition = kTrue;
    SequencePending = kTrue;
    SessionType = 0;
    Race race;
    // At load the best-speed heading keeps its unit until the next run preparation.
    QCOMPARE(race.distlable->text(), QString("Total Laps    "));
    QCOMPARE(race.timebest->text(), QString("Best Speed (MPH)"));
    QCOMPARE(race.st.TotalLapsView, -1);
    race.SetUnitCaptions();
    QCOMPARE(race.timebest->text(), QString("Relative Position"));
    // Timed practice always shows the units.
    SessionType = 1;
    // The option and the pending sequence are still on, so the session type alone has to bring the
    // units back and clear TotalLapsView.
    race.SetUnitCaptions();
    QCOMPARE(race.distlable->text(), QString("Distance (Miles)"));
    QCOMPARE(race.st.TotalLapsView, 0);
}

void RaceScreenTest::laneNamesInBoxesOrInTheHeaderRow()
{
    LanesFound = 3;
    LaneColoursNormalScreen = kTrue;
    LaneNames[0] = "Red";
    {
        // The block closes this window before the colour setting changes, so the second window is
        // a fresh load and not a repainted one.
        Race race;
        QVERIFY(!race.Trackbox1->isHidden() && !race.Trackbox3->isHidden());
        QVERIFY(race.Trackbox4->isHidden());
        // The name stands in one place at a time: while the boxes show it, the header cell under
        // them stays empty.
        QCOMPARE(race.disp_box->TextMatrix(0, 0), QString());
        QCOMPARE(race.Trackbox1->text(), QString("Red"));
        QCOMPARE(race.Trackbox1->palette().color(QPalette::Text), QColor(255, 0, 0));
        QCOMPARE(race.power1->palette().color(QPalette::WindowText), QColor(255, 0, 0));
    }
    LaneColoursNormalScreen = kFalse;
    Race race;
    // Without lane colours the name moves to the header row, and all eight boxes are hidden, those
    // of the three lanes found included.
    QCOMPARE(race.disp_box->TextMatrix(0, 0), QString("Red"));
    for (int lane = 1; lane <= 8; ++lane)
        QVERIFY(race.TrackboxOf(lane)->isHidden());
}

void RaceScreenTest::laneBoxesWithThreeLanes()
{
    LanesFound = 3;
    Race race;
    const int w = race.disp_box->ColWidth(0);
    // The boxes sit inside their columns with small gaps between them. For a column of 1650 twips,
    // box 1 runs from 20 to 1645, box 2 from 1690 to 3290, and box 3 starts at 3350.
    QCOMPARE(TwipsLeft(race.Trackbox1), 20);
    QCOMPARE(TwipsLeft(race.Trackbox2), w + 40);
    QCOMPARE(TwipsLeft(race.Trackbox3), 2 * w + 50);
    QCOMPARE(TwipsWidth(race.Trackbox1), w - 25);
    QCOMPARE(TwipsWidth(race.Trackbox2), w - 50);
    QCOMPARE(TwipsHeight(race.Trackbox2), race.dummy->RowHeight(0) - 25);
    QCOMPARE(TwipsTop(race.Trackbox3), TwipsTop(race.disp_box) + 20);
    // Boxes beyond the lanes found keep their design place.
    QCOMPARE(TwipsLeft(race.Trackbox4), 0);
}

void RaceScreenTest::bigScreenPanelLayout()
{
    UseScreen(1024, 768);
    PrimaryViewField = 0;
    PrimaryMultiplexField = 4;
    SecondaryViewField = 1;
    SecondaryMultiplexField = 0;
    LanesFound = 3;
    Race race;
    // The load sets LanesInUse to LanesFound, so the count the panel is to work with has to be
    // assigned after the window is built.
    LanesInUse = 3;
    race.LayoutLanePanel();
    QCOMPARE(race.windowTitle(),
             QString("Last Time Multiplexed with Position  Secondary Best Time"));
    QCOMPARE(BigScreenLayoutActive, kTrue);
    QCOMPARE(race.disp_box->Rows(), 3);
    QCOMPARE(race.disp_box->Cols(), 3);
    QCOMPARE(race.disp_box->FixedRows(), 0);
    QCOMPARE(TwipsLeft(race.Picture1), 0);
    // The panel spans the window's inside, which with its frame fills the screen.
    const int insideWidth = PixelsToTwips(race.width());
    // The panel takes the inside height divided by 1.7, and three rows share it, less 25 twips
    // each. An inside of 740 pixels is 11100 twips: the panel gets 6529, a row 2151, and the cell
    // height is 2151 / 14.8, rounded to 145 pixels.
    const int panelHeight = int(std::nearbyint(PixelsToTwips(race.height()) / 1.7));
    const int rowHeight = int(std::nearbyint(panelHeight / 3.0 - 25));
    // 1024 pixels are 15360 twips. The inside has to be narrower than that, or the width checks
    // below could not tell the window's inside from the whole screen.
    QVERIFY(insideWidth < 15360);
    QCOMPARE(TwipsWidth(race.Picture1), insideWidth - 120);
    QCOMPARE(TwipsHeight(race.Picture1), panelHeight);
    QCOMPARE(race.disp_box->ColWidth(0), int(std::nearbyint((insideWidth - 120) / 3.0)));
    QCOMPARE(race.disp_box->RowHeight(0), rowHeight);
    QCOMPARE(int(race.st.LaneCellWidth), int(std::nearbyint(race.disp_box->ColWidth(0) / 15.0 + 1)));
    QCOMPARE(int(race.st.LaneCellHeight), int(std::nearbyint(rowHeight / 14.8)));
    QVERIFY(race.Trackbox1->isHidden());
    // Over the headings, under the start lights.
    const QObjectList& order = race.children();
    // Siblings later in the list of children are drawn over earlier ones, so the list index stands
    // for the stacking order.
    QVERIFY(order.indexOf(race.Picture1) > order.indexOf(race.Label5));
    QVERIFY(order.indexOf(race.Picture1) < order.indexOf(race.t_light));

    // Four lanes in use: no secondary part.
    LanesInUse = 4;
    race.LayoutLanePanel();
    QCOMPARE(race.windowTitle(), QString("Last Time Multiplexed with Position"));

    race.LayoutResultsGrid();
    QCOMPARE(BigScreenLayoutActive, kFalse);
    QCOMPARE(race.windowTitle(), QString("Online Control"));
    // LanesInUse is 4 at this point and LanesFound is 3, so this also shows that the results grid
    // takes its columns from the lanes found.
    QCOMPARE(race.disp_box->Cols(), 3);
    QCOMPARE(race.disp_box->FixedRows(), 1);
}

void RaceScreenTest::marshalsGrids_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("lanes");
    QTest::addColumn<int>("session");
    QTest::addColumn<int>("positions");
    QTest::addColumn<bool>("eight");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("height");
    QTest::addColumn<bool>("enabled");
    // Each list has one row more than its positions, for the heading. Its height is (row height +
    // an allowance) x rows in view + 20: six rows of 294 + 22 give 1916 twips. The list is enabled
    // in the cases where it has more rows than are in view, such as 13 rows with room for 10.
    QTest::newRow("5 on a normal screen, 4 lanes")
        << 800 << 4 << 0 << 5 << false << 6 << (294 + 22) * 6 + 20 << false;
    QTest::newRow("12 with 8 lanes in a race")
        << 800 << 8 << 0 << 12 << true << 13 << (294 + 22) * 10 + 20 << true;
    QTest::newRow("12 with 8 lanes in timed practice")
        << 800 << 8 << 1 << 12 << true << 13 << (294 + 22) * 7 + 20 << true;
    QTest::newRow("20 with 6 lanes")
        << 800 << 6 << 0 << 20 << false << 21 << (294 + 22) * 17 + 20 << true;
    // At 1024 x 768 the results grid's rows are 390 twips high (narrowed to fit).
    QTest::newRow("1024, 8 lanes") << 1024 << 8 << 0 << 5 << true << 6 << (390 + 12) * 6 + 20
                                   << false;
    QTest::newRow("1024, 4 lanes") << 1024 << 4 << 0 << 5 << false << 6 << (390 + 11) * 6 + 20
                                   << false;
    QTest::newRow("1440, 4 lanes") << 1440 << 4 << 0 << 5 << false << 6 << (458 + 23) * 6 + 20
                                   << false;
}

void RaceScreenTest::marshalsGrids()
{
    QFETCH(int, width);
    QFETCH(int, lanes);
    QFETCH(int, session);
    QFETCH(int, positions);
    QFETCH(bool, eight);
    QFETCH(int, rows);
    QFETCH(int, height);
    QFETCH(bool, enabled);
    UseScreen(width, width * 3 / 4);
    LanesFound = int16_t(lanes);
    MarshalPositionsUsed = int16_t(positions);
    Race race;
    QVERIFY(race.Marsh_box1->isHidden() && race.Marsh_box2->isHidden());
    int16_t type = int16_t(session);
    // The lane grid has to be laid out before the marshals' list: it stores the session type, on
    // which the number of rows in view depends (10 in a race against 7 in timed practice, both
    // with 8 lanes).
    race.LayoutLaneGrid(type);
    race.LayoutMarshalsGrid();
    Grid* g = eight ? race.Marsh_box1 : race.Marsh_box2;
    Grid* other = eight ? race.Marsh_box2 : race.Marsh_box1;
    QCOMPARE(g->Rows(), rows);
    QCOMPARE(TwipsHeight(g), height);
    QCOMPARE(g->isEnabled(), enabled);
    QVERIFY(!other->isEnabled());
    QCOMPARE(g->TextMatrix(0, 0), QString("Marshalls"));
    const int col0 = race.disp_box->ColWidth(0);
    if (eight) {
        QCOMPARE(TwipsWidth(g), col0);
        QCOMPARE(g->ColWidth(0), col0 + 25);
    } else {
        // With fewer lanes the list widens to its left into the empty window for the
        // widest name, its right edge under the Edit button's, its column as much
        // wider than the list as designed (a pixel's rounding allowed).
        const int pixel = PixelsToTwips(1);
        QVERIFY(TwipsWidth(g) >= col0);
        // The column is wider than the list by 25 twips on purpose. Twips are rounded to whole
        // pixels on the way, so the comparison allows 15 twips, one pixel.
        QVERIFY(std::abs(g->ColWidth(0) - (TwipsWidth(g) + 25)) <= pixel);
        QVERIFY(std::abs(TwipsLeft(g) + TwipsWidth(g) - (TwipsLeft(race.Editcom) + TwipsWidth(race.Editcom))) <= pixel);
        const QRect panel = race.Picture1->geometry();
        QVERIFY(g->x() > panel.right());
    }
}

// Editing a finished session's results: a click on a row that cannot be edited is
// refused with the program's own beep (the sound settings' beep, which tests record).
void RaceScreenTest::editingRefusesRowsWithTheSystemBeep_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("beeps");
    QTest::newRow("heading row") << 0 << 1;
    QTest::newRow("row 6") << 6 << 1;
    QTest::newRow("row 9") << 9 << 1;
    QTest::newRow("row 14") << 14 << 1;
}

void RaceScreenTest::editingRefusesRowsWithTheSystemBeep()
{
    QFETCH(int, row);
    QFETCH(int, beeps);
    // The recorder is made before the window and destroyed after it, so it is in place for the
    // whole life of the window.
    RecordingWavePlayer sounds;
    SessionType = 0;
    Race race;
    // Eighteen rows are set by hand, so that row 14 exists whatever the load laid out.
    race.disp_box->SetRows(18);
    race.st.EditMode = -1;
    race.disp_box->SetRow(row);
    race.disp_box->SetCol(1);
    // The handler is called directly and works on the grid's current cell, so the row and the
    // column have to be set first, as a real click would do.
    race.disp_box_Click();
    QCOMPARE(sounds.beeps, beeps);
}

void RaceScreenTest::functionKeys()
{
    QList<int> help;
    SetHelpResponder([&help](int id) { help << id; });
    RecordingWavePlayer sounds;
    SoundMode = 3;  // the system beep
    Race race;
    race.show();
    QTest::keyClick(race.Power3, Qt::Key_F2);  // passed on from the box to its frame
    QCOMPARE(sounds.beeps, 1);
    QTest::keyClick(&race, Qt::Key_F1);
    HeatNumber = 3;
    QTest::keyClick(race.Exitbox, Qt::Key_F1);
    ClockRunning = kTrue;
    QTest::keyClick(&race, Qt::Key_F1);
    int code = Qt::Key_A;
    // The handler takes the key code by reference and drops a key by setting it to 0. The code
    // therefore has to be set again before the second call, which must leave it as it is.
    race.Race_KeyDown(code, 0);
    QCOMPARE(code, 0);  // every key is dropped while the clock runs
    ClockRunning = kFalse;
    code = Qt::Key_A;
    race.Race_KeyDown(code, 0);
    QCOMPARE(code, int(Qt::Key_A));
    // F1 was pressed three times but asks for help twice: 11 with the HeatNumber left by the load,
    // and 30 from the Exit button with HeatNumber 3. The third press came while the clock was
    // running and was dropped.
    QCOMPARE(help, (QList<int>{11, 30}));
    QTest::keyClick(&race, Qt::Key_Escape);
    QVERIFY(race.isVisible());  // no cancel button: Esc leaves the window open
}

void RaceScreenTest::hoverRules()
{
    Race race;
    // Bold type is the hover mark. The steps below build on each other, since a button stays bold
    // until a later hover resets it, so their order matters.
    const auto bold = [](QWidget* w) { return w->font().bold(); };
    race.HoverOver(race.racebox);
    QVERIFY(bold(race.racebox));
    race.HoverOver(race.Mseq);
    QVERIFY(bold(race.Mseq) && !bold(race.racebox));
    race.HoverOver(race.abort_lights);
    QVERIFY(bold(race.abort_lights) && bold(race.Mseq));  // no reset
    race.HoverOver(race.Baseimage);
    // The picture behind the lights resets the abort button and leaves the mark on Mseq, so the
    // two belong to separate reset groups.
    QVERIFY(!bold(race.abort_lights) && bold(race.Mseq));
    race.HoverOver(race.frame_exit);
    race.HoverOver(race.Continue);
    QVERIFY(bold(race.Continue) && !bold(race.frame_exit));
    ClockRunning = kTrue;
    race.HoverOver(race.Label14);
    QVERIFY(bold(race.Continue));  // the lag-time heading resets only with the clock stopped
    ClockRunning = kFalse;
    race.HoverOver(race.Label19);
    QVERIFY(!bold(race.Continue));
    race.HoverOver(race.Editcom);
    race.HoverOver(race.Power5);
    QVERIFY(!bold(race.Editcom));
    race.HoverOver(race.Exitbox);
    race.HoverOver(&race);
    QVERIFY(!bold(race.Exitbox));
    // A button added to or taken from the list of command buttons changes this count, which has to
    // be kept in step with the window.
    QCOMPARE(race.CommandButtons().size(), 25);
}

void RaceScreenTest::stoppedStateAfterLoad()
{
    // Both entries are filled to show that loading clears the list. Entry 20 is expected to be
    // empty as well, whatever its text here suggests.
    RowDrivers[20] = "Kept";
    RowDrivers[2] = "Old";
    Race race;
    QCOMPARE(SessionStateText, QString("Stopped"));
    QCOMPARE(HeatNumber, int16_t(100));
    QCOMPARE(CurrentClassName, QString("Empty"));
    QCOMPARE(InterfaceBusy, kTrue);
    QCOMPARE(LanesInUse, LanesFound);
    QCOMPARE(LockoutExtension, int16_t(50));
    QCOMPARE(RedLightBit, int16_t(1));
    QCOMPARE(StoppedLightValue, int16_t(1));
    QCOMPARE(RunningLightValue, int16_t(2));
    QCOMPARE(SessionStored, kTrue);
    QCOMPARE(RowDrivers.size(), std::size_t(111));
    QVERIFY(RowDrivers[2].isEmpty() && RowDrivers[20].isEmpty());
    // Loading gives the timers their intervals in milliseconds without starting them, so nothing
    // ticks while the window stands in the stopped state.
    QVERIFY(!race.Timer2->isActive() && !race.Timer3->isActive() && !race.Timer4->isActive());
    QCOMPARE(race.Timer2->interval(), 1);
    QCOMPARE(race.Timer3->interval(), 100);
    QCOMPARE(race.Timer4->interval(), 1000);
    // This window is never shown, so isVisible would be false for all of its children and prove
    // nothing. isHidden tells whether the widget itself was hidden. The casts give the list one
    // element type.
    for (QWidget* hidden : {static_cast<QWidget*>(race.t_light), static_cast<QWidget*>(race.abort_lights),
                            static_cast<QWidget*>(race.seqcontrols), static_cast<QWidget*>(race.Editcontrol),
                            static_cast<QWidget*>(race.RaceFrame), static_cast<QWidget*>(race.editbox),
                            static_cast<QWidget*>(race.dummy), static_cast<QWidget*>(race.Picture3)})
        QVERIFY2(hidden->isHidden(), qPrintable(hidden->objectName()));
    QVERIFY(!race.storebox->isEnabled() && !race.Printbox->isEnabled() && !race.Editcom->isEnabled());
    QCOMPARE(race.Racegrid->TextMatrix(0, 0), QString("Date And Time"));
    QCOMPARE(race.Racegrid->TextMatrix(1, 0), QString("Race Length (Laps)"));
    QCOMPARE(race.Racegrid->TextMatrix(1, 1), QString("10 "));
    QCOMPARE(race.Racegrid->TextMatrix(9, 0), QString("Race Status"));
    QCOMPARE(race.Racegrid->TextMatrix(8, 1), QString("Empty "));
    for (int row = 0; row < 10; ++row)
        QCOMPARE(race.Racegrid->RowHeight(row), 240);
    // The two columns fill the grid exactly, so a change to one width needs the opposite change in
    // the other.
    QCOMPARE(race.Racegrid->ColWidth(0) + race.Racegrid->ColWidth(1), TwipsWidth(race.Racegrid));
    // "Stopped" and "00:00:00" drawn before the window first shows stay drawn.
    const int valueX = race.st.InfoValueX;
    QCOMPARE(race.Picture2->Drawn().pixelColor(valueX + 2, InfoLineY(9) + 4).alpha(), 255);
    QCOMPARE(race.Picture2->Drawn().pixelColor(valueX + 2, InfoLineY(6) + 4).alpha(), 255);
    QCOMPARE(race.Label5->text(), QString("Driver"));
    QCOMPARE(race.Label29->text(), QString("Pit Stops"));
}

void RaceScreenTest::informationCaptionsAndSessionHintFit()
{
    const QStringList captions{"Date And Time",      "Race Length (Laps)",  "Race Length (Mins)",
                               "Race Time (Mins)",   "Practice Time (Mins)", "Laps Completed ",
                               "Laps To Finish",     "Time Left (Mins)",    "Fastest Time",
                               "Lap Record",         "Fastest Speed (KPH)", "Fastest Speed (MPH)",
                               "Elapsed Time ",      "Heat Number",         " Class Name ",
                               "Race Status",        "Time Interval"};
    const QStringList hints{"Click Right Mouse  or P To Pause",
                            "Click Right Mouse  or P To Pause or Press External Button",
                            "   Press External Button to Continue",
                            "Click Right Mouse  or A To Abort"};
    for (const QSize screen : {QSize(800, 600), QSize(1024, 768), QSize(1280, 1024)}) {
        UseScreen(screen.width(), screen.height());
        // Eight lanes give the tallest power frame and the most boxes in it, which is the tightest
        // case for the controls around it.
        LanesFound = 8;
        Race race;
        const QString size = QString("%1x%2: ").arg(screen.width()).arg(screen.height());
        // The caption column holds every caption (with the cell's 2-pixel margins), and
        // the values are drawn inside the value column beside it.
        Grid* info = race.Racegrid;
        const QFontMetrics metrics(info->font());
        // The room is the left edge of the value column less a margin of 2 pixels on both sides: a
        // value column that starts at 150 leaves 146 pixels for a caption.
        const int captionRoom = info->CellRect(0, 1).left() - 4;
        for (const QString& caption : captions)
            QVERIFY2(metrics.horizontalAdvance(caption) <= captionRoom,
                     qPrintable(size + caption));
        QVERIFY(race.st.InfoValueX >= info->CellRect(0, 1).left());
        // The wider panel pushes nothing into another control.
        const QRect panel = race.Picture2->geometry();
        const QRect power = race.Power_display->geometry();
        QVERIFY2(panel.right() < power.left(), qPrintable(size + "panel and power frame"));
        for (QWidget* w : {static_cast<QWidget*>(race.racecontrol), static_cast<QWidget*>(race.seqcontrols),
                           static_cast<QWidget*>(race.RaceFrame)})
            QVERIFY2(power.right() < w->geometry().left(), qPrintable(size + w->objectName()));
        // Every hint of the session frame fits its label, and the label the frame.
        QLabel* hint = race.Frame_start;
        QVERIFY(hint->wordWrap());
        for (const QString& text : hints) {
            // The text is wrapped at the label's width in a box far taller than it needs, so the
            // result is the height it really takes. A single word too long to wrap shows up as too
            // much width, which is why both measures are compared.
            const QRect need = QFontMetrics(hint->font())
                                   .boundingRect(QRect(0, 0, hint->width(), 10000),
                                                 Qt::TextWordWrap, text);
            QVERIFY2(need.width() <= hint->width() && need.height() <= hint->height(),
                     qPrintable(size + text));
        }
        QVERIFY(race.RaceFrame->contentsRect().contains(hint->geometry()));
        // The frame's geometry is relative to the window, so the window's own rectangle has to
        // start at (0, 0) and not at its place on the screen.
        QVERIFY(QRect(QPoint(0, 0), race.size()).contains(race.RaceFrame->geometry()));
    }
}

KESTRUN_UI_TEST(RaceScreenTest)
#include "race_screen_test.moc"
