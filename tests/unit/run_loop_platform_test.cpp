// The platform pieces the run loop stands on: the priority classes, the keypad form
// of the key table and the swallowing of input while the clock runs.
#include "platform/keystate.h"
#include "platform/priority.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QVBoxLayout>
#include <QtTest/QTest>
#include <gtest/gtest.h>
#include <vector>
#include <sys/resource.h>

TEST(ProcessPriority, HighIsNiceMinusTenOrRefusedAndNormalGoesBack)
{
    const int start = StartNiceValue();
    const bool accepted = SetProcessPriorityClass(kHighPriorityClass);
    EXPECT_EQ(getpriority(PRIO_PROCESS, 0), accepted ? -10 : start);
    EXPECT_TRUE(SetProcessPriorityClass(kNormalPriorityClass));
    EXPECT_EQ(getpriority(PRIO_PROCESS, 0), start);
}

class KeyTableTest : public ::testing::Test {
protected:
    KeyTableTest()
    {
        InstallKeyStateFilter();
        ClearKeyState();
    }
    ~KeyTableTest() override
    {
        SetSwallowInput(false);
        LetInputThrough(nullptr);
        ClearKeyState();
    }
    static void Press(QWidget& w, int key, Qt::KeyboardModifiers mods)
    {
        QKeyEvent press(QEvent::KeyPress, key, mods, QString());
        QApplication::sendEvent(&w, &press);
    }
    static void Release(QWidget& w, int key, Qt::KeyboardModifiers mods)
    {
        QKeyEvent release(QEvent::KeyRelease, key, mods, QString());
        QApplication::sendEvent(&w, &release);
    }
};

TEST_F(KeyTableTest, KeypadAndMainKeyboardAreKeptApart)
{
    QLineEdit edit;
    Press(edit, Qt::Key_1, Qt::KeypadModifier);
    EXPECT_TRUE(IsKeyDown(Qt::Key_1, KeyPlace::Keypad));
    EXPECT_FALSE(IsKeyDown(Qt::Key_1, KeyPlace::Main));
    EXPECT_TRUE(IsKeyDown(Qt::Key_1));
    Press(edit, Qt::Key_1, Qt::NoModifier);
    EXPECT_TRUE(IsKeyDown(Qt::Key_1, KeyPlace::Main));
    Release(edit, Qt::Key_1, Qt::KeypadModifier);
    EXPECT_FALSE(IsKeyDown(Qt::Key_1, KeyPlace::Keypad));
    EXPECT_TRUE(IsKeyDown(Qt::Key_1, KeyPlace::Main));
}

// The keys and buttons the race loops poll: "P" and the right button (pause, and the
// lights' abort), the lanes' power keys (keypad 1 to 8 and Q to I), the manual lap
// keys (1 to 8) and "A" (the end of homing).
struct PolledKey {
    QString name;
    int key;  // 0: the right mouse button
    KeyPlace place;
};

std::vector<PolledKey> PolledKeys()
{
    std::vector<PolledKey> keys = {{"P", Qt::Key_P, KeyPlace::Main},
                                   {"right button", 0, KeyPlace::Any},
                                   {"A", Qt::Key_A, KeyPlace::Main}};
    const QString letters = "QWERTYUI";
    for (int k = 0; k < 8; ++k) {
        keys.push_back({QString("keypad %1").arg(k + 1), Qt::Key_1 + k, KeyPlace::Keypad});
        keys.push_back({QString(letters[k]), letters[k].unicode(), KeyPlace::Main});
        keys.push_back({QString("main %1").arg(k + 1), Qt::Key_1 + k, KeyPlace::Main});
    }
    return keys;
}

class PolledKeyTest : public KeyTableTest {
protected:
    // A press or release as the window system hands it to the application.
    void Send(const PolledKey& k, bool press)
    {
        if (k.key == 0) {
            const QPointF at(5, 5);
            QMouseEvent e(press ? QEvent::MouseButtonPress : QEvent::MouseButtonRelease, at,
                          widget.mapToGlobal(at), Qt::RightButton,
                          press ? Qt::RightButton : Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(&widget, &e);
            return;
        }
        const Qt::KeyboardModifiers mods = k.place == KeyPlace::Keypad ? Qt::KeypadModifier : Qt::NoModifier;
        if (press)
            Press(widget, k.key, mods);
        else
            Release(widget, k.key, mods);
    }
    void Tap(const PolledKey& k)
    {
        Send(k, true);
        Send(k, false);
    }
    // The loop's look, as the loop polls it (the main keyboard's letters from either place).
    static bool Look(const PolledKey& k)
    {
        if (k.key == 0)
            return MouseButtonDownOrPressed(Qt::RightButton);
        return KeyDownOrPressed(k.key, k.key >= Qt::Key_A ? KeyPlace::Any : k.place);
    }
    static bool Down(const PolledKey& k)
    {
        return k.key == 0 ? IsMouseButtonDown(Qt::RightButton) : IsKeyDown(k.key, k.place);
    }
    QWidget widget;
};

// A tap whose press and release both come between two looks of the loop counts once,
// as if seen down; two such taps count once too. A held key is seen at every look.
TEST_F(PolledKeyTest, ATapBetweenTwoLooksCountsOnce)
{
    SetSwallowInput(true);
    for (const PolledKey& k : PolledKeys()) {
        SCOPED_TRACE(k.name.toStdString());
        Tap(k);
        EXPECT_FALSE(Down(k));
        EXPECT_TRUE(Look(k));
        EXPECT_FALSE(Look(k));
        Tap(k);
        Tap(k);
        EXPECT_TRUE(Look(k));
        EXPECT_FALSE(Look(k));

        Send(k, true);
        EXPECT_TRUE(Look(k));
        EXPECT_TRUE(Look(k));
        Send(k, false);
        EXPECT_FALSE(Look(k));
    }
}

// A tap on the keypad is not the main keyboard's key of the same value, nor the other
// way round.
TEST_F(PolledKeyTest, ATapCountsOnlyForItsPlace)
{
    SetSwallowInput(true);
    Press(widget, Qt::Key_3, Qt::KeypadModifier);
    Release(widget, Qt::Key_3, Qt::KeypadModifier);
    EXPECT_FALSE(KeyDownOrPressed(Qt::Key_3, KeyPlace::Main));
    EXPECT_TRUE(KeyDownOrPressed(Qt::Key_3, KeyPlace::Keypad));
    Press(widget, Qt::Key_3, Qt::NoModifier);
    Release(widget, Qt::Key_3, Qt::NoModifier);
    EXPECT_FALSE(KeyDownOrPressed(Qt::Key_3, KeyPlace::Keypad));
    EXPECT_TRUE(KeyDownOrPressed(Qt::Key_3, KeyPlace::Main));
}

// A press not yet taken is forgotten where the table is cleared (the application
// loses the focus) and when a loop starts to look (the swallowing of input starts: a
// run, or the run going on after a message box): a key pressed behind a box, or before
// the run, never acts in it. A key still held is seen as held.
TEST_F(PolledKeyTest, PressesBeforeTheLoopLooksAreForgotten)
{
    for (const PolledKey& k : PolledKeys()) {
        SCOPED_TRACE(k.name.toStdString());
        Tap(k);
        QEvent deactivate(QEvent::ApplicationDeactivate);
        QApplication::sendEvent(qApp, &deactivate);
        EXPECT_FALSE(Look(k));

        SetSwallowInput(true);
        SetSwallowInput(false);  // a message box's answer is taken
        Tap(k);
        SetSwallowInput(true);   // the run goes on
        EXPECT_FALSE(Look(k));
        SetSwallowInput(false);

        Send(k, true);
        SetSwallowInput(true);
        EXPECT_TRUE(Look(k));
        Send(k, false);
        EXPECT_FALSE(Look(k));
        SetSwallowInput(false);
    }
}

// A key's repeats while it is held are no new presses.
TEST_F(PolledKeyTest, RepeatsAreNoPresses)
{
    SetSwallowInput(true);
    Press(widget, Qt::Key_P, Qt::NoModifier);
    EXPECT_TRUE(KeyDownOrPressed(Qt::Key_P));
    for (int i = 0; i < 3; ++i) {
        QKeyEvent up(QEvent::KeyRelease, Qt::Key_P, Qt::NoModifier, "p", true);
        QApplication::sendEvent(&widget, &up);
        QKeyEvent again(QEvent::KeyPress, Qt::Key_P, Qt::NoModifier, "p", true);
        QApplication::sendEvent(&widget, &again);
    }
    Release(widget, Qt::Key_P, Qt::NoModifier);
    EXPECT_FALSE(KeyDownOrPressed(Qt::Key_P));
}

TEST_F(KeyTableTest, SwallowedKeysAreRecordedButReachNoControl)
{
    QLineEdit edit;
    SetSwallowInput(true);
    Press(edit, Qt::Key_P, Qt::NoModifier);
    QKeyEvent typed(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
    QApplication::sendEvent(&edit, &typed);
    EXPECT_TRUE(IsKeyDown(Qt::Key_P));
    EXPECT_TRUE(edit.text().isEmpty());
    SetSwallowInput(false);
    QApplication::sendEvent(&edit, &typed);
    EXPECT_EQ(edit.text(), "a");
}

TEST_F(KeyTableTest, OnlyTheLetThroughWidgetTakesClicksWhileSwallowing)
{
    QPushButton abortButton("Abort");
    QPushButton other("Other");
    QSignalSpy abortClicks(&abortButton, &QPushButton::clicked);
    QSignalSpy otherClicks(&other, &QPushButton::clicked);
    SetSwallowInput(true);
    LetInputThrough(&abortButton);
    for (QPushButton* b : {&abortButton, &other}) {
        const QPointF at(5, 5);
        QMouseEvent press(QEvent::MouseButtonPress, at, b->mapToGlobal(at), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QMouseEvent release(QEvent::MouseButtonRelease, at, b->mapToGlobal(at),
                            Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        b->resize(50, 20);
        QApplication::sendEvent(b, &press);
        QApplication::sendEvent(b, &release);
    }
    EXPECT_EQ(abortClicks.count(), 1);
    EXPECT_EQ(otherClicks.count(), 0);
}

// A real click reaches the application first as an event for the top-level window,
// which hands it to the widget under the pointer: the let-through button takes it
// that way too, and a click on another button of the same window goes nowhere.
TEST_F(KeyTableTest, ClicksFromTheWindowSystemReachOnlyTheLetThroughWidget)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* abortButton = new QPushButton("Abort");
    auto* other = new QPushButton("Other");
    layout->addWidget(abortButton);
    layout->addWidget(other);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QSignalSpy abortClicks(abortButton, &QPushButton::clicked);
    QSignalSpy otherClicks(other, &QPushButton::clicked);
    SetSwallowInput(true);
    LetInputThrough(abortButton);
    const auto centre = [&](QPushButton* b) { return b->mapTo(&window, b->rect().center()); };
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, centre(other));
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, centre(abortButton));
    EXPECT_EQ(abortClicks.count(), 1);
    EXPECT_EQ(otherClicks.count(), 0);
    // Pressed on the button and released off it: the button comes up without a click,
    // and the next press on the other button still goes nowhere.
    QTest::mousePress(window.windowHandle(), Qt::LeftButton, {}, centre(abortButton));
    EXPECT_TRUE(abortButton->isDown());
    QTest::mouseRelease(window.windowHandle(), Qt::LeftButton, {}, centre(other));
    EXPECT_FALSE(abortButton->isDown());
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, centre(other));
    EXPECT_EQ(abortClicks.count(), 1);
    EXPECT_EQ(otherClicks.count(), 0);
    // Without a let-through widget nothing takes a click.
    LetInputThrough(nullptr);
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, centre(abortButton));
    EXPECT_EQ(abortClicks.count(), 1);
    SetSwallowInput(false);
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, centre(other));
    EXPECT_EQ(otherClicks.count(), 1);
}

// A held access key repeats: the first press may reach its control, the repeats reach
// none (no shortcut, no key for the focused control), and the key table still shows
// the key held.
TEST_F(KeyTableTest, RepeatsOfAnAccessKeyReachNoControl)
{
    QPushButton button("&Exit");
    QLineEdit edit;
    const auto overridden = [&](bool repeat) {
        QKeyEvent e(QEvent::ShortcutOverride, Qt::Key_E, Qt::AltModifier, "e", repeat);
        e.ignore();
        QApplication::sendEvent(&button, &e);
        return e.isAccepted();
    };
    EXPECT_FALSE(overridden(false));
    EXPECT_TRUE(overridden(true));
    QKeyEvent first(QEvent::KeyPress, Qt::Key_E, Qt::AltModifier, "e", false);
    QApplication::sendEvent(&edit, &first);
    const QString afterFirst = edit.text();
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_E, Qt::AltModifier, "e", true);
    QApplication::sendEvent(&edit, &repeat);
    EXPECT_EQ(edit.text(), afterFirst);
    EXPECT_TRUE(IsKeyDown(Qt::Key_E));
    // Without Alt a repeat is typed as usual.
    QKeyEvent typed(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a", true);
    QApplication::sendEvent(&edit, &typed);
    EXPECT_EQ(edit.text(), afterFirst + "a");
}

TEST_F(KeyTableTest, PumpRunsPendingTimersWhileSwallowing)
{
    SetSwallowInput(true);
    bool fired = false;
    QTimer::singleShot(0, [&] { fired = true; });
    PumpPendingEvents();
    EXPECT_TRUE(fired);
}
