/*
 * Shows the interface that detection left in use, tests it and turns the results into label texts
 * and button choices. The first show queues the test, which fills in the board's own texts, calls
 * TestInterfaceCapabilities and then reads the global lane count and capability flags it set.
 * Retry repeats just the lane count, while Rescan runs the whole test again. The busy_ flag joins
 * these paths: a test processes events while it runs, so the handlers turn away clicks, closing
 * and Escape until it ends.
 */
#include "track/hw_found.h"

#include "core/alert.h"
#include "core/names_numbers.h"
#include "core/shared.h"
#include "platform/controls.h"
#include "platform/twips.h"
#include "platform/window_support.h"
#include "track/detection.h"
#include "track/diag_window.h"
#include "track/interface_test.h"
#include "track/window_place.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

namespace {
constexpr int kHelpContext = 39;
constexpr int kLabel1Top = 360;
constexpr int kButtonTop = 4320;

QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text, int left, int top,
                  int width, int height = 285)
{
    return MakeNamedLabel(parent, name, text, left, top, width, height);
}

QPushButton* MakeButton(QWidget* parent, const char* name, const QString& caption,
                        const QString& tip, int left, int width = 1335)
{
    return MakeCommandButton(parent, name, caption, tip, left, kButtonTop, width, 375);
}

QString EnabledText(Flag flag)
{
    return flag ? "Enabled" : "Disabled";
}
}  // namespace

// Builds the widgets at fixed places, in twips, with the ISA board's wording as the starting
// state; lines that depend on the board or the test's outcome start hidden.
HWFound::HWFound(QWidget* parent) : QDialog(parent)
{
    setObjectName("HWFound");
    setWindowTitle("Online Monitor");
    setFixedSize(TwipsToPixels(6240), TwipsToPixels(5100));
    SetTrackWindowFont(this, 9.75);

    Label1 = MakeLabel(this, "Label1", "Hardware Found At Address", 1320, kLabel1Top, 3000);
    SetWidgetFontPoints(Label1, 9.75, true);
    bass_address = MakeLabel(this, "bass_address", "0300", 4380, kLabel1Top, 900);
    SetWidgetFontPoints(bass_address, 9.75, true);
    PCI_Label1 = MakeLabel(this, "PCI_Label1", "PCI Device ID = ", 1320, 780, 1800);
    PCI_label2 = MakeLabel(this, "PCI_label2", "2852 ", 3180, 780, 1200);
    PCI_Label1->hide();
    PCI_label2->hide();
    pcb_label = MakeLabel(this, "pcb_label", "Issue 1 Module  Detected", 1320, 1140, 3600);

    Label2 = MakeLabel(this, "Label2", "False Start Detection", 600, 1680, 2700);
    Falsebox = MakeLabel(this, "Falsebox", "Disabled", 3480, 1680, 1500);
    Label3 = MakeLabel(this, "Label3", "Power Control", 600, 2040, 2700);
    Cntbox = MakeLabel(this, "Cntbox", "Disabled", 3480, 2040, 1500);
    Label4 = MakeLabel(this, "Label4", "Voltage Measurement", 600, 2400, 2700);
    fuelbox = MakeLabel(this, "fuelbox", "Disabled", 3480, 2400, 1500);
    RlyLabel = MakeLabel(this, "RlyLabel", "Relay Drive Voltage  =  ", 600, 2760, 2700);
    Rlyvolt = MakeLabel(this, "Rlyvolt", "0", 3480, 2760, 1500);
    RlyLabel->hide();
    Rlyvolt->hide();
    TrackNumber = MakeLabel(this, "TrackNumber", "Number of Tracks Found  =", 600, 3120, 2700);
    trackbox = MakeLabel(this, "trackbox", "6", 3480, 3120, 1500);
    Trackerror = MakeLabel(this, "Trackerror", "Track Interface Not Found", 600, 3660, 5040);
    Trackerror->setAlignment(Qt::AlignCenter);
    SetWidgetFontPoints(Trackerror, 9.75, true);
    Trackerror->hide();

    Command1 = MakeButton(this, "Command1", "&Continue", "Enter Race Environment", 240);
    Retest = MakeButton(this, "Retest", "&Retry", "Rescan Track Interface", 1800);
    Retest->hide();
    // Shares the slot at left 1800 with Retest, so the code shows at most one of the two.
    Rescan = MakeButton(this, "Rescan", "", "", 1800);
    Rescan->hide();
    diagbox = MakeButton(this, "diagbox", "&Diagnostics", "Switch to Hardware Diagnostic Screen",
                         4560, 1455);
    diagbox->setDefault(true);

    connect(Command1, &QPushButton::clicked, this, &HWFound::Command1_Click);
    connect(Retest, &QPushButton::clicked, this, &HWFound::Retest_Click);
    connect(Rescan, &QPushButton::clicked, this, &HWFound::Rescan_Click);
    connect(diagbox, &QPushButton::clicked, this, &HWFound::diagbox_Click);

    InstallHoverBold(this);
    InstallFunctionKeys(this, kHelpContext);
    CentreOnScreen(this);
}

// The zero-delay timer lets this event return before the test begins, and testScheduled_ keeps a
// later show from queuing another. With the dialog as the timer's context, the callback is dropped
// if the dialog is destroyed first. tested_ is checked again then because the public slot may have
// run the test in between.
void HWFound::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!testScheduled_) {
        testScheduled_ = true;
        QTimer::singleShot(0, this, [this] {
            if (!tested_)
                ShowInterfaceCapabilities();
        });
    }
}

// Sets the flag and the buttons together: disabled buttons stop clicks, while the flag also covers
// the close box, Escape and direct calls to the slots.
void HWFound::SetBusy(bool busy)
{
    busy_ = busy;
    for (QPushButton* b : {Command1, Retest, Rescan, diagbox})
        b->setEnabled(!busy);
}

void HWFound::ShowLaneCount()
{
    trackbox->setText(QString::number(LanesFound));
}

void HWFound::ShowInterfaceCapabilities()
{
    // TestInterfaceCapabilities processes events, so a second call could arrive inside the first
    // and mix its register writes with those of the running test.
    if (busy_)
        return;
    SetBusy(true);
    Issue2Module = false;
    Command1->setText("&Continue");
    Command1->setToolTip("Enter Race Environment");
    // A rescan starts from what the design shows, so no text of an earlier test stays.
    Trackerror->hide();
    Retest->hide();
    Rescan->hide();
    RlyLabel->hide();
    Rlyvolt->hide();

    // The board's texts first, so they show while the board is tested.
    switch (BoardInUse()) {
    case InterfaceBoard::UsbModule:
        bass_address->hide();
        pcb_label->setText("");
        PCI_Label1->setText("Product ID");
        Label1->setText("    USB Interface Found");
        Label1->move(TwipsToPixels(1000), Label1->y());
        PCI_Label1->show();
        PCI_label2->show();
        PCI_label2->setText(" 7001");
        break;
    case InterfaceBoard::PciCard:
        pcb_label->setText("");
        bass_address->setText("");
        Label1->setText("PCI Hardware Found");
        Label1->move(TwipsToPixels(1000), Label1->y());
        PCI_Label1->show();
        PCI_label2->show();
        PCI_label2->setText(HexWithoutLeadingZeros(PciDeviceId));
        break;
    case InterfaceBoard::IsaBoard:
        bass_address->setText(HexWithoutLeadingZeros(PortAddress));
        break;
    }

    // Sets LanesFound and the capability flags as globals; the board, the module issue, the
    // voltage result and the relay reading come back in the result.
    const InterfaceTestResult result = TestInterfaceCapabilities();
    Issue2Module = result.issue2Module;
    if (Issue2Module)
        pcb_label->setText("Issue 2 Module Detected");
    // The PCI and ISA tests report through voltageTestPassed; the USB test never sets it, so its
    // text comes from VoltageSensingAvailable instead.
    if (result.board != InterfaceBoard::UsbModule) {
        fuelbox->setText(result.voltageTestPassed ? "Enabled" : "Disabled");
        // Filled in only on the PCI card, when power control was found and the converter read
        // above 20; otherwise both relay lines stay hidden.
        if (result.relayVolts) {
            RlyLabel->show();
            Rlyvolt->show();
            Rlyvolt->setText(FormatPattern(*result.relayVolts, u"0.0"));
        }
    } else {
        fuelbox->setText(EnabledText(VoltageSensingAvailable));
    }
    ShowLaneCount();

    // With lanes found the operator may continue or rescan. With none, Retry takes Rescan's slot
    // and Command1 reads Abort, though its click still ends in accept(), so the caller has to tell
    // the cases apart by LanesFound.
    if (LanesFound > 0) {
        Rescan->setText("&Rescan");
        Rescan->setToolTip("Rescan the Hardware Sensors");
        PlaceTwips(Rescan, 1800, kButtonTop, 1335, 375);
        Rescan->show();
    } else {
        PlayAlertSound();
        Trackerror->show();
        Retest->show();
        Command1->setText("&Abort");
        Command1->setToolTip("Abort the Race Environment");
    }
    Cntbox->setText(EnabledText(PowerControlAvailable));
    Falsebox->setText(EnabledText(FalseStartAvailable));
    tested_ = true;
    SetBusy(false);
}

// Counts lanes again without repeating the capability test, so the flags and their texts stay as
// they were. If the count goes from 0 to 6, the error line and Retry go and Command1 changes from
// Abort to Continue; if it stays 0, the alert sounds again.
void HWFound::Retest_Click()
{
    if (busy_)
        return;
    SetBusy(true);
    if (UsbInUse)
        CountLanesUsb();
    else
        CountLanes();
    ShowLaneCount();
    if (LanesFound > 0) {
        Trackerror->hide();
        Retest->hide();
        Command1->setText("&Continue");
        Command1->setToolTip("Enter Race Environment");
    } else {
        PlayAlertSound();
    }
    SetBusy(false);
}

void HWFound::Rescan_Click()
{
    ShowInterfaceCapabilities();
}

void HWFound::Command1_Click()
{
    if (!busy_)
        accept();
}

void HWFound::diagbox_Click()
{
    if (busy_)
        return;
    {
        Diag window(this);
        window.exec();
    }
    // The diagnostics clear InterfaceBusy when the USB link is lost; a lost link
    // leaves no lanes, so no race window opens on a dead link.
    if (!InterfaceBusy) {
        if (UsbInUse)
            LanesFound = 0;
        accept();
    }
}

void HWFound::closeEvent(QCloseEvent* event)
{
    // The close box acts as Command1; not while the board is being tested.
    if (busy_) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void HWFound::keyPressEvent(QKeyEvent* event)
{
    // QDialog turns Escape into reject(), which would close the dialog in the middle of a test.
    if (busy_ && event->key() == Qt::Key_Escape)
        return;
    QDialog::keyPressEvent(event);
}
