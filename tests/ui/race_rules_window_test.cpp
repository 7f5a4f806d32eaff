// The race window shown on a simulated PCI card: the start lights picture by
// picture and the abort button clicked through the run's input swallowing; a lane
// cut by its power key; homing started by the Home button.
#include "core/session_clock.h"
#include "platform/clock.h"
#include "platform/picture_panel.h"
#include "race/engine/race_engine_state.h"
#include "race/engine/race_rules.h"
#include "support/race_harness.h"
#include "track/registers.h"
#include "ui/ui_test.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

// Runs the race window on a two-lane simulated card and checks both what the screen shows and what
// the board's light and power registers hold. Scripts and timers have to be set up before Start or
// the Home click, because those calls return when the run or the homing is over, and the checks
// after them read the end state. Whatever must happen during a run is done from scheduled
// callbacks.
class RaceRulesWindowTest : public QObject {
    Q_OBJECT
private slots:
    void lightsShowSixPicturesAndAClickOnAbortAborts();
    void aLaneCutByItsPowerKeyShowsPowerOff();
    void homingCutsEveryLaneWhoseCarReachesItsSensor();
};

namespace {
RaceHarnessOptions TwoLanes()
{
    RaceHarnessOptions o;
    o.board = RaceBoard::Pci;
    o.lanes = 2;
    return o;
}
}  // namespace

void RaceRulesWindowTest::lightsShowSixPicturesAndAClickOnAbortAborts()
{
    RaceHarness h(TwoLanes());
    h.race().show();
    QVERIFY(QTest::qWaitForWindowExposed(&h.race()));
    QList<int> shown;
    QTimer watch;
    watch.setInterval(0);
    bool clicked = false;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (!h.race().t_light->isVisible())
            return;
        const qint64 key = h.race().Baseimage->pixmap().cacheKey();
        // Copies of a pixmap share its cache key, so an equal key tells which of the six light
        // images is showing. An image is noted when it differs from the last one noted: repeated
        // ticks add nothing, and a skipped picture would leave a gap in the list.
        for (int i = 0; i <= 5; ++i)
            if (h.race().LightImageOf(i)->pixmap().cacheKey() == key &&
                (shown.isEmpty() || shown.back() != i))
                shown.append(i);
        if (!clicked && RaceClockMs >= 4000) {
            clicked = true;
            QCOMPARE(h.race().abort_lights->text(), QString("Abort"));
            QTest::mouseClick(h.race().abort_lights, Qt::LeftButton);
        }
    });
    watch.start();
    h.Start(0);
    QVERIFY(clicked);
    QCOMPARE(shown, QList<int>({0, 1, 2, 3, 4, 5}));
    QVERIFY(StartAborted);
    QVERIFY(h.st().SessionAborted);
    QVERIFY(!h.race().t_light->isVisible());
    QCOMPARE(int(h.pci()->Lights()), 0);
}

void RaceRulesWindowTest::aLaneCutByItsPowerKeyShowsPowerOff()
{
    RaceHarness h(TwoLanes());
    RaceLengthLaps = 100;
    h.race().show();
    QVERIFY(QTest::qWaitForWindowExposed(&h.race()));
    QStringList texts;
    h.race().Picture1->SetTextRecorder([&](const PanelText& t) { texts.append(t.text); });
    // The key is pressed on the window while the run swallows input: the key table
    // still sees it.
    h.At(1000, [&] { QTest::keyPress(&h.race(), Qt::Key_Q); });
    h.At(1300, [&] { QTest::keyRelease(&h.race(), Qt::Key_Q); });
    // No car passes are scripted and the race is 100 laps long, so stopping the clock is what ends
    // the run and lets Start return.
    h.At(2000, [] { ClockRunning = kFalse; });
    h.Start(0);
    QVERIFY(texts.contains("POWER OFF"));
    QVERIFY(!h.race().power1->isChecked());
    // A set bit means a cut lane: bit 0 is lane 1, switched off by the key, and bit 1 is lane 2,
    // still powered.
    QCOMPARE(h.pci()->PowerByte() & 1, 1);
    QCOMPARE(h.pci()->PowerByte() & 2, 0);
}

void RaceRulesWindowTest::homingCutsEveryLaneWhoseCarReachesItsSensor()
{
    RaceHarness h(TwoLanes());
    h.race().show();
    QVERIFY(QTest::qWaitForWindowExposed(&h.race()));
    const int64_t nowMs = Clock().Counter() / 1'000'000;
    // Lane index 1 arrives first and index 0 twenty milliseconds later, so homing has to go on
    // after its first cut; both cuts together give 3.
    h.lanes().At(nowMs + 20, [&] { h.lanes().SetCarOnSensor(1, true); });
    h.lanes().At(nowMs + 40, [&] { h.lanes().SetCarOnSensor(0, true); });
    QTest::mouseClick(h.race().Homebox, Qt::LeftButton);
    QCOMPARE(int(h.pci()->PowerByte() & 3), 3);
    QVERIFY(!h.race().power1->isChecked());
    QVERIFY(!h.race().Power2->isChecked());
    QVERIFY(h.race().Homebox->isEnabled());
    QVERIFY(!h.race().RaceFrame->isVisible());
}

KESTRUN_UI_TEST(RaceRulesWindowTest)
#include "race_rules_window_test.moc"
