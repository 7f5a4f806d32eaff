// The track interface windows in their own face: every control of the found and
// not-found dialogs, the base-address window and both diagnostics windows shows
// in the face the windows were laid out in (through its metric twin), and no caption,
// label or box text is cut short at the window's twip sizes, in each state the window
// can show (button captions also in bold, as the pointer shows them).
#include "core/shared.h"
#include "support/message_recorder.h"
#include "support/simulated_boards.h"
#include "support/temp_program_folder.h"
#include "track/change_add.h"
#include "track/detection.h"
#include "track/diag_window.h"
#include "track/diagnostic_window.h"
#include "track/hw_found.h"
#include "track/hw_notfound.h"
#include "track/registers.h"
#include "track/window_place.h"
#include "ui/ui_test.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionGroupBox>
#include <QtTest>
#include <memory>

namespace {
// The metric twin the program maps the windows' face to.
constexpr const char* kTwin = "Liberation Sans";

QString Where(const QWidget* w)
{
    const QString name = w->objectName();
    return QString("%1 %2").arg(w->metaObject()->className(), name.isEmpty() ? "(unnamed)" : name);
}

// The size after "has" is that of the whole control, while Faults() holds a label against its
// contents rectangle and a combo box against its edit field. A reported need can therefore look
// smaller than the size beside it.
QString Fault(const QWidget* w, const QString& text, QSize need)
{
    return QString("%1 \"%2\": needs %3 x %4, has %5 x %6")
        .arg(Where(w), text)
        .arg(need.width())
        .arg(need.height())
        .arg(w->width())
        .arg(w->height());
}

// Texts of the window's controls that do not fit their control, and controls that
// are not in the face's twin.
QStringList Faults(QWidget* window)
{
    QStringList faults;
    // QFontInfo names the font that Qt really picked, where QFont::family() would only repeat the
    // one asked for. The comparison with kTwin thus proves that the substitution made in
    // initTestCase() took effect.
    if (QFontInfo(window->font()).family() != kTwin)
        faults << "window not in " + QString(kTwin) + ": " + QFontInfo(window->font()).family();
    // The search goes down through nested controls and does not look at visibility, so hidden
    // controls are measured too. Controls that belong to another top-level window, such as a child
    // dialog, are left to a call of their own.
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (w->window() != window)
            continue;
        const QFontInfo info(w->font());
        if (info.family() != kTwin)
            faults << Where(w) + " in " + info.family();
        const int frame = w->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, w);
        if (auto* label = qobject_cast<QLabel*>(w)) {
            const QString text = label->text();
            // The face was checked above, so an empty label has had that check and only its
            // measuring is passed over.
            if (text.isEmpty())
                continue;
            const QFontMetrics fm(label->font());
            const QRect room = label->contentsRect();
            // A wrapped label is laid out in its real width and a height of 100000, so the height
            // never limits the layout and comes back as what the wrapped text takes. Otherwise the
            // text is measured as one line, a line break counting as a space.
            const QSize need = label->wordWrap()
                                   ? fm.boundingRect(QRect(0, 0, room.width(), 100000),
                                                     Qt::TextWordWrap, text)
                                         .size()
                                   : fm.size(Qt::TextSingleLine, text);
            if (need.width() > room.width() || need.height() > room.height())
                faults << Fault(w, text, need);
        } else if (auto* button = qobject_cast<QPushButton*>(w)) {
            // A bold copy is measured, so the button itself keeps its font. TextShowMnemonic
            // leaves the ampersand of a shortcut out of the width. With a frame of 2, a text of 40
            // by 15 needs a button of 48 by 19.
            QFont bold = button->font();
            bold.setBold(true);
            const QSize text = QFontMetrics(bold).size(Qt::TextShowMnemonic, button->text());
            const QSize need = text + QSize(2 * frame + 4, 2 * frame);
            if (need.width() > button->width() || need.height() > button->height())
                faults << Fault(w, button->text(), need);
        } else if (qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w)) {
            auto* box = static_cast<QAbstractButton*>(w);
            // The size hint's width counts the indicator and its gap as well as the text. Only the
            // font's height is asked for downwards, so a box lower than its hint passes as long as
            // one line of text fits.
            const QSize need(box->sizeHint().width(), QFontMetrics(box->font()).height());
            if (need.width() > box->width() || need.height() > box->height())
                faults << Fault(w, box->text(), need);
        } else if (auto* group = qobject_cast<QGroupBox*>(w)) {
            // QGroupBox keeps its own option set-up protected, so the option is filled by hand and
            // the style is asked where it would put the title.
            QStyleOptionGroupBox option;
            option.initFrom(group);
            option.text = group->title();
            option.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
            option.textAlignment = group->alignment();
            option.lineWidth = 1;
            const QRect title = group->style()->subControlRect(
                QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, group);
            // QRect::right() is the last pixel inside the rectangle. In a box 100 wide a title
            // ending at pixel 99 fits, and one ending at 100 is already cut.
            if (title.right() >= group->width())
                faults << Fault(w, group->title(), title.size());
        } else if (auto* edit = qobject_cast<QLineEdit*>(w)) {
            // The allowance is the button's, but in the control's own weight, and an ampersand
            // counts here because a line edit shows it.
            const QSize text = QFontMetrics(edit->font()).size(Qt::TextSingleLine, edit->text());
            const QSize need = text + QSize(2 * frame + 4, 2 * frame);
            if (need.width() > edit->width() || need.height() > edit->height())
                faults << Fault(w, edit->text(), need);
        } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
            // Every entry is measured, not just the current one, because any of them can be
            // chosen. A combo box without entries leaves the width at 0.
            int widest = 0;
            for (int i = 0; i < combo->count(); ++i)
                widest = std::max(widest, combo->fontMetrics().horizontalAdvance(combo->itemText(i)));
            QStyleOptionComboBox option;
            option.initFrom(combo);
            // The style lays out the edit field differently for an editable combo box, so the flag
            // must be set before asking for the rectangle.
            option.editable = combo->isEditable();
            const QRect field = combo->style()->subControlRect(
                QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo);
            if (widest > field.width())
                faults << Fault(w, "its longest entry", QSize(widest, field.height()));
        }
    }
    return faults;
}

// A macro and not a function, because QVERIFY2 returns from the function it stands in: here it
// ends the test itself, where in a helper it would only end the helper. The do-while makes it one
// statement.
#define VERIFY_NO_FAULTS(window)                                  \
    do {                                                          \
        const QStringList faults = Faults(window);                \
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join("\n"))); \
    } while (false)

// Every message detection leaves for the not-found dialog's heading.
const char* const kHardwareMessages[] = {kMsgDriverFails, kMsgCommsFailed, kMsgNotResponding};
}  // namespace

// The tests choose the interface first, by a simulated board's SelectAsInterface() or by setting
// UsePci and PortAddress, and construct the window afterwards. Faults() then measures it in each
// state the test brings it to.
class TrackWindowCaptionsTest : public QObject {
    Q_OBJECT
private slots:
    // The substitution table belongs to the whole process, so one call before the first test
    // covers every window built later. Qt turns to it when the requested family is not installed.
    void initTestCase()
    {
        // What the program's font set-up does for this face.
        QFont::insertSubstitution(kTrackWindowFace, kTwin);
    }
    void init()
    {
        folder_ = std::make_unique<TempProgramFolder>();
        SetBuiltInDefaults();
        ClearTrackInterfaceState();
    }
    // Qt Test calls this after a failed check as well, so the interface state of a test that broke
    // off does not reach the next one.
    void cleanup() { ClearTrackInterfaceState(); }

    void foundDialogOnEachBoard_data();
    void foundDialogOnEachBoard();
    void notFoundDialogOnEachBoard();
    void baseAddressWindowForEachChoice();
    void trackDiagnosticsOnEachBoard();
    void lowLevelDiagnosticsOnEachBoard();

private:
    std::unique_ptr<TempProgramFolder> folder_;
};

// Two rows for each board make six, with names such as "usb none". The lane count also decides
// what the test expects of the dialog's Trackerror.
void TrackWindowCaptionsTest::foundDialogOnEachBoard_data()
{
    QTest::addColumn<QString>("board");
    QTest::addColumn<int>("lanes");
    for (const char* board : {"pci", "isa", "usb"}) {
        QTest::newRow(qPrintable(QString(board) + " lanes")) << QString(board) << 8;
        QTest::newRow(qPrintable(QString(board) + " none")) << QString(board) << 0;
    }
}

void TrackWindowCaptionsTest::foundDialogOnEachBoard()
{
    QFETCH(QString, board);
    QFETCH(int, lanes);
    MessageRecorder messages;
    // All three simulations exist in every row but only one is selected. They are declared ahead
    // of the dialog, so they are destroyed after it and a selected board outlasts the window.
    SimulatedPciCard pci;
    SimulatedIsaBoard isa;
    SimulatedUsbModule usb;
    if (board == "pci") {
        pci.SelectAsInterface();
        pci.SetLanesWired(lanes);
        pci.SetAdcChannel(6, 0);  // the converter answers: relay drive voltage shown
        pci.SetAdcChannel(7, 255);
    } else if (board == "isa") {
        isa.SelectAsInterface();
        // The ISA board is given at most 6 lanes: the row with 8 wires 6, the row with 0 stays at
        // 0.
        isa.SetLanesWired(std::min(lanes, 6));
    } else {
        usb.SelectAsInterface();
        usb.SetLanesWired(lanes);
    }
    HWFound dialog;
    VERIFY_NO_FAULTS(&dialog);  // the design texts
    dialog.show();
    // The macro keeps events running while it waits, so the dialog can finish its capability test
    // before the texts are measured a second time.
    QTRY_VERIFY(dialog.CapabilitiesTested());
    if (board == "pci")
        QVERIFY(!dialog.Rlyvolt->isHidden());
    // With 8 lanes the label must be hidden, with 0 it must not. Checking this first makes sure
    // the second measurement is of the intended state.
    QCOMPARE(dialog.Trackerror->isHidden(), lanes > 0);
    VERIFY_NO_FAULTS(&dialog);
}

void TrackWindowCaptionsTest::notFoundDialogOnEachBoard()
{
    for (const char* message : kHardwareMessages) {
        HardwareMessage = message;
        // Three messages on three settings make nine dialogs. Board 0 is PCI with the port at 768,
        // board 1 has port 256 and board 2 port 768, both without PCI.
        for (int board = 0; board < 3; ++board) {
            UsePci = board == 0 ? kTrue : kFalse;
            PortAddress = board == 1 ? 256 : 768;
            HWnotfound dialog;
            // The message must already be in the label once the dialog is constructed, or the
            // check after it would measure another text.
            QCOMPARE(dialog.Label1->text(), QString(message));
            VERIFY_NO_FAULTS(&dialog);
        }
    }
}

void TrackWindowCaptionsTest::baseAddressWindowForEachChoice()
{
    const struct { Flag usePci; int16_t port; } choices[] = {{kTrue, 0}, {kFalse, 256}, {kFalse, 768}};
    for (const auto& choice : choices) {
        UsePci = choice.usePci;
        PortAddress = choice.port;
        Change_add window;
        // The doubled space and the one at the end are part of the expected text.
        QCOMPARE(window.Label2->text(), QString("Software  Address Currently Set To "));
        VERIFY_NO_FAULTS(&window);
    }
}

void TrackWindowCaptionsTest::trackDiagnosticsOnEachBoard()
{
    SimulatedPciCard pci;
    pci.SelectAsInterface();
    for (Flag voltage : {kFalse, kTrue}) {
        VoltageSensingAvailable = voltage;
        Diag window;
        // The timer's handler is called directly, so the window is measured as it stands after one
        // tick without waiting for the timer.
        window.Timer1_Timer();
        VERIFY_NO_FAULTS(&window);
    }
    SimulatedIsaBoard isa;
    isa.SelectAsInterface();
    {
        // The block destroys this window before the next board is selected, so no window lives
        // through a change of interface.
        Diag window;
        window.Timer1_Timer();
        VERIFY_NO_FAULTS(&window);
    }
    SimulatedUsbModule usb;
    usb.SelectAsInterface();
    {
        Diag window;
        VERIFY_NO_FAULTS(&window);
    }
}

void TrackWindowCaptionsTest::lowLevelDiagnosticsOnEachBoard()
{
    MessageRecorder messages;
    SimulatedPciCard pci;
    pci.SelectAsInterface();
    {
        Diagnostic window;
        VERIFY_NO_FAULTS(&window);
        window.RDContinue->click();  // every slow loop button reads "Looping" meanwhile
        window.Wrtcont->click();
        VERIFY_NO_FAULTS(&window);
        window.Timer1->stop();
    }
    SimulatedIsaBoard isa;
    isa.SelectAsInterface();
    {
        Diagnostic window;
        VERIFY_NO_FAULTS(&window);
    }
    SimulatedUsbModule usb;
    usb.SelectAsInterface();
    {
        Diagnostic window;
        // The module goes away only after the window is built with it present. The read and the
        // write then give different texts, and both still stand in their boxes when the window is
        // measured.
        usb.Unplug();
        window.Rdcom->click();
        QCOMPARE(window.Readbox->text(), QString("USB Timeout"));
        window.wrtcom1->click();
        QCOMPARE(window.Wrtbox1->text(), QString("USB Not ready"));
        VERIFY_NO_FAULTS(&window);
    }
}

// The macro needs the complete class, so it comes after it. Its function lies in an unnamed
// namespace, which lets every test file have its own RunUiTest.
KESTRUN_UI_TEST(TrackWindowCaptionsTest)
#include "track_window_captions_test.moc"
