// The not-found dialog and the base-address window.
#include "core/shared.h"
#include "support/temp_program_folder.h"
#include "track/change_add.h"
#include "track/detection.h"
#include "track/hw_found.h"
#include "track/hw_notfound.h"
#include "platform/window_support.h"
#include "ui/ui_test.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QtTest>

// Drives the base-address window and the not-found dialog through their own buttons and checks
// what they write to the shared UsePci, PortAddress and RetryDetection. Both windows take their
// texts and button states from those shared values when they are built, so a test sets them first
// and constructs the window afterwards. Accepting stores the window's pending choice and asks for
// a new detection, while cancelling leaves the shared values alone. The last test swaps in a help
// responder to record which context number each window asks for.
class OnlineDialogsTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void baseAddressWindowShowsTheChoiceInForce_data();
    void baseAddressWindowShowsTheChoiceInForce();
    void baseAddressAcceptStoresTheChoice();
    void baseAddressCancelChangesNothing();
    void notFoundOnThePciCardOffersRetryThroughTheBaseAddressWindow();
    void notFoundOnTheUsbModuleRetriesAtOnce();
    void notFoundOnTheIsaBoardShowsItsAddress();
    void f1OpensHelpAtEachWindowsContext();

private:
    std::unique_ptr<TempProgramFolder> folder_;
};

// Qt Test runs this before each test function and each data row. With RetryDetection cleared here,
// a later kTrue can only come from the window under test.
void OnlineDialogsTest::init()
{
    folder_ = std::make_unique<TempProgramFolder>();
    RetryDetection = kFalse;
}

// Qt Test pairs this table with the test of the same name without "_data", which then runs once
// per row.
void OnlineDialogsTest::baseAddressWindowShowsTheChoiceInForce_data()
{
    QTest::addColumn<int>("usePci");
    QTest::addColumn<int>("port");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("pciChecked");
    QTest::addColumn<bool>("usbChecked");
    QTest::addColumn<int>("newAddress");
    QTest::addColumn<bool>("newUsePci");

    // The port of 768 plays no part once the card is chosen: the pending address is expected to be
    // 0.
    QTest::newRow("pci card") << -1 << 768 << "PCI Module" << true << false << 0 << true;
    QTest::newRow("usb module") << 0 << 256 << "USB Module" << false << true << 256 << false;
    // The address is shown in hexadecimal: 768 is 3 * 256, hence "300".
    QTest::newRow("isa board") << 0 << 768 << "300" << false << false << 768 << false;
    // 300 decimal is at most 512: named the USB module, though detection takes it as ISA.
    QTest::newRow("low isa address") << 0 << 300 << "USB Module" << false << false << 300
                                     << false;
}

void OnlineDialogsTest::baseAddressWindowShowsTheChoiceInForce()
{
    QFETCH(int, usePci);
    QFETCH(int, port);
    UsePci = static_cast<Flag>(usePci);
    PortAddress = static_cast<int16_t>(port);

    Change_add window;
    QCOMPARE(window.windowTitle(), QString("Base Address"));
    // QTEST compares with the named column of the current row, so the value must have exactly that
    // column's type; hence the int() around NewAddress below.
    QTEST(window.addbox->text(), "shown");
    QTEST(window.Option10->isChecked(), "pciChecked");
    QTEST(window.Option9->isChecked(), "usbChecked");
    QTEST(int(window.NewAddress), "newAddress");
    QTEST(window.NewUsePci, "newUsePci");
    QCOMPARE(window.Option10->text(), QString(" PCI Module"));
    QCOMPARE(window.Option9->text(), QString("Use USB Port"));
}

void OnlineDialogsTest::baseAddressAcceptStoresTheChoice()
{
    // PCI card in use: accepting at once stores address 0.
    UsePci = kTrue;
    // Starts away from 0 so that the 0 checked below must have been written by Accept.
    PortAddress = 768;
    {
        Change_add window;
        window.accept->click();
        QCOMPARE(PortAddress, int16_t(0));
        QCOMPARE(UsePci, kTrue);
        QCOMPARE(RetryDetection, kTrue);
        QCOMPARE(window.result(), int(QDialog::Accepted));
    }
    // ISA board: Accept keeps the address and the card off, and still asks for a retry.
    UsePci = kFalse;
    PortAddress = 768;
    // The block above left this at kTrue, so without the reset the next check would pass whatever
    // Accept did.
    RetryDetection = kFalse;
    {
        Change_add window;
        window.accept->click();
        QCOMPARE(PortAddress, int16_t(768));
        QCOMPARE(UsePci, kFalse);
        QCOMPARE(RetryDetection, kTrue);
    }
    // Switching from the PCI card to the USB module.
    UsePci = kTrue;
    RetryDetection = kFalse;
    {
        // PortAddress is still 768 from the block above, so the 256 checked below comes from
        // choosing Option9.
        Change_add window;
        window.Option9->click();
        QVERIFY(window.Option9->isChecked());
        window.accept->click();
        QCOMPARE(PortAddress, int16_t(256));
        QCOMPARE(UsePci, kFalse);
        QCOMPARE(RetryDetection, kTrue);
    }
}

void OnlineDialogsTest::baseAddressCancelChangesNothing()
{
    UsePci = kFalse;
    PortAddress = 768;
    Change_add window;
    window.Option10->click();
    // The click changes only the window's pending address; the shared PortAddress must still be
    // 768 after Cancel.
    QCOMPARE(window.NewAddress, int16_t(0));
    window.Cancelbox->click();
    QCOMPARE(window.result(), int(QDialog::Rejected));
    QCOMPARE(PortAddress, int16_t(768));
    QCOMPARE(UsePci, kFalse);
    QCOMPARE(RetryDetection, kFalse);
}

void OnlineDialogsTest::notFoundOnThePciCardOffersRetryThroughTheBaseAddressWindow()
{
    UsePci = kTrue;
    PortAddress = 768;
    HardwareMessage = kMsgDriverFails;
    HWnotfound dialog;
    QCOMPARE(dialog.windowTitle(), QString("Online Monitor"));
    QCOMPARE(dialog.Label1->text(), QString("Driver Fails to Find Lapvane Module"));
    QCOMPARE(dialog.addbox->text(), QString("PCI Module"));
    // isHidden() is used because the dialog is never shown: isVisible() would be false for every
    // child, hidden on purpose or not.
    QVERIFY(dialog.Label4->isHidden());
    QVERIFY(dialog.Budgetbox->isHidden());
    QCOMPARE(dialog.Changeadd->text(), QString("&Retry"));

    // "&Retry" with the card chosen opens the base-address window; accepting it retries.
    bool sawWindow = false;
    // Must be queued before the click. The base-address window is modal and blocks inside click(),
    // so only a timer fired by its own event loop can press Accept and let the test go on.
    QTimer::singleShot(0, [&] {
        auto* window = qobject_cast<Change_add*>(QApplication::activeModalWidget());
        sawWindow = window != nullptr;
        if (window)
            window->accept->click();
    });
    dialog.Changeadd->click();
    QVERIFY(sawWindow);
    QCOMPARE(RetryDetection, kTrue);
    QCOMPARE(PortAddress, int16_t(0));
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
}

void OnlineDialogsTest::notFoundOnTheUsbModuleRetriesAtOnce()
{
    UsePci = kFalse;
    PortAddress = 256;
    HardwareMessage = kMsgNotResponding;
    HWnotfound dialog;
    QVERIFY(dialog.Label2->isHidden());
    QVERIFY(dialog.addbox->isHidden());
    QCOMPARE(dialog.Label3->text(), QString("          Check Lapvane Module is"));
    QCOMPARE(dialog.Label4->text(), QString("              Fitted to a USB Port"));
    QCOMPARE(dialog.Changeadd->text(), QString("&Retry"));

    bool sawWindow = false;
    // Should a modal window open after all, this closes it, so the test fails on sawWindow instead
    // of hanging.
    QTimer::singleShot(0, [&] {
        if (QApplication::activeModalWidget()) {
            sawWindow = true;
            QApplication::activeModalWidget()->close();
        }
    });
    dialog.Changeadd->click();
    QVERIFY(!sawWindow);
    QCOMPARE(RetryDetection, kTrue);
    // The click ran no event loop, so the timer is still pending. It is run here while sawWindow,
    // which the lambda holds by reference, still exists.
    QCoreApplication::processEvents();
}

void OnlineDialogsTest::notFoundOnTheIsaBoardShowsItsAddress()
{
    UsePci = kFalse;
    PortAddress = 768;
    HardwareMessage = kMsgNotResponding;
    HWnotfound dialog;
    QCOMPARE(dialog.addbox->text(), QString("300"));
    QVERIFY(!dialog.Label4->isHidden());
    // Port 768 without the card gets this caption, where the card and port 256 both get "&Retry".
    QCOMPARE(dialog.Changeadd->text(), QString("&Change Software Address"));
    dialog.Abort->click();
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QCOMPARE(RetryDetection, kFalse);
}

void OnlineDialogsTest::f1OpensHelpAtEachWindowsContext()
{
    QList<int> ids;
    SetHelpResponder([&ids](int id) { ids.append(id); });
    {
        HWFound found;  // not shown: its capability test does not run
        QTest::keyClick(found.Command1, Qt::Key_F1);
        HWnotfound notFound;
        QTest::keyClick(notFound.Abort, Qt::Key_F1);
        Change_add address;
        QTest::keyClick(&address, Qt::Key_F1);
    }
    // The responder holds a reference to ids, so it is replaced before ids goes out of scope.
    SetHelpResponder({});
    // In the order of the key presses: HWFound 39, HWnotfound 12, Change_add 31. The first two
    // keys go to a button, so the request has to reach the window's context from a child.
    QCOMPARE(ids, (QList<int>{39, 12, 31}));
}

// Q_OBJECT in a .cpp file needs its moc output included after the class, as on the next line.
KESTRUN_UI_TEST(OnlineDialogsTest)
#include "online_dialogs_test.moc"
