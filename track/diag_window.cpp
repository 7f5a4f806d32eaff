/*
 * Runs the track diagnostics dialog, which shows live sensor input and lets the operator switch
 * lane power, leader lamps and start lights by hand. The constructor fixes the board kind, builds
 * the controls and loads them; after that a timer polls the board and fills the two grids. On the
 * PCI and ISA boards a box writes its register at once, while on the USB module it only changes
 * UsbOutReport, which the next refresh sends. Leaving by accept() or reject() ends in done(),
 * which stops the timer and clears the outputs.
 */
#include "track/diag_window.h"

#include "core/alert.h"
#include "core/lists.h"
#include "platform/grid.h"
#include "platform/messagebox.h"
#include "platform/name_room.h"
#include "platform/twips.h"
#include "platform/win_colour.h"
#include "platform/window_support.h"
#include "track/board_owner.h"
#include "track/diagnostic_window.h"
#include "track/registers.h"
#include "track/usb_module.h"
#include "track/window_place.h"

#include <QApplication>
#include <QCheckBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <cstdio>

int16_t ExternalSwitchPort = 256;

namespace {
constexpr int kHelpContext = 44;
// On the USB module this is also about how long a changed box can wait before its report goes out.
constexpr int kRefreshMs = 100;
constexpr int kHeadingRowTwips = 300;
constexpr int kLaneRowTwips = 250;
}  // namespace

DiagBoard CurrentDiagBoard()
{
    // Must be tested first: DetectUsbModule sets PciRegisterMap as well, so the module would
    // otherwise be taken for the PCI card.
    if (UsbInUse)
        return DiagBoard::UsbModule;
    return PciRegisterMap ? DiagBoard::PciCard : DiagBoard::IsaBoard;
}

// The board kind is read once and kept until the window closes. Diag_Load needs the controls that
// BuildControls creates, so the order of the two calls matters.
Diag::Diag(QWidget* parent) : QDialog(parent), board_(CurrentDiagBoard())
{
    BuildControls();
    Diag_Load();
}

// Builds the same controls for every board; Diag_Load then hides or retitles those that do not fit
// the board in use.
void Diag::BuildControls()
{
    setWindowTitle("Track Diagnostics");
    SetTrackWindowFont(this, 8.25);
    // With a line below the frames for the lap timing's priority.
    PlaceTwips(this, 0, 0, 7800, 5820);
    setFixedSize(size());

    auto frame = [this](const QString& title, int l, int t, int w, int h) {
        auto* f = new QGroupBox(title, this);
        PlaceTwips(f, l, t, w, h);
        return f;
    };
    triggerframe = frame("Trigger Scan", 120, 60, 3720, 2820);
    trkgrid = new Grid(triggerframe);
    trkgrid->setToolTip("Trigger Scan Input");
    Falseframe = frame("False Start Detection Scan", 3960, 60, 3720, 2820);
    falsegrid = new Grid(Falseframe);
    falsegrid->setToolTip("False Start Input");

    Pwrframe = frame("&Power Control", 120, 2940, 2160, 2460);
    Frame2 = frame("&Drivers Lead Display", 2400, 2940, 2160, 2460);
    for (int i = 0; i < 8; ++i) {
        const int lane = i + 1;
        pbox[i] = new QCheckBox(QString("Lane %1").arg(lane), Pwrframe);
        // Eight rows below the frame's line.
        PlaceTwips(pbox[i], 120, 300 + i * 265, 1960, 255);
        // Set before toggled is connected below, so pbox_Click does not run and LaneCut is not
        // flipped. A checked box means a powered lane, which is a clear bit in the power byte.
        pbox[i]->setChecked(true);
        pbox[i]->setToolTip(lane == 5 ? QString("Switch On Power to Track 5")
                                      : QString("Control Power to Track %1").arg(lane));
        DLbox[i] = new QCheckBox(QString("Track %1").arg(lane), Frame2);
        PlaceTwips(DLbox[i], 120, 300 + i * 265, 1960, 255);
        DLbox[i]->setToolTip(QString("Control Leader LED to Track %1").arg(lane));
    }

    Frame1 = frame("&Traffic Light Display", 4680, 2940, 3000, 900);
    Redbox = new QCheckBox(" Red LED", Frame1);
    PlaceTwips(Redbox, 120, 300, 2160, 255);
    Redbox->setToolTip("Switch On Red Traffic Light");
    Greenbox = new QCheckBox("Green LED", Frame1);
    PlaceTwips(Greenbox, 120, 570, 2160, 255);
    Greenbox->setToolTip("Switch On Green Traffic Light");

    // The box is an indicator only: it takes no input or focus, and the refresh overwrites the
    // initial text.
    auto switchBox = [](QGroupBox* f, const QString& tip) {
        auto* box = new QLineEdit(" On", f);
        PlaceTwips(box, 120, 300, 900, 285);
        box->setReadOnly(true);
        box->setFocusPolicy(Qt::NoFocus);
        box->setToolTip(tip);
        return box;
    };
    Etern_frame = frame("G&ame Port Pause", 4680, 3900, 1620, 720);
    Etern_frame->setToolTip("Remote Stop Switch Condition");
    Switch = switchBox(Etern_frame, "Game Port Remote Switch");
    Etern_frame2 = frame("P&CI Pause", 6420, 3900, 1260, 720);
    Switch2 = switchBox(Etern_frame2, "PCI Port Remote Switch");

    Exitbox = new QPushButton("&Exit", this);
    PlaceTwips(Exitbox, 4680, 4800, 3000, 495);

    PriorityLine = new QLabel(this);
    PlaceTwips(PriorityLine, 120, 5460, 7560, 255);
    Exitbox->setDefault(true);  // Escape closes the dialog as its cancel button

    Timer1 = new QTimer(this);
    Timer1->setInterval(kRefreshMs);

    // The index is captured by value, and the handlers take lanes counted from 1. toggled also
    // fires when code changes a box, so a later setChecked() that changes the state would switch
    // the hardware too.
    for (int i = 0; i < 8; ++i) {
        connect(pbox[i], &QCheckBox::toggled, this, [this, i] { pbox_Click(i + 1); });
        connect(DLbox[i], &QCheckBox::toggled, this, [this, i] { DLbox_Click(i + 1); });
    }
    connect(Redbox, &QCheckBox::toggled, this, &Diag::Redbox_Click);
    connect(Greenbox, &QCheckBox::toggled, this, &Diag::Greenbox_Click);
    connect(Exitbox, &QPushButton::clicked, this, &Diag::Exitbox_Click);
    connect(Timer1, &QTimer::timeout, this, &Diag::Timer1_Timer);

    InstallHoverBold(this);
    InstallFunctionKeys(this, kHelpContext);
}

void Diag::SetupGrid(Grid* grid, const QString& heading)
{
    grid->SetRows(9);
    grid->SetCols(2);
    grid->SetRowHeight(0, kHeadingRowTwips);
    for (int r = 1; r <= 8; ++r)
        grid->SetRowHeight(r, kLaneRowTwips);
    const QFontMetrics fm(grid->font());
    // As wide as its heading or the widest lane name, whichever is wider.
    grid->SetColWidth(0, std::max(PixelsToTwips(fm.horizontalAdvance(" Lane Name  ") + 2),
                                  WidestNameColumnTwips(grid->font())));
    // As wide as its heading, or as the widest text the refresh writes where the
    // font makes that wider, so no state is cut short.
    int widest = fm.horizontalAdvance(" Trigger State ");
    // These samples stand for the texts made in track/diag_texts.cpp; a longer text there needs a
    // sample here as well.
    for (const char* text : {" Car Detected ", "Not Available ", "   25.0  Volts ", "   No Power "})
        widest = std::max(widest, fm.horizontalAdvance(QString::fromLatin1(text)));
    grid->SetColWidth(1, PixelsToTwips(widest + 2));
    grid->SetTextMatrix(0, 0, " Lane Name");
    grid->SetTextMatrix(0, 1, heading);
    for (int r = 1; r <= 8; ++r)
        grid->SetTextMatrix(r, 0, LaneNames[r - 1]);
    // The refresh stops at lane 6 on this board, so these two texts stay for as long as the window
    // is open.
    if (board_ == DiagBoard::IsaBoard) {
        grid->SetTextMatrix(7, 1, "Not Available");
        grid->SetTextMatrix(8, 1, "Not Available");
    }
    grid->SetRow(1);
    grid->SetCol(1);
    const int width = TwipsToPixels(grid->ColWidth(0)) + TwipsToPixels(grid->ColWidth(1));
    // Rows are converted to pixels one by one, so rounding counts per row. At 15 twips to a pixel,
    // a 250 twip row is 16.67 pixels, and eight rounded rows come to 136 where 2000 twips
    // converted at once give 133.
    const int height = TwipsToPixels(kHeadingRowTwips) + 8 * TwipsToPixels(kLaneRowTwips);
    // Below the frame's line.
    grid->setGeometry(TwipsToPixels(120), TwipsToPixels(270), width + 2 * grid->frameWidth(),
                      height + 2 * grid->frameWidth());
}

// Puts the outputs into the state the boxes show, fills in lane names and grids, and starts the
// timer last, so that no refresh meets a half-prepared window.
void Diag::Diag_Load()
{
    CentreOnScreen(this);
    PowerOutputByte = 0;
    // What the next race's lap timing will have: the thread kept for it asks as an
    // owner does where it lacks it (within the service's budget); the refresh keeps the
    // line to what it has now.
    const std::optional<PriorityGrant> next = FindOwnerPriority();
    ShowPriorityLine(OwnerPriorityText(next, LastOwnerPriorityLack()));

    if (board_ != DiagBoard::UsbModule) {
        WriteRegister(LightRegister, 0);
        // On the ISA map the light register carries the leader lamps too, so the write above has
        // already cleared them.
        if (PciRegisterMap)
            WriteRegister(LeaderRegister, 0);
        WriteRegister(RelayRegister, PowerOutputByte);
        WriteRegister(RelayRegister, PowerOutputByte);
    } else {
        // The boxes start with every lane powered and every lamp off: make the output
        // report say the same before the first refresh sends it.
        UsbOutReport[2] = 0;
        // Byte 2 holds the leader lamps, byte 3 the lights and byte 7 the lanes cut, matching what
        // the box handlers change.
        UsbOutReport[3] = 0;
        UsbOutReport[7] = 0;
    }

    for (int i = 0; i < 8; ++i) {
        const QString name = LaneNames[i];
        const QColor colour = WinColourToQColor(ColourFromName(name, 0));
        for (QCheckBox* box : {pbox[i], DLbox[i]}) {
            // Replaces the numbered captions from BuildControls with the lane names.
            box->setText("  " + name);
            QPalette pal = box->palette();
            pal.setColor(QPalette::WindowText, colour);
            box->setPalette(pal);
        }
    }

    SetupGrid(trkgrid, " Trigger State");
    SetupGrid(falsegrid, "   Detection");
    // Hiding lanes 7 and 8 also protects the lights: their lamp bits would be 64 and 128, which on
    // this board are the red and green light bits kept in the same LeaderByte.
    if (board_ == DiagBoard::IsaBoard) {
        for (int i : {6, 7}) {
            pbox[i]->hide();
            DLbox[i]->hide();
        }
    }
    if (VoltageSensingAvailable)
        Falseframe->setTitle("Track Voltage Scan");
    if (board_ == DiagBoard::UsbModule) {
        Etern_frame2->hide();
        Etern_frame->setTitle("External Stop");
    }
    Timer1->start();
}

void Diag::ShowPriorityLine(const QString& line)
{
    PriorityLine->setText(line);
    // Also for whoever reads standard error, as the race window's notices are.
    if (!line.isEmpty())
        std::fprintf(stderr, "Kestrun: track diagnostics: %s\n", qPrintable(line));
}

// ---- Refresh ----

void Diag::Timer1_Timer()
{
    // Drops a tick that arrives while a refresh is still running or after done() has begun.
    if (refreshing_ || closing_)
        return;
    refreshing_ = true;
    const QString priority = OwnerPriorityText(LastOwnerPriority(), LastOwnerPriorityLack());
    // Compared first, so that standard error gets a line when the state changes and not at every
    // tick.
    if (PriorityLine->text() != priority)
        ShowPriorityLine(priority);
    if (board_ == DiagBoard::UsbModule)
        RefreshUsb();
    else
        RefreshRegisters();
    refreshing_ = false;
}

void Diag::RefreshRegisters()
{
    const bool pci = board_ == DiagBoard::PciCard;
    // Highest channel counted from 0; the grid rows count lanes from 1, hence last + 1 in the
    // loops.
    const int last = pci ? 7 : 5;

    const int trigger = ReadRegister(TriggerRegister).Number();
    ScanByte = pci ? (trigger ^ 255) : trigger;
    // The two switches read in opposite senses: here a clear bit 16 means On, while for Switch2 a
    // set bit 2 does.
    Switch->setText(SwitchText(!(EmptyResult(ExternalSwitchPort).Number() & 16)));
    Switch2->setText(SwitchText(ReadRegister(OptionRegister).Number() & 2));

    const QStringList triggerTexts = TriggerTexts(board_, trigger);
    // Leaves a set bit for each lane with a car on both boards. A PCI trigger of 5 became 250
    // above and is 5 again here; an ISA trigger of 62 becomes 1. The texts come from the raw
    // trigger value, and ScanByte is reused for the false-start byte further down.
    ScanByte = (pci ? 255 : 63) & ~ScanByte;
    for (int k = 1; k <= last + 1; ++k)
        trkgrid->SetTextMatrix(k, 1, triggerTexts[k - 1]);
    // Comes after the trigger register was read, so the texts show the state from before the
    // clearing.
    for (int channel = 0; channel <= last; ++channel)
        ClearRegister(channel);

    ScanByte = ReadRegister(FalseStartRegister).Number() & 63;
    if (VoltageSensingAvailable) {
        ReadLaneVoltage(last, last + 1);  // primes the converter's multiplexer
        for (int k = 1; k <= last + 1; ++k) {
            const int raw = ReadLaneVoltage(k - 1, last + 1);
            falsegrid->SetTextMatrix(k, 1, VoltsText(AdcToVolts(raw)));
        }
    } else {
        const QStringList texts = DetectionTexts(board_, ScanByte);
        // Bounded by the list, which has six entries on the ISA board, so rows 7 and 8 keep their
        // text.
        for (int k = 1; k <= texts.size(); ++k)
            falsegrid->SetTextMatrix(k, 1, texts[k - 1]);
    }
}

// Reads one report for the triggers and the stop switch, sends the output report, and then reads
// eight more if voltages can be measured. A timeout or a missing module closes the window, and the
// method returns at once.
void Diag::RefreshUsb()
{
    ReadUsbReport();
    if (USB_Exit()) {
        reject();
        return;
    }
    if (!UsbFound) {
        LinkLost("No Driver's Found");
        return;
    }
    Switch->setText(SwitchText(UsbInReport[2] & 64));
    const QStringList triggerTexts = TriggerTexts(board_, UsbInReport[1]);
    for (int k = 1; k <= 8; ++k)
        trkgrid->SetTextMatrix(k, 1, triggerTexts[k - 1]);

    // Sends the power, leader and light bytes the boxes set, with every lane's sensor
    // channel reset; the reset byte goes back to 0 for the next report.
    UsbOutReport[1] = 255;
    WriteUsbReport();
    UsbOutReport[1] = 0;

    if (!VoltageSensingAvailable)
        return;
    // The report, not the loop index, says which lane was measured. A byte 2 of 67 is 64 + 3: stop
    // switch on, voltage for lane 3. Numbers outside 1 to 8 are skipped, and a lane that none of
    // the eight reports names keeps its last reading.
    for (int i = 0; i < 8; ++i) {
        ReadUsbReport();
        if (USB_Exit()) {
            reject();
            return;
        }
        const int lane = UsbInReport[2] & 15;
        if (lane >= 1 && lane <= 8)
            falsegrid->SetTextMatrix(lane, 1, VoltsText(AdcToVolts(UsbInReport[3])));
    }
}

// Returns true once the module has timed out and the operator has been told. It does not close the
// window: the caller has to call reject() and return.
bool Diag::USB_Exit()
{
    if (!UsbTimedOut)
        return false;
    // Stopped before the message box, whose own event loop would go on delivering ticks.
    Timer1->stop();
    QApplication::restoreOverrideCursor();
    PlayAlertSound();
    ShowMessage("Power Cycle USB Module", "USB Communication Lost", MsgButtons::Ok,
                MsgIcon::Information, this);
    InterfaceBusy = kFalse;
    return true;
}

// Same steps as USB_Exit for a module that is not found, but this one closes the window itself.
void Diag::LinkLost(const QString& text)
{
    Timer1->stop();
    QApplication::restoreOverrideCursor();
    PlayAlertSound();
    ShowMessage(text, "USB Communication Lost", MsgButtons::Ok, MsgIcon::Information, this);
    InterfaceBusy = kFalse;
    reject();
}

// ---- Boxes ----

void Diag::pbox_Click(int lane)
{
    // Lane 3 has bit 4, and a set bit cuts the lane. The handler flips LaneCut instead of reading
    // the box, so it must run exactly once per change or the box and the relay would disagree.
    const int bit = 1 << (lane - 1);
    LaneCut[lane - 1] = !LaneCut[lane - 1];
    if (board_ == DiagBoard::UsbModule) {
        UsbOutReport[7] = uint8_t(WithBits(UsbOutReport[7], bit, LaneCut[lane - 1]));
        return;
    }
    PowerByte = int16_t(WithBits(PowerByte, bit, LaneCut[lane - 1]));
    WriteRegister(RelayRegister, PowerByte);
}

void Diag::DLbox_Click(int lane)
{
    const int bit = 1 << (lane - 1);
    LeaderOn[lane - 1] = !LeaderOn[lane - 1];
    if (board_ == DiagBoard::UsbModule) {
        UsbOutReport[2] = uint8_t(WithBits(UsbOutReport[2], bit, LeaderOn[lane - 1]));
        return;
    }
    // On the ISA board LeaderByte also holds the light bits; changing one bit at a time leaves
    // them as they are.
    LeaderByte = int16_t(WithBits(LeaderByte, bit, LeaderOn[lane - 1]));
    WriteRegister(LeaderRegister, LeaderByte);
}

// The bit depends on the register map, as SetStartLightBits sets it: 1 on the PCI and USB map, 64
// on the ISA map.
void Diag::Redbox_Click()
{
    LightBox_Click(&RedOn, RedLightBit);
}

void Diag::Greenbox_Click()
{
    LightBox_Click(&GreenOn, GreenLightBit);
}

void Diag::LightBox_Click(bool* on, int bit)
{
    *on = !*on;
    switch (board_) {
    case DiagBoard::UsbModule:
        UsbOutReport[3] = uint8_t(WithBits(UsbOutReport[3], bit, *on));
        break;
    // With red already lit, switching on green makes LightByte 1 | 2 = 3, so both stay on.
    case DiagBoard::PciCard:
        LightByte = int16_t(WithBits(LightByte, bit, *on));
        WriteRegister(LightRegister, LightByte);
        break;
    case DiagBoard::IsaBoard:
        // The ISA board has one register for the lamps and the lights.
        LeaderByte = int16_t(WithBits(LeaderByte, bit, *on));
        // Writes the lamps along with the light: with lane 3's lamp on, LeaderByte is 4, and red
        // makes it 68.
        WriteRegister(LightRegister, LeaderByte);
        break;
    }
}

// ---- Keys and leaving ----

void Diag::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_X && !closing_) {
        OpenLowLevelDiagnostics();
        return;
    }
    QDialog::keyPressEvent(event);
}

void Diag::OpenLowLevelDiagnostics()
{
    // Keeps this window from polling the board while the low-level window is open.
    Timer1->stop();
    // Becomes null if this window is destroyed while exec() runs its event loop.
    QPointer<Diag> self(this);
    {
        Diagnostic lowLevel(this);
        lowLevel.exec();
    }
    // self is tested before closing_, which is a member and can only be read while the window
    // exists. A window that has closed meanwhile must not start polling again.
    if (self && !closing_)
        Timer1->start();
}

void Diag::Exitbox_Click()
{
    accept();
}

// accept() and reject() both arrive here, so the outputs are cleared whichever way the window is
// left. closing_ keeps a second call from writing to the board again.
void Diag::done(int result)
{
    if (!closing_) {
        closing_ = true;
        Timer1->stop();
        // Every lane powered, every light off (no effect on the USB module, whose
        // output report keeps what was last sent).
        PowerOutputByte = 0;
        WriteRegister(RelayRegister, PowerOutputByte);
        WriteRegister(LightRegister, 0);
        if (PciRegisterMap)
            WriteRegister(LeaderRegister, 0);
    }
    QDialog::done(result);
}
