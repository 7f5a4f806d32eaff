// "&Online" and the found dialog on the simulated boards: detection, the dialogs in
// turn, the retry loop, the light bits and closing the card.
#include "app/main_window.h"
#include "app/online.h"
#include "core/session_clock.h"
#include "core/shared.h"
#include "platform/grid.h"
#include "race/engine/race_engine_state.h"
#include "race/race.h"
#include "support/fake_pci_sysfs.h"
#include "support/manual_clock.h"
#include "support/message_recorder.h"
#include "support/modal_script.h"
#include "support/regional_locale.h"
#include "support/simulated_boards.h"
#include "support/temp_program_folder.h"
#include "track/change_add.h"
#include "track/detection.h"
#include "track/hw_found.h"
#include "track/hw_notfound.h"
#include "track/registers.h"
#include "track/usb_module.h"
#include "ui/ui_test.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QtTest>
#include <functional>
#include <optional>


// Runs the online flow from detection to the closed race window against simulated boards and a
// fake PCI tree. A test sets the globals that choose the interface, UsePci and PortAddress, queues
// a handler for each expected modal window in a ModalScript, and calls RunOnline, which comes back
// once those windows are closed. Values that change as the flow moves on are copied into locals
// inside the handlers and compared afterwards. Two tests skip RunOnline and show the found dialog
// directly. The interface state is global, so init and cleanup reset it around each test and data
// row.
class OnlineTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void noCounterStopsBeforeDetection();
    void noCardShowsTheDriverMessageWithRetry();
    void retryWithAnotherInterfaceDetectsAgainAndSetsTheLightBits();
    void foundCardShowsItsIdAndLanesAndIsClosedAfterwards();
    void noLaneAnsweringOffersRetryAndAbort();
    void aTrackLeftLitIsDarkOnceTheFoundDialogShows_data();
    void aTrackLeftLitIsDarkOnceTheFoundDialogShows();
    void usbModuleStatusBitsShowInTheFoundDialog_data();
    void usbModuleStatusBitsShowInTheFoundDialog();
    void pciRelayDriveVoltageShowsInTheRegionalFormat_data();
    void pciRelayDriveVoltageShowsInTheRegionalFormat();
    void onlineOpensTheRaceWindowStoppedAndReleasesTheCardAfterIt();
    void onlineCannotBeEnteredTwice();
    void mainOnlineButtonRunsOnline();

private:
    // The button test hands its path to the Main window. Cleanup leaves it alone, so it lives
    // until the next init replaces it or the test object goes.
    std::unique_ptr<TempProgramFolder> folder_;
    // Lets a test take the high-resolution counter away. With the counter, RunOnline leaves
    // PerfFrequency at 1,000,000,000; without it, the flow stops at a message box.
    std::unique_ptr<ManualClock> clock_;
};

// Qt Test calls this before each test function and, in the data-driven ones, before each row. The
// detection results are globals that outlive a test, so a lane count or an open flag left by the
// one before could otherwise decide what the next one sees.
void OnlineTest::init()
{
    folder_ = std::make_unique<TempProgramFolder>();
    clock_ = std::make_unique<ManualClock>();
    ClearTrackInterfaceState();
    InterfaceBusy = kFalse;
    PciOpen = kFalse;
    UsbInUse = kFalse;
    LanesFound = 0;
    HardwareMessage = kMsgNotResponding;
}

// Runs after a failed test too, because a failing QVERIFY or QCOMPARE merely returns from the test
// function. What a test leaves open therefore has to be dealt with here and not in its last lines.
void OnlineTest::cleanup()
{
    // noLaneAnsweringOffersRetryAndAbort ends with the card still held, and the next test must not
    // start with it. The card is closed while the state is still as the test left it; the flags
    // are cleared after that.
    ClosePciCard();
    PciOpen = kFalse;
    ClearTrackInterfaceState();
    clock_.reset();
}

// The recorder takes the message box, and no modal script is started because no other window is
// expected. PerfFrequency must still be 0 at the end, which shows that the flow stopped before it
// had a usable frequency.
void OnlineTest::noCounterStopsBeforeDetection()
{
    MessageRecorder messages;
    clock_->SetHasCounter(false);
    UsePci = kTrue;
    HardwareMessage = "untouched";
    RunOnline(nullptr);
    QCOMPARE(messages.boxes.size(), 1);
    QCOMPARE(messages.boxes[0].text, QString("This computer doesn't support high-res timers"));
    QCOMPARE(messages.boxes[0].title, QString("Program Aborted"));
    QCOMPARE(HardwareMessage, QString("untouched"));  // detection never ran
    QCOMPARE(PerfFrequency, int64_t(0));
}

// The PCI tree is empty, so detection ends in the not-found dialog, the one window scripted. Abort
// must leave RetryDetection false, the flag that would otherwise ask for another round.
void OnlineTest::noCardShowsTheDriverMessageWithRetry()
{
    FakePciSysfs sysfs;  // no card in it
    UsePci = kTrue;
    QString heading, retry;
    ModalScript script;
    script.Then<HWnotfound>([&](HWnotfound* d) {
        heading = d->Label1->text();
        retry = d->Changeadd->text();
        d->Abort->click();
    });
    script.Start();
    RunOnline(nullptr);
    // Checked before the texts: if the dialog never opened, heading and retry would be empty, and
    // the comparisons would hide the real cause.
    QVERIFY(script.Done());
    QCOMPARE(heading, QString("Driver Fails to Find Lapvane Module"));
    QCOMPARE(retry, QString("&Retry"));
    QCOMPARE(RetryDetection, kFalse);
}

// Goes round the retry loop once: card not found, another address chosen, second detection finding
// the USB module. The choice shows in the globals, with PortAddress going from 768 to 256 and
// UsePci from true to false.
void OnlineTest::retryWithAnotherInterfaceDetectsAgainAndSetsTheLightBits()
{
    FakePciSysfs sysfs;
    SimulatedUsbModule usb;
    UsePci = kTrue;
    PortAddress = 768;
    // Both start at 0, a value neither comparison accepts, so a reading that was never taken
    // cannot pass.
    int redInNotFound = 0;
    int redInFound = 0;
    QString found;
    ModalScript script;
    // RedLightBit has to be read while this dialog is up, because the second detection replaces
    // it: 64 here, 1 once the module is found.
    script.Then<HWnotfound>([&](HWnotfound* d) {
        redInNotFound = RedLightBit;
        d->Changeadd->click();  // "&Retry" with the card chosen: the base-address window
    });
    script.Then<Change_add>([&](Change_add* w) {
        // Choosing Option9 and accepting is what leaves PortAddress at 256 and UsePci false, and
        // so sends the second detection to the USB module.
        w->Option9->click();
        w->accept->click();
    });
    script.Then<HWFound>([&](HWFound* d) {
        redInFound = RedLightBit;
        found = d->Label1->text();
        d->Command1->click();
    });
    script.Then<Race>([](Race* w) { w->reject(); });
    script.Start();
    RunOnline(nullptr);
    QVERIFY(script.Done());
    QCOMPARE(redInNotFound, 64);  // the failed card left the ISA map
    QCOMPARE(redInFound, 1);
    QCOMPARE(GreenLightBit, int16_t(2));
    // The four leading spaces belong to the caption, so the comparison needs them.
    QCOMPARE(found, QString("    USB Interface Found"));
    QCOMPARE(PortAddress, int16_t(256));
    QCOMPARE(UsePci, kFalse);
    QCOMPARE(LanesFound, int16_t(8));
}

void OnlineTest::foundCardShowsItsIdAndLanesAndIsClosedAfterwards()
{
    FakePciSysfs sysfs;
    FakePciSysfs::Card card;
    // Shown in the dialog as its four hexadecimal digits without a prefix: 0x5201 becomes "5201".
    card.device = 0x5201;
    sysfs.addCard(card);
    UsePci = kTrue;
    QString heading, id, lanes, rescan;
    bool held = false;
    ModalScript script;
    script.Then<HWFound>([&](HWFound* d) {
        heading = d->Label1->text();
        id = d->PCI_label2->text();
        lanes = d->trackbox->text();
        // A hidden button is recorded as an empty string, so the single comparison with "&Rescan"
        // checks both that it is offered and what it says.
        rescan = d->Rescan->isHidden() ? QString() : d->Rescan->text();
        held = PciCardHeld();
        d->Command1->click();
    });
    // Closing the race window at once lets RunOnline go on to release the card, which is checked
    // after it returns.
    script.Then<Race>([](Race* w) { w->reject(); });
    script.Start();
    RunOnline(nullptr);
    QVERIFY(script.Done());
    QCOMPARE(heading, QString("PCI Hardware Found"));
    QCOMPARE(id, QString("5201"));
    // The register file reads back what is written: only lane 1 follows the test.
    QCOMPARE(lanes, QString("1"));
    QCOMPARE(rescan, QString("&Rescan"));
    QVERIFY(held);
    QVERIFY(!PciCardHeld());  // released after the race
    QCOMPARE(PciApiStatus, uint32_t(512));
    QCOMPARE(RedLightBit, int16_t(1));
    QCOMPARE(PerfFrequency, int64_t(1'000'000'000));  // read before the race window
}

void OnlineTest::noLaneAnsweringOffersRetryAndAbort()
{
    FakePciSysfs sysfs;
    sysfs.addCard();
    SimulatedPciCard card;
    // No lane answers from the start, so the first count made for the dialog is already 0.
    card.SetLanesWired(0);
    UsePci = kTrue;
    // Collects eight texts in the order they are seen: four on opening, three after the first
    // retest, one after the second. The order matters, as the list is compared as a whole.
    QStringList seen;
    ModalScript script;
    script.Then<HWFound>([&](HWFound* d) {
        // isHidden tells whether the widget itself was hidden, whatever the state of its parents,
        // which isVisible would mix in.
        seen << d->trackbox->text() << d->Command1->text()
             << (d->Trackerror->isHidden() ? "" : d->Trackerror->text())
             << (d->Retest->isHidden() ? "" : d->Retest->text());
        card.SetLanesWired(4);  // the operator fixes the wiring and retries
        // The new count is there when click returns, so the texts can be read on the next line
        // without waiting.
        d->Retest->click();
        seen << d->trackbox->text() << d->Command1->text()
             << (d->Trackerror->isHidden() ? "hidden" : "shown");
        card.SetLanesWired(0);
        d->Retest->click();
        seen << d->trackbox->text();
        // With the count back at 0 this button ends the flow without a race, which is why the
        // script has no step for the Race window.
        d->Command1->click();
    });
    script.Start();
    RunOnline(nullptr);
    QVERIFY(script.Done());
    QCOMPARE(seen, (QStringList{"0", "&Abort", "Track Interface Not Found", "&Retry", "4",
                                "&Continue", "hidden", "0"}));
    QCOMPARE(LanesFound, int16_t(0));
    QVERIFY(PciCardHeld());  // no race: the card is not closed on this path
}

void OnlineTest::aTrackLeftLitIsDarkOnceTheFoundDialogShows_data()
{
    // Picks the branch in the test. Any name other than "pci" and "isa" falls through to the USB
    // branch.
    QTest::addColumn<QString>("board");
    QTest::newRow("PCI card") << "pci";
    QTest::newRow("ISA board") << "isa";
    QTest::newRow("USB module") << "usb";
}

// A board keeps what it was given last: a program killed mid-race left the green
// light and lamps 1 and 3 lit, lanes 2 and 3 cut. Once the found dialog shows, the
// lights and the lamps are out. The lane power is as the killed program left it on
// the card and the ISA board; the USB module's lane count sends the power byte in its
// reports (every lane on).
void OnlineTest::aTrackLeftLitIsDarkOnceTheFoundDialogShows()
{
    QFETCH(QString, board);
    FakePciSysfs sysfs;
    // Only the row's board is constructed. The optionals stand outside the branches because
    // outputs refers to them and is called later, from the dialog's handler.
    std::optional<SimulatedPciCard> pci;
    std::optional<SimulatedIsaBoard> isa;
    std::optional<SimulatedUsbModule> usb;
    std::function<QList<int>()> outputs;
    // The power byte written below, 6, has bits 1 and 2 set, for lanes 2 and 3. It is expected
    // unchanged on two boards; the USB branch sets the expectation to 0.
    int powerAfter = 6;
    if (board == "pci") {
        sysfs.addCard();  // opened through the bridge; the registers are the simulated card's
        pci.emplace();
        pci->WriteByte(9, 2);
        pci->WriteByte(10, 5);
        pci->WriteByte(11, 6);
        UsePci = kTrue;
        outputs = [&] { return QList<int>{pci->Lights(), pci->Lamps(), pci->PowerByte()}; };
    } else if (board == "isa") {
        isa.emplace();
        // One byte carries both lights and lamps here: 128 | 5 is 133. The masks below split it
        // again, 133 & 192 giving 128 for the light and 133 & 63 giving 5, lamps 1 and 3.
        isa->WriteByte(7, 128 | 5);
        isa->WriteByte(6, 6);
        UsePci = kFalse;
        PortAddress = 768;
        outputs = [&] {
            const int both = isa->LightsAndLamps();
            return QList<int>{both & 192, both & 63, isa->PowerByte()};
        };
    } else {
        usb.emplace();
        QVERIFY(usb->Open(0x0925, 0x7001));
        // The same state as on the other boards in one report: lamps 5 at index 2, light 2 at
        // index 3, power 6 at index 7.
        const uint8_t lit[8] = {0, 0, 5, 2, 0, 0, 0, 6};
        QCOMPARE(usb->Write(lit, sizeof lit), int(sizeof lit));
        UsePci = kFalse;
        PortAddress = 256;
        powerAfter = 0;
        outputs = [&] { return QList<int>{usb->Lights(), usb->Lamps(), usb->PowerByte()}; };
    }
    QList<int> shown;
    ModalScript script;
    script.Then<HWFound>([&](HWFound* d) {
        // Read inside the handler, since the race window and the closing that follow could change
        // the outputs again.
        shown = outputs();
        d->Command1->click();
    });
    script.Then<Race>([](Race* w) { w->reject(); });
    script.Start();
    RunOnline(nullptr);
    QVERIFY(script.Done());
    QCOMPARE(shown, (QList<int>{0, 0, powerAfter}));
}

void OnlineTest::usbModuleStatusBitsShowInTheFoundDialog_data()
{
    QTest::addColumn<bool>("fitted");
    QTest::addColumn<QString>("text");
    QTest::newRow("status 0x30") << false << "Disabled";
    QTest::newRow("status 0x00") << true << "Enabled";
}

// Shows the dialog without RunOnline, so detection is called by hand first. The dialog is
// constructed without arguments and depends on the state that call leaves.
void OnlineTest::usbModuleStatusBitsShowInTheFoundDialog()
{
    QFETCH(bool, fitted);
    QFETCH(QString, text);
    SimulatedUsbModule usb;
    usb.SetPowerControlFitted(fitted);
    usb.SetFalseStartFitted(fitted);
    UsePci = kFalse;
    PortAddress = 256;
    QCOMPARE(DetectTrackInterface(), int16_t(0));
    HWFound dialog;
    dialog.show();
    // The capabilities are tested after show, from the event loop. QTRY_VERIFY keeps the loop
    // running until that is done; reading the boxes earlier could catch them unfilled.
    QTRY_VERIFY(dialog.CapabilitiesTested());
    QCOMPARE(dialog.Falsebox->text(), text);
    QCOMPARE(dialog.Cntbox->text(), text);
    QCOMPARE(dialog.fuelbox->text(), text);
    QCOMPARE(dialog.PCI_Label1->text(), QString("Product ID"));
    QCOMPARE(dialog.PCI_label2->text(), QString(" 7001"));
    QVERIFY(dialog.bass_address->isHidden());
    QCOMPARE(dialog.trackbox->text(), QString("8"));

    // A rescan with the other status shows the new texts, not the old ones.
    usb.SetPowerControlFitted(!fitted);
    usb.SetFalseStartFitted(!fitted);
    // The rescan is finished when click returns, so nothing is waited for. The row with fitted
    // false starts at "Disabled" and must now read "Enabled".
    dialog.Rescan->click();
    QCOMPARE(dialog.Falsebox->text(), QString(fitted ? "Disabled" : "Enabled"));
    QCOMPARE(dialog.fuelbox->text(), QString(fitted ? "Disabled" : "Enabled"));
}

void OnlineTest::pciRelayDriveVoltageShowsInTheRegionalFormat_data()
{
    QTest::addColumn<int>("w");
    QTest::addColumn<QString>("shown");  // empty: the relay voltage stays hidden
    // The rows fit a scale of 25 at 255: 102 * 25 / 255 is 10, and 21 * 25 / 255 is 2.06, shown as
    // "2,1". The last two rows stand on either side of the limit below which the voltage is
    // hidden.
    QTest::newRow("w 255") << 255 << "25,0";
    QTest::newRow("w 102") << 102 << "10,0";
    QTest::newRow("w 21") << 21 << "2,1";
    QTest::newRow("w 20") << 20 << "";
}

void OnlineTest::pciRelayDriveVoltageShowsInTheRegionalFormat()
{
    QFETCH(int, w);
    QFETCH(QString, shown);
    // Set before the dialog exists, so that its number is formatted with the decimal comma.
    RegionalLocaleScope comma(CommaLocale());
    SimulatedPciCard card;
    card.SelectAsInterface();
    card.SetAdcChannel(6, 0);  // v: the converter answers
    card.SetAdcChannel(7, uint8_t(w));
    HWFound dialog;
    dialog.show();
    QTRY_VERIFY(dialog.CapabilitiesTested());
    QCOMPARE(dialog.fuelbox->text(), QString("Enabled"));
    QCOMPARE(dialog.Cntbox->text(), QString("Enabled"));
    // The value and its label must appear and disappear together, so both are held against the
    // same condition.
    QCOMPARE(dialog.Rlyvolt->isHidden(), shown.isEmpty());
    QCOMPARE(dialog.RlyLabel->isHidden(), shown.isEmpty());
    if (!shown.isEmpty())
        QCOMPARE(dialog.Rlyvolt->text(), shown);
}

void OnlineTest::onlineOpensTheRaceWindowStoppedAndReleasesTheCardAfterIt()
{
    FakePciSysfs sysfs;
    sysfs.addCard();
    UsePci = kTrue;
    QString caption, state, classCell, lengthCaption;
    int heat = 0;
    // The three button flags start at true and are expected false, so they cannot pass on their
    // starting values.
    bool held = false, store = true, print = true, edit = true, race = true;
    ModalScript script;
    script.Then<HWFound>([](HWFound* d) { d->Command1->click(); });
    script.Then<Race>([&](Race* w) {
        caption = w->windowTitle();
        state = SessionStateText;
        heat = HeatNumber;
        classCell = w->Racegrid->TextMatrix(8, 1);
        lengthCaption = w->Racegrid->TextMatrix(1, 0);
        store = w->storebox->isEnabled();
        print = w->Printbox->isEnabled();
        edit = w->Editcom->isEnabled();
        race = w->racecontrol->isVisible();
        held = PciCardHeld();
        w->reject();
    });
    script.Start();
    RunOnline(nullptr);
    QVERIFY(script.Done());
    QCOMPARE(caption, QString("Online Control"));
    QCOMPARE(state, QString("Stopped"));
    QCOMPARE(heat, 100);
    // The trailing space is part of the cell's text.
    QCOMPARE(classCell, QString("Empty "));
    QCOMPARE(lengthCaption, QString("Race Length (Laps)"));
    QVERIFY(!store && !print && !edit);
    QVERIFY(race);
    QVERIFY(held);             // open while the race window shows
    QVERIFY(!PciCardHeld());   // released when it has closed
}

void OnlineTest::onlineCannotBeEnteredTwice()
{
    FakePciSysfs sysfs;
    UsePci = kTrue;
    int dialogsSeen = 0;
    ModalScript script;
    script.Then<HWnotfound>([&](HWnotfound* d) {
        ++dialogsSeen;
        // A second "&Online" would open a second dialog over this one: count it and
        // close it, so a fault fails the test instead of blocking it.
        QTimer::singleShot(0, d, [&dialogsSeen, d] {
            // The timer fires in the next event loop to run, which would be that of a wrongly
            // opened second dialog. If RunOnline returned at once, the active modal widget is d
            // itself or none, and the count stays at 1.
            auto* other = qobject_cast<HWnotfound*>(QApplication::activeModalWidget());
            if (other && other != d) {
                ++dialogsSeen;
                other->Abort->click();
            }
        });
        RunOnline(nullptr);  // returns at once: no second detection, no second dialog
        d->Abort->click();
    });
    script.Start();
    RunOnline(nullptr);
    QVERIFY(script.Done());
    QCOMPARE(dialogsSeen, 1);
}

void OnlineTest::mainOnlineButtonRunsOnline()
{
    FakePciSysfs sysfs;  // a machine with no card
    MessageRecorder messages;
    UsePci = kTrue;
    Main window(folder_->path());
    QString heading;
    ModalScript script;
    script.Then<HWnotfound>([&](HWnotfound* d) {
        heading = d->Label1->text();
        d->Abort->click();
    });
    script.Start();
    window.online->click();
    QVERIFY(script.Done());
    QCOMPARE(heading, QString("Driver Fails to Find Lapvane Module"));

    // The same window is used again, so this also shows that the button works once an earlier run
    // has ended. A single box in total means that the first click produced no message.
    clock_->SetHasCounter(false);
    window.online->click();
    QCOMPARE(messages.boxes.size(), 1);
    QCOMPARE(messages.boxes[0].title, QString("Program Aborted"));
}

KESTRUN_UI_TEST(OnlineTest)
#include "online_test.moc"
