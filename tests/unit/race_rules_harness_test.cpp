// The race rules of the window on the race harness: the per-lane update, positions
// and points on hand-set lanes, the start lights and false starts on the three
// boards, lane power, fuel and pit, sound cues, homing and the sequence summary.
#include "core/session_clock.h"
#include "core/setup_shared.h"
#include "core/shared.h"
#include "platform/grid.h"
#include "platform/picture_panel.h"
#include "race/engine/race_engine_state.h"
#include "race/engine/race_rules.h"
#include "support/race_harness.h"
#include "track/registers.h"
#include "track/usb_module.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace {

RaceHarnessOptions Options(RaceBoard board = RaceBoard::Pci, int lanes = 4, bool power = true)
{
    RaceHarnessOptions o;
    o.board = board;
    o.lanes = lanes;
    o.powerControl = power;
    return o;
}

// The texts drawn on a panel, in order.
struct TextLog {
    explicit TextLog(PicturePanel* panel)
    {
        panel->SetTextRecorder([this](const PanelText& t) { texts.append(t.text); });
    }
    int Count(const QString& text) const { return int(texts.count(text)); }
    bool Has(const QString& start) const
    {
        for (const QString& t : texts)
            if (t.startsWith(start))
                return true;
        return false;
    }
    QStringList texts;
};

// Sets the session clock to read about ms from now on.
void SetClockMs(int32_t ms)
{
    ClockOffsetMs = ms;
    ClockZeroCount = PerfCounterNow();
    ElapsedMilliseconds();
}

QStringList BaseNames(const QStringList& paths)
{
    QStringList names;
    for (const QString& p : paths)
        names.append(QFileInfo(p).fileName());
    return names;
}

class RulesHarnessTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetRaceRulesState();
        SetStartHoldForTest(0);
    }
    void TearDown() override { SetStartHoldForTest(0); }
};

// ---------------------------------------------------------------------------
// Per-lane update
// ---------------------------------------------------------------------------

TEST_F(RulesHarnessTest, LapStorageMarksTheFirstCrossingAndKeepsItOutOfBestAndWorst)
{
    RaceHarness h(Options(RaceBoard::Pci, 1));
    LapTimeStorage = kTrue;
    StartAfterSensors = kTrue;  // the first crossing is timed from the go
    RaceLengthLaps = 3;
    for (int64_t t : {4500, 8500, 12000})
        h.CarPasses(0, t);
    h.Start(0);
    EXPECT_DOUBLE_EQ(h.st().LapTimeTable[1][0], 6004.5);
    EXPECT_DOUBLE_EQ(h.st().LapTimeTable[2][0], 4.0);
    EXPECT_DOUBLE_EQ(h.st().LapTimeTable[3][0], 3.5);
    EXPECT_EQ(h.st().LapTimeTable[0][0], 0.0);  // row 0 is never written
    EXPECT_DOUBLE_EQ(BestLapTimes[0], 3.5);
    EXPECT_EQ(BestLapNumbers[0], 3);
    EXPECT_DOUBLE_EQ(h.st().WorstLapTimes[0], 4.0);

    // Lap 4999 is the last one stored.
    h.st().AwaitingFirstCrossing[0] = kFalse;
    for (int lap : {4999, 5000}) {
        LapCounts[0] = lap;
        LastLapTimes[0] = 5.5;
        h.race().UpdateLaneDisplay(0, 3);
    }
    EXPECT_DOUBLE_EQ(h.st().LapTimeTable[4999][0], 5.5);
    EXPECT_EQ(h.st().LapTimeTable[5000][0], 0.0);
}

TEST_F(RulesHarnessTest, EqualLapIsNoNewBestAndEqualBestNoNewFastest)
{
    RaceHarness h(Options(RaceBoard::Pci, 2));
    SessionType = 0;
    h.race().PrepareSessionScreen();
    TextLog info(h.race().Picture2);
    for (int lane : {0, 1})
        h.st().AwaitingFirstCrossing[lane] = kFalse;
    LapCounts[0] = 1;
    LastLapTimes[0] = 4.0;
    h.race().UpdateLaneDisplay(0, 3);
    LapCounts[0] = 2;
    h.race().UpdateLaneDisplay(0, 3);
    EXPECT_EQ(BestLapNumbers[0], 1);  // the equal lap took nothing
    LapCounts[1] = 1;
    LastLapTimes[1] = 4.0;
    h.race().UpdateLaneDisplay(1, 3);
    EXPECT_EQ(BestLapTimes[1], 4.0);
    EXPECT_EQ(FastestLapSeconds, 4.0);
    int fastestDrawn = 0;
    for (const QString& t : info.texts)
        fastestDrawn += t.startsWith("4.000") ? 1 : 0;
    EXPECT_EQ(fastestDrawn, 1);  // only lane 1's lap was a new fastest
}

TEST_F(RulesHarnessTest, GapTextsToTheLeaderWithCrashAndBurn)
{
    RaceHarness h(Options(RaceBoard::Pci, 4));
    SessionType = 0;
    CrashAndBurnLagLaps = 1;
    h.race().PrepareSessionScreen();
    TextLog panel(h.race().Picture1);
    LapCounts = {8, 9, 10, 10};
    RacePositions = {4, 3, 1, 2};
    LastCrossingTimes = {30.0, 35.0, 41.5, 40.0};
    h.st().LeaderLane = 2;
    h.race().UpdateLaneDisplay(2, 6);  // the leader's crossing redraws every gap
    EXPECT_TRUE(panel.texts.contains("2 Laps "));
    EXPECT_TRUE(panel.texts.contains("1 Lap  "));
    EXPECT_TRUE(panel.Has("1.500"));  // positive on the leader's crossing
    EXPECT_EQ(h.st().LaneGapTexts[0], "2 Laps");
    EXPECT_TRUE(LaneFinished[0]);     // 2 laps behind with a limit of 1
    EXPECT_FALSE(LaneFinished[1]);
    panel.texts.clear();
    h.race().UpdateLaneDisplay(3, 6);  // the lane's own crossing: as computed
    EXPECT_TRUE(panel.Has("-1.500"));
    EXPECT_DOUBLE_EQ(h.st().LapsBehindLeader[3], -1.5);

    // No leader: nothing drawn, nobody finished.
    panel.texts.clear();
    h.st().LeaderLane = 10;
    h.race().UpdateLaneDisplay(1, 6);
    EXPECT_TRUE(panel.texts.isEmpty());
}

// ---------------------------------------------------------------------------
// Positions, points, totals, summary
// ---------------------------------------------------------------------------

TEST_F(RulesHarnessTest, ALaneGoingFromThirdToFirstPushesTheTwoItPassed)
{
    RaceHarness h(Options(RaceBoard::Pci, 4));
    SessionType = 0;
    h.race().PrepareSessionScreen();
    TextLog panel(h.race().Picture1);
    RacePositions = {1, 2, 3, 4};
    LapCounts = {10, 10, 11, 9};
    LastCrossingTimes = {30.0, 31.0, 33.0, 29.0};
    h.race().LiveRacePosition(2);
    EXPECT_EQ(RacePositions[0], 2);
    EXPECT_EQ(RacePositions[1], 3);
    EXPECT_EQ(RacePositions[2], 1);
    EXPECT_EQ(RacePositions[3], 4);
    EXPECT_EQ(h.st().LeaderLane, 2);
    EXPECT_EQ(LeaderLampMask, 4);
    // The new leader and the two passed lanes are redrawn; lane 4 is not.
    EXPECT_EQ(panel.texts, QStringList({"1     ", "2     ", "3     "}));
}

TEST_F(RulesHarnessTest, HeatPointsOnHandSetLanes)
{
    RaceHarness h(Options(RaceBoard::Pci, 3));
    SessionType = 0;
    h.race().PrepareSessionScreen();
    PositionPoints = {10, 8, 6, 0, 0, 0, 0, 0, 0};
    BestLapBonus = 2;
    LapPoints = 1;
    LapPointsDivisor = 5;
    LeadLapPoints = 1;
    MostLeadLapsBonus = 3;
    LapCounts = {23, 22, 0};
    RacePositions = {1, 2, 0};
    BestLapTimes = {4.0, 4.2, 1000.0};
    FastestLapSeconds = 4.0;
    h.st().LeadLaps = {20, 2, 0};
    h.st().MostLeadLaps = 20;
    h.race().ComputeHeatPoints();
    EXPECT_EQ(HeatPoints[0], 39);
    EXPECT_EQ(HeatPoints[1], 8 + 4 + 2);
    EXPECT_EQ(HeatPoints[2], 0);  // no laps, no points
    // Nobody led: every lane with laps has the most lead laps.
    h.st().LeadLaps = {0, 0, 0};
    h.st().MostLeadLaps = 0;
    h.race().ComputeHeatPoints();
    EXPECT_EQ(HeatPoints[0], 10 + 2 + 4 + 3);
    EXPECT_EQ(HeatPoints[1], 8 + 4 + 3);
}

class SequenceRulesTest : public RulesHarnessTest {
protected:
    // Four entrants; the heat's lanes hold entrants 2 and 0.
    void LoadSequence()
    {
        PositionsPerHeat = 4;
        const char* names[] = {"Ann", "Bob", "Cat", "Dan"};
        for (int j = 0; j < 4; ++j) {
            HeatTable[j][0] = static_cast<int16_t>(j);
            SequenceDriverNames[j] = names[j];
        }
        RowDrivers[0] = "Cat";
        RowDrivers[1] = "Ann";
    }
};

TEST_F(SequenceRulesTest, AddThenTakeOutAHeatAndTheOverallPlaces)
{
    RaceHarness h(Options(RaceBoard::Pci, 2));
    SessionType = 0;
    h.race().PrepareSessionScreen();
    LoadSequence();
    LapCounts = {12, 10};
    RowAverageTimes = {4.0, 4.5};
    RacePositions = {1, 2};
    RelativePositions = {1, 2};
    EntrantTotalLaps[2] = 7;
    FractionalLapTotals[2] = 7;
    const auto before = EntrantTotalLaps;
    h.race().AccumulateSequenceTotals(0);
    EXPECT_EQ(EntrantTotalLaps[2], 19);
    EXPECT_EQ(EntrantTotalLaps[0], 10);
    EXPECT_EQ(EntrantTotalTimes[0], 45.0);
    EXPECT_EQ(EntrantOverallPositions[0], 2);
    h.race().CopySequenceTotals();
    for (int j = 0; j < 4; ++j)
        h.race().OverallPosition(j);
    EXPECT_EQ(h.st().DriverOverallPositions[2], 1);
    EXPECT_EQ(h.st().DriverOverallPositions[0], 2);
    EXPECT_EQ(h.st().DriverOverallPositions[1], 0);  // no laps
    EXPECT_EQ(LaneOverallPositions[0], 1);
    EXPECT_EQ(LaneOverallPositions[1], 2);
    h.race().AccumulateSequenceTotals(1);
    EXPECT_EQ(EntrantTotalLaps, before);
    EXPECT_EQ(FractionalLapTotals[2], 7);
    EXPECT_EQ(EntrantTotalPoints[2], 0);
}

TEST_F(SequenceRulesTest, CarriedLapsPlacesAndOverallPlacesOnTheGrid)
{
    RaceHarness h(Options(RaceBoard::Pci, 3));
    SessionType = 0;
    h.race().PrepareSessionScreen();
    BaseLaps = {30, 25, 25};
    RelativePositions = {0, 7, 7};
    h.st().ShownPositions = {1, 3, 2};
    for (int lane = 0; lane < 3; ++lane)
        h.race().PositionByValue(lane);
    // Lanes 2 and 3 carry as many laps: they keep their shown places.
    EXPECT_EQ(RelativePositions[0], 1);
    EXPECT_EQ(RelativePositions[1], 3);
    EXPECT_EQ(RelativePositions[2], 2);

    LapCounts = {5, 4, 0};
    LaneOverallPositions = {2, 1, 3};
    h.race().ShowOverallPositions();
    EXPECT_EQ(h.race().timebest->text(), "Overall Position");
    EXPECT_EQ(h.race().disp_box->TextMatrix(8, 0), "2");
    EXPECT_EQ(h.race().disp_box->TextMatrix(8, 1), "1");
    EXPECT_EQ(h.race().disp_box->TextMatrix(8, 2), "");  // no laps: left as it was
}

TEST_F(SequenceRulesTest, ClearStoreAndTheRecoveryLabel)
{
    RaceHarness h(Options(RaceBoard::Pci, 2));
    LoadSequence();
    EntrantTotalLaps[100] = 5;
    EntrantTotalPoints[61] = 3;
    h.race().ClearSequenceTotals();
    EXPECT_EQ(EntrantTotalLaps[100], 0);  // all 111 entrants
    EXPECT_EQ(EntrantTotalPoints[61], 0);
    RelativePositions = {2, 1};
    h.race().Label25->setText("Recover Sequence");
    h.race().StoreRelativePositions();
    EXPECT_EQ(EntrantPositions[2], 0);
    h.race().Label25->setText("Run Sequence");
    h.race().StoreRelativePositions();
    EXPECT_EQ(EntrantPositions[2], 2);
    EXPECT_EQ(EntrantPositions[0], 1);
}

TEST_F(SequenceRulesTest, SummaryCaptionAfterAHeat)
{
    RaceHarness h(Options(RaceBoard::Pci, 2));
    SessionType = 0;
    h.race().PrepareSessionScreen();
    LoadSequence();
    BestDriverBasis = 0;
    SequenceBestTime = 1000;
    BestLapTimes = {4.5, 4.321};
    LapCounts = {10, 11};
    h.race().ShowSequenceSummary(0);
    EXPECT_EQ(h.race().windowTitle(),
              "Fastest Driver in this Sequence =   Ann       Best Lap Time =   4.321 secs");
    // Most laps in a heat, with a partial lap: two decimals.
    BestDriverBasis = 2;
    SequenceBestTime = 0;
    LapCounts = {10.5, 11};
    h.race().ShowSequenceSummary(0);
    EXPECT_EQ(h.race().windowTitle(),
              "Best Driver in this Sequence =   Ann   Most number of Laps =   11.00");
    // Total points in a timed practice: the caption stays.
    BestDriverBasis = 4;
    SessionType = 1;
    h.race().ShowSequenceSummary(0);
    EXPECT_TRUE(h.race().windowTitle().contains("Most number of Laps"));
    // Total laps with every total 0: empty name and 0.
    BestDriverBasis = 3;
    LapCounts = {10, 11};
    h.race().ShowSequenceSummary(1);
    EXPECT_EQ(h.race().windowTitle(),
              "Best Driver in this Sequence =     Total number of Laps =   0");
}

TEST_F(RulesHarnessTest, FastestLapAgainstTheClassRecord)
{
    RaceHarness h(Options(RaceBoard::Pci, 2));
    SessionType = 0;
    h.race().PrepareSessionScreen();
    RowDrivers[0] = "Alexandra Long";
    RowDrivers[1] = "Bob";
    BestLapTimes = {4.321, 4.5};
    FastestLapSeconds = 4.321;
    TextLog info(h.race().Picture2);
    h.st().ClassRecordTime = "4.400";
    h.race().ShowFastestLap();
    EXPECT_TRUE(info.texts.contains("  New Record"));
    EXPECT_TRUE(info.Has("4.321"));
    bool nameRow = false;
    for (const QString& t : info.texts)
        nameRow = nameRow || t.endsWith("  Alexandra");
    EXPECT_TRUE(nameRow);
    EXPECT_EQ(h.st().SavedRecordTime, "4.321");
    info.texts.clear();
    h.st().ClassRecordTime = "4.321";
    h.st().ClassRecordDriver = "Old";
    h.race().ShowFastestLap();
    EXPECT_TRUE(info.texts.contains("Fastest Lap  "));
    EXPECT_EQ(h.st().SavedRecordDriver, "Old");
}

TEST_F(RulesHarnessTest, PracticeRankingByBestLapMovesBackThePassedLanes)
{
    RaceHarness h(Options(RaceBoard::Pci, 3));
    SessionType = 1;
    h.race().PrepareSessionScreen();
    BestLapTimes = {4.5, 1000.0, 1000.0};
    h.race().RankPracticeByBestLap(0);
    EXPECT_EQ(RacePositions[0], 1);
    EXPECT_EQ(h.st().LeaderLane, 0);
    // A first placing in front moves back every placed lane at or behind it.
    BestLapTimes[1] = 4.2;
    h.race().RankPracticeByBestLap(1);
    EXPECT_EQ(RacePositions[1], 1);
    EXPECT_EQ(RacePositions[0], 2);
    EXPECT_EQ(LeaderLampMask, 2);
    EXPECT_EQ(h.st().PreviousPositions[1], 1);
    // An equal best is no better: the lower place.
    BestLapTimes[2] = 4.5;
    h.race().RankPracticeByBestLap(2);
    EXPECT_EQ(RacePositions[2], 3);
    const auto before = RacePositions;
    h.race().RankPracticeByBestLap(2);  // no new best: nothing changes
    EXPECT_EQ(RacePositions, before);
}

// ---------------------------------------------------------------------------
// A whole race on each board
// ---------------------------------------------------------------------------

class BoardRulesTest : public ::testing::TestWithParam<RaceBoard> {
protected:
    void SetUp() override { ResetRaceRulesState(); }
};

struct RaceEnd {
    std::array<int16_t, 4> positions{};
    std::array<int32_t, 4> leadLaps{};
    std::array<int16_t, 4> points{};
    double fastest = 0;
};

TEST_P(BoardRulesTest, FourLaneRaceEndsWithPlacesLeadLapsPointsAndRedLights)
{
    RaceHarness h(Options(GetParam(), 4));
    RaceLengthLaps = 5;
    LeaderBoardMode = 1;
    // Lane 1 leads from the start; lane 3 laps fastest and takes the lead at lap 3.
    for (int64_t t : {1000, 5000, 9000, 13000, 17000, 21000})
        h.CarPasses(0, t);
    for (int64_t t : {1200, 5400, 9600, 13800, 18000, 22200})
        h.CarPasses(1, t);
    for (int64_t t : {1400, 5300, 9200, 12900, 16500, 20100})
        h.CarPasses(2, t);
    for (int64_t t : {1600, 6600, 11600, 16600, 21600, 26600})
        h.CarPasses(3, t);
    h.SetSafetyLimitMs(60'000);
    h.Start(0);
    EXPECT_EQ(SessionStateText, "Completed");
    h.race().ComputeHeatPoints();
    RaceEnd end;
    for (int i = 0; i < 4; ++i) {
        end.positions[i] = RacePositions[i];
        end.leadLaps[i] = h.st().LeadLaps[i];
        end.points[i] = HeatPoints[i];
    }
    end.fastest = FastestLapSeconds;
    EXPECT_EQ(end.positions, (std::array<int16_t, 4>{2, 3, 1, 4}));
    // Lane 1 leads laps 1 and 2, lane 3 laps 3 to 5.
    EXPECT_EQ(end.leadLaps, (std::array<int32_t, 4>{2, 0, 3, 0}));
    EXPECT_EQ(h.st().MostLeadLaps, 3);
    EXPECT_NEAR(end.fastest, 3.6, 1e-9);
    // Places 8, 7, 6, 5 with the bonuses going to the winner.
    EXPECT_GT(HeatPoints[2], HeatPoints[0]);
    EXPECT_GT(HeatPoints[0], HeatPoints[1]);
    EXPECT_GT(HeatPoints[1], HeatPoints[3]);
    // The chequered flag was shown: the completion cue.
    EXPECT_EQ(BaseNames(h.sounds.Played()).back(), "comp.wav");
    // After the run: red with all five lamps of the bar (traffic-light mode).
    switch (GetParam()) {
    case RaceBoard::Pci:
        EXPECT_EQ(h.pci()->Lights(), 1);
        EXPECT_EQ(h.pci()->Lamps(), 31);
        break;
    case RaceBoard::Usb:
        EXPECT_EQ(h.usb()->Lights(), 1);
        EXPECT_EQ(h.usb()->Lamps(), 31);
        break;
    case RaceBoard::Isa: EXPECT_EQ(h.isa()->LightsAndLamps(), 64 | 31); break;
    }
}

INSTANTIATE_TEST_SUITE_P(Boards, BoardRulesTest,
                         ::testing::Values(RaceBoard::Pci, RaceBoard::Isa, RaceBoard::Usb));

// ---------------------------------------------------------------------------
// Start lights
// ---------------------------------------------------------------------------

// What the lights wrote: each change of the light or lamp value, at its time on the
// lights' clock, and the pictures the light panel showed in turn.
struct LightsLog {
    struct Change {
        int64_t ms;
        QString what;  // "L<value>" light, "P<value>" lamps, "R<value>" ISA register
    };
    std::vector<Change> changes;
    QList<int> images;
};

class LightsRecorder {
public:
    explicit LightsRecorder(RaceHarness& h) : h_(h)
    {
        // Runs at every event pump; keeps the lights' clock zero and the image shown.
        timer_.setInterval(0);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            if (h_.race().t_light->isHidden())
                return;
            zero_ = ClockZeroCount;
            const qint64 key = h_.race().Baseimage->pixmap().cacheKey();
            for (int i = 0; i <= 5; ++i)
                if (h_.race().LightImageOf(i)->pixmap().cacheKey() == key &&
                    (log.images.isEmpty() || log.images.back() != i))
                    log.images.append(i);
            if (actAtMs_ >= 0 && RaceClockMs >= actAtMs_) {
                actAtMs_ = -1;
                action_();
            }
        });
        timer_.start();
    }
    void AbortAt(int32_t ms)
    {
        ActAt(ms, [this] { h_.race().abort_lights->click(); });
    }
    // Runs the action in the event pump at the first of the lights' clock at ms.
    void ActAt(int32_t ms, std::function<void()> action)
    {
        actAtMs_ = ms;
        action_ = std::move(action);
    }
    // Collects the writes made on the lights' clock (before the run loop's zero).
    LightsLog Collect(int64_t untilMs = 9000)
    {
        const auto inLights = [&](int64_t nanos, int64_t* ms) {
            *ms = (nanos - zero_ + 500'000) / 1'000'000;
            return zero_ != 0 && nanos >= zero_ && *ms <= untilMs;
        };
        int64_t ms = 0;
        if (h_.pci()) {
            for (const BoardWrite& w : h_.pci()->Writes())
                if ((w.offset == 9 || w.offset == 10) && inLights(w.nanos, &ms))
                    log.changes.push_back({ms, (w.offset == 9 ? "L" : "P") + QString::number(w.value)});
        } else if (h_.isa()) {
            for (const BoardWrite& w : h_.isa()->Writes())
                if (w.offset == 7 && inLights(w.nanos, &ms))
                    log.changes.push_back({ms, "R" + QString::number(w.value)});
        } else {
            std::array<uint8_t, 8> last{};
            bool first = true;
            for (const UsbReportWrite& w : h_.usb()->Writes()) {
                if (!inLights(w.nanos, &ms)) {
                    last = w.bytes;
                    continue;
                }
                if (first || w.bytes[3] != last[3])
                    log.changes.push_back({ms, "L" + QString::number(w.bytes[3])});
                if (first || w.bytes[2] != last[2])
                    log.changes.push_back({ms, "P" + QString::number(w.bytes[2])});
                first = false;
                last = w.bytes;
            }
        }
        return log;
    }

    LightsLog log;

private:
    RaceHarness& h_;
    QTimer timer_;
    int64_t zero_ = 0;
    int32_t actAtMs_ = -1;
    std::function<void()> action_;
};

QStringList Whats(const LightsLog& log)
{
    QStringList whats;
    for (const auto& c : log.changes)
        whats.append(c.what);
    return whats;
}

class LightsBoardTest : public ::testing::TestWithParam<RaceBoard> {
protected:
    void SetUp() override
    {
        ResetRaceRulesState();
        SetStartHoldForTest(0);
    }
    void TearDown() override { SetStartHoldForTest(0); }
};

// A race of one lap on two lanes, its leader board counting the lights up.
void PlanOneLapOnTwoLanes(RaceHarness& h)
{
    LeaderBoardMode = 1;
    RaceLengthLaps = 1;
    h.CarPasses(0, 500);
    h.CarPasses(0, 2000);
    h.CarPasses(1, 600);
    h.CarPasses(1, 2100);
}

TEST_P(LightsBoardTest, StepsImagesAndTheGoAtTheirClockTimes)
{
    RaceHarness h(Options(GetParam(), 2));
    PlanOneLapOnTwoLanes(h);
    LightsRecorder lights(h);
    h.Start(0);
    const LightsLog log = lights.Collect(4300);
    EXPECT_EQ(log.images, QList<int>({0, 1, 2, 3, 4, 5}));
    QStringList expected;
    std::vector<int64_t> times;
    if (GetParam() == RaceBoard::Isa) {
        expected = {"R65", "R67", "R71", "R79", "R95", "R128"};
        times = {376, 1125, 1876, 2625, 3376, 4276};
    } else {
        expected = {"L1", "P1", "P3", "P7", "P15", "P31", "L2", "P0"};
        times = {376, 376, 1125, 1876, 2625, 3376, 4276, 4276};
    }
    ASSERT_EQ(Whats(log), expected);
    for (std::size_t i = 0; i < times.size(); ++i)
        EXPECT_NEAR(double(log.changes[i].ms), double(times[i]), 1.0) << i;
    EXPECT_EQ(LapCounts[0], 1);
}

// A loop held for seconds during the lights (a busy PC) shows every light, in order
// and at its full spacing from the moment it goes on again, and never goes green
// before the red light.
TEST_P(LightsBoardTest, ALoopHeldDuringTheLightsShowsEveryLightBeforeTheGo)
{
    struct Held {
        int64_t atMs;
        int64_t forMs;
    };
    for (const Held held : {Held{200, 10'000}, Held{1'200, 2'000}, Held{3'500, 900}}) {
        SCOPED_TRACE(held.atMs);
        RaceHarness h(Options(GetParam(), 2));
        PlanOneLapOnTwoLanes(h);
        LightsRecorder lights(h);
        lights.ActAt(static_cast<int32_t>(held.atMs), [&] { h.clock()->AdvanceMs(held.forMs); });
        h.Start(0);
        LightsLog log = lights.Collect(20'000);
        EXPECT_EQ(log.images, QList<int>({0, 1, 2, 3, 4, 5}));
        const QStringList expected = GetParam() == RaceBoard::Isa
                                         ? QStringList{"R65", "R67", "R71", "R79", "R95", "R128"}
                                         : QStringList{"L1", "P1", "P3", "P7", "P15", "P31", "L2", "P0"};
        // The lights up to the go (the finish's red light comes after).
        if (log.changes.size() > std::size_t(expected.size()))
            log.changes.resize(expected.size());
        ASSERT_EQ(Whats(log), expected);
        // Each step and the go no sooner after the one before than the lights' spacing.
        std::vector<int64_t> steps;
        for (const auto& c : log.changes)
            if (c.what != "L1" && c.what != "P0")
                steps.push_back(c.ms);
        ASSERT_EQ(steps.size(), 6u);
        for (std::size_t i = 1; i + 1 < steps.size(); ++i)
            EXPECT_GE(steps[i] - steps[i - 1], 748) << i;
        EXPECT_GE(steps[5] - steps[4], 899);  // the go: 0.7 of a step past the fifth light and a half
        EXPECT_EQ(LapCounts[0], 1);
    }
}

TEST_P(LightsBoardTest, TwoLanesJumpingTheLights)
{
    RaceHarnessOptions o = Options(GetParam(), 3);
    o.voltageSensing = GetParam() != RaceBoard::Isa;
    RaceHarness h(o);
    FalseStartPenalty = 5;
    RaceLengthLaps = 100;
    // Lanes 1 and 2 move during the lights and come off the throttle at the go.
    const auto throttle = [&](int lane, bool full) {
        if (h.isa()) {
            h.isa()->SetThrottle(lane, full);
        } else if (h.pci()) {
            h.pci()->SetLaneVoltage(lane, full ? 200 : 0);
        } else {
            h.usb()->SetLaneVoltage(lane, full ? 200 : 0);
        }
    };
    throttle(0, true);
    throttle(1, true);
    h.At(0, [&] {
        throttle(0, false);
        throttle(1, false);
    });
    const auto powerByte = [&] {
        if (h.pci())
            return h.pci()->PowerByte();
        return h.isa() ? h.isa()->PowerByte() : h.usb()->PowerByte();
    };
    int atGo = -1;
    int after = -1;
    std::array<bool, 3> pending{};
    std::array<bool, 3> penaltyText{};
    h.At(1, [&] {
        atGo = powerByte();
        for (int i = 0; i < 3; ++i) {
            pending[i] = FalseStartPending[i] != 0;
            penaltyText[i] = h.st().PenaltyTextShown[i] != 0;
        }
    });
    h.At(5200, [&] { after = powerByte(); });
    h.At(5500, [&] { ClockRunning = kFalse; });
    h.Start(0);
    EXPECT_EQ(BaseNames(h.sounds.Played()).count("pen.wav"), 1);
    EXPECT_FALSE(BaseNames(h.sounds.Played()).contains("lights2.wav"));  // no go cue
    EXPECT_EQ(pending, (std::array<bool, 3>{true, true, false}));
    EXPECT_EQ(penaltyText, (std::array<bool, 3>{true, true, false}));
    EXPECT_EQ(atGo, 3);    // both cut through the lights
    EXPECT_EQ(after, 0);   // powered again at 5 s
}

INSTANTIATE_TEST_SUITE_P(Boards, LightsBoardTest,
                         ::testing::Values(RaceBoard::Pci, RaceBoard::Isa, RaceBoard::Usb));

TEST_F(RulesHarnessTest, LightCuesPerSoundModeAndHold)
{
    const struct {
        int mode;
        int hold;  // 0: fixed
        QStringList played;
        double goAfterMs;
    } cases[] = {
        {1, 0, {"bell2.wav", "bell2.wav", "bell2.wav", "bell2.wav", "bell2.wav", "lights2.wav"}, 4275},
        {2, 0, {"lights1.wav"}, 4275},
        {2, 3, {"lights.wav", "go.wav"}, 6000},
        {0, 0, {}, 4275},
        {3, 0, {}, 4275},
    };
    for (const auto& c : cases) {
        RaceHarness h(Options(RaceBoard::Pci, 1));
        SoundMode = static_cast<int16_t>(c.mode);
        RandomRedDelay = c.hold != 0 ? kTrue : kFalse;
        SetStartHoldForTest(c.hold);
        h.At(0, [] { ClockRunning = kFalse; });
        LightsRecorder lights(h);
        h.Start(0);
        EXPECT_EQ(BaseNames(h.sounds.Played()), c.played) << c.mode << "/" << c.hold;
        if (c.mode == 0 || c.mode == 3) {
            EXPECT_TRUE(h.sounds.log.isEmpty()) << c.mode;
        }
        const LightsLog log = lights.Collect(20000);
        const auto go = std::find_if(log.changes.begin(), log.changes.end(),
                                     [](const auto& c) { return c.what == "L2"; });
        ASSERT_NE(go, log.changes.end());
        EXPECT_GT(double(go->ms), c.goAfterMs - 1) << c.mode << "/" << c.hold;
        EXPECT_LE(double(go->ms), c.goAfterMs + 2) << c.mode << "/" << c.hold;
    }
}

TEST_F(RulesHarnessTest, AbortDuringTheLightsOfAFreshRace)
{
    RaceHarness h(Options(RaceBoard::Pci, 2));
    TextLog info(h.race().Picture2);
    LightsRecorder lights(h);
    lights.AbortAt(2000);
    h.Start(0);
    EXPECT_TRUE(StartAborted);
    EXPECT_TRUE(h.st().SessionAborted);
    EXPECT_EQ(h.pci()->Lights(), 0);
    EXPECT_EQ(h.pci()->Lamps(), 0);
    EXPECT_EQ(h.pci()->PowerByte(), 0);  // every lane powered
    EXPECT_TRUE(info.texts.contains("Aborted      "));
    EXPECT_TRUE(h.race().t_light->isHidden());
    EXPECT_EQ(lights.log.images, QList<int>({0, 1, 2, 3}));
}

TEST_F(RulesHarnessTest, PauseDuringTheLightsOfAResumedRace)
{
    RaceHarness h(Options(RaceBoard::Pci, 2));
    RemovePowerAtPause = kTrue;
    RaceLengthLaps = 100;
    h.At(1000, [&] { h.race().RequestPause(); });
    h.Start(0);
    ASSERT_TRUE(h.st().SessionPaused);
    TextLog info(h.race().Picture2);
    LightsRecorder lights(h);
    lights.AbortAt(1000);
    h.Continue();
    EXPECT_EQ(h.race().abort_lights->text(), "Pause");
    EXPECT_TRUE(info.texts.contains("Paused        "));
    EXPECT_EQ(h.race().RaceFrame->title(), "Session Paused");
    EXPECT_EQ(h.pci()->PowerByte(), 255);  // all lanes cut
    EXPECT_FALSE(h.race().power1->isChecked());
}

// A tap of "P" or a quick right click during the lights, its press and release both
// handled in one of the lights' event pumps (the key is never down when the loop
// looks): the lights of a fresh race are aborted, those of a resumed race pause it,
// before any green light.
TEST_F(RulesHarnessTest, ATapOfPOrAQuickRightClickStopsTheLights)
{
    for (const bool resumed : {false, true})
        for (const bool button : {false, true}) {
            SCOPED_TRACE(std::string(resumed ? "resumed, " : "fresh, ") + (button ? "right click" : "P"));
            RaceHarness h(Options(RaceBoard::Pci, 2));
            h.SetSafetyLimitMs(20000);  // a race that goes green stops there
            RemovePowerAtPause = kTrue;
            RaceLengthLaps = 100;
            if (resumed) {
                h.At(1000, [&] { h.race().RequestPause(); });
                h.Start(0);
                ASSERT_TRUE(h.st().SessionPaused);
            }
            LightsRecorder lights(h);
            lights.ActAt(2000, [&] { button ? h.TapRightButton() : h.TapKey(Qt::Key_P); });
            if (resumed)
                h.Continue();
            else
                h.Start(0);
            EXPECT_FALSE(h.SafetyLimitHit());
            EXPECT_FALSE(Whats(lights.Collect(20000)).contains("L2")) << "a green light";
            EXPECT_EQ(lights.log.images, QList<int>({0, 1, 2, 3}));
            EXPECT_EQ(h.pci()->Lights(), 0);
            if (resumed) {
                EXPECT_EQ(h.race().RaceFrame->title(), "Session Paused");
                EXPECT_TRUE(h.race().Continue->isEnabled());
            } else {
                EXPECT_TRUE(StartAborted);
                EXPECT_TRUE(h.st().SessionAborted);
            }
        }
}

// A tap that the window system hands over only in the pump at the moment of the go
// (the loop was held until then) still stops the lights: the loop takes pending input
// before it turns the green light on.
TEST_F(RulesHarnessTest, ATapWaitingAtTheGoStopsTheLights)
{
    RaceHarness h(Options(RaceBoard::Pci, 2));
    h.SetSafetyLimitMs(20000);
    RaceLengthLaps = 100;
    LightsRecorder lights(h);
    lights.ActAt(4276, [&] { h.TapKey(Qt::Key_P); });
    h.Start(0);
    EXPECT_FALSE(Whats(lights.Collect(20000)).contains("L2")) << "a green light";
    EXPECT_TRUE(StartAborted);
}

TEST_F(RulesHarnessTest, FalseStartWithoutPowerControlAddsLapsAndADeadStartChecksNothing)
{
    for (bool dead : {false, true}) {
        RaceHarness h(Options(RaceBoard::Isa, 2, false));
        FalseStartPenalty = 2;
        FalseStartPenaltyLaps = 2;
        RemovePowerAtStart = dead ? kTrue : kFalse;
        h.isa()->SetThrottle(0, true);
        int16_t owed = 0;
        h.At(0, [&] {
            owed = UncountedCrossings[0];
            ClockRunning = kFalse;
        });
        h.Start(0);
        EXPECT_EQ(owed, dead ? 1 : 3) << dead;
        EXPECT_EQ(FalseStartPending[0] != 0, !dead) << dead;
    }
}

TEST_F(RulesHarnessTest, AFalseStartPostponesAStartDelay)
{
    RaceHarness h(Options(RaceBoard::Isa, 2));
    FalseStartPenalty = 5;
    DriverHandicapRace = kTrue;
    LaneTotalHandicaps = {};
    LaneTotalHandicaps[0] = 10;
    RaceLengthLaps = 100;
    h.isa()->SetThrottle(0, true);
    h.At(0, [&] { h.isa()->SetThrottle(0, false); });
    int before = -1;
    int after = -1;
    h.At(14'900, [&] { before = h.isa()->PowerByte() & 1; });
    h.At(15'200, [&] { after = h.isa()->PowerByte() & 1; });
    h.At(15'500, [&] { ClockRunning = kFalse; });
    h.Start(0);
    EXPECT_EQ(before, 1);  // the 10 s delay counts from the end of the 5 s penalty
    EXPECT_EQ(after, 0);
}

// ---------------------------------------------------------------------------
// Lane power
// ---------------------------------------------------------------------------

TEST_F(RulesHarnessTest, StopOnNextTriggerWaitsForTheCrossing)
{
    RaceHarness h(Options(RaceBoard::Pci, 2));
    StopOnNextTrigger = kTrue;
    RaceLengthLaps = 100;
    TextLog panel(h.race().Picture1);
    h.CarPasses(0, 500);
    h.CarPasses(0, 4000);
    h.At(2000, [&] { h.race().StopGoCutLane(0); });
    h.At(2100, [&] { h.race().StopGoCutLane(0); });  // a second request changes nothing
    bool cutBefore = true;
    h.At(3000, [&] { cutBefore = (h.pci()->PowerByte() & 1) != 0; });
    h.At(4500, [&] { ClockRunning = kFalse; });
    h.Start(0);
    EXPECT_EQ(panel.Count("PENDING"), 1);
    EXPECT_FALSE(cutBefore);
    EXPECT_TRUE(panel.texts.contains("POWER OFF"));
    EXPECT_TRUE(h.st().LanePowerCut[0]);
    EXPECT_FALSE(h.race().power1->isChecked());
}

TEST_F(RulesHarnessTest, TimedStopGoGivesThePowerBackAfterItsTime)
{
    RaceHarness h(Options(RaceBoard::Pci, 2));
    StopGoSeconds = 5;
    RaceLengthLaps = 100;
    h.At(2000, [&] { h.race().StopGoCutLane(0); });
    int at6900 = -1;
    int at7100 = -1;
    h.At(6900, [&] { at6900 = h.pci()->PowerByte() & 1; });
    h.At(7100, [&] { at7100 = h.pci()->PowerByte() & 1; });
    h.At(7500, [&] { ClockRunning = kFalse; });
    h.Start(0);
    EXPECT_EQ(at6900, 1);
    EXPECT_EQ(at7100, 0);  // the first status pass more than 4000 ms after the cut
    EXPECT_TRUE(h.race().power1->isChecked());
    EXPECT_FALSE(h.st().LanePowerCut[0]);
}

TEST_F(RulesHarnessTest, FinishOverrunKeepsTheClockRunningWithAllLanesCut)
{
    RaceHarnessOptions o = Options(RaceBoard::Pci, 1);
    o.clockStepNanos = 250'000;
    RaceHarness h(o);
    RaceByTime = kTrue;
    RaceTimeMinutes = 1;
    RemovePowerAtFinish = kTrue;
    OverrunAtFinishSeconds = 3;
    int at61 = -1;
    bool runningAt62 = false;
    h.At(61'000, [&] { at61 = h.pci()->PowerByte(); });
    h.At(62'000, [&] { runningAt62 = ClockRunning == kTrue; });
    h.SetSafetyLimitMs(120'000);
    h.Start(0);
    EXPECT_EQ(at61, 255);
    EXPECT_TRUE(runningAt62);
    EXPECT_FALSE(h.SafetyLimitHit());
    EXPECT_GE(h.st().StopClockMs, 63'000);
    EXPECT_LT(h.st().StopClockMs, 65'000);
}

TEST_F(RulesHarnessTest, LaneBoxesSetThePowerFromTheirStateAndAllPower)
{
    RaceHarness h(Options(RaceBoard::Pci, 4));
    h.race().allpower->setChecked(true);
    EXPECT_EQ(h.pci()->PowerByte(), 0);
    h.race().Power3->setChecked(false);
    EXPECT_EQ(LanePowerOn[2], kFalse);
    EXPECT_EQ(h.pci()->PowerByte() & 4, 4);
    // A lane cut by a stop-go gets its power text blanked when ticked again.
    h.st().LanePowerCut[2] = kTrue;
    TextLog panel(h.race().Picture1);
    h.race().Power3->setChecked(true);
    EXPECT_EQ(LanePowerOn[2], kTrue);
    EXPECT_FALSE(h.st().LanePowerCut[2]);
    EXPECT_TRUE(h.st().SavedLanePower[2]);
    EXPECT_EQ(panel.texts, QStringList({QString(9, u' ')}));
    h.race().allpower->setChecked(false);
    EXPECT_EQ(h.pci()->PowerByte(), 255);
    EXPECT_FALSE(h.race().power1->isChecked());
    EXPECT_TRUE(h.race().LanePowerBoxOff(0));
    EXPECT_FALSE(h.race().LanePowerBoxOff(9));
}

TEST_F(RulesHarnessTest, LaneLightsTrafficLightAndFlasherWrites)
{
    RaceHarness h(Options(RaceBoard::Pci, 4));
    LeaderBoardMode = 0;
    ClockRunning = kTrue;
    h.race().SetLeaderLane(2);
    EXPECT_EQ(h.pci()->Lamps(), 4);
    EXPECT_EQ(h.pci()->Lights(), 2);
    LeaderBoardMode = 1;
    h.pci()->ClearLog();
    h.race().WriteLaneLights();
    EXPECT_TRUE(h.pci()->Writes().empty());  // traffic lights only: nothing
    h.race().WriteTrafficLight();
    EXPECT_EQ(h.pci()->Lamps(), 0);
    // Flasher, period 200: inverted near 1 ms, plain from 100 ms.
    LeaderBoardMode = 0;
    h.st().FlashPeriodMs = 200;
    FlashingLightsMask = 1;
    QList<int> lamps;
    for (int32_t ms : {1, 5, 100, 105, 201, 300}) {
        RaceClockMs = ms;
        h.pci()->ClearLog();
        h.race().LightFlasher();
        const auto writes = h.pci()->WritesTo(10);
        lamps.append(writes.empty() ? -1 : writes.back().value);
    }
    EXPECT_EQ(lamps, QList<int>({5, -1, 4, -1, 5, 4}));
}

// ---------------------------------------------------------------------------
// Fuel and pit
// ---------------------------------------------------------------------------

class FuelHarnessTest : public RulesHarnessTest {
protected:
    std::unique_ptr<RaceHarness> Make(int scanRate = 0)
    {
        RaceHarnessOptions o = Options(RaceBoard::Pci, 1);
        o.voltageSensing = true;
        auto h = std::make_unique<RaceHarness>(o);
        FuelManagementEnabled = kTrue;
        ThrottleScanRate = static_cast<int16_t>(scanRate);
        VoltageExponent = 1.0;
        FuelBurnRate = 75;
        BurnRateAddition = 0;
        FuelTankSize = 200;
        StartFuelLoad = 200;
        PitSampleMs = 250;
        PitHoldoffMs = 500;
        SessionType = 0;
        h->race().PrepareSessionScreen();
        return h;
    }
    // One step at a clock time with a throttle reading (read twice: the converter
    // answers with the previous conversion).
    static void Step(RaceHarness& h, int32_t ms, int reading)
    {
        h.pci()->SetLaneVoltage(0, static_cast<uint8_t>(reading));
        ReadLaneVoltage(0, 1);
        SetClockMs(ms);
        h.race().FuelAndPitStep(0);
    }
};

TEST_F(FuelHarnessTest, BurnPerSampleAndPitEntry)
{
    auto h = Make();
    Step(*h, 1000, 100);
    EXPECT_NEAR(LaneFuelLevels[0], 200 - 0.735, 0.001);
    EXPECT_NEAR(h->st().FuelUsed[0], 0.735, 0.001);
    // Stopping 300 ms after the crossing is no pit entry; 200 ms is.
    h->st().CrossingStampMs[0] = 2000;
    Step(*h, 2300, 0);
    EXPECT_FALSE(h->st().LaneInPit[0]);
    h->st().CrossingStampMs[0] = 3000;
    h->st().LanePowerCut[0] = kTrue;  // a cut lane stops anywhere
    Step(*h, 3200, 0);
    EXPECT_FALSE(h->st().LaneInPit[0]);
    h->st().LanePowerCut[0] = kFalse;
    Step(*h, 3200, 0);
    EXPECT_TRUE(h->st().LaneInPit[0]);
    Step(*h, 3300, 25);  // 25 keeps it in
    EXPECT_TRUE(h->st().LaneInPit[0]);
    Step(*h, 3400, 26);  // 26 drives off
    EXPECT_FALSE(h->st().LaneInPit[0]);
}

TEST_F(FuelHarnessTest, PitStopCountedPerScanRateAndAFullTankGetsNothing)
{
    for (int rate : {2, 0}) {
        auto h = Make(rate);
        LapCounts[0] = 3;
        LaneFuelLevels[0] = 150;
        h->st().CrossingStampMs[0] = 1000;
        Step(*h, 1100, 0);  // in the pit, refuelling from 1600
        ASSERT_TRUE(h->st().LaneInPit[0]);
        Step(*h, 1500, 0);
        EXPECT_EQ(LaneFuelLevels[0], 150) << rate;  // hold-off
        Step(*h, 1700, 0);
        EXPECT_EQ(LanePitStops[0], rate == 2 ? 0 : 1) << rate;
        Step(*h, 1710, 0);
        EXPECT_EQ(LanePitStops[0], 1) << rate;
        Step(*h, 1720, 0);
        EXPECT_EQ(LanePitStops[0], 1) << rate;  // counted once
        EXPECT_GT(LaneFuelLevels[0], 150) << rate;
    }
    auto h = Make(0);
    LapCounts[0] = 3;
    h->st().CrossingStampMs[0] = 1000;
    Step(*h, 1100, 0);
    Step(*h, 1700, 0);
    Step(*h, 1800, 0);
    EXPECT_EQ(LaneFuelLevels[0], 200);
    EXPECT_EQ(LanePitStops[0], 0);
}

TEST_F(RulesHarnessTest, TheSamplerBurnsFuelTenTimesASecondDuringARun)
{
    RaceHarnessOptions o = Options(RaceBoard::Pci, 2);
    o.voltageSensing = true;
    RaceHarness h(o);
    FuelManagementEnabled = kTrue;
    ThrottleScanRate = 0;
    VoltageExponent = 1.0;
    FuelBurnRate = 75;
    BurnRateAddition = 0;
    FuelTankSize = 200;
    StartFuelLoad = 200;
    RaceLengthLaps = 100;
    h.pci()->SetLaneVoltage(0, 100);
    h.pci()->SetLaneVoltage(1, 100);
    h.At(10'000, [] { ClockRunning = kFalse; });
    h.Start(0);
    ASSERT_TRUE(h.st().FuelEnabled);
    // 0.735 a sample, one sample of each lane per 100 ms.
    for (int lane : {0, 1}) {
        EXPECT_NEAR(h.st().FuelUsed[lane], 73.5, 0.74) << lane;
        EXPECT_NEAR(LaneFuelLevels[lane], 200 - h.st().FuelUsed[lane], 1e-9) << lane;
    }
}

// ---------------------------------------------------------------------------
// Sound cues
// ---------------------------------------------------------------------------

TEST_F(RulesHarnessTest, SilentAndBeepModesTouchNoPlayer)
{
    RaceHarness h(Options(RaceBoard::Pci, 1));
    for (int mode : {0, 3}) {
        SoundMode = static_cast<int16_t>(mode);
        for (int code = 0; code <= 3; ++code)
            h.race().PlayEventSound(code);
        h.race().PrepareLastLapSound();
        EXPECT_TRUE(h.sounds.log.isEmpty()) << mode;
    }
}

TEST_F(RulesHarnessTest, QueuedCueWaitsForAQuietMoment)
{
    RaceHarness h(Options(RaceBoard::Pci, 2));
    SoundMode = 1;
    SessionType = 0;
    h.race().PrepareSessionScreen();
    h.race().PrepareLastLapSound();
    EXPECT_EQ(h.sounds.log,
              QStringList({"stop", "close", "file:" + AppFolder + "bell1.wav", "open"}));
    h.race().PlayEventSound(1);
    EXPECT_TRUE(h.st().SoundCueQueued);
    RacePositions = {1, 0};  // lane 2 has no place: it never holds the cue back
    LastCrossingTimes = {10.0, 0};
    BestLapTimes = {4.0, 1000.0};
    // Due at 14.0 s: quiet until 13.75 s; the car is late and crosses at 14.1 s.
    for (int32_t ms : {13'759, 13'768, 14'099}) {
        RaceClockMs = ms;
        h.race().PlayQueuedCue();
    }
    EXPECT_TRUE(h.st().SoundCueQueued);
    EXPECT_TRUE(h.sounds.Played().isEmpty());
    LastCrossingTimes[0] = 14.1;
    RaceClockMs = 14'108;  // only at clock readings ending in 9
    h.race().PlayQueuedCue();
    EXPECT_TRUE(h.st().SoundCueQueued);
    RaceClockMs = 14'109;
    h.race().PlayQueuedCue();
    EXPECT_FALSE(h.st().SoundCueQueued);
    EXPECT_EQ(h.sounds.Played(), QStringList({AppFolder + "bell1.wav"}));
}

TEST_F(RulesHarnessTest, FreePracticePreparesNothingAndACueBeforeThePreparationPreparesIt)
{
    RaceHarness h(Options(RaceBoard::Pci, 1));
    SoundMode = 2;
    SessionType = 2;
    h.race().PrepareLastLapSound();
    EXPECT_TRUE(h.sounds.log.isEmpty());
    SessionType = 0;
    RaceByTime = kFalse;
    h.st().LastLapSoundPending = kTrue;
    h.race().PlayEventSound(1);
    EXPECT_EQ(h.sounds.fileName, AppFolder + "m_last.wav");
    EXPECT_FALSE(h.st().LastLapSoundPending);
}

TEST_F(RulesHarnessTest, TimedPracticeStartsAfterItsCommentaryWait)
{
    RaceHarness h(Options(RaceBoard::Pci, 1));
    SoundMode = 2;
    h.At(0, [] { ClockRunning = kFalse; });
    QElapsedTimer waited;
    waited.start();
    h.Start(1);
    EXPECT_GE(waited.elapsed(), 2400);  // the 2500 ms one-shot wait on Timer2
    EXPECT_TRUE(h.st().Timer2Fired);
    EXPECT_EQ(BaseNames(h.sounds.Played()), QStringList({"g_start.wav"}));
}

// ---------------------------------------------------------------------------
// Homing
// ---------------------------------------------------------------------------

class HomingBoardTest : public ::testing::TestWithParam<RaceBoard> {};

TEST_P(HomingBoardTest, HomingCutsEveryLaneWhoseCarIsOnItsSensor)
{
    RaceHarness h(Options(GetParam(), 4));
    for (int lane = 0; lane < 4; ++lane)
        h.lanes().SetCarOnSensor(lane, true);
    h.race().Homebox_Click();
    const int power = h.pci()   ? h.pci()->PowerByte()
                      : h.isa() ? h.isa()->PowerByte()
                                : h.usb()->PowerByte();
    EXPECT_EQ(power & 15, 15);
    for (int lane = 1; lane <= 4; ++lane)
        EXPECT_FALSE(h.race().PowerBoxOf(lane)->isChecked()) << lane;
    EXPECT_TRUE(h.race().Homebox->isEnabled());
    EXPECT_TRUE(h.race().RaceFrame->isHidden());
    EXPECT_FALSE(h.race().racecontrol->isHidden());
}

INSTANTIATE_TEST_SUITE_P(Boards, HomingBoardTest,
                         ::testing::Values(RaceBoard::Pci, RaceBoard::Isa, RaceBoard::Usb));

TEST_F(RulesHarnessTest, HomingEndedByAWithTwoOfFourHome)
{
    for (bool allTicked : {true, false}) {
        RaceHarness h(Options(RaceBoard::Pci, 4));
        h.race().allpower->setChecked(allTicked);
        h.lanes().SetCarOnSensor(0, true);
        h.lanes().SetCarOnSensor(1, true);
        SetKeyDownForTest(Qt::Key_A, true);
        h.race().Homebox_Click();
        SetKeyDownForTest(Qt::Key_A, false);
        EXPECT_EQ(h.pci()->PowerByte() & 15, allTicked ? 15 : 3) << allTicked;
        EXPECT_FALSE(h.race().allpower->isChecked());
    }
}

// A tap of "A" or a quick right click while the loop homes the cars, its press and
// release both handled in one event pump, ends the homing as a held key does.
TEST_F(RulesHarnessTest, HomingEndedByATapOfAOrAQuickRightClick)
{
    for (const bool button : {false, true}) {
        SCOPED_TRACE(button ? "right click" : "A");
        RaceHarness h(Options(RaceBoard::Pci, 4));
        h.race().allpower->setChecked(false);
        h.lanes().SetCarOnSensor(0, true);
        // In the loop's event pumps: the tap once the loop swallows input; a loop still
        // homing long after it is ended by the cars, so the test never hangs.
        int pumps = 0;
        bool endedByCars = false;
        QTimer pump;
        pump.setInterval(0);
        QObject::connect(&pump, &QTimer::timeout, [&] {
            if (!SwallowingInput())
                return;
            if (++pumps == 1)
                button ? h.TapRightButton() : h.TapKey(Qt::Key_A);
            if (pumps == 1000 && !endedByCars) {
                endedByCars = true;
                for (int lane = 0; lane < 4; ++lane)
                    h.lanes().SetCarOnSensor(lane, true);
            }
        });
        pump.start();
        h.race().Homebox_Click();
        EXPECT_GE(pumps, 1);
        EXPECT_FALSE(endedByCars);
        EXPECT_EQ(h.pci()->PowerByte() & 15, 1);
    }
}

TEST_F(RulesHarnessTest, HomingSuspendsAndResumesTheCountdown)
{
    RaceHarness h(Options(RaceBoard::Pci, 1));
    h.lanes().SetCarOnSensor(0, true);
    h.st().CountdownSeconds = 17;
    h.race().Timer4->start();
    TextLog info(h.race().Picture2);
    h.race().RaceFrame->setTitle("Next Heat");
    h.race().RaceFrame->show();
    h.race().Homebox_Click();
    EXPECT_EQ(info.texts.first(), "Paused");
    EXPECT_TRUE(info.texts.contains(QString(13, u' ') + "17"));
    EXPECT_TRUE(h.race().Timer4->isActive());
    EXPECT_EQ(h.race().RaceFrame->title(), "Next Heat");
    EXPECT_FALSE(h.race().RaceFrame->isHidden());
    h.race().Timer4->stop();
}

}  // namespace
