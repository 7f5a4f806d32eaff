/*
 * Performs single register accesses, USB transfers and repeated loops with the values typed into
 * the window. Diagnostic_Load settles the interface once, and the handlers branch on usb_ and pci_
 * from then on. For registers, a handler first takes checked addresses and data from the controls
 * into member fields, and ReadAt and WriteAt turn those into board offsets; the slow timer and the
 * fast loops repeat accesses from the same fields. For USB, the bytes travel through the shared
 * report arrays instead. Fast loops and Write/Read pump events, so done sets flags that they test
 * before going on.
 */
#include "track/diagnostic_window.h"

#include "core/alert.h"
#include "core/shared.h"
#include "platform/keystate.h"
#include "platform/messagebox.h"
#include "platform/twips.h"
#include "track/diagnostic_input.h"
#include "track/pci_bridge.h"
#include "track/pci_resource_list.h"
#include "track/detection.h"
#include "track/register_bus.h"
#include "track/registers.h"
#include "track/usb_module.h"
#include "track/window_place.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

std::array<int32_t, 32> RegisterAddresses{};

namespace {
constexpr const char* kTitle = "Low Level Diagnostics";
constexpr const char* kUsbNotReady = "USB Not ready";
constexpr const char* kUsbTimeout = "USB Timeout";
// Base address registers start at 0x10 and take four bytes each: 0x10 + 3 * 4 = 0x1C.
constexpr uint32_t kIoBarOffset = 0x1C;  // the fourth base address register
constexpr int kRegisterRegion = 2;       // the card's register block

const char* const kRegisterNames[32] = {
    "Base / Trig", "ISA RLY PWR", "Spare", "Spare", "Spare", "Spare", "ISA Rly", "ISA Leader",
    "ISA ADC / PCI Opt", "Red / Green TL", "Leader", "Relay Power", "Spare", "Spare", "Test",
    "Reset", "ADC", "Spare", "Spare", "Spare", "Spare", "Spare", "Spare", "Spare", "Spare",
    "Spare", "Spare", "Spare", "Spare", "Spare", "Spare", "Spare"};

// The list position chosen in a register combo: 0 for the empty item or a typed text.
// The combos complete nothing (see BuildControls), so a typed text never turns into
// the list entry it begins.
int ListPosition(const QComboBox* list)
{
    // An editable combo keeps its current index while the operator types over the text, so the
    // index alone could name a register that is no longer shown. The text must still match the
    // item. A result k stands for RegisterAddresses[k - 1], because position 0 is the empty item.
    const int k = list->currentIndex();
    return (k > 0 && list->currentText() == list->itemText(k)) ? k : 0;
}
}  // namespace

void InitRegisterNames()
{
    // The PCI card's registers are offsets into its mapped block whatever the port
    // base setting holds; the ISA board's are ports from its base.
    const int32_t base = PciOpen ? 0 : PortAddress;
    // With an ISA base of 0x300, index 11 becomes port 0x30B, while index 16 stays 16 on either
    // board. GetWriteAddress relies on that when it subtracts 16 to get a converter channel.
    for (int i = 0; i < 32; ++i) {
        RegisterNames[i] = QString::fromLatin1(kRegisterNames[i]);
        RegisterAddresses[i] = i < 16 ? base + i : i;
    }
}

Diagnostic::Diagnostic(QWidget* parent) : QDialog(parent)
{
    InstallKeyStateFilter();
    BuildControls();
    // Loading fills and shows controls, so they must have been built by now.
    Diagnostic_Load();
}

void Diagnostic::BuildControls()
{
    setWindowTitle(kTitle);
    SetTrackWindowFont(this, 8.25);
    PlaceTwips(this, 0, 0, 9000, 6120);
    setFixedSize(size());

    auto frame = [this](const QString& title, int l, int t, int w, int h) {
        auto* f = new QGroupBox(title, this);
        PlaceTwips(f, l, t, w, h);
        return f;
    };
    auto label = [](QWidget* parent, const QString& text, int l, int t, int w) {
        auto* lab = new QLabel(text, parent);
        PlaceTwips(lab, l, t, w, 255);
        return lab;
    };
    auto button = [](QWidget* parent, const QString& text, int l, int t, int w) {
        auto* b = new QPushButton(text, parent);
        PlaceTwips(b, l, t, w, 405);
        // Push buttons in a dialog are auto-default unless told otherwise, and Enter in an edit
        // box could then press one and start a register access.
        b->setAutoDefault(false);
        return b;
    };
    auto box = [](QWidget* parent, const QString& text, int l, int t, int w) {
        auto* e = new QLineEdit(text, parent);
        PlaceTwips(e, l, t, w, 285);
        return e;
    };
    auto combo = [](QWidget* parent, int l, int t, int w) {
        auto* c = new QComboBox(parent);
        c->setEditable(true);
        // By default Enter would append the typed text to the list. Its position would then be
        // taken for a register and could index past the end of RegisterAddresses.
        c->setInsertPolicy(QComboBox::NoInsert);
        // A typed text is a hexadecimal address, only a chosen entry a register name:
        // completing "B" to "Base / Trig" or "A" to "ADC" would reach register 0
        // instead of the relay power or leader register.
        c->setCompleter(nullptr);
        PlaceTwips(c, l, t, w, 315);
        return c;
    };

    PCI_Frame = frame("PCI Address", 120, 60, 5400, 900);
    Label7 = label(PCI_Frame, "PCI Actual Mapped Address = ", 120, 270, 2600);
    pciaddlabel = label(PCI_Frame, " 000000000000", 2760, 270, 2500);
    Label8 = label(PCI_Frame, "PCI I/O Address = ", 120, 570, 2600);
    IOlabel = label(PCI_Frame, " 0000", 2760, 570, 2500);
    ISA_Frame = frame("ISA Address", 120, 60, 5400, 900);
    Label10 = label(ISA_Frame, "ISA Base Address = ", 120, 270, 2600);
    ISA_BASE = label(ISA_Frame, " 0000", 2760, 270, 2500);
    USB_Frame = frame("USB Address", 120, 60, 5400, 900);
    Label11 = label(USB_Frame, "Vender ID = H925", 120, 270, 2600);
    Label12 = label(USB_Frame, "Product ID = H7001", 120, 570, 2600);
    // The three address frames occupy the same rectangle. All start hidden, and Diagnostic_Load
    // shows the one that fits the interface.
    for (QWidget* w : {static_cast<QWidget*>(PCI_Frame), static_cast<QWidget*>(ISA_Frame),
                       static_cast<QWidget*>(USB_Frame), static_cast<QWidget*>(Label10),
                       static_cast<QWidget*>(ISA_BASE)})
        w->hide();

    TimerBox = box(this, "1", 5760, 300, 900);
    Label9 = label(this, "mS", 6720, 315, 400);
    Settimer = button(this, "Set Timer", 7200, 240, 1560);

    Frame1 = frame("Read Frame", 120, 1080, 4260, 4200);
    Label1 = label(Frame1, "Address Offset (Hex)", 120, 300, 2000);
    Rdaddbox = combo(Frame1, 2160, 270, 1980);
    Label2 = label(Frame1, "Data (Hex)", 120, 720, 2000);
    Readbox = box(Frame1, "", 2160, 690, 1980);
    Label13 = label(Frame1, "USB Second Byte", 120, 1080, 2000);
    Readbox2 = box(Frame1, "", 2160, 1050, 1980);
    Label14 = label(Frame1, "USB Third Byte", 120, 1440, 2000);
    Readbox3 = box(Frame1, "", 2160, 1410, 1980);
    for (QLineEdit* e : {Readbox, Readbox2, Readbox3})
        e->setEnabled(false);  // display only
    Rdcom = button(Frame1, "Read", 120, 1920, 1980);
    RDContinue = button(Frame1, "Slow Read Loop", 2160, 1920, 1980);
    Fastcom = button(Frame1, "Fast Read Loop", 120, 2400, 1980);
    Check1 = new QCheckBox("With Display", Frame1);
    PlaceTwips(Check1, 2160, 2460, 1980, 285);
    Looplabel = label(Frame1, "Looping - Press Right Mouse to Stop", 120, 2940, 4000);
    Looplabel->hide();

    Frame2 = frame("Write Frame", 4500, 1080, 4380, 4200);
    Label5 = label(Frame2, "Address 1 Offset (Hex)", 120, 300, 2060);
    wrtaddbox1 = combo(Frame2, 2220, 270, 2040);
    Label3 = label(Frame2, "Data 1(Hex)", 120, 720, 2060);
    Wrtbox1 = box(Frame2, "", 2220, 690, 2040);
    Label6 = label(Frame2, "Address 2 Offset (Hex)", 120, 1080, 2060);
    wrtaddbox2 = combo(Frame2, 2220, 1050, 2040);
    Label4 = label(Frame2, "Data 2 (Hex)", 120, 1440, 2060);
    wrtbox2 = box(Frame2, "", 2220, 1410, 2040);
    wrtcom1 = button(Frame2, "Write", 120, 1920, 2040);
    wrtcom2 = button(Frame2, "Double Write", 2220, 1920, 2040);
    Wrtcont = button(Frame2, "Slow Single Loop", 120, 2400, 2040);
    Dblwrtcom = button(Frame2, "Slow Double Loop", 2220, 2400, 2040);
    Fastwrt = button(Frame2, "Fast Single Loop", 120, 2880, 2040);
    Dblfast = button(Frame2, "Fast Double Loop", 2220, 2880, 2040);
    Writelooplabel = label(Frame2, "Looping - Press Right Mouse to Stop", 120, 3420, 4100);
    Writelooplabel->hide();

    Read_Write = button(this, "Write/Read", 120, 5460, 1980);
    Command4 = button(this, "Exit", 6900, 5460, 1980);

    Timer1 = new QTimer(this);
    // Matches the 1 that TimerBox starts with. The period changes only through Set Timer, not
    // while the box is being edited.
    Timer1->setInterval(1);

    connect(Rdcom, &QPushButton::clicked, this, &Diagnostic::Rdcom_Click);
    connect(RDContinue, &QPushButton::clicked, this, &Diagnostic::RDContinue_Click);
    connect(Fastcom, &QPushButton::clicked, this, &Diagnostic::Fastcom_Click);
    // The toggled signal also fires when the box is set from code, so WithDisplay follows the
    // check mark either way.
    connect(Check1, &QCheckBox::toggled, this, &Diagnostic::Check1_Click);
    connect(wrtcom1, &QPushButton::clicked, this, &Diagnostic::wrtcom1_Click);
    connect(wrtcom2, &QPushButton::clicked, this, &Diagnostic::wrtcom2_Click);
    connect(Wrtcont, &QPushButton::clicked, this, &Diagnostic::Wrtcont_Click);
    connect(Dblwrtcom, &QPushButton::clicked, this, &Diagnostic::Dblwrtcom_Click);
    connect(Fastwrt, &QPushButton::clicked, this, &Diagnostic::Fastwrt_Click);
    connect(Dblfast, &QPushButton::clicked, this, &Diagnostic::Dblfast_Click);
    connect(Read_Write, &QPushButton::clicked, this, &Diagnostic::Read_Write_Click);
    connect(Settimer, &QPushButton::clicked, this, &Diagnostic::Settimer_Click);
    connect(Command4, &QPushButton::clicked, this, &Diagnostic::Command4_Click);
    connect(Timer1, &QTimer::timeout, this, &Diagnostic::Timer1_Timer);
}

void Diagnostic::Diagnostic_Load()
{
    CentreOnScreen(this);
    Timer1->stop();
    // Must come before any use of a combo choice, since positions are translated through
    // RegisterAddresses, whose contents depend on PciOpen and PortAddress.
    InitRegisterNames();
    FillRegisterList(*Rdaddbox, 15);
    FillRegisterList(*wrtaddbox1, 31);
    FillRegisterList(*wrtaddbox2, 31);

    // The window works on the interface detection chose; it changes none of the
    // interface settings.
    pci_ = PciOpen;
    // An open PCI card wins over the USB flag. When neither is set the window takes the ISA
    // branch, so pci_ and usb_ are never both true.
    usb_ = !pci_ && UsbInUse;
    if (pci_) {
        PCI_Frame->show();
        // The mapping itself stays inside the bridge library (PciBase is 0, the
        // block's offsets count from its start): show where the card's register
        // block lies on the bus, as the kernel lists it.
        const std::optional<uint64_t> bus = PciRegionBusAddress(PciLocation, kRegisterRegion);
        // When the kernel lists no address for the region the label is left blank.
        pciaddlabel->setText(bus ? QString::number(qulonglong(*bus), 16).toUpper() : QString());
        ReadPciConfiguration();
    } else if (usb_) {
        USB_Frame->show();
    } else {
        IOlabel->setText("No Device Open");
        pciaddlabel->setText("No Device Open");
        ISA_Frame->show();
        // These two labels were hidden one by one in BuildControls, so showing their frame alone
        // would not bring them back.
        Label10->show();
        ISA_BASE->show();
        // The cast keeps a negative 16-bit base readable: -256 shows as FF00, not as a long run of
        // leading Fs.
        ISA_BASE->setText(HexText(uint16_t(PortAddress)));
    }
}

void Diagnostic::ReadPciConfiguration()
{
    uint32_t status = 0;
    const uint32_t value = PciConfigRegisterRead(PciLocation.BusNumber, PciLocation.SlotNumber,
                                                 kIoBarOffset, status);
    PciApiStatus = status;
    // An I/O base address register holds the port base with bit 0 set.
    if (status == kPciSuccess && value >= 1 && value <= 0xFFFF) {
        // A register value of 0x9001 gives port 0x9000. Zero was excluded above because it would
        // give -1, and values over 0xFFFF lie outside the port range.
        PciIoAddress = int32_t(value - 1);
        IOlabel->setText(HexText(*PciIoAddress));
    } else {
        // An empty value separates an unreadable or unusable register from a real port address of
        // 0.
        PciIoAddress.reset();
        IOlabel->setText("");
    }
}

// ---- Addresses and data from the controls ----

void Diagnostic::Refuse(const QString& text)
{
    PlayAlertSound();
    ShowMessage(text, kTitle, MsgButtons::Ok, MsgIcon::Information, this);
}

int Diagnostic::OffsetOf(int32_t address) const
{
    // PCI window addresses are offsets already. ISA ones are full ports, so 0x305 with base 0x300
    // is register 5.
    return pci_ ? address : address - PortAddress;
}

bool Diagnostic::CheckAddress(int32_t address)
{
    // The length is asked from the bus at every check. A length of 0 lets no offset pass, so all
    // register access is refused then.
    const int length = int(pci_ ? PciBus().RegionLength() : IsaBus().RegionLength());
    const int offset = OffsetOf(address);
    if (offset >= 0 && offset < length)
        return true;
    // Without registers the range message would make no sense, as its end would lie one below its
    // start. With base 300 and 16 registers it reads 300 to 30F.
    if (length == 0) {
        Refuse("No Interface Registers to Address");
    } else {
        const int32_t first = pci_ ? 0 : PortAddress;
        Refuse("Address Must be Hexadecimal " + HexText(first) + " to " +
               HexText(first + length - 1));
    }
    return false;
}

bool Diagnostic::TypedAddress(const QString& text, int32_t* address)
{
    const std::optional<int> typed = ParseHexAddress(text);
    if (!typed) {
        Refuse("Address Must be Hexadecimal");
        return false;
    }
    // Empty text arrives here as address 0. That is register 0 on the PCI card, but with an ISA
    // base of 0x300 it is offset -0x300 and gets refused, as does a bare 5. The caller's address
    // is written only after this check, so a refused text leaves the previous one in place.
    if (!CheckAddress(*typed))
        return false;
    *address = *typed;
    return true;
}

bool Diagnostic::GetReadAddress()
{
    const int k = ListPosition(Rdaddbox);
    if (k == 0)
        return TypedAddress(Rdaddbox->currentText(), &ReadAddress);
    // A chosen name is checked as well, because the list is fixed while the length comes from the
    // bus.
    if (!CheckAddress(RegisterAddresses[k - 1]))
        return false;
    ReadAddress = RegisterAddresses[k - 1];
    return true;
}

bool Diagnostic::GetWriteAddress(QComboBox* list, QLineEdit* dataBox, int32_t* address,
                                 int16_t* data)
{
    // Data is checked before the address because the converter branch below already writes to the
    // board. Refused data must not leave a channel selected.
    const std::optional<int> value = ParseHexByte(dataBox->text());
    if (!value) {
        Refuse("Data Must be Hexadecimal 00 to FF");
        return false;
    }
    const int k = ListPosition(list);
    if (k == 0) {
        if (!TypedAddress(list->currentText(), address))
            return false;
    } else if (k <= 16) {
        if (!CheckAddress(RegisterAddresses[k - 1]))
            return false;
        *address = RegisterAddresses[k - 1];
    } else {
        // The voltage converter block: select the channel through register 0, then
        // the data goes to register 0 as well.
        const int32_t registerZero = pci_ ? 0 : PortAddress;
        if (!CheckAddress(registerZero))
            return false;
        // Position 17 is index 16 and asks for the code of channel 0. The select goes out while
        // the address is being taken, so loop passes that follow repeat just the data write to
        // register 0.
        ChannelCode = ChannelSelectCode(RegisterAddresses[k - 1] - 16);
        WriteAt(registerZero, ChannelCode);
        *address = registerZero;
    }
    *data = int16_t(*value);
    return true;
}

bool Diagnostic::GetWriteAddress1()
{
    return GetWriteAddress(wrtaddbox1, Wrtbox1, &WriteAddress1, &WriteData1);
}

bool Diagnostic::GetWriteAddress2()
{
    return GetWriteAddress(wrtaddbox2, wrtbox2, &WriteAddress2, &WriteData2);
}

bool Diagnostic::UsbDataBytes(int* byte1, int* byte2)
{
    // One USB report carries both bytes, so both boxes must hold valid text even for a single
    // write. An empty box counts as 0.
    const std::optional<int> a = ParseHexByte(Wrtbox1->text());
    const std::optional<int> b = ParseHexByte(wrtbox2->text());
    if (!a || !b) {
        Refuse("Data Must be Hexadecimal 00 to FF");
        return false;
    }
    *byte1 = *a;
    *byte2 = *b;
    return true;
}

int Diagnostic::ReadAt(int32_t address) const
{
    return ReadRegister(OffsetOf(address)).Number();
}

void Diagnostic::WriteAt(int32_t address, int value)
{
    WriteRegister(OffsetOf(address), value);
}

void Diagnostic::ShowUsbBytes()
{
    Readbox->setText(HexText(UsbInReport[1]));
    Readbox2->setText(HexText(UsbInReport[2]));
    Readbox3->setText(HexText(UsbInReport[3]));
}

// ---- Single reads and writes ----

void Diagnostic::Rdcom_Click()
{
    if (usb_) {
        if (!UsbFound) {
            Readbox->setText(kUsbNotReady);
            return;
        }
        Readbox->setText(" ");
        ReadUsbReport();
        // After a timeout the report holds no fresh answer, so the message replaces the first byte
        // and the other two boxes keep what they showed.
        if (UsbTimedOut)
            Readbox->setText(kUsbTimeout);
        else
            ShowUsbBytes();
        Timer1->stop();  // a running slow loop stops; its caption stays
        return;
    }
    // ReadAddress is shared with the slow read loop. On registers a running loop is not stopped
    // here, and its next tick reads the address taken now.
    if (GetReadAddress())
        Readbox->setText(HexText(ReadAt(ReadAddress)));
}

void Diagnostic::wrtcom1_Click()
{
    if (usb_) {
        int b1, b2;
        if (!UsbFound) {
            Wrtbox1->setText(kUsbNotReady);
            return;
        }
        if (!UsbDataBytes(&b1, &b2))
            return;
        UsbOutReport[1] = uint8_t(b1);
        UsbOutReport[2] = uint8_t(b2);
        WriteUsbReport();
        return;
    }
    // The fields set here also feed a running slow register loop, which writes the new address and
    // data from its next tick on.
    if (GetWriteAddress1())
        WriteAt(WriteAddress1, WriteData1);
}

void Diagnostic::wrtcom2_Click()
{
    if (usb_) {
        // The two data bytes already travel in one report, so a double write is the same transfer
        // as a single one.
        wrtcom1_Click();
        return;
    }
    // Both pairs are taken before any data is written, so a bad second address or byte keeps the
    // first data write from going out too. When the first pair is refused the second is not
    // examined, which gives one message instead of two.
    if (GetWriteAddress1() && GetWriteAddress2()) {
        WriteAt(WriteAddress1, WriteData1);
        WriteAt(WriteAddress2, WriteData2);
    }
}

void Diagnostic::Read_Write_Click()
{
    // Pumping events below can run a handler that closes the window or even destroys it. The
    // guarded pointer becomes null on destruction, and closed_ covers a window that was closed but
    // still exists.
    QPointer<Diagnostic> self(this);
    if (usb_) {
        int b1, b2;
        if (!UsbFound) {
            Wrtbox1->setText(kUsbNotReady);
            return;
        }
        if (!UsbDataBytes(&b1, &b2))
            return;
        UsbOutReport[1] = uint8_t(b1);
        UsbOutReport[2] = uint8_t(b2);
        WriteUsbReport();
        QCoreApplication::processEvents();
        if (self)
            Pause(20);
        if (!self || closed_)
            return;
        // The link may have gone while events were handled, so it is tested again before the read.
        if (!UsbFound) {
            Readbox->setText(kUsbNotReady);
            return;
        }
        Readbox->setText(" ");
        ReadUsbReport();
        if (UsbTimedOut)
            Readbox->setText(kUsbTimeout);
        else
            ShowUsbBytes();
        return;
    }
    if (!GetWriteAddress1())
        return;
    WriteAt(WriteAddress1, WriteData1);
    QCoreApplication::processEvents();
    if (self)
        Pause(20);
    if (!self || closed_)
        return;
    // The read address is taken after the write, so refusing it does not undo the write that was
    // already made.
    if (GetReadAddress())
        Readbox->setText(HexText(ReadAt(ReadAddress)));
}

void Diagnostic::Settimer_Click()
{
    const std::optional<int> interval = ParseTimerInterval(TimerBox->text());
    if (!interval) {
        Refuse("Timer Must be 1 to 65535 mS");
        return;
    }
    // A running slow loop takes the new period at once, with no restart by the operator. Refused
    // text leaves the old period in force.
    Timer1->setInterval(*interval);
}

void Diagnostic::Check1_Click()
{
    WithDisplay = Check1->isChecked();
}

// ---- Slow loops ----

bool Diagnostic::ToggleSlowLoop(QPushButton* pressed, const QString& caption)
{
    // Any of the three slow-loop buttons stops whichever slow loop is running. Going from one kind
    // to another therefore takes two presses, one to stop and one to start.
    if (Timer1->isActive()) {
        Timer1->stop();
        pressed->setText(caption);
        return false;
    }
    return true;  // the caller takes its addresses and starts the loop
}

void Diagnostic::StartSlowLoop(QPushButton* pressed)
{
    // Callers start the timer only after their checks have passed, because register ticks use the
    // stored addresses without checking them again.
    Timer1->start();
    pressed->setText("Looping");
}

void Diagnostic::ReadPass()
{
    if (usb_) {
        // The read is made whether or not the result is shown, so the lines keep moving with the
        // display off. A timeout is reported in both cases.
        ReadUsbReport();
        if (UsbTimedOut)
            Readbox->setText(kUsbTimeout);
        else if (WithDisplay)
            ShowUsbBytes();
        return;
    }
    const int value = ReadAt(ReadAddress);
    if (WithDisplay)
        Readbox->setText(HexText(value));
}

void Diagnostic::WriteRegistersPass(bool twice)
{
    // Uses the stored fields, so editing the boxes during a register loop changes nothing until a
    // button takes them again.
    WriteAt(WriteAddress1, WriteData1);
    if (twice)
        WriteAt(WriteAddress2, WriteData2);
}

void Diagnostic::RDContinue_Click()
{
    if (!WithDisplay) {
        Readbox->clear();
        Readbox2->clear();
    }
    // The mode is set before it is known whether a loop starts. That does no harm: if the toggle
    // stops a loop, no tick follows to read the flags.
    SlowDoubleWrite = false;
    SlowReadLoop = true;
    if (!ToggleSlowLoop(RDContinue, "Slow Read Loop"))
        return;
    // A USB read needs no address, just a working link. A register read needs an accepted address
    // before the timer may run.
    if (usb_ ? !UsbFound : !GetReadAddress()) {
        if (usb_)
            Readbox->setText(kUsbNotReady);
        return;
    }
    StartSlowLoop(RDContinue);
}

void Diagnostic::Wrtcont_Click()
{
    SlowReadLoop = false;
    SlowDoubleWrite = false;
    if (!ToggleSlowLoop(Wrtcont, "Slow Single Loop"))
        return;
    // The bytes are fetched here just to refuse bad text before starting. Each USB tick parses the
    // boxes again, so edits take effect while the loop runs.
    int b1, b2;
    if (usb_ ? !UsbDataBytes(&b1, &b2) : !GetWriteAddress1())
        return;
    StartSlowLoop(Wrtcont);
}

void Diagnostic::Dblwrtcom_Click()
{
    SlowDoubleWrite = true;
    SlowReadLoop = false;
    if (!ToggleSlowLoop(Dblwrtcom, "Slow Double Loop"))
        return;
    // On USB the double loop sends the same report as the single one, since the tick looks at
    // SlowDoubleWrite for register writes alone.
    int b1, b2;
    if (usb_ ? !UsbDataBytes(&b1, &b2) : !(GetWriteAddress1() && GetWriteAddress2()))
        return;
    StartSlowLoop(Dblwrtcom);
}

void Diagnostic::Timer1_Timer()
{
    if (SlowReadLoop) {
        ReadPass();
        return;
    }
    if (usb_) {
        // The timer is left running, so the loop takes up sending again by itself once UsbFound is
        // true.
        if (!UsbFound) {
            Wrtbox1->setText(kUsbNotReady);
            return;
        }
        // The data boxes are read again every tick; a text that is no byte stops
        // the loop before its message, so the message is shown once.
        const std::optional<int> a = ParseHexByte(Wrtbox1->text());
        const std::optional<int> b = ParseHexByte(wrtbox2->text());
        if (!a || !b) {
            Timer1->stop();
            Wrtcont->setText("Slow Single Loop");
            Dblwrtcom->setText("Slow Double Loop");
            Refuse("Data Must be Hexadecimal 00 to FF");
            return;
        }
        UsbOutReport[1] = uint8_t(*a);
        UsbOutReport[2] = uint8_t(*b);
        WriteUsbReport();
        return;
    }
    WriteRegistersPass(SlowDoubleWrite);
}

// ---- Fast loops ----

void Diagnostic::RunFastLoop(QPushButton* button, QLabel* label, const std::function<bool()>& pass)
{
    // The loop ends when the right mouse button is found held at the start of a pass
    // (that pass is still made), when a pass says so, or when the window closes.
    // Meanwhile only Exit stays live among the buttons.
    const QList<QPushButton*> buttons = findChildren<QPushButton*>();
    QList<QPushButton*> disabled;
    for (QPushButton* b : buttons) {
        // Buttons that were already disabled stay out of the list, so the cleanup does not enable
        // them by mistake.
        if (b != Command4 && b->isEnabled()) {
            b->setEnabled(false);
            disabled << b;
        }
    }
    // A right click would open an edit box's context menu, whose own modal loop
    // would hold the fast loop until the menu closed: no menus while it runs.
    QList<QPair<QWidget*, Qt::ContextMenuPolicy>> menus;
    for (QWidget* w : findChildren<QWidget*>()) {
        menus.append({w, w->contextMenuPolicy()});
        w->setContextMenuPolicy(Qt::NoContextMenu);
    }
    button->hide();
    label->show();
    fastLoopRunning_ = true;
    // done sets this flag and nothing else clears it. A value left from an earlier close would end
    // the loop after one pass.
    stopFastLoop_ = false;
    QPointer<Diagnostic> self(this);
    for (;;) {
        const bool stopRequested = IsMouseButtonDown(Qt::RightButton);
        const bool more = pass();
        if (passHook_)
            passHook_();
        // Without this call the Exit click and the close box would not be handled until the loop
        // ended, and new values would not be painted.
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        // Every member, including the controls to restore, is gone in this case, so even the
        // cleanup must be skipped.
        if (!self)
            return;  // the window went away while its events ran
        if (stopRequested || !more || stopFastLoop_)
            break;
    }
    // A window that was closed but not destroyed also comes through here, so its buttons, menus
    // and captions are back in order.
    fastLoopRunning_ = false;
    for (const auto& [w, policy] : menus)
        w->setContextMenuPolicy(policy);
    for (QPushButton* b : disabled)
        b->setEnabled(true);
    button->show();
    label->hide();
}

void Diagnostic::Fastcom_Click()
{
    // A nested loop would reset stopFastLoop_ and fastLoopRunning_ while the outer loop still
    // depended on them.
    if (fastLoopRunning_)
        return;
    Readbox->clear();
    Readbox2->clear();
    if (usb_ ? !UsbFound : !GetReadAddress()) {
        if (usb_)
            Readbox->setText(kUsbNotReady);
        return;
    }
    RunFastLoop(Fastcom, Looplabel, [this] {
        // Read passes always ask for more, even after a USB timeout, so this loop ends through the
        // right mouse button or by closing the window.
        ReadPass();
        return true;
    });
}

void Diagnostic::Fastwrt_Click()
{
    FastWrite(Fastwrt, false);
}

void Diagnostic::Dblfast_Click()
{
    FastWrite(Dblfast, true);
}

void Diagnostic::FastWrite(QPushButton* button, bool twice)
{
    if (fastLoopRunning_)
        return;
    if (usb_) {
        int b1, b2;
        if (!UsbFound) {
            Wrtbox1->setText(kUsbNotReady);
            return;
        }
        if (!UsbDataBytes(&b1, &b2))
            return;
        // The report is filled once before the loop. Unlike the slow loop, the passes do not look
        // at the data boxes again.
        UsbOutReport[1] = uint8_t(b1);
        UsbOutReport[2] = uint8_t(b2);
        RunFastLoop(button, Writelooplabel, [this, twice] {
            // The link state is sampled before sending. When it is down, this pass still calls
            // WriteUsbReport once, and the false result then ends the loop.
            const bool linkUp = UsbFound;
            if (!linkUp)
                Wrtbox1->setText(kUsbNotReady);
            WriteUsbReport();
            if (twice) {
                // The lines alternate between the data and its complement.
                UsbOutReport[1] ^= 255;
                UsbOutReport[2] ^= 255;
            }
            return bool(linkUp);
        });
        return;
    }
    // The second address and byte are examined for a double loop only, so bad text there does not
    // block the single loop.
    if (!GetWriteAddress1() || (twice && !GetWriteAddress2()))
        return;
    RunFastLoop(button, Writelooplabel, [this, twice] {
        WriteRegistersPass(twice);
        return true;
    });
}

// ---- Leaving ----

void Diagnostic::Command4_Click()
{
    // accept ends in done, as do Escape and the close box through reject, so the shutdown steps
    // there cover each of these ways out.
    accept();
}

void Diagnostic::done(int result)
{
    // The flags are set before the base class closes the window, because a fast loop or Write/Read
    // may be further down the call stack and tests them as soon as its event pumping returns.
    // Stopping the timer keeps a slow loop from writing after the window has closed.
    closed_ = true;
    stopFastLoop_ = true;
    Timer1->stop();
    QDialog::done(result);
}
