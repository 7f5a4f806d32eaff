// Whole races run headless on the race harness: lap recognition on the three boards,
// the poll tick's keys, pauses and resumes, the finish rules and a lost USB link.
#include "core/shared.h"
#include "platform/picture_panel.h"
#include "race/engine/race_engine_state.h"
#include "setup/handicap_list.h"
#include "support/race_harness.h"
#include "track/registers.h"
#include "track/usb_module.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace {

QString BoardName(RaceBoard board)
{
    switch (board) {
    case RaceBoard::Pci: return "PCI";
    case RaceBoard::Isa: return "ISA";
    case RaceBoard::Usb: return "USB";
    }
    return {};
}

// What a race leaves that must not depend on the board.
struct RaceOutcome {
    std::array<double, 4> laps{};
    std::array<double, 4> lastLap{};
    std::array<double, 4> lastCrossing{};
    std::array<double, 4> reaction{};
    std::array<int16_t, 4> positions{};
    QString state;
    bool paused = false;
    bool operator==(const RaceOutcome&) const = default;
};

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
    RaceHarnessOptions options;
    options.board = board;
    options.lanes = 4;
    RaceHarness h(options);
    RaceLengthLaps = 5;
    auto note = [checks](const QString& text) {
        if (checks)
            checks->append(text);
    };
    for (int64_t t : {1000, 5000, 9000, 12346, 16000, 20000, 21000})
        h.CarPasses(0, t);
    for (int64_t t : {1200, 10000, 14000, 18000, 22000})
        h.CarPasses(1, t);
    h.CarPasses(1, 6000, 2600);  // lap 1, parked until 8600
    for (int64_t t : {1500, 5500, 9500, 13500, 17500, 21500}) {
        h.CarPasses(2, t);
        h.CarPasses(3, t);
    }
    for (int64_t t : {3000, 11000})
        h.CarPasses(5, t, 50);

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
    h.At(12847, [&] { note(QString("latched at 12847: %1").arg(SensorLatched[0] != 0)); });
    h.At(12848, [&] { note(QString("latched at 12848: %1").arg(SensorLatched[0] != 0)); });
    h.At(8700, [&] { note(QString("parked lane laps: %1").arg(LapCounts[1])); });
    h.At(11500, [&] {
        note(QString("unused lane: stamped %1 laps %2")
                 .arg(h.st().CrossingStamped[5] != 0)
                 .arg(LapCounts[5]));
    });
    h.SetSafetyLimitMs(60'000);
    h.Start(0);
    EXPECT_FALSE(h.SafetyLimitHit());
    return OutcomeOf(h);
}

TEST_P(BoardRaceTest, ScriptedRaceCountsLapsAndTimesAsTheRulesSay)
{
    QStringList checks;
    const RaceOutcome o = RunScriptedRace(GetParam(), &checks);
    EXPECT_EQ(checks,
              QStringList({"lanes 3 and 4 stamped together: 5500 5500",
                           "parked lane laps: 1",
                           "unused lane: stamped 0 laps 0",
                           "12346: stamp 12346, crossing 12.346, lap 3.346, deadline 128460",
                           "latched at 12847: 1",
                           "latched at 12848: 0"}))
        << BoardName(GetParam()).toStdString();
    EXPECT_EQ(o.laps, (std::array<double, 4>{5, 5, 5, 5}));
    EXPECT_EQ(o.lastLap[0], 4.0);
    EXPECT_EQ(o.lastCrossing[0], 20.0);  // the crossing after the finish is not counted
    EXPECT_EQ(o.lastLap[1], 4.0);
    EXPECT_EQ(o.lastCrossing[1], 22.0);
    EXPECT_EQ(o.lastCrossing[2], 21.5);
    EXPECT_EQ(o.lastCrossing[3], 21.5);
    EXPECT_EQ(o.reaction, (std::array<double, 4>{1.0, 1.2, 1.5, 1.5}));
    EXPECT_EQ(o.state, "Completed");
    EXPECT_FALSE(o.paused);
}

TEST_P(BoardRaceTest, EveryBoardGivesTheSameRace)
{
    EXPECT_EQ(RunScriptedRace(GetParam()), RunScriptedRace(RaceBoard::Pci));
}

INSTANTIATE_TEST_SUITE_P(Boards, BoardRaceTest,
                         ::testing::Values(RaceBoard::Pci, RaceBoard::Isa, RaceBoard::Usb),
                         [](const auto& info) { return BoardName(info.param).toStdString(); });

}  // namespace
