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
