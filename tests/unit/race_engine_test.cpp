// Whole races run headless on the race harness: lap recognition on the three boards,
// the poll tick's keys, pauses and resumes, the finish rules and a lost USB link.
#include "core/menu_state.h"
#include "core/session_clock.h"
#include "core/setup_shared.h"
#include "core/shared.h"
#include "platform/grid.h"
#include "platform/picture_panel.h"
#include "race/engine/race_engine_state.h"
#include "sequences/sequence_model.h"
#include "support/race_harness.h"
#include "track/registers.h"
#include "track/usb_module.h"

#include <QCheckBox>
#include <algorithm>
#include <QGroupBox>
#include <QPushButton>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStringList>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Also supplies the names of the parameterised tests, so each must be unique and made of letters,
// digits or underscores.
QString BoardName(RaceBoard board)
{
    switch (board) {
    case RaceBoard::Pci: return "PCI";
    case RaceBoard::Isa: return "ISA";
    case RaceBoard::Usb: return "USB";
    }
    // Reached only by a value outside the enumeration. With no default in the switch, a compiler
    // can warn when a new board is added without a name.
    return {};
}

// What a race leaves that must not depend on the board.
struct RaceOutcome {
    // Copied from the lap counts, which are doubles like the times; the whole numbers in the
    // expectations compare exactly.
    std::array<double, 4> laps{};
    std::array<double, 4> lastLap{};
    std::array<double, 4> lastCrossing{};
    std::array<double, 4> reaction{};
    std::array<int16_t, 4> positions{};
    QString state;
    bool paused = false;
    // Compares member by member and without tolerance: a time that differs between two boards in
    // its last digit makes the outcomes unequal.
    bool operator==(const RaceOutcome&) const = default;
};

// Gathers the results from the shared arrays and from the harness's own state. The copy has to be
// made while the harness is alive, because the scripted race returns it after its harness is gone.
RaceOutcome OutcomeOf(RaceHarness& h)
{
    RaceOutcome o;
    for (int i = 0; i < 4; ++i) {
        o.laps[i] = LapCounts[i];
        o.lastLap[i] = LastLapTimes[i];
        o.lastCrossing[i] = LastCrossingTimes[i];
        o.reaction[i] = h.st().SessionReactionTimes[i];
        o.positions[i] = RacePositions[i];
    }
    o.state = SessionStateText;
    o.paused = h.st().SessionPaused != 0;
    return o;
}

class BoardRaceTest : public ::testing::TestWithParam<RaceBoard> {};

// Four lanes, five laps. Lane 1 holds the 12.3456 s crossing (lap 3); lane 2 parks
// on its sensor for 2 s past its lock-out; lanes 3 and 4 cross in the same read at
// every lap; lane 6 is not in use and its sensor shows a car now and then.
RaceOutcome RunScriptedRace(RaceBoard board, QStringList* checks = nullptr)
{
    // The board and the number of lanes go in with the constructor. Race settings such as the
    // length are written afterwards, before Start.
    RaceHarnessOptions options;
    options.board = board;
    options.lanes = 4;
    RaceHarness h(options);
    RaceLengthLaps = 5;
    // The notes are optional: the comparison between boards runs the same race without them and
    // looks at the outcome alone.
    auto note = [checks](const QString& text) {
        if (checks)
            checks->append(text);
    };
    // Lane 1 starts at 1000 and completes its five laps at 5000, 9000, 12346, 16000 and 20000 ms.
    // The crossing at 21000 comes after its finish and must change nothing.
    for (int64_t t : {1000, 5000, 9000, 12346, 16000, 20000, 21000})
        h.CarPasses(0, t);
    // Lane 2's start and its laps 2 to 5. Lap 1 is the parked car below, at 6000, so the list has
    // a gap between 1200 and 10000.
    for (int64_t t : {1200, 10000, 14000, 18000, 22000})
        h.CarPasses(1, t);
    h.CarPasses(1, 6000, 2600);  // lap 1, parked until 8600
    for (int64_t t : {1500, 5500, 9500, 13500, 17500, 21500}) {
        h.CarPasses(2, t);
        h.CarPasses(3, t);
    }
    // Index 5 is lane 6, outside the four lanes in use; each of its two cars covers the sensor for
    // 50 ms.
    for (int64_t t : {3000, 11000})
        h.CarPasses(5, t, 50);

    // The callbacks run inside Start when the session clock reaches their time. They need not be
    // registered in order: the one for 8700 ms comes last but one here and still notes its text
    // second.
    h.At(5600, [&] {
        note(QString("lanes 3 and 4 stamped together: %1 %2")
                 .arg(h.st().PreviousCrossingMs[2])
                 .arg(h.st().PreviousCrossingMs[3]));
    });
    h.At(12400, [&] {
        note(QString("12346: stamp %1, crossing %2, lap %3, deadline %4")
                 .arg(h.st().CrossingStampMs[0])
                 .arg(LastCrossingTimes[0])
                 .arg(LastLapTimes[0])
                 .arg(LapDeadlines[0]));
    });
    // The deadline is in tenths of a millisecond: 12346 ms is 123460, plus 5000 for the
    // half-second lock-out is 128460, or 12846 ms. The lane is still latched when looked at 12847
    // and free at 12848, which pins the moment of re-arming to a millisecond.
    h.At(12847, [&] { note(QString("latched at 12847: %1").arg(SensorLatched[0] != 0)); });
    h.At(12848, [&] { note(QString("latched at 12848: %1").arg(SensorLatched[0] != 0)); });
    // The lock-out of the crossing at 6000 ended at 6500, but the car stayed until 8600. One lap
    // here means that a covered sensor does not count again when the time is up.
    h.At(8700, [&] { note(QString("parked lane laps: %1").arg(LapCounts[1])); });
    h.At(11500, [&] {
        note(QString("unused lane: stamped %1 laps %2")
                 .arg(h.st().CrossingStamped[5] != 0)
                 .arg(LapCounts[5]));
    });
    // Lets a race that fails to finish come back from Start; the expectation below then tells that
    // case from a real finish at about 22 s.
    h.SetSafetyLimitMs(60'000);
    h.Start(0);
    EXPECT_FALSE(h.SafetyLimitHit());
    return OutcomeOf(h);
}

TEST_P(BoardRaceTest, ScriptedRaceCountsLapsAndTimesAsTheRulesSay)
{
    QStringList checks;
    const RaceOutcome o = RunScriptedRace(GetParam(), &checks);
    // The notes are in the order of the session clock, not in the order in which the callbacks
    // were registered.
    EXPECT_EQ(checks,
              QStringList({"lanes 3 and 4 stamped together: 5500 5500",
                           "parked lane laps: 1",
                           "unused lane: stamped 0 laps 0",
                           "12346: stamp 12346, crossing 12.346, lap 3.346, deadline 128460",
                           "latched at 12847: 1",
                           "latched at 12848: 0"}))
        << BoardName(GetParam()).toStdString();
    EXPECT_EQ(o.laps, (std::array<double, 4>{5, 5, 5, 5}));
    // From lap 4 at 16.0 s to lap 5 at 20.0 s. The comparison is exact, so the times must come
    // from whole milliseconds without drift.
    EXPECT_EQ(o.lastLap[0], 4.0);
    EXPECT_EQ(o.lastCrossing[0], 20.0);  // the crossing after the finish is not counted
    EXPECT_EQ(o.lastLap[1], 4.0);
    EXPECT_EQ(o.lastCrossing[1], 22.0);
    EXPECT_EQ(o.lastCrossing[2], 21.5);
    EXPECT_EQ(o.lastCrossing[3], 21.5);
    // The start crossings in seconds: 1000, 1200, 1500 and 1500 ms.
    EXPECT_EQ(o.reaction, (std::array<double, 4>{1.0, 1.2, 1.5, 1.5}));
    EXPECT_EQ(o.state, "Completed");
    EXPECT_FALSE(o.paused);
}

TEST_P(BoardRaceTest, EveryBoardGivesTheSameRace)
{
    // For the PCI board this compares two runs of the same race, which shows that a run leaves
    // nothing behind that alters the next.
    EXPECT_EQ(RunScriptedRace(GetParam()), RunScriptedRace(RaceBoard::Pci));
}

INSTANTIATE_TEST_SUITE_P(Boards, BoardRaceTest,
                         ::testing::Values(RaceBoard::Pci, RaceBoard::Isa, RaceBoard::Usb),
                         [](const auto& info) { return BoardName(info.param).toStdString(); });

}  // namespace

namespace {

// The texts drawn on the lane panel, in order.
struct PanelLog {
    explicit PanelLog(RaceHarness& h)
    {
        // The recorder keeps the address of this object, so the log must stay in place and alive
        // while the panel is drawn.
        h.race().Picture1->SetTextRecorder([this](const PanelText& t) { texts.append(t.text); });
    }
    QStringList texts;
};

class RaceEngineTest : public ::testing::Test {
protected:
    // Each test runs a plain race with the built-in lock-out, whatever an earlier test in
    // the same process left in the shared settings.
    RaceEngineTest()
    {
        SequencePending = kFalse;
        // In tenths of a second. The preparation turns it into 5000 tenths of a millisecond, the
        // lock-out that the deadlines in these tests are reckoned with.
        HoldoffTenths = 5;
    }
    // Power control also decides what a driver handicap means in these tests: without it the
    // number is laps to cross uncounted, with it a start delay in seconds.
    static RaceHarnessOptions Options(RaceBoard board = RaceBoard::Pci, int lanes = 4,
                                      bool power = true)
    {
        RaceHarnessOptions o;
        o.board = board;
        o.lanes = lanes;
        o.powerControl = power;
        return o;
    }
};

TEST_F(RaceEngineTest, HandicapLapsShowTheirCountAndTheReactionComesAtTheThird)
{
    // Without power control, so that the handicap of 2 is taken as laps.
    RaceHarness h(Options(RaceBoard::Pci, 2, false));
    DriverHandicapRace = kTrue;
    // Cleared before one lane is set, since the array is shared and another lane's old handicap
    // would change the counts.
    LaneTotalHandicaps = {};
    LaneTotalHandicaps[0] = 2;
    RaceLengthLaps = 2;
    PanelLog panel(h);
    // Lane 1 shows " -2" at 1000, " -1" at 4000 and " 0" at 7000, which is its start; 10000 and
    // 13000 are its two laps. Lane 2 starts at 1100, which puts its " 0" second in the list.
    for (int64_t t : {1000, 4000, 7000, 10000, 13000})
        h.CarPasses(0, t);
    for (int64_t t : {1100, 4100, 7100})
        h.CarPasses(1, t);
    QStringList states;
    // One look after the third crossing and one after the fourth: the third still counts no lap,
    // the fourth counts the first.
    h.At(7500, [&] { states.append(QString::number(LapCounts[0])); });
    h.At(10500, [&] { states.append(QString::number(LapCounts[0])); });
    h.Start(0);
    // The panel draws other texts as well, so the counts are picked out before their order is
    // compared.
    QStringList counts;
    for (const QString& t : panel.texts)
        if (t == " -2" || t == " -1" || t == " 0")
            counts.append(t);
    // Lane 2 has no handicap: its start crossing shows " 0".
    EXPECT_EQ(counts, QStringList({" -2", " 0", " -1", " 0"}));
    EXPECT_EQ(states, QStringList({"0", "1"}));
    // The third crossing at 7.0 s less the second at 4.0 s. Measured from the start of the race it
    // would have been 7.0.
    EXPECT_EQ(h.st().SessionReactionTimes[0], 3.0);  // from the crossing before
    EXPECT_EQ(h.st().SessionReactionTimes[1], 1.1);
    EXPECT_EQ(LapCounts[0], 2);
    EXPECT_EQ(LastLapTimes[0], 3.0);  // lap 1 timed from the last uncounted crossing
}

TEST_F(RaceEngineTest, InvalidUsbReportsNeitherInventACrossingNorRearmEarly)
{
    RaceHarness h(Options(RaceBoard::Usb, 2));
    RaceLengthLaps = 3;
    for (int64_t t : {1000, 5000, 9000, 13000})
        h.CarPasses(0, t);
    for (int64_t t : {1100, 5100, 9100, 13100})
        h.CarPasses(1, t);
    // Two invalid reports for the stamping read and two for the re-arm test, just
    // after lane 1's lock-out ends.
    h.At(5501, [&] { h.usb()->SendInvalidReports(4); });
    int32_t deadline = 0;
    // Lane 2 crossed at 5100 and is locked out until 5600. A stamp on it without the latch would
    // be a crossing invented from an invalid report.
    bool stampedWhileInvalid = false;
    h.At(5503, [&] {
        deadline = LapDeadlines[0];
        stampedWhileInvalid = h.st().CrossingStamped[1] && !SensorLatched[1];
    });
    h.Start(0);
    // The lock-out from the crossing at 5000 ms ends at 5500, or 55000. The 50 tenths on top are a
    // delay of 5 ms: a report that cannot be read puts the re-arming off instead of passing for an
    // empty sensor.
    EXPECT_EQ(deadline, 55000 + 50);
    EXPECT_FALSE(stampedWhileInvalid);
    // The laps at 9000 and 13000 still count on both lanes, so the invalid reports cost no later
    // crossing either.
    EXPECT_EQ(LapCounts[0], 3);
    EXPECT_EQ(LapCounts[1], 3);
    EXPECT_EQ(LastLapTimes[0], 4.0);
}

TEST_F(RaceEngineTest, ManualLapKeyCountsInARaceOnly)
{
    // Type 0 is a race and type 1 timed practice; the same key at the same time has to give a lap
    // in the first alone.
    for (int type : {0, 1}) {
        RaceHarness h(Options(RaceBoard::Pci, 4));
        PracticeTimeMinutes = 1;
        // Lane 4 crosses to start, then its marshal enters a lap with "4".
        h.CarPasses(3, 1000);
        h.HoldKey(Qt::Key_4, 3000, 3080);
        // Starts at -1 so that a callback that did not run cannot be taken for the count of 0
        // expected in practice.
        double lapsAfterKey = -1;
        h.At(3500, [&] { lapsAfterKey = LapCounts[3]; });
        // Clearing ClockRunning from a callback ends the run loop, and Start returns. Many tests
        // here use it to stop a session that would otherwise go on to its own end.
        h.At(4000, [&] { ClockRunning = kFalse; });
        h.Start(type);
        if (type == 0) {
            EXPECT_EQ(lapsAfterKey, 1) << "race";
            EXPECT_TRUE(h.st().ManualLapFlag[3]);
            // The 1.0 is left from the start crossing at 1000 ms: the manual lap raises the count
            // and leaves the time alone.
            EXPECT_EQ(LastLapTimes[3], 1.0) << "no lap time for a manual lap";
        } else {
            EXPECT_EQ(lapsAfterKey, 0) << "timed practice";
        }
    }
}

TEST_F(RaceEngineTest, HeldManualKeyGivesALapEveryHalfSecondAndACarIsNoKeyPress)
{
    RaceHarness h(Options(RaceBoard::Pci, 4));
    h.CarPasses(3, 1000);
    // Lanes 1 to 3 sit on their sensors for a second: not a manual request.
    for (int lane = 0; lane < 3; ++lane)
        h.CarPasses(lane, 2000, 1000);
    double lapsBeforeKey = -1;
    // The cars of lanes 1 to 3 at 2000 ms are their start crossings, so with no manual lap among
    // them the sum over the four lanes is still 0.
    h.At(3900, [&] { lapsBeforeKey = LapCounts[0] + LapCounts[1] + LapCounts[2] + LapCounts[3]; });
    h.HoldKey(Qt::Key_4, 4000, 5700);
    h.At(6000, [&] { ClockRunning = kFalse; });
    h.Start(0);
    EXPECT_EQ(lapsBeforeKey, 0);
    // One lap at once, re-armed after 0.5 s by the next request, then the next lap.
    EXPECT_GE(LapCounts[3], 2);
    // A key held for 1.7 s gives two or three laps, depending on when each request falls after a
    // re-arming; one lap for each look at the key would give far more.
    EXPECT_LE(LapCounts[3], 3);
}

TEST_F(RaceEngineTest, PowerKeyActsAtMostOnceASecond)
{
    RaceHarness h(Options(RaceBoard::Pci, 2));
    h.HoldKey(Qt::Key_2, 2000, 4500, KeyPlace::Keypad);
    std::vector<std::pair<int64_t, bool>> changes;
    // The power is on when the session starts, so the first change recorded is the cut.
    bool last = true;
    // Looks at the check box every 10 ms. The time is captured by value because the loop variable
    // has moved on by the time the callback runs.
    for (int64_t t = 2000; t <= 5000; t += 10)
        h.At(t, [&, t] {
            const bool on = h.race().Power2->isChecked();
            if (on != last)
                changes.emplace_back(t / 100, on);
            last = on;
        });
    h.At(5000, [&] { ClockRunning = kFalse; });
    h.Start(1);
    // Cut at once, back on a little over a second later, cut again.
    ASSERT_EQ(changes.size(), 3u);
    using Change = std::pair<int64_t, bool>;
    // Times are kept in tenths of a second, so 20 covers 2000 to 2099 ms. That leaves room for the
    // polling without letting a change slip by a whole step.
    EXPECT_EQ(changes[0], Change(20, false));
    EXPECT_EQ(changes[1], Change(30, true));
    EXPECT_EQ(changes[2], Change(40, false));
    // The letter key of lane 1 is not lane 2's.
    EXPECT_TRUE(h.race().power1->isChecked());
}

TEST_F(RaceEngineTest, HeldPauseKeyStartsOneDelayedPause)
{
    RaceHarness h(Options(RaceBoard::Pci, 2));
    // With the power removed at a pause, the clock runs on for these 3 s after the request before
    // it stops.
    OverrunAtPauseSeconds = 3;
    RemovePowerAtPause = kTrue;
    // Held until 9000, beyond the expected stop near 8000, so that a second request or a restarted
    // delay would show in the stop time.
    h.HoldKey(Qt::Key_P, 5000, 9000);
    h.Start(0);
    EXPECT_TRUE(h.st().SessionPaused);
    // The request at the first tick with the counter at 7 mod 20 after 5000 ms; the
    // clock stops 3 s later whatever "P" does meanwhile.
    EXPECT_GE(h.st().StopClockMs, 8000);
    // The request at 5000 ms may wait up to a full round of 20 ticks, then come the 3 s of
    // overrun: 8000 to about 8020, with one millisecond to spare.
    EXPECT_LE(h.st().StopClockMs, 8021);
    // All eight bits set means that the power of every lane is cut; the byte is 0 when it is on.
    EXPECT_EQ(h.pci()->PowerByte(), 255);
    EXPECT_EQ(h.race().RaceFrame->title(), "Session Paused");
}

TEST_F(RaceEngineTest, PauseWithoutOverrunStopsAtTheNextPauseTick)
{
    RaceHarness h(Options(RaceBoard::Isa, 2));
    h.HoldRightButton(5000, 5100);
    h.Start(0);
    EXPECT_TRUE(h.st().SessionPaused);
    EXPECT_GE(h.st().StopClockMs, 5000);
    // The pause is looked at in one of every 20 ticks, so the stop follows the press by 20 ms at
    // most.
    EXPECT_LE(h.st().StopClockMs, 5020);
    // A child widget does not count as visible while its window is not shown, as here. Visibility
    // is therefore asked for only if the window is on screen; that the button can be used is
    // checked in both cases.
    EXPECT_TRUE(h.race().Continue->isVisible() || !h.race().isVisible());
    EXPECT_TRUE(h.race().Continue->isEnabled());
}

// A tap of a key the run loop polls, or a quick right click, whose press and release
// both come between two of the loop's looks (the key is never down when it looks):
// it counts once, as a key seen down would, and no more.
TEST_F(RaceEngineTest, ATapBetweenTwoLooksCountsOnce)
{
    // "P" and the right button pause the race at the next pause tick.
    for (const bool button : {false, true}) {
        SCOPED_TRACE(button ? "right click" : "P");
        RaceHarness h(Options(RaceBoard::Pci, 2));
        OverrunAtPauseSeconds = 0;
        h.At(3003, [&] { button ? h.TapRightButton() : h.TapKey(Qt::Key_P); });
        // Ends the run if the tap was missed: the test then fails on SessionPaused instead of
        // running on.
        h.At(4000, [&] { ClockRunning = kFalse; });
        h.Start(0);
        EXPECT_TRUE(h.st().SessionPaused);
        EXPECT_GE(h.st().StopClockMs, 3003);
        // A full round of 20 ticks after the tap at 3003, with one millisecond to spare.
        EXPECT_LE(h.st().StopClockMs, 3024);
    }
    // Lane 2's power keys cut its power once: it is not given back a second later.
    for (const KeyPlace place : {KeyPlace::Keypad, KeyPlace::Main}) {
        SCOPED_TRACE(place == KeyPlace::Keypad ? "keypad 2" : "W");
        RaceHarness h(Options(RaceBoard::Pci, 2));
        h.At(2003, [&] { h.TapKey(place == KeyPlace::Keypad ? Qt::Key_2 : Qt::Key_W, place); });
        // Starts as true, so that the test fails if the callback did not run.
        bool onSoon = true;
        // Half a second after the tap, within the one-second limit of the power key, this shows
        // the cut. The checks after the run, stopped at 4500, show that no second press was acted
        // on when that second was over.
        h.At(2500, [&] { onSoon = h.race().Power2->isChecked(); });
        h.At(4500, [&] { ClockRunning = kFalse; });
        h.Start(1);
        EXPECT_FALSE(onSoon);
        EXPECT_FALSE(h.race().Power2->isChecked());
        EXPECT_TRUE(h.race().power1->isChecked());
    }
    // Lane 2's manual lap key gives one lap.
    RaceHarness h(Options(RaceBoard::Pci, 2));
    RaceLengthLaps = 100;
    // The start crossing comes first, so that the manual lap is lap 1 and is not used up as the
    // start.
    h.CarPasses(1, 1000);
    h.At(3003, [&] { h.TapKey(Qt::Key_2); });
    h.At(5000, [&] { ClockRunning = kFalse; });
    h.Start(0);
    EXPECT_EQ(LapCounts[1], 1);
    EXPECT_TRUE(h.st().ManualLapFlag[1]);
    EXPECT_EQ(LapCounts[0], 0);
}

}  // namespace

namespace {

class ResumeTest : public RaceEngineTest {};

TEST_F(ResumeTest, WithResyncTheFirstCrossingAfterAResumeIsNotCounted)
{
    RaceHarness h(Options(RaceBoard::Pci, 1));
    RaceLengthLaps = 10;
    h.CarPasses(0, 1000);
    h.CarPasses(0, 4000);              // lap 1
    h.At(5000, [&] { h.race().RequestPause(); });
    h.Start(0);
    ASSERT_TRUE(h.st().SessionPaused);
    // Read from the session and not assumed to be 5000, because a pause waits for its tick. The
    // times of the second run are built on it, since the session clock goes on from there.
    const int32_t stop = h.st().StopClockMs;
    // Made after the first run, so it holds only what is drawn after the resume.
    PanelLog panel(h);
    h.CarPasses(0, stop + 2000);       // resynchronising crossing
    h.CarPasses(0, stop + 5000);       // lap 2, timed from it
    // A second pause is what brings Continue back.
    h.At(stop + 6000, [&] { h.race().RequestPause(); });
    h.Continue();
    EXPECT_EQ(LapCounts[0], 2);
    // From the uncounted crossing at stop + 2000 to the one at stop + 5000. Timed from lap 1 at
    // 4000 ms the lap would have come to more than 6 s.
    EXPECT_NEAR(LastLapTimes[0], 3.0, 0.0015);
    EXPECT_FALSE(panel.texts.contains(" 0"));  // the lane has laps: no count shown
}

TEST_F(ResumeTest, WithoutResyncALaneGoesOnWithTheLapItWasOn)
{
    RaceHarness h(Options(RaceBoard::Usb, 1));
    ResyncAfterPause = kFalse;
    h.CarPasses(0, 1000);
    h.CarPasses(0, 10000);             // lap 1
    h.At(13200, [&] { h.race().RequestPause(); });
    h.Start(0);
    ASSERT_TRUE(h.st().SessionPaused);
    const int32_t stop = h.st().StopClockMs;
    // The part of the lap already driven when the clock stopped: a stop at 13210 ms after the
    // crossing at 10.0 s would give 3.21 s.
    EXPECT_NEAR(h.st().LapTimeAtStop[0], stop / 1000.0 - 10.0, 1e-9);
    int32_t deadline = 0;
    // Looked at one millisecond after the resume, before the next crossing could set a new
    // deadline.
    h.At(stop + 1, [&] { deadline = LapDeadlines[0]; });
    h.CarPasses(0, stop + 1800);       // lap 2
    h.At(stop + 3000, [&] { h.race().RequestPause(); });
    h.Continue();
    // Latched with its deadline at its last crossing plus the lock-out.
    EXPECT_EQ(deadline, 100000 + 5000);
    EXPECT_EQ(LapCounts[0], 2);
    // Timed from its crossing before the pause on the clock that leaves the pause out.
    EXPECT_NEAR(LastLapTimes[0], (stop + 1800) / 1000.0 - 10.0, 0.0025);
}

TEST_F(ResumeTest, ReactionTimesAndOwedCrossingsSurviveThreeContinues)
{
    // Without power control again, so that lane 2's handicap is owed in crossings.
    RaceHarness h(Options(RaceBoard::Isa, 2, false));
    DriverHandicapRace = kTrue;
    LaneTotalHandicaps = {};
    LaneTotalHandicaps[1] = 2;         // lane 2 owes its start and two handicap laps
    h.CarPasses(0, 1300);
    h.CarPasses(1, 1400);
    h.At(3000, [&] { h.race().RequestPause(); });
    h.Start(0);
    ASSERT_TRUE(h.st().SessionPaused);
    EXPECT_EQ(h.st().SessionReactionTimes[0], 1.3);
    // Lane 2 owed three crossings and made the first at 1400 ms, which leaves two.
    EXPECT_EQ(UncountedCrossings[1], 2);
    for (int run = 0; run < 3; ++run) {
        // Read anew in each round, since every pause leaves the clock further on than the one
        // before.
        const int32_t stop = h.st().StopClockMs;
        h.CarPasses(0, stop + 700);
        h.CarPasses(1, stop + 800);
        h.At(stop + 2000, [&] { h.race().RequestPause(); });
        h.Continue();
        // An assertion, because the next round continues from this pause.
        ASSERT_TRUE(h.st().SessionPaused);
    }
    EXPECT_EQ(h.st().SessionReactionTimes[0], 1.3);
    EXPECT_EQ(h.st().SessionReactionTimes[1], 1000.0);  // its " 0" came after a pause
    // Lane 1 crosses once in each of the three runs, and each time it is the first crossing after
    // a resume.
    EXPECT_EQ(LapCounts[0], 0);        // each resume's first crossing resynchronises
    // Lane 2 took its three owed crossings and one resynchronising crossing: the
    // pauses forgave nothing.
    EXPECT_EQ(UncountedCrossings[1], 0);
    EXPECT_EQ(LapCounts[1], 0);
}

}  // namespace

namespace {

struct InfoLog {
    explicit InfoLog(RaceHarness& h)
    {
        // The same arrangement as PanelLog on the other picture, where the state texts, the
        // elapsed time and the countdown are drawn. The log must outlive the drawing here too.
        h.race().Picture2->SetTextRecorder([this](const PanelText& t) { texts.append(t.text); });
    }
    QStringList texts;
};

class FinishRulesTest : public RaceEngineTest {
protected:
    static RaceHarnessOptions Long(int lanes)
    {
        RaceHarnessOptions o = Options(RaceBoard::Pci, lanes);
        // The harness clock moves in steps of a quarter of a millisecond in the runs that last for
        // minutes of session time.
        o.clockStepNanos = 250'000;
        return o;
    }
};

TEST_F(FinishRulesTest, ALaneNeverSeenTimesOutAfterFiveMinutes)
{
    // A lag limit the leader cannot reach in the time: the lane is never lapped out.
    for (int crashAndBurn : {0, 50}) {
        RaceHarness h(Long(2));
        RaceLengthLaps = 100;
        CrashAndBurnLagLaps = static_cast<int16_t>(crashAndBurn);
        PanelLog panel(h);
        // Sixteen crossings, 20 s apart, from 1000 to 301000 ms: the start and 15 laps. The leader
        // stays below the lag limit of 50 and the race length of 100.
        for (int64_t t = 1000; t < 310'000; t += 20'000)
            h.CarPasses(0, t);
        // The one crossing of lane 2. Five minutes counted from it end at 301100 ms, so the lane
        // must still be in the race at 300600 and be out by 302000.
        h.CarPasses(1, 1100);
        bool finishedAt300 = true;
        h.At(300'600, [&] { finishedAt300 = LaneFinished[1] != 0; });
        h.At(302'000, [&] { ClockRunning = kFalse; });
        h.Start(0);
        EXPECT_FALSE(finishedAt300) << crashAndBurn;
        EXPECT_TRUE(LaneFinished[1]) << crashAndBurn;
        EXPECT_FALSE(LaneFinished[0]) << crashAndBurn;
        // Without a lag limit the lane gets position 9 and state 3. With one set it is finished as
        // well, but keeps another position and state 0, and "Timeout" is drawn on the panel.
        if (crashAndBurn == 0) {
            EXPECT_EQ(RacePositions[1], 9);
            EXPECT_EQ(LaneStateCodes[1], 3);
        } else {
            EXPECT_NE(RacePositions[1], 9);
            EXPECT_EQ(LaneStateCodes[1], 0);
            EXPECT_TRUE(panel.texts.contains("Timeout"));
        }
    }
}

TEST_F(FinishRulesTest, NoTimeoutWhenTheTimeoutIsZero)
{
    RaceHarness h(Long(2));
    // Zero switches the timeout off. Taken as a limit of no minutes, it would finish lane 2, which
    // does not cross at all, at once.
    LaneTimeoutMinutes = 0;
    h.CarPasses(0, 1000);
    h.At(5000, [&] { ClockRunning = kFalse; });
    h.Start(0);
    EXPECT_FALSE(LaneFinished[1]);
}

TEST_F(FinishRulesTest, TimedPracticeOfTenMinutes)
{
    for (bool formulaOne : {false, true}) {
        RaceHarness h(Long(3));
        PracticeTimeMinutes = 10;
        FormulaOneFinish = formulaOne ? kTrue : kFalse;
        InfoLog info(h);
        // The crossings go on past the ten minutes, because the second kind of finish needs one
        // from each lane after the time is up: lane 1 at 601000 and lane 2 at 608000 ms.
        for (int64_t t = 1000; t < 700'000; t += 30'000) {
            h.CarPasses(0, t);
            h.CarPasses(1, t + 7000);
        }
        // Lane 3 never crosses.
        h.Start(1);
        // The texts are padded with spaces and must match whole. A text that was not drawn gives
        // -1, so this index is checked before the later ones are compared with it.
        const int finalMinute = int(info.texts.indexOf("Final Minute   "));
        EXPECT_GE(finalMinute, 0) << formulaOne;
        if (!formulaOne) {
            EXPECT_GT(info.texts.indexOf("Completed      "), finalMinute);
            EXPECT_EQ(SessionStateText, "Completed");
            EXPECT_TRUE(ChequeredFlagShown);
            // The plain finish ends the session when the time is up, with a tolerance of one
            // second.
            EXPECT_NEAR(RaceClockMs, 600'000, 1000);
        } else {
            EXPECT_GT(info.texts.indexOf("Final Lap      "), finalMinute);
            // The empty lane finished at once; the others at their next crossing.
            EXPECT_EQ(SessionStateText, "Completed");
            // The last lane still driving ends the session: lane 2, with its next crossing after
            // 600 s, at 608 s.
            EXPECT_NEAR(RaceClockMs, 608'000, 100);
            EXPECT_EQ(LapCounts[2], 0);
        }
        EXPECT_EQ(MinutesLeft, 0);
        EXPECT_FALSE(h.SafetyLimitHit());
    }
}

TEST_F(FinishRulesTest, RaceByTimeEndsAtItsLimitWithTheStateTextKept)
{
    RaceHarness h(Long(2));
    RaceByTime = kTrue;
    RaceTimeMinutes = 1;
    // Set, but without effect on the end checked below: the clock stops about 60 s and not at 63.
    OverrunAtFinishSeconds = 3;
    InfoLog info(h);
    for (int64_t t = 1000; t < 80'000; t += 5000)
        h.CarPasses(0, t);
    h.Start(0);
    EXPECT_NEAR(RaceClockMs, 60'000, 1001);
    EXPECT_TRUE(info.texts.contains("Completed      "));
    // The end by time shows in the frame's title and on the information panel, while this text
    // stays as it was. Code that looks for "Completed" here would miss such a finish.
    EXPECT_EQ(SessionStateText, "Running");
    EXPECT_EQ(h.race().RaceFrame->title(), "Session Completed");
}

}  // namespace

namespace {

class RunLoopTest : public RaceEngineTest {};

TEST_F(RunLoopTest, LostUsbLinkShowsOneMessageClosesTheWindowAndKeepsTheFiles)
{
    RaceHarness h(Options(RaceBoard::Usb, 2));
    h.race().show();
    // Set beforehand so that the change made by the lost link can be seen.
    h.st().UnstoredResults = kTrue;
    h.folder().write("slot_tp.txt", "heat 1\r\n");
    h.folder().write("totals.txt", "totals\r\n");
    TempRacePath = h.folder().file("slot_tp.txt");
    h.st().TotalsFilePath = h.folder().file("totals.txt");
    h.CarPasses(0, 1000);
    // Nothing else ends this session, so Start returns only because the loop notices the lost
    // module.
    h.At(3000, [&] { h.usb()->Unplug(); });
    h.Start(0);
    // Exactly one message, however many accesses fail after the unplugging; the assertion also
    // guards the two uses of the first box.
    ASSERT_EQ(h.messages.boxes.size(), 1);
    EXPECT_EQ(h.messages.boxes[0].text, "Power Cycle USB Module");
    EXPECT_EQ(h.messages.boxes[0].title, "USB Communication Lost");
    EXPECT_FALSE(h.race().isVisible());
    // What the run took has to be given back on this way out too: the busy mark, the raised
    // priority and the swallowing of input.
    EXPECT_FALSE(InterfaceBusy);
    EXPECT_FALSE(h.st().HighPriorityOn);
    EXPECT_FALSE(SwallowingInput());
    EXPECT_TRUE(h.folder().exists("slot_tp.txt"));
    EXPECT_TRUE(h.folder().exists("totals.txt"));
    // The session counts as stored from here on, although both files are left in place for later
    // use.
    EXPECT_FALSE(h.st().UnstoredResults);
    EXPECT_EQ(TempRaceFileExists, kTrue);
    EXPECT_EQ(SessionStored, kTrue);
    EXPECT_TRUE(h.sounds.log.contains("close"));
}

TEST_F(RunLoopTest, InputIsSwallowedButPendingEventsRunDuringTheLoop)
{
    RaceHarness h(Options(RaceBoard::Pci, 2));
    h.race().show();
    int64_t timerPostedAt = -1;
    int64_t timerRanAt = -1;
    bool closedDuringRun = false;
    h.At(2000, [&] {
        timerPostedAt = RaceClockMs;
        // A timer of 0 ms fires when events are next processed, so the time it ran tells whether
        // the loop lets them through.
        QTimer::singleShot(0, [&] { timerRanAt = RaceClockMs; });
        // Posted and not sent, so that it has to pass through the event queue while the loop runs.
        // The queue takes over the event and deletes it, which is why it is made with new.
        QCoreApplication::postEvent(h.race().editbox,
                                    new QKeyEvent(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a"));
    });
    h.At(2500, [&] {
        // A dialog can be dismissed by closing its window and by rejecting it; both are tried, and
        // the window has to survive both.
        h.race().close();
        h.race().reject();
        closedDuringRun = !h.race().isVisible();
    });
    h.At(3000, [&] {
        QCoreApplication::postEvent(h.race().Racegrid,
                                    new QKeyEvent(QEvent::KeyPress, Qt::Key_P, Qt::NoModifier, "p"));
    });
    h.Start(2);
    // The letter posted at 2000 ms did not reach the edit box: events run during the session, but
    // keys are kept from the widgets.
    EXPECT_TRUE(h.race().editbox->text().isEmpty());
    ASSERT_GE(timerRanAt, 0);
    EXPECT_LE(timerRanAt - timerPostedAt, 10);
    EXPECT_FALSE(closedDuringRun);
    // The posted "P" was recorded as held and paused the session at a pause tick.
    EXPECT_TRUE(h.st().SessionPaused);
    EXPECT_GE(h.st().StopClockMs, 3000);
    EXPECT_LE(h.st().StopClockMs, 3030);
    EXPECT_FALSE(SwallowingInput());
    EXPECT_TRUE(h.race().isVisible());
}

}  // namespace

namespace {

class PreparationTest : public RaceEngineTest {};

TEST_F(PreparationTest, LockOutMaskAndLaneStateOfAFreshSession)
{
    struct Case {
        int lanes;
        bool sequence;
        bool afterSensors;
        bool firstLapHoldoff;
        // The lock-out and the deadline are in tenths of a millisecond, like the shared values
        // they are compared with.
        int32_t minLap;
        int32_t deadline;
        int16_t uncounted;
        bool latched;
        int16_t mask;
    };
    // The sequence row takes its own lock-out, 3 tenths of a second or 3000. Starting after the
    // sensors leaves no start crossing owed and the lanes latched; without the first lap's
    // lock-out their deadline is 10, one millisecond. The mask has one bit for each lane in use: 3
    // lanes give 7.
    const Case cases[] = {
        {3, false, false, true, 5000, 5000, 1, false, 7},
        {8, false, false, true, 5000, 5000, 1, false, 255},
        {4, true, false, true, 3000, 3000, 1, false, 15},
        {2, false, true, true, 5000, 5000, 0, true, 3},
        {2, false, true, false, 5000, 10, 0, true, 3},
    };
    for (const Case& c : cases) {
        RaceHarness h(Options(RaceBoard::Pci, c.lanes));
        SequencePending = c.sequence ? kTrue : kFalse;
        SequenceHoldoffTenths = 3;
        StartAfterSensors = c.afterSensors ? kTrue : kFalse;
        FirstLapHoldoff = c.firstLapHoldoff ? kTrue : kFalse;
        // The preparation is called directly here, without Start, so the type of session has to be
        // set by hand.
        SessionType = 0;
        h.race().PrepareSessionScreen();
        SequencePending = kFalse;
        const std::string at = "lanes " + std::to_string(c.lanes) + " sequence " +
                               std::to_string(c.sequence) + " after sensors " +
                               std::to_string(c.afterSensors);
        EXPECT_EQ(MinLapTenthsMs, c.minLap) << at;
        EXPECT_EQ(LanesInUseMask, c.mask) << at;
        // All eight slots are checked. Those beyond the lanes in use must count as finished, or a
        // session could not end by all its lanes finishing.
        for (int i = 0; i < 8; ++i) {
            if (i < c.lanes) {
                EXPECT_EQ(LapDeadlines[i], c.deadline) << at;
                EXPECT_EQ(UncountedCrossings[i], c.uncounted) << at;
                EXPECT_EQ(SensorLatched[i] != 0, c.latched) << at;
                EXPECT_FALSE(LaneFinished[i]) << at;
            } else {
                EXPECT_TRUE(LaneFinished[i]) << at << " slot " << i;
            }
        }
        EXPECT_EQ(SessionStateText, "Running");
    }
}

TEST_F(PreparationTest, HandicapLapsBecomeUncountedCrossingsWithinBounds)
{
    struct Case {
        int32_t handicap;
        bool afterSensors;
        int16_t uncounted;
    };
    // A handicap of 2 owes 3 crossings with the start, and 2 when the race starts after the
    // sensors. A negative one counts as none. 100000 is held to 32766, so that adding the start
    // crossing gives 32767, the largest value an int16_t can hold.
    for (const Case c : {Case{2, false, 3}, Case{2, true, 2}, Case{-4, false, 1},
                         Case{100000, false, 32767}, Case{100000, true, 32766}}) {
        RaceHarness h(Options(RaceBoard::Isa, 4, false));
        DriverHandicapRace = kTrue;
        StartAfterSensors = c.afterSensors ? kTrue : kFalse;
        LaneTotalHandicaps = {};
        LaneTotalHandicaps[2] = c.handicap;
        SessionType = 0;
        h.race().PrepareSessionScreen();
        EXPECT_EQ(UncountedCrossings[2], c.uncounted) << c.handicap;
        EXPECT_TRUE(h.st().HandicapLapsRace);
        // The handicap itself is kept as entered, negative or too large; the limits apply to the
        // number of crossings.
        EXPECT_EQ(h.st().LaneStartSeconds[2], c.handicap);
    }
}

TEST_F(PreparationTest, PowerHeldOffOnlyForADeadStartRace)
{
    for (int type : {0, 2}) {
        RaceHarness h(Options(RaceBoard::Pci, 4));
        RemovePowerAtStart = kTrue;
        h.race().power1->setChecked(false);
        // Cleared after the check box is changed, so that the log holds only what the preparation
        // writes.
        h.pci()->ClearLog();
        SessionType = static_cast<int16_t>(type);
        h.race().PrepareSessionScreen();
        // The relays are written through register 11 of the PCI card. For the race no write at all
        // is expected: the power was off and is to stay off until the start.
        const bool relaysWritten = !h.pci()->WritesTo(11).empty();
        if (type == 0) {
            EXPECT_FALSE(h.race().power1->isChecked());
            EXPECT_FALSE(relaysWritten);
        } else {
            // Outside a race the preparation switches the lane on again, and the byte of 0 means
            // power on for every lane.
            EXPECT_TRUE(h.race().power1->isChecked());
            EXPECT_TRUE(relaysWritten);
            EXPECT_EQ(h.pci()->PowerByte(), 0);
        }
    }
}

TEST_F(PreparationTest, UsbLaneChannelsAreResetByTheirBitThenZero)
{
    RaceHarness h(Options(RaceBoard::Usb, 3));
    // Drops what the harness wrote while it was set up.
    h.usb()->ClearLog();
    SessionType = 2;
    h.race().PrepareSessionScreen();
    std::vector<int> resets;
    for (const UsbReportWrite& w : h.usb()->Writes())
        resets.push_back(w.bytes[1]);
    // Lane 1, 2, 3 in turn: its bit sent, then 0 sent.
    const std::vector<int> expected{1, 0, 2, 0, 4, 0};
    // The six values must follow each other without a gap, but other writes may come before or
    // after them.
    EXPECT_NE(std::search(resets.begin(), resets.end(), expected.begin(), expected.end()),
              resets.end());
    // Together with the search above this rules out a second reset: the three lane bits are the
    // only values other than 0.
    EXPECT_EQ(std::count_if(resets.begin(), resets.end(), [](int b) { return b != 0; }), 3);
    for (const UsbReportWrite& w : h.usb()->Writes())
        EXPECT_EQ(w.bytes[0], 0);
}

TEST_F(RunLoopTest, QueuedUsbReportsAndStampsBeforeTheZeroGiveNoCrossing)
{
    RaceHarness h(Options(RaceBoard::Usb, 2));
    h.usb()->QueueStaleReports(40);
    h.At(2000, [&] { ClockRunning = kFalse; });
    h.Start(0);
    // Start has read the queue empty before the clock's zero, so none of the 40 old reports is
    // left to be taken for a car.
    EXPECT_EQ(h.usb()->StaleReports(), 0);
    // Each lane still owes its start crossing, as it would after a start with an empty queue.
    EXPECT_EQ(UncountedCrossings[0], 1);
    EXPECT_EQ(UncountedCrossings[1], 1);
    EXPECT_FALSE(h.st().CrossingStamped[0]);
}

TEST_F(RunLoopTest, AUsbCrossingIsStampedWhenItsReportArrives)
{
    RaceHarness h(Options(RaceBoard::Usb, 1));
    // Every report comes 5 ms after its read began; the car arrives during a wait.
    h.usb()->DelayReports(5'000'000, [&h](int64_t nanos) { h.clock()->AdvanceNanos(nanos); });
    h.At(1000, [&] { h.lanes().SetCarOnSensor(0, true); });
    int64_t delivered = -1;
    // Notes the session time of the first access after the car is on the sensor; the test for a
    // negative value keeps later accesses from overwriting it.
    h.OnEveryAccess([&] {
        if (delivered < 0 && h.lanes().CarOnSensor(0))
            delivered = h.SessionMsNow();
    });
    h.At(1200, [&] { ClockRunning = kFalse; });
    h.Start(0);
    ASSERT_GE(delivered, 1000);
    ASSERT_TRUE(h.st().CrossingStamped[0]);
    // A stamp taken when the read began would be 5 ms early and fall outside this tolerance of one
    // millisecond.
    EXPECT_NEAR(h.st().CrossingStampMs[0], double(delivered), 1.0);
}

TEST_F(RunLoopTest, AStampTakenBeforeTheZeroIsDropped)
{
    RaceHarness h(Options(RaceBoard::Pci, 2));
    // A session before this one leaves the clock at 5 s.
    h.At(5000, [&] { ClockRunning = kFalse; });
    h.Start(2);
    // Makes sure that the old clock really stands at 5 s; near 0, a stamp left from it could not
    // be told from a new one.
    ASSERT_GE(RaceClockMs, 5000);
    // The car of lane 1 stands on the line when the race starts and leaves at once.
    h.lanes().SetCarOnSensor(0, true);
    // The car is on the sensor at the start and gone after 100 ms, so its crossing belongs to the
    // very beginning of the new race.
    h.At(100, [&] { h.lanes().SetCarOnSensor(0, false); });
    h.CarPasses(0, 4000);
    h.At(4500, [&] { ClockRunning = kFalse; });
    h.Start(0);
    // Its start crossing is stamped on the race's clock, not the old one.
    EXPECT_LT(h.st().SessionReactionTimes[0], 0.01);
    EXPECT_EQ(LapCounts[0], 1);
    // From the start crossing near 0 to the one at 4000 ms. With a stamp of about 5 s from the old
    // clock neither this nor the reaction time would fit.
    EXPECT_NEAR(LastLapTimes[0], 4.0, 0.01);
}

}  // namespace

namespace {

TEST_F(ResumeTest, ARaceByTimeGrowsByTheOverrunOfADelayedPauseOnly)
{
    for (bool delayed : {false, true}) {
        RaceHarness h(Options(RaceBoard::Pci, 2));
        RaceByTime = kTrue;
        RaceTimeMinutes = 1;
        RemovePowerAtFinish = kTrue;
        OverrunAtPauseSeconds = 3;
        // Decides whether the overrun applies: the pause is delayed by the 3 s only when it also
        // removes the power.
        RemovePowerAtPause = delayed ? kTrue : kFalse;
        h.At(10'000, [&] { h.race().RequestPause(); });
        h.Start(0);
        ASSERT_TRUE(h.st().SessionPaused);
        const int32_t stop = h.st().StopClockMs;
        // This second pause only serves to bring Continue back.
        h.At(stop + 1000, [&] { h.race().RequestPause(); });
        h.Continue();
        // 60 s plus the 3 s that the cars drove on after the first request. The second pause has
        // been made by now as well, but the limit has grown once.
        EXPECT_EQ(h.st().RaceTimeLimitSeconds, delayed ? 63 : 60) << delayed;
    }
}

TEST_F(RunLoopTest, StatusPassesFollowAOneSecondGridAndShowTheElapsedTime)
{
    RaceHarness h(Options(RaceBoard::Pci, 1));
    InfoLog info(h);
    std::vector<int32_t> statusSeconds;
    for (int64_t t : {999, 1000, 1001, 1500, 2500, 3500})
        h.At(t, [&] { statusSeconds.push_back(h.st().StatusSeconds); });
    h.At(3700, [&] { ClockRunning = kFalse; });
    h.Start(2);
    // The first status pass is the loop pass at 1000 ms (seen by the read at 1001),
    // then those at 2000 and 3000 ms.
    EXPECT_EQ(statusSeconds, (std::vector<int32_t>{0, 0, 1, 1, 2, 3}));
    // With the last status pass at 3000 ms, the next one is due when 3999 ms has gone by.
    EXPECT_EQ(h.st().NextStatusMs, 3999);
    EXPECT_TRUE(info.texts.contains("00:00:01"));
    EXPECT_TRUE(info.texts.contains("00:00:03"));
    // The run was stopped at 3700 ms, and the elapsed time counts whole seconds that have been
    // shown, without rounding up.
    EXPECT_EQ(ElapsedSeconds, 3);
}

}  // namespace

namespace {

TEST_F(FinishRulesTest, PenaltyWindowEndsAndAHeldLaneIsReleasedAfterIt)
{
    RaceHarness h(Options(RaceBoard::Pci, 2));
    FalseStartPenalty = 5;
    DriverHandicapRace = kTrue;
    LaneTotalHandicaps = {};
    LaneTotalHandicaps[1] = 10;  // lane 2 held by a 10 s start delay
    PanelLog panel(h);
    // Both lanes jumped the start: lane 1 loses its power for the penalty.
    h.At(0, [&] {
        // The false start is put together by hand: the penalty is switched on, both lanes are
        // marked, and their power is taken away as the penalty would do.
        FalseStartPenaltyActive = kTrue;
        FalseStartPending[0] = kTrue;
        FalseStartPending[1] = kTrue;
        h.st().PenaltyTextShown[0] = kTrue;
        h.race().power1->setChecked(false);
        h.race().Power2->setChecked(false);
    });
    std::vector<bool> lane1Power, lane2Power;
    // One look shortly before and one shortly after each of the two ends, at 5 s and at 15 s.
    for (int64_t t : {4900, 5100, 14900, 15100})
        h.At(t, [&] {
            lane1Power.push_back(h.race().power1->isChecked());
            lane2Power.push_back(h.race().Power2->isChecked());
        });
    h.At(15200, [&] { ClockRunning = kFalse; });
    h.Start(0);
    EXPECT_EQ(lane1Power, (std::vector<bool>{false, true, true, true}));
    // The penalty of 5 s is added to lane 2's own delay of 10 s, so the lane stays off when lane 1
    // is released and gets its power back after 15 s.
    EXPECT_EQ(lane2Power, (std::vector<bool>{false, false, false, true}));
    EXPECT_EQ(h.st().LaneStartSeconds[1], 15);
    EXPECT_TRUE(h.st().LaneStartReleased[1]);
    EXPECT_FALSE(FalseStartPenaltyActive);
    EXPECT_TRUE(panel.texts.contains("        "));  // the penalty text blanked
    EXPECT_FALSE(h.st().StartDelaysPending);
}

TEST_F(FinishRulesTest, WithoutPowerControlThePenaltyFlashEndsWithItsWindow)
{
    RaceHarness h(Options(RaceBoard::Isa, 2, false));
    PenaltyFlashEnabled = kTrue;
    PenaltyWarningSeconds = 3;
    h.At(0, [&] {
        FalseStartPenaltyActive = kTrue;
        // Bit 0 is lane 1, the lane with the penalty, while both lanes' lights flash. At the end
        // its bit alone is taken out: 3 becomes 2.
        PenaltyFlashMask = 1;
        FlashingLightsMask = 3;
        h.st().FlashOn = kTrue;
    });
    bool activeAt3 = false;
    // Still active just after the 3 s: the window is closed by a status pass, and that comes at
    // 4000 ms.
    h.At(3100, [&] { activeAt3 = FalseStartPenaltyActive != 0; });
    h.At(4200, [&] { ClockRunning = kFalse; });
    h.Start(0);
    EXPECT_TRUE(activeAt3);
    EXPECT_FALSE(FalseStartPenaltyActive);
    EXPECT_EQ(FlashingLightsMask, 2);
    EXPECT_FALSE(h.st().FlashOn);
    // The ISA board's lamps written plain, beside the running (green) light, when
    // the window ended (the status pass at 4000 ms).
    std::vector<int> atEnd;
    for (const BoardWrite& w : h.isa()->WritesTo(7)) {
        // Turns the counter value of the write into session time: nanoseconds since the clock's
        // zero, in milliseconds, plus the clock's offset.
        const double ms = double(w.nanos - ClockZeroCount) / 1e6 + ClockOffsetMs;
        if (ms > 3900 && ms < 4100)
            atEnd.push_back(w.value);
    }
    // Exactly one write in that tenth of a second before and after the pass, so the lamps are not
    // written again and again once the flashing is over.
    EXPECT_EQ(atEnd, std::vector<int>{128});
}

TEST_F(RaceEngineTest, TheRemoteButtonPausesWhenItsStopIsEnabled)
{
    for (bool enabled : {false, true}) {
        RaceHarness h(Options(RaceBoard::Pci, 2));
        RemoteStopEnabled = enabled ? kTrue : kFalse;
        ExternalControlGamePort = kFalse;  // the card's own remote input
        // The button is held for half a second, and the pause has to come within 20 ms of the
        // press and not at the release.
        h.At(2000, [&] { h.pci()->SetRemotePressed(true); });
        h.At(2500, [&] { h.pci()->SetRemotePressed(false); });
        h.At(3000, [&] { ClockRunning = kFalse; });
        h.Start(1);
        EXPECT_EQ(h.st().SessionPaused != 0, enabled);
        if (enabled) {
            EXPECT_LE(h.st().StopClockMs, 2020);
        }
    }
}

}  // namespace

namespace {

TEST_F(RunLoopTest, ACompletedHeatOfASequenceStartsTheCountdown)
{
    for (bool sequence : {false, true}) {
        RaceHarness h(Options(RaceBoard::Pci, 1));
        InfoLog info(h);
        RaceLengthLaps = 1;
        ResultsWaitSeconds = 5;
        SequencePending = sequence ? kTrue : kFalse;
        h.CarPasses(0, 1000);
        h.CarPasses(0, 3000);
        h.Start(0);
        // Put back at once, because the setting is shared and the next harness would otherwise
        // start in a sequence.
        SequencePending = kFalse;
        EXPECT_EQ(h.race().RaceFrame->title(), "Session Completed");
        EXPECT_TRUE(h.race().storebox->isEnabled());
        // Both runs end in the same way on screen; the timer for the next heat is what sets the
        // sequence apart.
        EXPECT_EQ(h.race().Timer4->isActive(), sequence);
        if (sequence) {
            // The countdown starts from the wait set above, and the same 5 is drawn padded on the
            // information panel.
            EXPECT_EQ(h.st().CountdownSeconds, 5);
            EXPECT_EQ(h.st().CountdownMode, 0);
            EXPECT_EQ(h.race().Racegrid->TextMatrix(9, 0), "Time Interval");
            EXPECT_TRUE(info.texts.contains("             5"));
        }
        // Stopped so that the countdown does not go on after the checks.
        h.race().Timer4->stop();
    }
}

}  // namespace

namespace {

TEST_F(RunLoopTest, BigScreenAndLargeClockRacesCountAlike)
{
    struct Case {
        bool big;
        bool largeClock;
        bool colourSwitch;
        int16_t multiplex;
    };
    // The combinations cover the large clock without the big screen, the big screen without the
    // clock, both with a multiplexed field, and both without the switching of colours.
    for (const Case c : {Case{false, true, true, 0}, Case{true, false, true, 0},
                         Case{true, true, true, 2}, Case{true, true, false, 0}}) {
        RaceHarness h(Options(RaceBoard::Pci, 4));
        BigScreen = c.big ? kTrue : kFalse;
        BigElapsedTimeEnabled = c.largeClock ? kTrue : kFalse;
        ColourSwitchEnabled = c.colourSwitch ? kTrue : kFalse;
        PrimaryMultiplexField = c.multiplex;
        MultiplexSeconds = 1;
        RaceLengthLaps = 3;
        // Each lane crosses four times, 3 s apart: its start and three laps. The lanes follow each
        // other by 100 ms.
        for (int lane = 0; lane < 4; ++lane)
            for (int lap = 0; lap <= 3; ++lap)
                h.CarPasses(lane, 1000 + lane * 100 + lap * 3000);
        h.Start(0);
        const std::string at = "big " + std::to_string(c.big) + " clock " +
                               std::to_string(c.largeClock);
        EXPECT_EQ(SessionStateText, "Completed") << at;
        for (int lane = 0; lane < 4; ++lane)
            EXPECT_EQ(LapCounts[lane], 3) << at;
        // The large clock is drawn afresh with the elapsed time at the end of the run.
        EXPECT_EQ(h.st().ShownElapsedText, c.largeClock ? h.st().ElapsedTimeText : "AA:00:00")
            << at;
    }
}

}  // namespace

namespace {

TEST_F(FinishRulesTest, CrashAndBurnFinishesALaneTooFarBehind)
{
    struct Case {
        int lapsBehind;
        bool atSensor;
        bool finishedAtOnce;
        bool pending;
    };
    // The limit is 2 laps: being 2 behind is still allowed and 3 is too many. With the stop at the
    // sensor the lane is not finished at once but marked, to finish at its next crossing.
    for (const Case c : {Case{2, false, false, false}, Case{3, false, true, false},
                         Case{3, true, false, true}}) {
        RaceHarness h(Options(RaceBoard::Pci, 4));
        CrashAndBurnLagLaps = 2;
        CrashStopAtSensor = c.atSensor ? kTrue : kFalse;
        SessionType = 0;
        // Prepares the lanes without running a race, so that the rule can be called alone.
        h.race().PrepareSessionScreen();
        LastCrossingTimes[1] = 10.0;
        h.race().FinishLaneOnLapLimit(c.lapsBehind, 1);
        EXPECT_EQ(LaneFinished[1] != 0, c.finishedAtOnce) << c.lapsBehind << c.atSensor;
        EXPECT_EQ(h.st().CrashStopPending[1] != 0, c.pending) << c.lapsBehind << c.atSensor;
        // Bit 1 is lane 2. It leaves the mask of lanes in use exactly when the lane is finished,
        // and stays while the stop is pending.
        EXPECT_EQ((LanesInUseMask & 2) == 0, c.finishedAtOnce);
        // This mark stays clear here even for the lane that is finished; a pending stop carried
        // out at the sensor does set it, as the next test shows.
        EXPECT_FALSE(h.st().LaneFinishedMarks[1]);
    }
}

TEST_F(FinishRulesTest, APendingCrashStopFinishesTheLaneAtItsNextLap)
{
    RaceHarness h(Options(RaceBoard::Usb, 2));
    // Long enough that the lane cannot finish by distance with its two laps.
    RaceLengthLaps = 20;
    h.CarPasses(0, 1000);
    h.CarPasses(0, 4000);
    h.CarPasses(0, 7000);
    // Set between lap 1 at 4000 and lap 2 at 7000 ms. The lap under way is still counted, so the
    // lane finishes with 2 laps and not with 1.
    h.At(5000, [&] { h.st().CrashStopPending[0] = kTrue; });
    h.At(8000, [&] { ClockRunning = kFalse; });
    h.Start(0);
    EXPECT_EQ(LapCounts[0], 2);
    EXPECT_TRUE(LaneFinished[0]);
    EXPECT_TRUE(h.st().LaneFinishedMarks[0]);
    EXPECT_TRUE(LaneCompleted[0]);
}

TEST_F(FinishRulesTest, AllLanesFinishedEndsTheSessionOnlyWhenTheLastOneFinishes)
{
    RaceHarness h(Options(RaceBoard::Pci, 4));
    SessionType = 0;
    h.race().PrepareSessionScreen();
    // Set by hand, since no session is started here; otherwise the first check below could not
    // show that the clock is left running.
    ClockRunning = kTrue;
    for (int lane = 0; lane < 3; ++lane)
        LaneFinished[lane] = kTrue;
    h.race().CheckAllLanesFinished();
    EXPECT_EQ(ClockRunning, kTrue);
    // The fourth of the four lanes. The unused slots were marked as finished by the preparation,
    // so nothing else is waited for.
    LaneFinished[3] = kTrue;
    h.race().CheckAllLanesFinished();
    EXPECT_EQ(ClockRunning, kFalse);
    EXPECT_EQ(SessionStateText, "Completed");
    ClockRunning = kFalse;
}

}  // namespace

namespace {

TEST_F(RunLoopTest, UsbSensorsThatNeverClearDelayTheStartOnlyElevenAttempts)
{
    RaceHarness h(Options(RaceBoard::Usb, 2));
    h.lanes().SetCarOnSensor(1, true);  // a car parked on lane 2's sensor
    // Drops the writes made before Start, so that the count begins with the preparation.
    h.usb()->ClearLog();
    h.At(1000, [&] { ClockRunning = kFalse; });
    h.Start(2);
    // Before the clock's zero each attempt resets both lanes (bit, then 0).
    int resets = 0;
    // Counts lane 2's resets alone: its bit is 2, and the 0 that follows each reset is left out.
    // Writes after the clock's zero belong to the running session.
    for (const UsbReportWrite& w : h.usb()->Writes())
        if (w.bytes[1] == 2 && w.nanos < ClockZeroCount)
            ++resets;
    EXPECT_EQ(resets, 1 + 11);  // the preparation's reset and the eleven attempts
    // The session ran its full second although the sensor did not clear, so giving up the attempts
    // leads to a start and not to a refusal.
    EXPECT_GE(RaceClockMs, 1000);
}

}  // namespace
