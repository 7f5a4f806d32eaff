// The track diagnostics window on the simulated boards: the refresh texts, the boxes
// writing the power, lamp and light bytes, the writes made on leaving, the lost USB
// link closing the window from inside its own refresh, and the X and F1 keys.
#include "core/names_numbers.h"
#include "core/shared.h"
#include "platform/grid.h"
#include "platform/window_support.h"
#include "support/message_recorder.h"
#include "support/simulated_boards.h"
#include "track/diag_window.h"
#include "track/hw_found.h"
#include "track/registers.h"
#include "track/usb_module.h"
#include "ui/ui_test.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

namespace {
// Reads the state column from row 1 down, as row 0 holds the heading; lane index n is therefore in
// row n + 1.
QStringList Column1(const Grid* grid, int lanes)
{
    QStringList texts;
    for (int r = 1; r <= lanes; ++r)
        texts << grid->TextMatrix(r, 1);
    return texts;
}

// Keeps the order of the writes, so a comparison checks their number and sequence as well as their
// values.
std::vector<int> Values(const std::vector<BoardWrite>& writes)
{
    std::vector<int> v;
    for (const BoardWrite& w : writes)
        v.push_back(w.value);
    return v;
}
}  // namespace

// Each test selects a simulated board before it builds a Diag, because the constructor already
// writes to the interface. Refreshes are mostly direct calls of Timer1_Timer(), which makes the
// writes of one refresh countable; the 100 ms timer itself fires only where a test runs the event
// loop.
class DiagTest : public QObject {
    Q_OBJECT
private slots:
    // The track state lives in globals, so each test starts from the same values. Voltage sensing
    // is off unless a test turns it on, and InterfaceBusy starts as kTrue so that a later check
    // for kFalse proves a change.
    void init()
    {
        // The C locale has a point as its decimal mark, as the expected voltage texts do.
        SetRegionalLocale(QLocale::c());
        SetBuiltInDefaults();
        ClearTrackInterfaceState();
        VoltageSensingAvailable = kFalse;
        InterfaceBusy = kTrue;
    }
    void cleanup() { ClearTrackInterfaceState(); }

    void PciCardShowsSensorsSwitchAndDisabledDetection();
    void PciCardShowsLaneVoltagesThroughTheMultiplexer();
    void IsaBoardHasSixLanesAndSharesTheLightRegister();
    void PowerBoxWritesThePowerByteAndEveryCloseRestoresPower();
    void UsbModuleRefreshSendsTheBoxBytesAndShowsVoltages();
    void LostUsbLinkClosesTheWindowFromItsRefresh();
    void XOpensTheLowLevelWindowAndF1TheHelp();
    void FoundDialogsDiagnosticsButtonOpensTheWindow();
};

// Checks the opening writes and labels first, then three refreshes that follow a car leaving lane
// 1 while another arrives on lane 8.
void DiagTest::PciCardShowsSensorsSwitchAndDisabledDetection()
{
    SimulatedPciCard card;
    card.SelectAsInterface();
    // Index 2 is lane 3: its name appears in grid row 3, below the heading, but in the boxes of
    // index 2.
    LaneNames[2] = "Blue";
    card.SetCarOnSensor(0, true);  // the card's sensor register reads 01
    card.SetRemotePressed(true);

    Diag dlg;
    QCOMPARE(dlg.windowTitle(), QString("Track Diagnostics"));
    QVERIFY(dlg.Timer1->isActive());
    QCOMPARE(dlg.Timer1->interval(), 100);
    // Load: lights and lamps off, every lane powered (twice).
    QCOMPARE(Values(card.WritesTo(9)), std::vector<int>({0}));
    QCOMPARE(Values(card.WritesTo(10)), std::vector<int>({0}));
    QCOMPARE(Values(card.WritesTo(11)), std::vector<int>({0, 0}));
    QCOMPARE(dlg.trkgrid->TextMatrix(0, 1), QString(" Trigger State"));
    QCOMPARE(dlg.falsegrid->TextMatrix(0, 1), QString("   Detection"));
    QCOMPARE(dlg.trkgrid->TextMatrix(3, 0), QString("Blue"));
    QCOMPARE(dlg.pbox[2]->text(), QString("  Blue"));
    QCOMPARE(dlg.DLbox[2]->text(), QString("  Blue"));
    QCOMPARE(dlg.Falseframe->title(), QString("False Start Detection Scan"));
    QCOMPARE(dlg.trkgrid->RowHeight(0), 300);
    QCOMPARE(dlg.trkgrid->RowHeight(8), 250);
    QCOMPARE(dlg.trkgrid->Col(), 1);

    // Drops the opening writes, so that the channel checks below count those of a single refresh.
    card.ClearLog();
    dlg.Timer1_Timer();
    const QString car = " Car Detected", none = "    No Car";
    QCOMPARE(Column1(dlg.trkgrid, 8), QStringList({car, none, none, none, none, none, none, none}));
    QCOMPARE(Column1(dlg.falsegrid, 8), QStringList(8, "  Disabled"));
    QCOMPARE(dlg.Switch->text(), QString(" On"));   // the game port has no reading: " On"
    QCOMPARE(dlg.Switch2->text(), QString(" On"));  // option bit 1: the remote button
    // Every lane channel is reset after the scan.
    for (int channel = 0; channel < 8; ++channel)
        QCOMPARE(Values(card.WritesTo(channel)), std::vector<int>({0}));

    // The first refresh reset lane 1's channel while the car still stood on the sensor, so the
    // latch is still set after it leaves. The next refresh reads that latch and then resets it,
    // and only the one after shows the lane empty. Lane 8 has a new car and shows it at once.
    card.SetRemotePressed(false);
    card.SetCarOnSensor(0, false);
    card.SetCarOnSensor(7, true);
    dlg.Timer1_Timer();  // lane 1's latch still holds the car that has left
    QCOMPARE(Column1(dlg.trkgrid, 8), QStringList({car, none, none, none, none, none, none, car}));
    dlg.Timer1_Timer();  // the channel reset after the last scan cleared it
    QCOMPARE(Column1(dlg.trkgrid, 8), QStringList({none, none, none, none, none, none, none, car}));
    QCOMPARE(dlg.Switch2->text(), QString(" Off"));
    dlg.reject();
}

void DiagTest::PciCardShowsLaneVoltagesThroughTheMultiplexer()
{
    SimulatedPciCard card;
    card.SelectAsInterface();
    VoltageSensingAvailable = kTrue;
    // A raw reading of 10.2 counts is one volt: 102 gives 10.0 and 255 gives 25.0. The pair 9 and
    // 10 brackets the cut-off: 10 is 0.98 and shows as 1.0, while 9, at 0.88, shows as 0.0.
    const int raw[8] = {102, 51, 255, 9, 10, 0, 204, 153};
    for (int lane = 0; lane < 8; ++lane)
        card.SetLaneVoltage(lane, uint8_t(raw[lane]));

    Diag dlg;
    QCOMPARE(dlg.Falseframe->title(), QString("Track Voltage Scan"));
    dlg.Timer1_Timer();
    QCOMPARE(Column1(dlg.falsegrid, 8),
             QStringList({"   10.0  Volts", "   5.0  Volts", "   25.0  Volts", "   0.0  Volts",
                          "   1.0  Volts", "   0.0  Volts", "   20.0  Volts", "   15.0  Volts"}));
    // The scan has to begin at lane 1 again; a multiplexer left one lane further on would put lane
    // 2's 5.0 in the first row.
    dlg.Timer1_Timer();  // the next refresh reads the same lanes again
    QCOMPARE(dlg.falsegrid->TextMatrix(1, 1), QString("   10.0  Volts"));
    QCOMPARE(dlg.falsegrid->TextMatrix(8, 1), QString("   15.0  Volts"));
    dlg.reject();
}

// This board has registers 0 to 5 for the lane channels, 6 for the relays and 7 for lamps and
// lights together. The lane grids still have eight rows, with the last two marked as not
// available.
void DiagTest::IsaBoardHasSixLanesAndSharesTheLightRegister()
{
    SimulatedIsaBoard board;
    board.SelectAsInterface();
    board.SetCarOnSensor(0, true);  // the board's sensor register reads 3E
    board.SetThrottle(0, true);
    board.SetThrottle(2, true);

    Diag dlg;
    QVERIFY(dlg.pbox[6]->isHidden());
    QVERIFY(dlg.pbox[7]->isHidden());
    QVERIFY(dlg.DLbox[6]->isHidden());
    QVERIFY(dlg.DLbox[7]->isHidden());
    QVERIFY(!dlg.pbox[5]->isHidden());
    // Load: light-and-lamp register and relays cleared.
    QCOMPARE(Values(board.WritesTo(7)), std::vector<int>({0}));
    QCOMPARE(Values(board.WritesTo(6)), std::vector<int>({0, 0}));

    dlg.Timer1_Timer();
    const QString car = " Car Detected", none = "    No Car";
    QCOMPARE(Column1(dlg.trkgrid, 8),
             QStringList({car, none, none, none, none, none, "Not Available", "Not Available"}));
    // Without voltage sensing this column follows the throttles here: those of index 0 and 2 are
    // pressed, so rows 1 and 3 show power.
    QCOMPARE(Column1(dlg.falsegrid, 8),
             QStringList({"   Power On", "   No Power", "   Power On", "   No Power", "   No Power",
                          "   No Power", "Not Available", "Not Available"}));
    for (int channel = 0; channel < 6; ++channel)
        QCOMPARE(Values(board.WritesTo(channel)), std::vector<int>({0}));
    // Register 6 would be the channel of a seventh lane, so a reset loop over eight lanes would
    // write to the relays. The log has not been cleared since the opening, whose two writes must
    // still be the only ones.
    QVERIFY(board.WritesTo(6).size() == 2);  // channel resets stop at lane 6

    // Lamps and lights share register 7: red is 64, green 128.
    board.ClearLog();
    // Each box changes its own bit and keeps the others: lamp 1 gives 1, red makes it 65, green
    // 193, red off 129, and lamp 1 off leaves 128.
    dlg.DLbox[0]->setChecked(true);
    dlg.Redbox->setChecked(true);
    dlg.Greenbox->setChecked(true);
    dlg.Redbox->setChecked(false);
    dlg.DLbox[0]->setChecked(false);
    QCOMPARE(Values(board.WritesTo(7)), std::vector<int>({1, 65, 193, 129, 128}));
    dlg.reject();
}

// A set bit in the power byte cuts its lane, so 0 powers them all. Leaving by Exit or by the close
// box has to write 0 to power, lights and lamps, whatever the boxes showed.
void DiagTest::PowerBoxWritesThePowerByteAndEveryCloseRestoresPower()
{
    SimulatedPciCard card;
    card.SelectAsInterface();
    {
        Diag dlg;
        card.ClearLog();
        dlg.pbox[2]->setChecked(false);  // lane 3 cut
        QCOMPARE(Values(card.WritesTo(11)), std::vector<int>({4}));
        // Lane 1 adds bit 1 to lane 3's 4, giving 5; ticking lane 3 again takes the 4 away and
        // leaves lane 1 cut.
        dlg.pbox[0]->setChecked(false);
        dlg.pbox[2]->setChecked(true);
        QCOMPARE(Values(card.WritesTo(11)), std::vector<int>({4, 5, 1}));
        dlg.DLbox[3]->setChecked(true);
        dlg.Redbox->setChecked(true);
        dlg.Greenbox->setChecked(true);
        QCOMPARE(Values(card.WritesTo(10)), std::vector<int>({8}));
        // Red is bit 1 and green bit 2 of the card's light register, so both together write 3.
        QCOMPARE(Values(card.WritesTo(9)), std::vector<int>({1, 3}));

        card.ClearLog();
        // A value the boxes never produced: Exit must set the byte to 0 and not carry over what it
        // finds there.
        PowerOutputByte = 77;
        dlg.Exitbox->click();
        QVERIFY(!dlg.isVisible());
        QCOMPARE(PowerOutputByte, int16_t(0));
        QCOMPARE(Values(card.WritesTo(11)), std::vector<int>({0}));
        QCOMPARE(Values(card.WritesTo(9)), std::vector<int>({0}));
        QCOMPARE(Values(card.WritesTo(10)), std::vector<int>({0}));
        QVERIFY(!dlg.Timer1->isActive());
    }
    {
        // The close box leaves the track as Exit does.
        Diag dlg;
        // QDialog's own close handling calls reject() only for a visible dialog, so the window is
        // shown before it is closed.
        dlg.show();
        dlg.pbox[4]->setChecked(false);
        dlg.Redbox->setChecked(true);
        card.ClearLog();
        dlg.close();
        QCOMPARE(Values(card.WritesTo(11)), std::vector<int>({0}));
        QCOMPARE(Values(card.WritesTo(9)), std::vector<int>({0}));
        QCOMPARE(card.PowerByte(), uint8_t(0));
        QCOMPARE(card.Lights(), uint8_t(0));
    }
}

// On the USB module the boxes change only the output buffer UsbOutReport, and the next refresh
// sends it as one report: byte 1 resets the channels, 2 holds the lamps, 3 the lights and 7 the
// lanes cut.
void DiagTest::UsbModuleRefreshSendsTheBoxBytesAndShowsVoltages()
{
    SimulatedUsbModule module;
    module.SelectAsInterface();
    QVERIFY(UsbFound);
    VoltageSensingAvailable = kTrue;
    // These bits must be gone once the window opens: the report checked below holds just 128, 2
    // and 2 in these bytes, the bits of the three boxes changed here.
    UsbOutReport[2] = 0xFF;  // left over from an earlier session
    UsbOutReport[3] = 0x03;
    UsbOutReport[7] = 0xF0;
    module.SetCarOnSensor(0, true);  // input byte 1 = 01
    module.SetRemotePressed(true);
    module.SetLaneVoltage(0, 102);
    module.SetLaneVoltage(5, 51);

    Diag dlg;
    QVERIFY(dlg.Etern_frame2->isHidden());
    QCOMPARE(dlg.Etern_frame->title(), QString("External Stop"));
    dlg.pbox[1]->setChecked(false);
    dlg.DLbox[7]->setChecked(true);
    dlg.Greenbox->setChecked(true);
    QVERIFY(module.Writes().empty());  // the boxes only change the buffer

    dlg.Timer1_Timer();
    const QString car = " Car Detected", none = "    No Car";
    QCOMPARE(Column1(dlg.trkgrid, 8), QStringList({car, none, none, none, none, none, none, none}));
    QCOMPARE(dlg.Switch->text(), QString(" On"));
    QCOMPARE(module.Writes().size(), size_t(1));
    const auto sent = module.Writes().front().bytes;
    QCOMPARE(int(sent[1]), 255);  // every lane's channel reset
    QCOMPARE(int(sent[2]), 128);  // leader lamp 8
    QCOMPARE(int(sent[3]), 2);    // green
    QCOMPARE(int(sent[7]), 2);    // lane 2 cut
    // The reset bits go out with the report and are then cleared in the buffer, while lamps,
    // lights and power stay as set.
    QCOMPARE(int(UsbOutReport[1]), 0);
    QCOMPARE(dlg.falsegrid->TextMatrix(1, 1), QString("   10.0  Volts"));
    QCOMPARE(dlg.falsegrid->TextMatrix(6, 1), QString("   5.0  Volts"));
    QCOMPARE(dlg.falsegrid->TextMatrix(2, 1), QString("   0.0  Volts"));

    // Reports that name no lane leave the column as it was.
    module.SetAnalogueLanes(0);
    // At 204 counts the lane would show 20.0 if this reading were used, so the old 10.0 proves
    // that it was passed over.
    module.SetLaneVoltage(0, 204);
    dlg.Timer1_Timer();
    QCOMPARE(dlg.falsegrid->TextMatrix(1, 1), QString("   10.0  Volts"));
    dlg.reject();
}

// The link is cut before the window opens, so the first refresh run by exec() meets the loss,
// reports it once and ends the modal loop.
void DiagTest::LostUsbLinkClosesTheWindowFromItsRefresh()
{
    SimulatedUsbModule module;
    module.SelectAsInterface();
    MessageRecorder messages;
    module.Unplug();

    // Shown as the found dialog shows it, deleting itself on close: the refresh
    // closes it from inside its own timer and the modal loop returns.
    QPointer<Diag> dlg = new Diag;
    dlg->setAttribute(Qt::WA_DeleteOnClose);
    dlg->exec();
    // A deletion put off with deleteLater() waits for an event loop, and none runs after exec()
    // has returned, so it is delivered here.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(dlg.isNull());
    QCOMPARE(messages.boxes.size(), 1);
    QCOMPARE(messages.boxes[0].text, QString("Power Cycle USB Module"));
    QCOMPARE(messages.boxes[0].title, QString("USB Communication Lost"));
    QCOMPARE(InterfaceBusy, kFalse);
}

void DiagTest::XOpensTheLowLevelWindowAndF1TheHelp()
{
    SimulatedPciCard card;
    card.SelectAsInterface();
    QList<int> help;
    SetHelpResponder([&help](int id) { help << id; });
    Diag dlg;
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));

    QString shown;
    // Starts as true so that the check fails if the queued function never runs.
    bool refreshDuring = true;
    // The key click does not return while the low-level window is open, so this is queued first
    // and runs in that window's modal loop. It notes the title and whether the refresh timer is
    // stopped, then closes the window to let the click return.
    QTimer::singleShot(0, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        shown = modal ? modal->windowTitle() : QString();
        refreshDuring = dlg.Timer1->isActive();
        if (modal)
            modal->close();
    });
    QTest::keyClick(&dlg, Qt::Key_X);
    QCOMPARE(shown, QString("Low Level Diagnostics"));
    QVERIFY(!refreshDuring);
    QVERIFY(dlg.Timer1->isActive());

    // The key goes to the Exit button, not the window, so this also checks that F1 works with the
    // focus on a control.
    QTest::keyClick(dlg.Exitbox, Qt::Key_F1);
    QCOMPARE(help, QList<int>({44}));
    // The responder holds a reference to the local list, so it must be removed before the list
    // goes out of scope.
    SetHelpResponder({});
    dlg.reject();
}

void DiagTest::FoundDialogsDiagnosticsButtonOpensTheWindow()
{
    MessageRecorder messages;
    {
        // Exit leaves the found dialog open.
        SimulatedPciCard card;
        card.SelectAsInterface();
        HWFound found;
        found.show();
        QString shown;
        // The click below blocks in the diagnostics' modal loop, so the function that presses Exit
        // has to be queued before it.
        QTimer::singleShot(0, [&] {
            if (auto* diag = qobject_cast<Diag*>(QApplication::activeModalWidget())) {
                shown = diag->windowTitle();
                diag->Exitbox->click();
            }
        });
        found.diagbox->click();
        QCOMPARE(shown, QString("Track Diagnostics"));
        QVERIFY(found.isVisible());
        found.hide();
    }
    {
        // A USB link lost while the diagnostics run closes the found dialog as well,
        // with no lanes.
        SimulatedUsbModule module;
        module.SelectAsInterface();
        HWFound found;
        found.show();
        // The lanes must have been found before the link is cut; only then does LanesFound going
        // to 0 show the effect of the loss.
        QTRY_VERIFY(found.CapabilitiesTested());
        QVERIFY(LanesFound > 0);
        module.Unplug();
        // No queued function is needed here: the diagnostics' own refresh finds the link lost and
        // closes the window, and the click returns. The found dialog then closes as accepted, so
        // its result alone does not tell that lanes exist.
        found.diagbox->click();
        QVERIFY(!found.isVisible());
        QCOMPARE(found.result(), int(QDialog::Accepted));
        QCOMPARE(LanesFound, int16_t(0));
        QCOMPARE(InterfaceBusy, kFalse);
        QCOMPARE(messages.boxes.last().text, QString("Power Cycle USB Module"));
    }
}

KESTRUN_UI_TEST(DiagTest)
#include "diag_window_test.moc"
