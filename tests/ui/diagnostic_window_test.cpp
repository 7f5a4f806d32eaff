// The low-level diagnostics window on the simulated boards: the register name and
// address tables, reads and writes by name and by typed address, channel codes, the
// refusals of what the operator types, the slow loop's toggle, the fast loops ending
// on the right mouse button or on Exit, raw USB reports and the PCI configuration.
#include "core/shared.h"
#include "platform/keystate.h"
#include "support/fake_pci_sysfs.h"
#include "support/message_recorder.h"
#include "support/simulated_boards.h"
#include "track/diagnostic_window.h"
#include "track/pci_bridge.h"
#include "track/detection.h"
#include "track/registers.h"
#include "track/usb_module.h"
#include "ui/ui_test.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

namespace {
std::vector<std::pair<int, int>> Log(const SimulatedRegisterBoard& board)
{
    std::vector<std::pair<int, int>> log;
    for (const BoardWrite& w : board.Writes())
        log.emplace_back(w.offset, w.value);
    return log;
}

// Chooses register index i in a register list (list position i + 1).
void Choose(QComboBox* list, int index)
{
    list->setCurrentIndex(index + 1);
}

void Type(QComboBox* list, const QString& text)
{
    list->setCurrentIndex(0);
    list->setEditText(text);
}

// Types into a register list with key presses, as the operator does, over whatever
// the box held.
void TypeKeys(QComboBox* list, const QString& text)
{
    list->lineEdit()->selectAll();
    QTest::keyClick(list->lineEdit(), Qt::Key_Delete);
    QTest::keyClicks(list->lineEdit(), text);
}
}  // namespace

class DiagnosticTest : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        SetBuiltInDefaults();
        ClearTrackInterfaceState();
        ClearKeyState();
    }
    void cleanup()
    {
        ClearKeyState();
        ClearTrackInterfaceState();
    }

    void RegisterTablesFollowTheBoard();
    void ChannelCodesGoToRegisterZeroBeforeTheData_data();
    void ChannelCodesGoToRegisterZeroBeforeTheData();
    void ReadsAndWritesByNameAndTypedAddress();
    void TypedTextIsCheckedBeforeAnythingIsWritten();
    void TypedKeysStayAnAddressAndOnlyAChoiceNamesARegister();
    void SlowLoopTogglesAndRunsOnItsTimer();
    void FastDoubleLoopAlternatesOnTheUsbModule();
    void ExitStopsAFastLoopAndTheWindowClosesCleanly();
    void UsbReportsByHandAndALostLink();
    void PciConfigurationNamesTheIoAddress();
};

void DiagnosticTest::RegisterTablesFollowTheBoard()
{
    SimulatedIsaBoard isa;
    isa.SelectAsInterface();
    PortAddress = 768;
    {
        Diagnostic dlg;
        QCOMPARE(dlg.windowTitle(), QString("Low Level Diagnostics"));
        QCOMPARE(RegisterNames[6], QString("ISA Rly"));
        QCOMPARE(RegisterAddresses[6], 774);
        QCOMPARE(RegisterNames[8], QString("ISA ADC / PCI Opt"));
        QCOMPARE(RegisterAddresses[8], 776);
        QCOMPARE(RegisterAddresses[16], 16);
        QCOMPARE(RegisterAddresses[31], 31);
        QCOMPARE(dlg.Rdaddbox->count(), 17);
        QCOMPARE(dlg.wrtaddbox1->count(), 33);
        QCOMPARE(dlg.wrtaddbox2->itemText(17), QString("ADC"));
        QCOMPARE(dlg.Rdaddbox->currentIndex(), 0);
        QVERIFY(!dlg.ISA_Frame->isHidden());
        QVERIFY(dlg.PCI_Frame->isHidden());
        QCOMPARE(dlg.ISA_BASE->text(), QString("300"));
        QCOMPARE(dlg.IOlabel->text(), QString("No Device Open"));
        QVERIFY(!dlg.Timer1->isActive());
        QCOMPARE(dlg.Timer1->interval(), 1);
    }
    // The PCI card's registers are offsets into its block whatever the port base says.
    SimulatedPciCard pci;
    pci.SelectAsInterface();
    for (int opening = 0; opening < 2; ++opening) {
        Diagnostic dlg;
        QCOMPARE(RegisterAddresses[9], 9);
        QCOMPARE(RegisterAddresses[11], 11);
        QVERIFY(!dlg.PCI_Frame->isHidden());
        QCOMPARE(PortAddress, int16_t(768));
    }
}

void DiagnosticTest::ChannelCodesGoToRegisterZeroBeforeTheData_data()
{
    QTest::addColumn<bool>("pci");
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("code");
    QTest::newRow("ISA ADC") << false << 16 << 0;
    QTest::newRow("ISA index 17") << false << 17 << 1;
    QTest::newRow("ISA index 20") << false << 20 << 15;
    QTest::newRow("ISA index 31") << false << 31 << 26;
    QTest::newRow("PCI index 20") << true << 20 << 15;
    QTest::newRow("PCI index 31") << true << 31 << 26;
}

void DiagnosticTest::ChannelCodesGoToRegisterZeroBeforeTheData()
{
    QFETCH(bool, pci);
    QFETCH(int, index);
    QFETCH(int, code);
    SimulatedPciCard card;
    SimulatedIsaBoard isa;
    SimulatedRegisterBoard& board = pci ? static_cast<SimulatedRegisterBoard&>(card) : isa;
    if (pci)
        card.SelectAsInterface();
    else
        isa.SelectAsInterface();
    PortAddress = 768;
    Diagnostic dlg;
    Choose(dlg.wrtaddbox1, index);
    dlg.Wrtbox1->setText("5A");
    dlg.wrtcom1->click();
    QCOMPARE(Log(board), (std::vector<std::pair<int, int>>{{0, code}, {0, 0x5A}}));
    QCOMPARE(dlg.ChannelCode, int16_t(code));
}

void DiagnosticTest::ReadsAndWritesByNameAndTypedAddress()
{
    SimulatedPciCard card;
    card.SelectAsInterface();
    PortAddress = 0;
    Diagnostic dlg;

    // "Red / Green TL" is register 9, "Relay Power" register 11.
    Choose(dlg.wrtaddbox1, 9);
    dlg.Wrtbox1->setText("3");
    Choose(dlg.wrtaddbox2, 11);
    dlg.wrtbox2->setText("a5");
    dlg.wrtcom2->click();
    QCOMPARE(Log(card), (std::vector<std::pair<int, int>>{{9, 3}, {11, 0xA5}}));

    // A typed B reads register 11.
    Type(dlg.Rdaddbox, "B");
    dlg.Rdcom->click();
    QCOMPARE(dlg.ReadAddress, 11);
    QCOMPARE(dlg.Readbox->text(), QString("A5"));
    Choose(dlg.Rdaddbox, 9);
    dlg.Rdcom->click();
    QCOMPARE(dlg.Readbox->text(), QString("3"));

    // Write/Read: the write, then the read back.
    card.ClearLog();
    Choose(dlg.wrtaddbox1, 10);
    dlg.Wrtbox1->setText("0C");
    Choose(dlg.Rdaddbox, 10);
    dlg.Read_Write->click();
    QCOMPARE(Log(card), (std::vector<std::pair<int, int>>{{10, 12}}));
    QCOMPARE(dlg.Readbox->text(), QString("C"));

    // On the ISA board the table's ports are its base plus the offset.
    SimulatedIsaBoard isa;
    isa.SelectAsInterface();
    PortAddress = 768;
    Diagnostic isaDlg;
    Choose(isaDlg.wrtaddbox1, 6);  // "ISA Rly", port 774
    isaDlg.Wrtbox1->setText("21");
    isaDlg.wrtcom1->click();
    Type(isaDlg.wrtaddbox1, "307");
    isaDlg.Wrtbox1->setText("40");
    isaDlg.wrtcom1->click();
    QCOMPARE(Log(isa), (std::vector<std::pair<int, int>>{{6, 0x21}, {7, 0x40}}));
}

void DiagnosticTest::TypedTextIsCheckedBeforeAnythingIsWritten()
{
    SimulatedPciCard card;
    card.SelectAsInterface();
    MessageRecorder messages;
    Diagnostic dlg;

    struct Case { QString address, data, message; };
    const Case cases[] = {
        {"B", "1FF", "Data Must be Hexadecimal 00 to FF"},
        {"B", "x1", "Data Must be Hexadecimal 00 to FF"},
        {"20", "1", "Address Must be Hexadecimal 0 to 1F"},  // past the card's registers
        {"FFFF", "1", "Address Must be Hexadecimal 0 to 1F"},
        {"Q", "1", "Address Must be Hexadecimal"},
    };
    for (const Case& c : cases) {
        messages.boxes.clear();
        Type(dlg.wrtaddbox1, c.address);
        dlg.Wrtbox1->setText(c.data);
        dlg.wrtcom1->click();
        QCOMPARE(messages.boxes.size(), 1);
        QCOMPARE(messages.boxes[0].text, c.message);
        QCOMPARE(messages.boxes[0].title, QString("Low Level Diagnostics"));
    }
    // A refused data text stops a channel selection too: nothing reaches the card.
    Choose(dlg.wrtaddbox1, 20);
    dlg.Wrtbox1->setText("100");
    dlg.wrtcom1->click();
    QVERIFY(card.Writes().empty());

    // The ISA board refuses a port outside its sixteen.
    SimulatedIsaBoard isa;
    isa.SelectAsInterface();
    PortAddress = 768;
    Diagnostic isaDlg;
    messages.boxes.clear();
    Type(isaDlg.Rdaddbox, "6");
    isaDlg.Rdcom->click();
    QCOMPARE(messages.boxes.size(), 1);
    QCOMPARE(messages.boxes[0].text, QString("Address Must be Hexadecimal 300 to 30F"));
    QVERIFY(isa.ReadOffsets().empty());

    // The slow-loop period.
    messages.boxes.clear();
    for (const char* bad : {"0", "65536", "", "2.5"}) {
        isaDlg.TimerBox->setText(bad);
        isaDlg.Settimer->click();
    }
    QCOMPARE(messages.boxes.size(), 4);
    QCOMPARE(messages.boxes[0].text, QString("Timer Must be 1 to 65535 mS"));
    QCOMPARE(isaDlg.Timer1->interval(), 1);
    isaDlg.TimerBox->setText("250");
    isaDlg.Settimer->click();
    QCOMPARE(isaDlg.Timer1->interval(), 250);
}

void DiagnosticTest::TypedKeysStayAnAddressAndOnlyAChoiceNamesARegister()
{
    SimulatedPciCard card;
    card.SelectAsInterface();
    PortAddress = 0;
    MessageRecorder messages;
    Diagnostic dlg;
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    WriteRegister(11, 0x3C);

    // "B" is register 11 (relay power), not the list's "Base / Trig".
    dlg.Rdaddbox->lineEdit()->setFocus();
    TypeKeys(dlg.Rdaddbox, "B");
    QCOMPARE(dlg.Rdaddbox->currentText(), QString("B"));
    dlg.Rdcom->click();
    QCOMPARE(dlg.ReadAddress, 11);
    QCOMPARE(card.ReadOffsets().back(), 11);
    QCOMPARE(dlg.Readbox->text(), QString("3C"));

    // "A" is register 10 (the leader lamps), not "ADC", which would go to register 0.
    card.ClearLog();
    dlg.wrtaddbox1->lineEdit()->setFocus();
    TypeKeys(dlg.wrtaddbox1, "A");
    dlg.Wrtbox1->setFocus();  // leaving the box keeps what was typed
    QTest::keyClicks(dlg.Wrtbox1, "5A");
    QCOMPARE(dlg.wrtaddbox1->currentText(), QString("A"));
    dlg.wrtcom1->click();
    QCOMPARE(Log(card), (std::vector<std::pair<int, int>>{{10, 0x5A}}));

    // A typed text that spells a list entry is still an address: hexadecimal ADC lies
    // past the card's registers, so nothing is written.
    card.ClearLog();
    dlg.wrtaddbox1->lineEdit()->setFocus();
    TypeKeys(dlg.wrtaddbox1, "adc");
    QTest::keyClick(dlg.wrtaddbox1->lineEdit(), Qt::Key_Return);
    dlg.Wrtbox1->setFocus();
    dlg.wrtcom1->click();
    QVERIFY(card.Writes().empty());
    QCOMPARE(messages.boxes.size(), 1);
    QCOMPARE(messages.boxes[0].text, QString("Address Must be Hexadecimal 0 to 1F"));

    // An entry chosen from the list names its register: the arrow keys step from
    // the empty item to "Base / Trig" and on to "ISA RLY PWR" (register 1).
    card.ClearLog();
    dlg.wrtaddbox2->setFocus();
    QTest::keyClick(dlg.wrtaddbox2, Qt::Key_Down);
    QTest::keyClick(dlg.wrtaddbox2, Qt::Key_Down);
    QCOMPARE(dlg.wrtaddbox2->currentText(), QString("ISA RLY PWR"));
    dlg.wrtbox2->setText("7");
    dlg.Wrtbox1->setText("5A");
    TypeKeys(dlg.wrtaddbox1, "A");
    dlg.wrtcom2->click();
    QCOMPARE(Log(card), (std::vector<std::pair<int, int>>{{10, 0x5A}, {1, 7}}));
    // Typing over a chosen entry makes it an address again.
    card.ClearLog();
    TypeKeys(dlg.wrtaddbox2, "9");
    dlg.wrtcom2->click();
    QCOMPARE(Log(card), (std::vector<std::pair<int, int>>{{10, 0x5A}, {9, 7}}));
}

void DiagnosticTest::SlowLoopTogglesAndRunsOnItsTimer()
{
    SimulatedPciCard card;
    card.SelectAsInterface();
    Diagnostic dlg;
    Choose(dlg.Rdaddbox, 11);
    WriteRegister(11, 0x3C);
    dlg.RDContinue->click();
    QVERIFY(dlg.Timer1->isActive());
    QCOMPARE(dlg.RDContinue->text(), QString("Looping"));
    dlg.Timer1_Timer();
    QCOMPARE(dlg.Readbox->text(), QString());  // without display the value is dropped
    dlg.Check1->setChecked(true);
    dlg.Timer1_Timer();
    QCOMPARE(dlg.Readbox->text(), QString("3C"));
    dlg.RDContinue->click();
    QVERIFY(!dlg.Timer1->isActive());
    QCOMPARE(dlg.RDContinue->text(), QString("Slow Read Loop"));

    // The double loop writes both addresses each tick, taken when it was pressed.
    Choose(dlg.wrtaddbox1, 9);
    dlg.Wrtbox1->setText("1");
    Choose(dlg.wrtaddbox2, 9);
    dlg.wrtbox2->setText("2");
    dlg.Dblwrtcom->click();
    QCOMPARE(dlg.Dblwrtcom->text(), QString("Looping"));
    dlg.Wrtbox1->setText("7");
    card.ClearLog();
    dlg.Timer1_Timer();
    dlg.Timer1_Timer();
    QCOMPARE(Log(card), (std::vector<std::pair<int, int>>{{9, 1}, {9, 2}, {9, 1}, {9, 2}}));
    dlg.Dblwrtcom->click();
    QVERIFY(!dlg.Timer1->isActive());
    QCOMPARE(dlg.Dblwrtcom->text(), QString("Slow Double Loop"));
}

void DiagnosticTest::FastDoubleLoopAlternatesOnTheUsbModule()
{
    SimulatedUsbModule module;
    module.SelectAsInterface();
    Diagnostic dlg;
    QVERIFY(!dlg.USB_Frame->isHidden());
    dlg.Wrtbox1->setText("0F");
    dlg.wrtbox2->setText("F0");
    int passes = 0;
    bool othersDisabled = false, exitLive = false, labelShown = false;
    dlg.SetPassHook([&] {
        ++passes;
        othersDisabled = !dlg.wrtcom1->isEnabled() && !dlg.Fastcom->isEnabled();
        exitLive = dlg.Command4->isEnabled();
        labelShown = !dlg.Writelooplabel->isHidden() && dlg.Dblfast->isHidden() &&
                     dlg.Wrtbox1->contextMenuPolicy() == Qt::NoContextMenu;
        if (passes == 4)
            SetMouseButtonDownForTest(Qt::RightButton, true);
    });
    dlg.Dblfast->click();
    // Found held at the start of the fifth pass, which is still made.
    QCOMPARE(passes, 5);
    QVERIFY(othersDisabled && exitLive && labelShown);
    std::vector<std::pair<int, int>> sent;
    for (const UsbReportWrite& w : module.Writes())
        sent.emplace_back(w.bytes[1], w.bytes[2]);
    const std::vector<std::pair<int, int>> expected{
        {0x0F, 0xF0}, {0xF0, 0x0F}, {0x0F, 0xF0}, {0xF0, 0x0F}, {0x0F, 0xF0}};
    QCOMPARE(sent, expected);
    QVERIFY(!dlg.FastLoopRunning());
    QVERIFY(dlg.wrtcom1->isEnabled());
    QVERIFY(!dlg.Dblfast->isHidden());
    QVERIFY(dlg.Writelooplabel->isHidden());
    QCOMPARE(dlg.Wrtbox1->contextMenuPolicy(), Qt::DefaultContextMenu);
}

void DiagnosticTest::ExitStopsAFastLoopAndTheWindowClosesCleanly()
{
    SimulatedPciCard card;
    card.SelectAsInterface();
    QPointer<Diagnostic> dlg = new Diagnostic;
    dlg->setAttribute(Qt::WA_DeleteOnClose);
    Choose(dlg->wrtaddbox1, 9);
    dlg->Wrtbox1->setText("1");
    int passes = 0;
    dlg->SetPassHook([&] {
        if (++passes == 3)
            dlg->Command4->click();  // Exit while the loop runs
    });
    QTimer::singleShot(0, dlg, [&] { dlg->Fastwrt->click(); });
    dlg->exec();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(dlg.isNull());
    QCOMPARE(passes, 3);
    QCOMPARE(card.WritesTo(9).size(), size_t(3));
}

void DiagnosticTest::UsbReportsByHandAndALostLink()
{
    SimulatedUsbModule module;
    module.SelectAsInterface();
    module.SetCarOnSensor(2, true);
    MessageRecorder messages;
    Diagnostic dlg;

    dlg.Wrtbox1->setText("81");
    dlg.wrtbox2->setText("7");
    dlg.wrtcom1->click();
    QCOMPARE(module.Writes().size(), size_t(1));
    QCOMPARE(int(module.LastOutReport()[1]), 0x81);
    QCOMPARE(int(module.LastOutReport()[2]), 0x07);

    dlg.Rdcom->click();
    QCOMPARE(dlg.Readbox->text(), QString("4"));  // lane 3's sensor bit
    QVERIFY(dlg.Readbox2->text().toInt(nullptr, 16) & 0x80);  // the valid bit

    dlg.Wrtbox1->setText("G");
    dlg.wrtcom1->click();
    QCOMPARE(messages.boxes.size(), 1);
    QCOMPARE(module.Writes().size(), size_t(1));

    module.Unplug();
    dlg.Rdcom->click();
    QCOMPARE(dlg.Readbox->text(), QString("USB Timeout"));
    dlg.Wrtbox1->setText("1");
    dlg.wrtcom1->click();
    QCOMPARE(dlg.Wrtbox1->text(), QString("USB Not ready"));
    dlg.Fastcom->click();
    QCOMPARE(dlg.Readbox->text(), QString("USB Not ready"));
    QVERIFY(!dlg.FastLoopRunning());
}

void DiagnosticTest::PciConfigurationNamesTheIoAddress()
{
    FakePciSysfs sysfs;
    FakePciSysfs::Card card;
    card.configBar3 = 0xE301;
    sysfs.addCard(card);
    uint32_t handle = 0;
    QCOMPARE(PciOpenCard(PciLocation, handle), kPciSuccess);
    PciOpen = kTrue;
    PciRegisterMap = kTrue;
    PortAddress = 0;
    PciBase = 0;
    {
        Diagnostic dlg;
        QCOMPARE(dlg.IOlabel->text(), QString("E300"));
        QCOMPARE(dlg.Label7->text(), QString("PCI Actual Mapped Address = "));
        QCOMPARE(dlg.pciaddlabel->text(), QString("FEBFE000"));  // region 2 on the bus
        QCOMPARE(PciApiStatus, kPciSuccess);
        QCOMPARE(PortAddress, int16_t(0));  // the setting stays as the operator left it
    }
    // A configuration that can't be read leaves the I/O address empty; without its
    // resource list the card's bus address is left empty too.
    PciLocation.BusNumber = 0x55;
    QVERIFY(QFile::remove(sysfs.root() + "/0000:03:04.0/resource"));
    {
        Diagnostic dlg;
        QCOMPARE(dlg.IOlabel->text(), QString());
        QVERIFY(!dlg.PciIoAddress);
        QCOMPARE(dlg.pciaddlabel->text(), QString());
    }
    PciDeviceClose(handle);
}

KESTRUN_UI_TEST(DiagnosticTest)
#include "diagnostic_window_test.moc"
