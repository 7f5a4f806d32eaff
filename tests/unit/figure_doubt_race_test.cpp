// Races on a latching PCI card with the board's owner thread, whose reads are held now
// and then: the figures built from the stamps (reaction times, the best reaction and
// its bonus, elapsed times, lags, average laps) carry their stamps' doubt and are
// figures only within kFigureDoubtMicros, as a lap is; a lane that may have lost a
// crossing has no average. What is set aside is stored as none, shown "?" in the
// results grid, and told on the line of the stop that set it aside. A busy PC's holds,
// all within the bound, set nothing aside.
//
// The race: lanes 1 to 3 start 1.000, 1.010 and 1.020 s after the go and lap in 2.0, 2.1
// and 2.2 s; lane 4 starts at 1.5 s and laps in 3.0 s. Only the owner thread moves the
// clock (each access costs 20 microseconds), and it keeps within a short lead of the
// window's thread, so the holds begin where the case says.
#include "core/menu_state.h"
#include "core/no_time.h"
#include "core/shared.h"
#include "platform/grid.h"
#include "race/engine/race_engine_state.h"
#include "race/engine/race_rules.h"
#include "race/session/results_record.h"
#include "support/race_harness.h"
#include "track/board_owner.h"
#include "track/registers.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ostream>
#include <thread>
#include <utility>
#include <vector>

namespace {

constexpr int64_t kAccessNanos = 20'000;
constexpr int64_t kLeadNanos = 20'000'000;
constexpr auto kLongestPaceWait = std::chrono::milliseconds(2);
constexpr int kLanes = 4;

struct Hold {
    int64_t atMs;
    int64_t lengthMs;
};

// Per lane: what each figure should be; a figure is checked against the truth within
// `slackMs`.
struct FigureDoubtCase {
    const char* name;
    int lanes;
    int laps;
    std::vector<Hold> holds;
    uint8_t reactionAside;  // bit n-1: lane n's reaction time is set aside
    uint8_t averageAside;
    uint8_t elapsedAside;
    uint8_t lostTruly;      // the lanes whose crossing the card lost on a set latch
    int bonusLane;          // the lane (1-based) with the best-reaction bonus, 0: none
    double slackMs;
    std::vector<const char*> told;  // in the notice
};

void PrintTo(const FigureDoubtCase& c, std::ostream* os)
{
    *os << c.name;
}

int64_t StartMs(int lane)
{
    return lane == 3 ? 1500 : 1000 + 10 * lane;
}

int64_t LapMs(int lane)
{
    return lane == 3 ? 3000 : 2000 + 100 * lane;
}

class FigureDoubtRaceTest : public ::testing::TestWithParam<FigureDoubtCase> {
protected:
    FigureDoubtRaceTest()
    {
        SequencePending = kFalse;
        HoldoffTenths = 5;
        SetBoardOwnerForSimulatedBoards(true);
    }
    ~FigureDoubtRaceTest() override
    {
        SetBoardOwnerForSimulatedBoards(false);
        BestReactionBonus = bonus_;
    }

private:
    int16_t bonus_ = BestReactionBonus;
};

TEST_P(FigureDoubtRaceTest, AFigureBuiltFromStampsInDoubtIsSetAsideAndTold)
{
    const FigureDoubtCase& c = GetParam();
    RaceHarnessOptions options;
    options.board = RaceBoard::Pci;
    options.lanes = c.lanes;
    options.clockStepNanos = 0;
    RaceHarness h(options);
    RaceLengthLaps = c.laps;
    LapTimeStorage = kTrue;
    BestReactionBonus = 2;
    // Enough crossings for a lane whose crossing a stop costs.
    std::vector<std::vector<int64_t>> crossings(size_t(c.lanes));
    for (int lane = 0; lane < c.lanes; ++lane)
        for (int k = 0; k <= c.laps + 1; ++k)
            crossings[size_t(lane)].push_back(StartMs(lane) + k * LapMs(lane));

    SteppingClock& clock = *h.clock();
    SimulatedPciCard& card = *h.pci();
    bool goSeen = false;
    card.OnEveryAccess([&] {
        const auto giveUp = std::chrono::steady_clock::now() + kLongestPaceWait;
        while (!clock.OnPacerThread() && clock.NowNanos() - clock.PacerSeenNanos() > kLeadNanos &&
               std::chrono::steady_clock::now() < giveUp)
            std::this_thread::sleep_for(std::chrono::microseconds(20));
        clock.AdvanceNanos(kAccessNanos);
        if (goSeen || !(card.Lights() & GreenLightBit))
            return;
        goSeen = true;
        const int64_t zeroMs = (card.WritesTo(LightRegister).back().nanos + 999'999) / 1'000'000;
        for (size_t lane = 0; lane < crossings.size(); ++lane)
            for (int64_t t : crossings[lane])
                card.CarPassesAt(int(lane), zeroMs + t, 3);
        for (const Hold& hold : c.holds)
            card.HoldAccessAt(zeroMs + hold.atMs, hold.lengthMs * 1'000'000,
                              [&clock](int64_t nanos) { clock.AdvanceNanos(nanos); });
    });
    clock.NoteReadingsOfThisThread();
    h.Start(0);
    card.OnEveryAccess(nullptr);
    // The director closes the completed run: the results screen.
    h.race().frame_exit_Click();

    ASSERT_TRUE(goSeen);
    EXPECT_TRUE(h.messages.boxes.empty()) << h.messages.boxes[0].text.toStdString();
    EXPECT_EQ(SessionStateText, "Completed");
    const double slack = c.slackMs / 1000.0;
    const QString notice = h.st().TimingStopsSeen.Message();
    uint8_t lost = 0;
    for (const TimingStop& stop : h.st().TimingStopsSeen.Stops())
        lost = uint8_t(lost | stop.lost);
    for (int lane = 0; lane < c.lanes; ++lane) {
        const std::string name = "lane " + std::to_string(lane + 1) + "\n" + notice.toStdString();
        const uint8_t bit = uint8_t(1u << lane);
        ASSERT_EQ(LapCounts[lane], c.laps) << name;
        // The lane's last counted crossing, from the go: a lap later where the card lost
        // one of its crossings.
        const double lastCrossing = (StartMs(lane) + (c.laps + ((c.lostTruly & bit) ? 1 : 0)) * LapMs(lane)) / 1000.0;

        const MaybeTime reaction = MaybeTime::FromStored(h.st().SessionReactionTimes[lane]);
        EXPECT_EQ(reaction.IsNone(), bool(c.reactionAside & bit)) << name;
        if (reaction.IsTime()) {
            EXPECT_NEAR(*reaction.Seconds(), StartMs(lane) / 1000.0, slack) << name;
        }
        const MaybeTime average = MaybeTime::FromStored(RowAverageTimes[lane]);
        EXPECT_EQ(average.IsNone(), bool(c.averageAside & bit)) << name;
        if (average.IsTime()) {
            EXPECT_NEAR(*average.Seconds(), lastCrossing / c.laps, slack / c.laps) << name;
        }
        // The results grid: "?" for each figure set aside; no speed for an average
        // set aside.
        const Grid& grid = *h.race().disp_box;
        const QString elapsed = grid.TextMatrix(10, lane);
        EXPECT_EQ(elapsed == "?", bool(c.elapsedAside & bit)) << name;
        if (elapsed != "?") {
            EXPECT_NEAR(elapsed.toDouble(), lastCrossing, slack) << name;
        }
        EXPECT_EQ(grid.TextMatrix(13, lane) == "?", bool(c.reactionAside & bit)) << name;
        EXPECT_EQ(grid.TextMatrix(5, lane) == "?", bool(c.averageAside & bit)) << name;
        if (c.averageAside & bit) {
            EXPECT_EQ(grid.TextMatrix(6, lane), "-") << name;
        }
        EXPECT_EQ(grid.TextMatrix(10, lane) == "?", bool(c.elapsedAside & bit)) << name;
        const int leader = h.st().LeaderLane;
        if (lane != leader && LapCounts[lane] == LapCounts[leader]) {
            const bool lagAside = (c.elapsedAside & (bit | (1u << leader))) || (lost & (bit | (1u << leader)));
            EXPECT_EQ(grid.TextMatrix(11, lane) == "?", lagAside) << name;
        }
    }
    // The overlay over the leader's column (its row r over the grid's row r+1) shows
    // the leader's figures set aside as "?" too.
    const int leader = h.st().LeaderLane;
    ASSERT_TRUE(leader >= 0 && leader < c.lanes);
    const Grid& overlay = *h.race().dummy;
    const uint8_t leaderBit = uint8_t(1u << leader);
    EXPECT_EQ(overlay.TextMatrix(12, 0) == "?", bool(c.reactionAside & leaderBit))
        << overlay.TextMatrix(12, 0).toStdString();
    EXPECT_EQ(overlay.TextMatrix(4, 0) == "?", bool(c.averageAside & leaderBit))
        << overlay.TextMatrix(4, 0).toStdString();
    EXPECT_EQ(overlay.TextMatrix(9, 0) == "?", bool(c.elapsedAside & leaderBit))
        << overlay.TextMatrix(9, 0).toStdString();

    // The bonus goes to the best reaction only where it is sure: none where a
    // reaction set aside may have been less.
    const MaybeTime best = MaybeTime::FromStored(h.st().SessionBestReaction);
    EXPECT_EQ(best.IsTime(), c.bonusLane != 0) << notice.toStdString();
    const LaneTable<int16_t> withBonus = HeatPoints;
    BestReactionBonus = 0;
    h.race().ComputeHeatPoints();
    for (int lane = 0; lane < c.lanes; ++lane)
        EXPECT_EQ(withBonus[lane] - HeatPoints[lane], lane + 1 == c.bonusLane ? 2 : 0) << "lane " << lane + 1;

    // The results file keeps its format: a time set aside is the no-time value.
    QStringList rt, at, xt;
    for (const QByteArray& line : BuildResultsRecord(h.race().CollectRecordInput()).bytes.split('\n')) {
        const QString text = QString::fromLatin1(line).trimmed();
        for (auto [key, list] : {std::pair{"RT ", &rt}, std::pair{"AT ", &at}, std::pair{"XT ", &xt}})
            if (text.startsWith(key))
                list->append(text.mid(3));
    }
    ASSERT_EQ(rt.size(), c.lanes);
    ASSERT_EQ(at.size(), c.lanes);
    ASSERT_EQ(xt.size(), 1);
    EXPECT_EQ(xt[0] == "1000.000", c.bonusLane == 0);
    for (int lane = 0; lane < c.lanes; ++lane) {
        EXPECT_EQ(rt[lane] == "1000.000", bool(c.reactionAside & (1u << lane))) << "lane " << lane + 1;
        EXPECT_EQ(at[lane] == "1000.000", bool(c.averageAside & (1u << lane))) << "lane " << lane + 1;
    }

    // The lap-times file too (a race of fewer than five laps writes none): a reaction
    // or average set aside is a blank cell.
    if (c.laps >= 5) {
        const QDir folder(AppFolder + "Lap_Times");
        const QStringList files = folder.entryList(QDir::Files);
        ASSERT_EQ(files.size(), 1) << folder.path().toStdString();
        QFile lapTimes(folder.filePath(files[0]));
        ASSERT_TRUE(lapTimes.open(QIODevice::ReadOnly));
        int rows = 0;
        for (const QByteArray& line : lapTimes.readAll().split('\n')) {
            // Quoted items: "Reaction Times","1.500"," ".
            const QString text = QString::fromLatin1(line).trimmed().remove('"');
            const bool reactions = text.startsWith("Reaction Times");
            if (!reactions && !text.startsWith("Average Times"))
                continue;
            ++rows;
            const QStringList cells = text.split(',');
            ASSERT_GT(cells.size(), c.lanes) << text.toStdString();
            for (int lane = 0; lane < c.lanes; ++lane) {
                const bool aside = (reactions ? c.reactionAside : c.averageAside) & (1u << lane);
                EXPECT_EQ(cells[lane + 1].trimmed().isEmpty(), aside) << text.toStdString();
            }
        }
        EXPECT_EQ(rows, 2);
    }

    for (const char* words : c.told)
        EXPECT_TRUE(notice.contains(QString::fromUtf8(words))) << words << "\n" << notice.toStdString();
    EXPECT_EQ(notice.contains("set aside"), c.reactionAside || c.averageAside || c.elapsedAside)
        << notice.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Holds, FigureDoubtRaceTest,
    ::testing::Values(
        // The start crossings of lanes 1 to 3 seen only after a 150 ms hold: no reaction
        // time, and no best reaction (theirs was surely less than lane 4's 1.5 s).
        FigureDoubtCase{"StartCrossingsAfterAHold", 4, 6, {{960, 150}}, 0x07, 0, 0, 0, 0, 1.1,
                        {"the reaction times of lanes 1, 2 and 3 set aside"}},
        // The club's race: holds of a busy PC and a 3.0 s stop from 7.6 s, 0.1 s after
        // lane 4 crosses, its latch set. Every lane may have lost a crossing in it: no
        // average.
        FigureDoubtCase{"HoldsAndAStopThatLosesCrossings",
                        4,
                        6,
                        {{960, 150}, {2950, 250}, {4440, 80}, {5150, 120}, {7600, 3000}},
                        0x07,
                        0x0F,
                        0,
                        0x0E,
                        0,
                        1.1,
                        {"the reaction times of lanes 1, 2 and 3 set aside",
                         "lanes 1, 2, 3 and 4 may have lost a crossing (marked ?); laps of lanes 1 and 3 across it "
                         "may be off by up to 3.0 s (marked ?); the averages of lanes 1, 2, 3 and 4 set aside."}},
        // Two laps, every one in doubt: the last crossings all seen only at 5.47 s.
        FigureDoubtCase{"EveryLapInDoubt",
                        3,
                        2,
                        {{960, 150}, {2950, 250}, {4990, 480}},
                        0x07,
                        0x07,
                        0x07,
                        0,
                        0,
                        1.1,
                        {"the elapsed times and lags of lanes 1, 2 and 3 and the averages of lanes 1, 2 and 3 set "
                         "aside."}},
        // A busy PC's holds, all within the bound: every figure kept, off by no more
        // than the hold, and lane 1 has the best reaction.
        FigureDoubtCase{"BusyPcHoldsKeepEveryFigure",
                        4,
                        6,
                        {{1005, 30}, {2950, 40}, {4440, 20}, {5150, 45}},
                        0,
                        0,
                        0,
                        0,
                        1,
                        46.1,
                        {}}),
    [](const ::testing::TestParamInfo<FigureDoubtCase>& info) { return std::string(info.param.name); });

}  // namespace
