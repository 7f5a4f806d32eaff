// The setup windows: opening from the settings, OK and Cancel, the controls' rules,
// the sub-windows and the conversions, F1 help.
#include "core/alert.h"
#include "core/lists.h"
#include "core/menu_state.h"
#include "core/race_shared.h"
#include "core/setup_shared.h"
#include "core/shared.h"
#include "platform/one_row_list.h"
#include "platform/window_support.h"
#include "race/screen/race_screen_shared.h"
#include "setup/adv_setup.h"
#include "setup/class_set.h"
#include "setup/conversions.h"
#include "setup/fuel_set.h"
#include "setup/onsetup.h"
#include "setup/perform.h"
#include "setup/pwr_set.h"
#include "setup/screen_control.h"
#include "setup/set_up.h"
#include "setup/setup_controls.h"
#include "support/caption_fit.h"
#include "support/file_dialog_recorder.h"
#include "support/message_recorder.h"
#include "support/recording_wave_player.h"
#include "support/regional_locale.h"
#include "support/temp_program_folder.h"
#include "track/registers.h"
#include "ui/ui_test.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QtTest>
#include <functional>
#include <memory>

namespace {

// Runs action on the modal window that the next exec() opens.
void OnNextModal(std::function<void(QWidget*)> action)
{
    // The zero timer is queued before the click that opens the window and fires once exec() runs
    // its event loop, so a test must call this first. The action has to close the window, or
    // exec() doesn't return and the test hangs. A QVERIFY that fails in here leaves only the
    // lambda, not the test function.
    QTimer::singleShot(0, [action] {
        QWidget* modal = QApplication::activeModalWidget();
        QVERIFY(modal);
        action(modal);
    });
}

}  // namespace

// Drives the setup windows through their public controls and compares the global settings they
// read and write. QtTest runs the private slots in the order they are declared, with init() before
// and cleanup() after each one and each data row. Most windows are never shown: clicks are sent
// straight to the buttons, and exec() is entered only where one window opens another. The tests
// set the globals they depend on before constructing a window, because the controls are filled at
// construction.
class SetupWindowsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TempProgramFolder> folder;
    // Collects the message boxes instead of showing them, and hands out the answers queued with
    // Answer(). The list grows through a test, so a test clears boxes or looks at the last text
    // when earlier messages no longer matter.
    std::unique_ptr<MessageRecorder> messages;
    std::unique_ptr<RecordingWavePlayer> player;

private slots:
    void init()
    {
        // Tests count on default settings at their start: TrackLength is expected to be 303 again
        // after offlineSetupOkAndCancel has committed 250.
        folder = std::make_unique<TempProgramFolder>();
        messages = std::make_unique<MessageRecorder>();
        player = std::make_unique<RecordingWavePlayer>();
        SequencePending = kFalse;
        PciRegisterMap = kFalse;
    }
    void cleanup()
    {
        // Released in the reverse order of init(), so the folder outlives the two recorders.
        player.reset();
        messages.reset();
        folder.reset();
    }

    void offlineSetupShowsTheCommittedValues();
    void offlineSetupOkAndCancel();
    void offlineSetupDefaultsAndLoad();
    void offlineSetupStoreWritesTheWholeFile();
    void conversionsHandTheTrackLengthBack();
    void conversionRefusals();
    void hoPiecesCloseBothWindows();
    void onlineSetupLoadAndLeaderWarning();
    void onlineSetupRaceModeReachesPowerControl();
    void onlineSetupOkAndEscape();
    // QtTest pairs this slot with powerControlCapabilities by the _data suffix and runs the test
    // once for each row, so the two names must change together.
    void powerControlCapabilities_data();
    void powerControlCapabilities();
    void powerControlLiveRulesAndOk();
    void performanceAndAutoTimer();
    void screenControlGroupsAndColours();
    void fuelSetupChecksAndUnits();
    void advancedSetupFilesSoundAndOk();
    void advancedSetupAppendAndSwap();
    void cancelAfterARefusedOkRestores();
    void f1OpensEachWindowsHelp();
    void noCaptionIsCutShort();
};

// Fills the globals with recognisable values and checks how the window presents them, including a
// scale it has no button for.
void SetupWindowsTest::offlineSetupShowsTheCommittedValues()
{
    PositionPoints[0] = 12;
    LaneNames[2] = "RED";
    LaneColoursNormalScreen = kTrue;
    LapPointsDivisor = 5;
    ScaleFactor = 40;  // not a scale the window offers
    ScaleDistances = kFalse;
    MetricUnits = kTrue;
    Set_up w;
    QCOMPARE(w.windowTitle(), QString("Offline Parameter Setup"));
    QCOMPARE(w.First->currentText(), QString("12"));
    QCOMPARE(w.First->count(), 11);
    QCOMPARE(w.Numbox->count(), 4);
    QCOMPARE(w.Numbox->currentText(), QString("5"));
    QCOMPARE(w.Name[2]->text(), QString("RED"));
    QCOMPARE(w.Name[2]->palette().color(QPalette::Text), QColor(Qt::red));
    QCOMPARE(w.TrackL->text(), QString("303"));
    // A scale without a button falls back to the 1/32 button on screen only. The working copy
    // SetupScaleFactor still holds 40.
    QVERIFY(w.scale32->isChecked());
    QCOMPARE(SetupScaleFactor, 40);
    // ScaleDistances was set to false, which ticks Actbox, so the box reads the opposite way round
    // to the setting.
    QVERIFY(w.Actbox->isChecked());
    QVERIFY(w.mbox->isChecked());
    // White shows light grey on the white box.
    w.Name[0]->setText("white");
    // setText() moves no focus, so the handler is called by hand. "RED" above and "white" here
    // both get a colour, so capitals and small letters both work.
    w.Name_LostFocus(0);
    QCOMPARE(w.Name[0]->palette().color(QPalette::Text), QColor(192, 192, 192));
}

// OK commits in steps and stops at the first refused value. What was stored before the stop stays
// stored, and Cancel doesn't take it back.
void SetupWindowsTest::offlineSetupOkAndCancel()
{
    {
        Set_up w;
        w.First->setEditText("2.5");
        // An empty lane name is stored as a single space, not as an empty string.
        w.Name[1]->setText("");
        w.scale64->click();
        w.TrackL->setText("0");
        w.Exitbox->click();
        QCOMPARE(messages->Texts(), QStringList{"Track Length not defined"});
        // The window was never shown, so isVisible() is false and the result decides: a refused OK
        // must not accept the dialog.
        QVERIFY(w.isVisible() || w.result() != QDialog::Accepted);
        w.Cancelbox->click();
    }
    // Steps 1 to 4 stay committed after the Cancel.
    QCOMPARE(PositionPoints[0], int16_t(2));
    QCOMPARE(LaneNames[1], QString(" "));
    QCOMPARE(ScaleFactor, int16_t(64));
    QCOMPARE(TrackLength, int16_t(303));
    {
        Set_up w;
        w.TrackL->setText("250");
        // An empty divisor is not refused: OK stores 1.
        w.Numbox->setEditText("");
        // With the master file switched off, OK points ActiveResultsPath at the temporary results
        // file.
        UseMasterResults = kFalse;
        w.Exitbox->click();
        QCOMPARE(w.result(), int(QDialog::Accepted));
    }
    QCOMPARE(TrackLength, int16_t(250));
    QCOMPARE(LapPointsDivisor, int16_t(1));
    QCOMPARE(ActiveResultsPath, TempResultsPath);
}

// Defaults and Load both fill the controls, but part of what they bring goes into the settings at
// once and the rest waits for OK.
void SetupWindowsTest::offlineSetupDefaultsAndLoad()
{
    {
        Set_up w;
        w.default_->click();
        QCOMPARE(w.Eighth->currentText(), QString("1"));
        QCOMPARE(w.Name[7]->text(), QString("Lane 8"));
        QVERIFY(w.Relbox->isChecked());
        w.Cancelbox->click();
    }
    // The default lane names are in the setting even though the window was cancelled.
    QCOMPARE(LaneNames[7], QString("Lane 8"));
    // A short file with five settings and the end mark is enough for Load, so the keys may be a
    // subset of the lines that store writes. It has the same name that the store button writes to.
    folder->write("online.txt",
                  "\"TL\",444\r\n\"SF\",24\r\n\"MT\",1\r\n\"FL\",0\r\n\"P2\",9\r\n\"END\"\r\n");
    Set_up w;
    w.Load->click();
    QCOMPARE(w.TrackL->text(), QString("444"));
    QVERIFY(w.scale24->isChecked());
    QVERIFY(w.mbox->isChecked());
    QVERIFY(w.Actbox->isChecked());
    // This working copy is a member of the window, whereas SetupScaleFactor and SetupTrackLength
    // are globals shared with the conversion windows.
    QCOMPARE(w.SetupScaleDistances, kFalse);
    QCOMPARE(w.Second->currentText(), QString("9"));
    QCOMPARE(PositionPoints[1], int16_t(9));  // straight into the setting
    QCOMPARE(TrackLength, int16_t(303));      // only through OK
    w.Exitbox->click();
    QCOMPARE(TrackLength, int16_t(444));
    QCOMPARE(ScaleFactor, int16_t(24));
    QCOMPARE(MetricUnits, kTrue);
}

// The store button checks the entries before it touches the file, so a refused entry leaves no
// partial file behind.
void SetupWindowsTest::offlineSetupStoreWritesTheWholeFile()
{
    Set_up w;
    w.First->setEditText("abc");  // not a number: refused, nothing written
    w.store->click();
    QCOMPARE(messages->Texts(), QStringList{"First Place is not a number"});
    QVERIFY(!folder->exists("online.txt"));
    messages->boxes.clear();
    w.First->setEditText("12.5");
    w.Numbox->setEditText("2");
    w.store->click();
    const QList<QByteArray> lines = folder->read("online.txt").split('\n');
    QCOMPARE(lines.size(), 118);  // 117 lines and nothing after the last line end
    // The file gets the text as typed, in quotes. The rounding seen in offlineSetupOkAndCancel,
    // where 2.5 became 2, belongs to the setting and not to the file.
    QCOMPARE(lines[8], QByteArray("\"P1\",\"12.5\"\r"));
    QCOMPARE(lines[116], QByteArray("\"END\"\r"));
    // Storing also commits the divisor to the running settings, without OK.
    QCOMPARE(LapPointsDivisor, int16_t(2));
    QVERIFY(messages->boxes.isEmpty());
}

// Each conversion button passes the typed length to its window through the working copy, and an
// accepted window puts its result back in the box. Lengths are thousandths of a full-size mile,
// while the conversion windows work with the model track.
void SetupWindowsTest::conversionsHandTheTrackLengthBack()
{
    Set_up w;
    w.TrackL->setText("303");
    OnNextModal([](QWidget* modal) {
        auto* metric = qobject_cast<M_Conversion*>(modal);
        QVERIFY(metric);
        // 0.303 miles is about 487.6 m, and divided by the scale of 32 that is 15.24 m, shown with
        // one decimal as 15.2.
        QCOMPARE(metric->TrackL->text(), QString("15.2"));
        metric->Exitbox->click();
    });
    w.Metricbox->click();
    // Accepting the unchanged 15.2 does not give 303 back: 15.2 x 32 = 486.4 m, or 0.3022 miles,
    // which rounds to 302. The loss comes from the single decimal shown.
    QCOMPARE(w.TrackL->text(), QString("302"));
    QCOMPARE(TrackLength, int16_t(303));  // only OK commits it

    OnNextModal([](QWidget* modal) {
        auto* imperial = qobject_cast<I_conversion*>(modal);
        QVERIFY(imperial);
        imperial->TrackL->setText("50");
        imperial->Exitbox->click();
    });
    w.imperial->click();
    // 50 ft x 32 = 1600 ft, and 1600 / 5280 = 0.30303 miles, hence 303.
    QCOMPARE(w.TrackL->text(), QString("303"));

    OnNextModal([](QWidget* modal) {
        auto* pieces = qobject_cast<P_conversion*>(modal);
        QVERIFY(pieces);
        pieces->Count("full_l")->setText("20");
        pieces->Exitbox->click();
    });
    w.Pieces->click();
    // The pieces replace the old length instead of adding to it. 139 thousandths of a mile at 1/32
    // is about 7 m of track, or 0.35 m for each of the 20 pieces.
    QCOMPARE(w.TrackL->text(), QString("139"));
}

// Covers the two places a length can be refused: in the offline window before a conversion opens,
// and in the conversion window when OK is clicked.
void SetupWindowsTest::conversionRefusals()
{
    Set_up w;
    w.TrackL->setText("abc");
    // No OnNextModal is queued here, so a conversion window that did open would block the test in
    // its exec().
    w.imperial->click();  // no window opens
    QCOMPARE(messages->Texts(), QStringList{"Track Length in Miles times1000 is not a number"});
    messages->boxes.clear();
    w.TrackL->setText("0");
    w.imperial->click();
    QCOMPARE(messages->Texts(), QStringList{"Track Length not defined"});
    messages->boxes.clear();

    // The conversion windows take their input from these two globals, so they can be tested
    // without a Set_up window around them.
    SetupTrackLength = 303;
    SetupScaleFactor = 32;
    M_Conversion metric;
    // 0.01 m x 32 is 0.32 m, about 0.0002 miles, so it comes to 0.2 thousandths and rounds to
    // nothing.
    metric.TrackL->setText("0.01");  // rounds to 0
    metric.Exitbox->click();
    // 5000 m x 32 is 160 km, or roughly 99,400 thousandths of a mile, while the setting is an
    // int16_t that ends at 32767.
    metric.TrackL->setText("5000");  // beyond 16 bits
    metric.Exitbox->click();
    QCOMPARE(
        messages->Texts(),
        QStringList({"Track Length not defined", "Track Length out of Range (1 to 32767)"}));
    QCOMPARE(SetupTrackLength, int16_t(303));
    // A piece total that rounds to 0 defines no track length either.
    messages->boxes.clear();
    P_conversion pieces;
    pieces.piece1->setText("0.1");
    pieces.qty1->setText("1");
    pieces.Exitbox->click();
    QCOMPARE(messages->Texts(), QStringList{"Track Length not defined"});
    QCOMPARE(SetupTrackLength, int16_t(303));
}

// The HO window is opened from the pieces window. Its OK ends both, and the outer one finishes as
// rejected while the HO total stays in SetupTrackLength.
void SetupWindowsTest::hoPiecesCloseBothWindows()
{
    SetupTrackLength = 303;
    SetupScaleFactor = 32;
    P_conversion pieces;
    OnNextModal([](QWidget* modal) {
        auto* ho = qobject_cast<HO_conversion*>(modal);
        QVERIFY(ho);
        ho->Count("full_l")->setText("20");
        ho->Exitbox->click();
    });
    pieces.HObox->click();
    QCOMPARE(pieces.result(), int(QDialog::Rejected));
    // 91 corresponds to 9 inch pieces: 20 x 9 in = 15 ft, x 32 = 480 ft, and 480 / 5280 = 0.0909
    // miles.
    QCOMPARE(SetupTrackLength, int16_t(91));
}

// Opens the online window with a stored leader board use that needs more lanes than were found,
// and under a locale with a decimal comma.
void SetupWindowsTest::onlineSetupLoadAndLeaderWarning()
{
    RegionalLocaleScope comma(CommaLocale());
    LanesFound = 2;
    InvertLeaderOnLastLap = kTrue;
    StartAfterSensors = kTrue;
    LeaderBoardMode = 3;
    RaceByTime = kTrue;
    VoltageSensingAvailable = kFalse;
    FalseStartAvailable = kFalse;
    ONSETUP w;
    // Setting the controls from the stored values must not set off the same warning as a click by
    // the user.
    QVERIFY(messages->boxes.isEmpty());  // no warning while loading
    // The hold-off is kept in tenths: 5 is shown as 0.5 with the separator of the locale. The last
    // check of this test shows that OK reads the comma text back as 5.
    QCOMPARE(w.htimebox->text(), QString("0,5"));
    QCOMPARE(w.Lapbox->count(), 21);
    QCOMPARE(w.ttimebox->count(), 6);
    // isHidden() reports what the window set on the control itself. isVisible() would be false for
    // both controls, because the window is not shown. hold1 and Resynchbox take turns, and Start1
    // swaps them.
    QVERIFY(!w.hold1->isHidden());
    QVERIFY(w.Resynchbox->isHidden());
    QVERIFY(w.leadnone->isChecked());
    QVERIFY(w.leadinvert->isChecked());
    QCOMPARE(w.realbox->text(), QString("Rally Finish"));
    QVERIFY(!w.fuelbox->isEnabled());
    QCOMPARE(PendingRaceByTime, kTrue);
    w.leadnormal->click();
    w.leadinvert->click();
    // The two clicks together raise exactly one warning, and it doesn't keep OK from going
    // through.
    QCOMPARE(messages->Texts(),
             QStringList{"Leader Board Confusion Warning - Less then 3 Tracks Available"});
    w.Start1->click();
    QVERIFY(w.hold1->isHidden());
    QVERIFY(!w.Resynchbox->isHidden());
    w.Exitbox->click();
    // Only two lanes were found, so the window shows "none", but OK doesn't write that over the
    // stored 3.
    QCOMPARE(LeaderBoardMode, int16_t(3));  // the stored use is kept
    QCOMPARE(StartAfterSensors, kFalse);
    QCOMPARE(HoldoffTenths, 5);
}

// The race mode buttons update PendingRaceByTime at each click, so the power control window opened
// from here sees the mode chosen on screen and not the committed RaceByTime.
void SetupWindowsTest::onlineSetupRaceModeReachesPowerControl()
{
    RaceByTime = kFalse;
    PowerControlAvailable = kTrue;
    FalseStartAvailable = kTrue;
    ONSETUP w;
    w.racetime->click();
    QCOMPARE(w.realbox->text(), QString("Rally Finish"));
    OnNextModal([](QWidget* modal) {
        auto* power = qobject_cast<Pwr_set*>(modal);
        QVERIFY(power);
        QVERIFY(power->estbox->isEnabled());
        power->cancelbox->click();
    });
    w.pwrbox->click();
    w.racelaps->click();
    QCOMPARE(w.realbox->text(), QString("F1 Finish"));
    w.racetime->click();
    w.cancelbox->click();
    QCOMPARE(RaceByTime, kFalse);
    // Cancel leaves RaceByTime alone but does not reset the pending copy, which keeps the last
    // button clicked.
    QCOMPARE(PendingRaceByTime, kTrue);
}

// A refused timeout must leave the other settings untouched, and Escape has a meaning of its own
// in this window.
void SetupWindowsTest::onlineSetupOkAndEscape()
{
    ONSETUP w;
    SetListText(w.ttimebox, "501");
    SetListText(w.Lapbox, "33");
    w.Exitbox->click();
    QCOMPARE(messages->Texts(), QStringList{"Timeout Time Exceeds 500 minutes"});
    // The lap count of 33 was valid, yet it isn't stored: the timeout check comes before this
    // commit.
    QCOMPARE(RaceLengthLaps, 10);
    // 500.4 passes and is stored as 500, so a fraction that rounds down to the limit is not
    // counted as exceeding it.
    SetListText(w.ttimebox, "500.4");
    w.Exitbox->click();
    QCOMPARE(RaceLengthLaps, 33);
    QCOMPARE(LaneTimeoutMinutes, int16_t(500));

    ONSETUP again;
    bool performanceOpened = false;
    // The result goes into a flag, and the window is rejected whatever its type, so a wrong window
    // fails the test below instead of hanging it.
    OnNextModal([&performanceOpened](QWidget* modal) {
        performanceOpened = qobject_cast<Perform*>(modal) != nullptr;
        static_cast<QDialog*>(modal)->reject();
    });
    // Escape opens the performance window here, where a plain QDialog would close.
    QTest::keyClick(&again, Qt::Key_Escape);
    QVERIFY(performanceOpened);
}

void SetupWindowsTest::powerControlCapabilities_data()
{
    QTest::addColumn<bool>("falseStart");
    QTest::addColumn<bool>("power");
    QTest::addColumn<bool>("byTime");
    QTest::addColumn<bool>("falsetimeEnabled");
    QTest::addColumn<bool>("stopgoEnabled");
    QTest::addColumn<bool>("partialEnabled");
    QTest::addColumn<bool>("warnShown");
    QTest::addColumn<QString>("falseLabel");
    // Without power control PS is false: the false-start time is enabled when detected.
    QTest::newRow("none, laps") << false << false << false << false << false << false << true
                                << "False Start Time in Laps";
    // Detecting false starts enables the false-start time alone. The stop-and-go and partial lap
    // controls stay off in both rows without power control.
    QTest::newRow("false start, laps")
        << true << false << false << true << false << false << true << "False Start Time in Laps";
    QTest::newRow("power, time") << false << true << true << false << true << true << false
                                 << "False Start Time in Seconds";
    QTest::newRow("both, time") << true << true << true << true << true << true << false
                                << "False Start Time in Seconds";
}

// Runs one combination of hardware and race mode for each row. Opening the window already clears
// settings whose hardware is absent, and OK then writes the rest.
void SetupWindowsTest::powerControlCapabilities()
{
    QFETCH(bool, falseStart);
    QFETCH(bool, power);
    QFETCH(bool, byTime);
    FalseStartAvailable = falseStart ? kTrue : kFalse;
    PowerControlAvailable = power ? kTrue : kFalse;
    PendingRaceByTime = byTime ? kTrue : kFalse;
    // These start non-zero or true so that a value cleared by the window can be told from one it
    // left alone.
    FalseStartPenalty = 3;
    OverrunAtFinishSeconds = 3;
    OverrunAtPauseSeconds = 2;
    RemovePowerAtStart = kFalse;
    RemovePowerAtFinish = kTrue;
    RemoteStopEnabled = kTrue;
    PenaltyFlashEnabled = kTrue;
    PartialLapEstimate = kTrue;
    {
        Pwr_set w;
        // QTEST compares with the named column of the current row.
        QTEST(w.Falsetime->isEnabled(), "falsetimeEnabled");
        QTEST(w.stopgobox->isEnabled(), "stopgoEnabled");
        QTEST(w.estbox->isEnabled(), "partialEnabled");
        QTEST(!w.Warntime->isHidden(), "warnShown");
        QTEST(w.Falselabel->text(), "falseLabel");
        QCOMPARE(w.estbox->isChecked(), byTime);
        QVERIFY(w.TLstartlights->isChecked());  // PS false: ticked, its copy true
        QVERIFY(!w.TLstartlights->isEnabled());
        // Values set at once, whatever follows.
        QCOMPARE(FalseStartPenalty, int16_t(falseStart ? 3 : 0));
        QCOMPARE(OverrunAtFinishSeconds, int16_t(power ? 3 : 0));
        // The finish label shows the overrun with a minus sign and a trailing space, so 3 seconds
        // reads "-3 ". A zero has no sign.
        QCOMPARE(w.Norm_F->text(), QString(power ? "-3 " : "0 "));
        QCOMPARE(w.flashonbox->isChecked(), falseStart);
        w.Exitbox->click();
    }
    // A ticked box that is disabled still counts: OK stores it as true.
    QCOMPARE(StartLightsAtStart, kTrue);
    QCOMPARE(PartialLapEstimate, kTrue);   // kept when the partial laps are off
    QCOMPARE(RemovePowerAtFinish, kTrue);  // the copy keeps the setting
    // Unlike the two settings above, this one isn't kept when its hardware is absent: without
    // power control OK stores false.
    QCOMPARE(RemoteStopEnabled, power ? kTrue : kFalse);
    QCOMPARE(PenaltyFlashEnabled, falseStart ? kTrue : kFalse);
    QCOMPARE(StopGoSeconds, int16_t(0));
    if (!falseStart)
        QCOMPARE(PenaltyWarningSeconds, int16_t(0));
}

// First checks the controls that react to each other while the window is open, then the limits on
// the flash rate when OK is clicked.
void SetupWindowsTest::powerControlLiveRulesAndOk()
{
    FalseStartAvailable = kTrue;
    PowerControlAvailable = kTrue;
    PendingRaceByTime = kTrue;
    RemovePowerAtStart = kFalse;
    Pwr_set w;
    QVERIFY(w.Falsetime->isEnabled());
    w.poweronbox->click();
    QVERIFY(!w.Falsetime->isEnabled());
    QVERIFY(w.TLstartlights->isEnabled());
    QVERIFY(w.TLstartlights->isChecked());
    QCOMPARE(w.Skidbox->count(), 21);
    // The list goes up in tenths from its index, 3 giving "0.3" and 10 giving "1" without a
    // decimal.
    QCOMPARE(w.Skidbox->itemText(3), QString("0.3"));
    QCOMPARE(w.Skidbox->itemText(10), QString("1"));
    SetListText(w.overunbox1, "3");
    QCOMPARE(w.Norm_F->text(), QString("-3 "));
    // An empty overrun counts as 0 in the label and raises no message.
    SetListText(w.overunbox1, "");
    QCOMPARE(w.Norm_F->text(), QString("0 "));
    const struct {
        const char* rate;
        bool accepted;
        int stored;
    } table[] = {
        {"5.5", false, 0}, {"0", false, 0}, {"1.5", true, 2}, {"2.5", true, 2}, {"5", true, 5}};
    for (const auto& row : table) {
        messages->boxes.clear();
        Pwr_set window;
        window.flashbox->setText(row.rate);
        SetListText(window.Skidbox, "0.3");
        window.Exitbox->click();
        QCOMPARE(window.result() == QDialog::Accepted, row.accepted);
        if (row.accepted) {
            QCOMPARE(PenaltyFlashRate, int16_t(row.stored));
            // QCOMPARE compares doubles with a small tolerance, so 0.3 needn't match to the last
            // bit.
            QCOMPARE(SkidSeconds, 0.3);
        } else {
            QCOMPARE(messages->Texts(), QStringList{"Invalid flash Rate Specified"});
        }
    }
}

// Covers the performance window's limits on the lap time and the automatic timer's conversion of
// its two entries.
void SetupWindowsTest::performanceAndAutoTimer()
{
    VoltageSensingAvailable = kFalse;
    ThrottleCaptureEnabled = kTrue;
    CaptureMaxLapSeconds = 7;
    {
        Perform w;
        QCOMPARE(ThrottleCaptureEnabled, kFalse);  // at once
        QVERIFY(!w.Throttlebox->isEnabled());
        QCOMPARE(w.Lapbox->currentText(), QString("7"));
        w.performspeed->click();
        w.cancelbox->click();
    }
    // Opening the window switched the capture off, because there is no voltage sensing, and Cancel
    // does not switch it on again. The speed tick, in contrast, was dropped by the Cancel.
    QCOMPARE(ThrottleCaptureEnabled, kFalse);
    QCOMPARE(StoreLapSpeed, kFalse);
    {
        Perform w;
        w.performspeed->click();
        // An empty entry has its own message and is not treated as 0, which would be out of range.
        SetListText(w.Lapbox, "");
        w.Exitbox->click();
        QCOMPARE(messages->Texts(), QStringList{"Set Max Lap Time in Secs is empty"});
        messages->boxes.clear();
        SetListText(w.Lapbox, "21");
        w.Exitbox->click();
        QCOMPARE(messages->Texts(), QStringList{"Set Max Lap Time in Secs out of Range (1 to 20)"});
        SetListText(w.Lapbox, "12");
        w.Exitbox->click();
    }
    QCOMPARE(StoreLapSpeed, kTrue);
    QCOMPARE(CaptureMaxLapSeconds, int16_t(12));

    const struct {
        const char* text;
        int stored;
    } table[] = {{"12.5", 12}, {"13.5", 14}, {"", 0}, {"-5", -5}};
    for (const auto& row : table) {
        Autotimer w;
        w.NextBox->setText(row.text);
        w.Exitbox->click();
        QCOMPARE(NextHeatWaitSeconds, int16_t(row.stored));
    }
    messages->boxes.clear();
    Autotimer w;
    // The only limit on these entries is that of the 16-bit setting, so 40000 is refused where -5
    // was not.
    w.IdleBox->setText("40000");
    w.Exitbox->click();
    QCOMPARE(messages->Texts(),
             QStringList{"Set Between Heats Idle Time out of Range (-32768 to 32767)"});
}

// Checks how the view options map to the stored fields, and which colour change sets
// LaneColoursChanged.
void SetupWindowsTest::screenControlGroupsAndColours()
{
    PrimaryViewField = 9;
    SecondaryViewField = 2;
    FuelManagementEnabled = kTrue;
    LaneColoursBigScreen = kTrue;
    LaneColourBigFont = kTrue;
    LanesInUse = 4;
    {
        Screen_control w;
        // 9 matches no option, so the first one is shown as chosen without changing the stored
        // number.
        QVERIFY(w.Options[0][0]->isChecked());
        QCOMPARE(w.Options[0][5]->text(), QString("Fuel Level"));
        QVERIFY(!w.Options[2][0]->isEnabled());
        QVERIFY(w.bigfont->isChecked());
        w.bigcolour->click();
        // Turning the big screen colours off also disables the big font box, and OK then stores
        // the font as off although it was ticked before.
        QVERIFY(!w.bigfont->isEnabled());
        w.Options[0][5]->click();  // "Fuel Level"
        w.switchbox->setText("3.5");
        w.Exitbox->click();
    }
    // The stored number is the option's index in its group: Options[0][5] gives 5.
    QCOMPARE(PrimaryViewField, int16_t(5));
    QCOMPARE(SecondaryViewField, int16_t(2));
    QCOMPARE(LaneColoursBigScreen, kFalse);
    QCOMPARE(LaneColourBigFont, kFalse);
    QCOMPARE(ColourSwitchSeconds, int16_t(4));
    // The big screen colours did change, but that doesn't set this flag. The normal screen colours
    // do, as the second window shows.
    QCOMPARE(LaneColoursChanged, kFalse);
    PrimaryViewField = 9;
    {
        Screen_control w;
        w.normalcolour->click();
        w.Exitbox->click();
    }
    QCOMPARE(PrimaryViewField, int16_t(9));  // stored back unless an option is clicked
    QCOMPARE(LaneColoursChanged, kTrue);
}

// Walks one window through refusals in the order of its checks: tank size, then start fuel, then
// flash rate. Each entry is put right before the next OK.
void SetupWindowsTest::fuelSetupChecksAndUnits()
{
    FuelHardwareAvailable = kTrue;  // the race window found voltage sensing
    FuelManagementEnabled = kTrue;
    FuelTankSize = 200;
    PitHoldoffMs = 10;
    ThrottleScanRate = 7;
    {
        FUEL_SET w;
        QCOMPARE(w.holdbox->text(), QString("0"));
        // A scan rate of 7 matches neither button, so the slow one is shown and OK stores it as 0.
        QVERIFY(w.slowscan->isChecked());
        w.gallonbox->click();
        // 200 / 3.785 = 52.8, rounded to 53. Going back, 53 x 3.785 = 200.6 gives 201, so
        // switching units twice need not return the first number.
        QCOMPARE(w.tankbox->text(), QString("53"));
        QCOMPARE(w.tankunit->text(), QString("Gallons"));
        w.litrebox->click();
        QCOMPARE(w.tankbox->text(), QString("201"));
        w.tankbox->setText("2000");
        w.flashbox->setText("9");
        w.Exitbox->click();
        QCOMPARE(messages->Texts(),
                 QStringList{"Tank Size Incorrectly Specified"});  // the first only
        w.tankbox->setText("200");
        w.Exitbox->click();  // the start load went 200, 53, 201 with the tank: above it now
        QCOMPARE(messages->Texts().last(), QString("Start Fuel Incorrectly Specified"));
        w.startbox->setText("200");
        w.holdbox->setText("0.02");
        w.yellowbox->setText("30");
        w.Exitbox->click();
        QCOMPARE(messages->Texts().last(), QString("Invalid flash Rate Specified"));
        w.flashbox->setText("2");
        w.Exitbox->click();
        QCOMPARE(w.result(), int(QDialog::Accepted));
    }
    // The box takes seconds and the setting milliseconds: 0.02 becomes 20. The yellow level goes
    // from percent to a fraction, 30 to 0.3.
    QCOMPARE(PitHoldoffMs, 20);
    QCOMPARE(YellowFuelLevel, 0.3);
    QCOMPARE(ThrottleScanRate, int16_t(0));

    FuelHardwareAvailable = kFalse;
    FUEL_SET w;
    QCOMPARE(w.fuel_label->text(), QString("ADC Hardware not available"));
    QVERIFY(!w.fuelbox->isEnabled());
    // Without the hardware, OK doesn't check the tank text: no such value reaches the setting,
    // which stays at 200, and fuel management is switched off.
    w.tankbox->setText("nonsense");
    w.Exitbox->click();
    QCOMPARE(FuelManagementEnabled, kFalse);
    QCOMPARE(FuelTankSize, 200);
}

// Follows the sound choice and the file selection through a refused OK that is not followed by
// Cancel.
void SetupWindowsTest::advancedSetupFilesSoundAndOk()
{
    SoundMode = 5;
    NextCommentaryClip = 8;
    {
        adv_setup w;
        QVERIFY(w.commentary->isChecked());
        QCOMPARE(w.SoundChoice, int16_t(2));
        messages->Answer(MsgResult::Yes);
        w.appendbox->click();  // the default paths name one file
        QCOMPARE(messages->Texts().last(), QString("Temp and Master Results Files are the same"));
        // The refusal's alert plays clip 8 (SoundMode 5 is commentary); the test the next.
        QCOMPARE(NextCommentaryClip, int16_t(0));
        w.testbox->click();
        QCOMPARE(NextCommentaryClip, int16_t(1));
        QCOMPARE(player->Played(),
                 QStringList({AppFolder + "vexil11.wav", AppFolder + "vexil2.wav"}));
        FileDialogRecorder dialogs;
        const int beepsBefore = player->beeps;
        // The recorder stands in for the file dialog and has no answer queued, so the selection
        // counts as cancelled, which gives one beep.
        w.selectresultsFile->click();  // cancelled
        QCOMPARE(player->beeps, beepsBefore + 1);
        QCOMPARE(dialogs.requests.size(), 1);
        QCOMPARE(dialogs.requests[0].title, QString("Select Master Results File"));
        QVERIFY(dialogs.requests[0].mustExist);
        w.textname->setText("");
        w.Exitbox->click();
        QCOMPARE(messages->Texts().last(), QString("Master Results file not defined"));
        QVERIFY(w.result() != QDialog::Accepted);
    }
    // OK sets the sound mode and the path before it refuses the empty name, so both remain changed
    // as long as nobody cancels.
    QCOMPARE(SoundMode, int16_t(2));
    QCOMPARE(MasterResultsPath, QString());
}

// Appends the temporary results to the master file, then swaps day and month in the result.
void SetupWindowsTest::advancedSetupAppendAndSwap()
{
    folder->write("temp.txt", "REC 17/12/2001 10:00\r\nDRV Ann\r\n");
    folder->write("results.txt", "REC 16/12/2001 09:00\r\n");
    adv_setup w;
    // The two paths name the same file by default, and the append is refused in that case, so the
    // temporary file gets its own name first.
    w.tempbox->setText(folder->file("temp.txt"));
    // Answers are used in the order they are queued, so these must follow the order of the
    // questions.
    messages->Answer(MsgResult::Yes);  // append
    messages->Answer(MsgResult::Yes);  // delete the temporary file
    w.appendbox->click();
    QCOMPARE(folder->read("results.txt"),
             QByteArray("REC 16/12/2001 09:00\r\nREC 17/12/2001 10:00\r\nDRV Ann\r\n"));
    QVERIFY(!folder->exists("temp.txt"));
    QCOMPARE(messages->Texts(),
             QStringList({"Are you sure you wish to Append temp results file ?",
                          "Do you wish to delete temp file ?"}));
    QCOMPARE(messages->boxes[0].buttons, MsgButtons::YesNo);
    // Deleting can't be undone, so this question defaults to No, while the append question does
    // not.
    QCOMPARE(messages->boxes[1].buttons, MsgButtons::YesNoDefaultNo);
    QVERIFY(player->Played().isEmpty());  // no alert sound before the questions

    messages->boxes.clear();
    w.swapbox->click();
    QCOMPARE(messages->Texts(), QStringList{"Results Converted to US Format"});
    QCOMPARE(messages->boxes[0].title, QString("Conversion Successfull"));
    // Only the dates on the REC lines change, 16/12/2001 to 12/16/2001. The DRV line stays as it
    // is.
    QCOMPARE(folder->read("results.txt"),
             QByteArray("REC 12/16/2001 09:00\r\nREC 12/17/2001 10:00\r\nDRV Ann\r\n"));
    w.tempresbox->click();
    QCOMPARE(w.convlabel->text(), QString("Convert Temp Results File"));
    messages->boxes.clear();
    w.swapbox->click();  // the temporary file is gone
    QCOMPARE(messages->Texts(), QStringList{"Results File not found"});
}

void SetupWindowsTest::cancelAfterARefusedOkRestores()
{
    // Offline Advanced Setups: an empty master file is refused; Cancel and the close
    // box then give back every setting the window opened with.
    for (const bool closeBox : {false, true}) {
        MasterResultsPath = folder->file("results.txt");
        TempResultsPath = folder->file("temp.txt");
        UseMasterResults = kTrue;
        SoundMode = 1;
        ShowIntroduction = kTrue;
        // Copied before the window opens, because the refused OK below may already write a new
        // start date.
        const QString startDate = RangeStartDate;
        adv_setup w;
        w.textname->setText("");
        w.tempresbox->click();
        w.pcspeaker->click();
        w.introbox->click();
        // Moves the start year to the first entry, so that the date is also among the values
        // Cancel has to give back.
        w.StartYear->SetTopIndex(0);
        w.Exitbox->click();
        QCOMPARE(messages->Texts().last(), QString("Master Results file not defined"));
        // The close box of a dialog ends in reject(), so restoring only in the Cancel button's
        // handler would miss this way out.
        if (closeBox)
            w.reject();
        else
            w.Cancelbox->click();
        QCOMPARE(w.result(), int(QDialog::Rejected));
        QCOMPARE(MasterResultsPath, folder->file("results.txt"));
        QCOMPARE(TempResultsPath, folder->file("temp.txt"));
        QCOMPARE(UseMasterResults, kTrue);
        QCOMPARE(SoundMode, int16_t(1));
        QCOMPARE(ShowIntroduction, kTrue);
        QCOMPARE(RangeStartDate, startDate);
    }
    // Fuel Management: the switches a refused "&OK" set go back too.
    FuelHardwareAvailable = kTrue;
    FuelManagementEnabled = kFalse;
    FlashAtYellowLevel = kFalse;
    FlashAtRedLevel = kTrue;
    ThrottleScanRate = 1;
    {
        FUEL_SET w;
        // These three clicks flip the switches from the values set above, so a switch that isn't
        // restored shows up in the checks.
        w.fuelbox->click();
        w.yellowflash->click();
        w.redflash->click();
        w.fastscan->click();
        w.tankbox->setText("abc");
        w.Exitbox->click();
        QCOMPARE(messages->Texts().last(), QString("Tank Size Incorrectly Specified"));
        QCOMPARE(FuelManagementEnabled, kTrue);  // set before the checks
        w.Cancelbox->click();
    }
    QCOMPARE(FuelManagementEnabled, kFalse);
    QCOMPARE(FlashAtYellowLevel, kFalse);
    QCOMPARE(FlashAtRedLevel, kTrue);
    QCOMPARE(ThrottleScanRate, int16_t(1));
    // An accepted "&OK" keeps what it set.
    {
        FUEL_SET w;
        w.fuelbox->click();
        w.Exitbox->click();
        QCOMPARE(w.result(), int(QDialog::Accepted));
    }
    QCOMPARE(FuelManagementEnabled, kTrue);
}

// Sends F1 to each window and collects the help numbers. The expected list follows the order in
// which the windows are created, so a new window needs its number at the same place.
void SetupWindowsTest::f1OpensEachWindowsHelp()
{
    QList<int> ids;
    SetHelpResponder([&ids](int id) { ids.append(id); });
    {
        Set_up a;
        QTest::keyClick(&a, Qt::Key_F1);
        ONSETUP b;
        QTest::keyClick(&b, Qt::Key_F1);
        Pwr_set c;
        QTest::keyClick(&c, Qt::Key_F1);
        Perform d;
        QTest::keyClick(&d, Qt::Key_F1);
        Autotimer e;
        QTest::keyClick(&e, Qt::Key_F1);
        adv_setup f;
        QTest::keyClick(&f, Qt::Key_F1);
        Screen_control g;
        QTest::keyClick(&g, Qt::Key_F1);
        FUEL_SET h;
        QTest::keyClick(&h, Qt::Key_F1);
        Class_set i;
        QTest::keyClick(&i, Qt::Key_F1);
        M_Conversion j;
        QTest::keyClick(&j, Qt::Key_F1);
        I_conversion k;
        QTest::keyClick(&k, Qt::Key_F1);
        P_conversion l;
        QTest::keyClick(&l, Qt::Key_F1);
        HO_conversion m;
        QTest::keyClick(&m, Qt::Key_F1);
    }
    // The responder holds a reference to the local list, so it must be removed before the function
    // returns.
    SetHelpResponder({});
    // The extra parentheses keep the commas of the list from being read as separate macro
    // arguments.
    QCOMPARE(ids, (QList<int>{9, 27, 41, 47, 54, 23, 40, 46, 52, 21, 22, 20, 32}));
}

void SetupWindowsTest::noCaptionIsCutShort()
{
    FuelManagementEnabled = kTrue;  // the longer "Fuel Level" captions
    QStringList findings;
    // Shown, so that every control has laid out its parts.
    auto check = [&findings](QWidget&& window) {
        window.show();
        findings += ClippedCaptions(&window, {true});
        window.close();
    };
    check(Set_up());
    check(ONSETUP());
    check(Pwr_set());
    check(Perform());
    check(Autotimer());
    check(adv_setup());
    check(Screen_control());
    check(FUEL_SET());
    check(Class_set());
    check(M_Conversion());
    check(I_conversion());
    check(P_conversion());
    check(HO_conversion());
    // The findings of all windows are collected first, so one failing run names every clipped
    // caption.
    QVERIFY2(findings.isEmpty(), qPrintable(findings.join("\n")));
}

// The class with Q_OBJECT is declared in this .cpp and not in a header, so its moc file has to be
// included after it.
KESTRUN_UI_TEST(SetupWindowsTest)
#include "setup_windows_test.moc"
