// The results the race window shows when a heat finishes: the winner's column in
// the overlay on the live screen before Exit, and the league points row after it,
// on the normal and the big screen, on a simulated PCI card with four lanes.
#include "core/shared.h"
#include "platform/grid.h"
#include "race/engine/race_engine_state.h"
#include "race/engine/race_rules.h"
#include "race/screen/screen_rules.h"
#include "platform/picture_panel.h"
#include "sequences/sequence_model.h"
#include "support/race_harness.h"
#include "support/modal_script.h"
#include "support/sequence_fixture.h"
#include "setup/onsetup.h"
#include "ui/ui_test.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

class RaceResultsScreenTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void winnersRelativePlaceBeforeExit();
    void bigScreenPointsRowIsEveryLanesAfterEachSession();
    void sequenceSummaryCountsOnlyTimedLaps();
    void lapsToFinishShowsOnlyTheLiveCount();
    void lapsCompleteReadsZeroAfterEveryReset();
};

namespace {

RaceHarnessOptions FourLanes()
{
    RaceHarnessOptions o;
    o.lanes = 4;
    return o;
}

// A three-lap race: each lane's car crosses first at 1000 + 100 x lane ms, then once a
// lap at its own lap time, four crossings in all (every lane finishes on the leader's
// lap, at its third lap).
void ScriptHeat(RaceHarness& h, const std::array<int, 4>& lapMs)
{
    RaceLengthLaps = 3;
    for (int lane = 0; lane < 4; ++lane)
        for (int k = 0; k < 4; ++k)
            h.CarPasses(lane, 1000 + lane * 100 + int64_t(k) * lapMs[lane]);
    h.SetSafetyLimitMs(60'000);
}

QStringList Row(Grid* grid, int row, int columns)
{
    QStringList texts;
    for (int c = 0; c < columns; ++c)
        texts << grid->TextMatrix(row, c);
    return texts;
}

// A sequence of four entrants on four lanes, accepted in the race window: heat 1 on
// the lanes (Ann, Bob, Cat, Dan), Run enabled.
void ReadyFourEntrants(Race& r)
{
    QVERIFY(ReadySequenceInRaceWindow(r, 4, 4));
}

void ReleaseCars(RaceHarness& h)
{
    for (int lane = 0; lane < 4; ++lane)
        h.lanes().SetCarOnSensor(lane, false);
}

}  // namespace

void RaceResultsScreenTest::init()
{
    SequencePending = kFalse;
    ShowLapsAndPosition = kFalse;
    BigScreen = kFalse;
    IdleBetweenHeatsSeconds = 0;
    StoreWarnings = kFalse;
    BestDriverBasis = 0;
}

void RaceResultsScreenTest::cleanup()
{
    init();
}

void RaceResultsScreenTest::winnersRelativePlaceBeforeExit()
{
    RaceHarness h(FourLanes());
    Race& r = h.race();
    r.show();
    QVERIFY(QTest::qWaitForWindowExposed(&r));
    ShowLapsAndPosition = kTrue;
    ReadyFourEntrants(r);
    // Every heat finishes lane 3, 1, 4, 2: with equal laps carried, the places by
    // distance follow the crossings.
    for (int heat = 1; heat <= 3; ++heat) {
        ScriptHeat(h, {4100, 4300, 4000, 4200});
        r.runbox_Click();  // heat 1 runs at once; later heats store the last one first
        if (heat > 1)
            h.Continue();
        QVERIFY(!h.SafetyLimitHit());
        QCOMPARE(r.RaceFrame->title(), QString("Session Completed"));
        QCOMPARE(r.st.LeaderLane, int16_t(2));
        // The live screen: the row reads relative places; the winner's overlay too.
        QCOMPARE(r.timebest->text(), QString("Relative Position"));
        QCOMPARE(Row(r.disp_box, 8, 4), (QStringList{"2", "4", "1", "3"}));
        QVERIFY(r.dummy->isVisible());
        QCOMPARE(r.dummy->TextMatrix(7, 0), QString("1"));
        // After Exit the row reads the overall places, and the overlay the winner's.
        r.frame_exit_Click();
        QCOMPARE(r.timebest->text(), QString("Overall Position"));
        QCOMPARE(r.dummy->TextMatrix(7, 0), r.disp_box->TextMatrix(8, 2));
        QCOMPARE(r.dummy->TextMatrix(7, 0), QString::number(LaneOverallPositions[2]));
        ReleaseCars(h);
    }
}

void RaceResultsScreenTest::bigScreenPointsRowIsEveryLanesAfterEachSession()
{
    RaceHarness h(FourLanes());
    Race& r = h.race();
    BigScreen = kTrue;
    r.show();
    QVERIFY(QTest::qWaitForWindowExposed(&r));
    // Places 1 to 4 score 8, 7, 6 and 5; no bonus.
    struct Session {
        const char* name;
        std::array<int, 4> lapMs;
        int pauseAtMs;  // 0: run to the finish and Exit; else pause there and Abort
        QStringList places;
        QStringList points;
    };
    const Session sessions[] = {
        {"first race", {4100, 4300, 4000, 4200}, 0,
         {" Second", " Fourth", " FIRST", " Third"}, {"7", "5", "8", "6"}},
        {"second race, another order", {4000, 4200, 4300, 4100}, 0,
         {" FIRST", " Third", " Fourth", " Second"}, {"8", "6", "5", "7"}},
        {"paused and aborted", {4350, 4000, 4200, 4100}, 9900,
         {" Fourth", " FIRST", " Third", " Second"}, {"5", "8", "6", "7"}},
    };
    for (const Session& s : sessions) {
        ScriptHeat(h, s.lapMs);
        if (s.pauseAtMs > 0)
            h.At(s.pauseAtMs, [&h] { h.race().RequestPause(); });
        h.Start(0);
        QVERIFY2(!h.SafetyLimitHit(), s.name);
        if (s.pauseAtMs > 0) {
            QCOMPARE(r.RaceFrame->title(), QString("Session Paused"));
            r.Frame_Abort_Click();
        } else {
            QCOMPARE(r.RaceFrame->title(), QString("Session Completed"));
            r.frame_exit_Click();
        }
        QVERIFY2(Row(r.disp_box, 2, 4) == s.places, s.name);
        QVERIFY2(Row(r.disp_box, 14, 4) == s.points,
                 qPrintable(QString(s.name) + ": " + Row(r.disp_box, 14, 4).join('/')));
        ReleaseCars(h);
    }
}

void RaceResultsScreenTest::sequenceSummaryCountsOnlyTimedLaps()
{
    struct Basis {
        int16_t basis;
        const char* caption;  // after the heat with laps
    };
    // Lanes 1 and 2 lap (Ann in 4.1 s, Bob in 4.3 s) until the pause at 10 s; the
    // average is the time to the last crossing over the laps.
    const Basis bases[] = {
        {0, "Fastest Driver in this Sequence =   Ann       Best Lap Time =   4.100 secs"},
        {1, "Fastest Driver in this Sequence =   Ann   Best Average Time =   4.600 secs"},
    };
    for (const Basis& b : bases) {
        RaceHarness h(FourLanes());
        Race& r = h.race();
        BestDriverBasis = b.basis;
        ReadyFourEntrants(r);
        const QString before = r.windowTitle();
        // Heat 1 paused before any lap and aborted: nobody has a time yet.
        RaceLengthLaps = 10;
        h.At(500, [&h] { h.race().RequestPause(); });
        h.SetSafetyLimitMs(60'000);
        r.runbox_Click();
        QCOMPARE(r.RaceFrame->title(), QString("Session Paused"));
        r.Frame_Abort_Click();
        QCOMPARE(r.windowTitle(), before);
        // Rerun with laps on lanes 1 and 2 only, paused and aborted: lanes 3 and 4 have
        // no lap and no time.
        for (int k = 0; k < 3; ++k) {
            h.CarPasses(0, 1000 + k * 4100);
            h.CarPasses(1, 1100 + k * 4300);
        }
        h.At(10'000, [&h] { h.race().RequestPause(); });
        r.rerunbox_Click();
        QCOMPARE(r.RaceFrame->title(), QString("Session Paused"));
        QCOMPARE(LapCounts[0], 2.0);
        QCOMPARE(LapCounts[2], 0.0);
        r.Frame_Abort_Click();
        QCOMPARE(r.windowTitle(), QString(b.caption));
    }
}

void RaceResultsScreenTest::lapsToFinishShowsOnlyTheLiveCount()
{
    RaceHarness h(FourLanes());
    Race& r = h.race();
    r.show();
    QVERIFY(QTest::qWaitForWindowExposed(&r));
    // What row 3 of the information panel shows: its texts laid one over the other,
    // character by character (the panel's font has one width for every character).
    QMap<int, QString> shown;  // x -> characters
    r.Picture2->SetTextRecorder([&shown](const PanelText& t) {
        if (t.y != InfoLineY(3))
            return;
        QString& line = shown[t.x];
        if (line.size() < t.text.size())
            line = line.leftJustified(t.text.size(), ' ');
        line.replace(0, t.text.size(), t.text);
    });
    // Two races from the Race button: three laps, lane 3 leading.
    for (int race = 1; race <= 2; ++race) {
        ScriptHeat(h, {4100, 4300, 4000, 4200});
        r.racebox_Click();
        QVERIFY(!h.SafetyLimitHit());
        QCOMPARE(LapsToFinish, 0);
        const int x = r.st.InfoValueX;
        QCOMPARE(shown.keys(), QList<int>{x});
        QCOMPARE(shown[x].trimmed(), QString("0"));
        r.frame_exit_Click();
        ReleaseCars(h);
    }
}

void RaceResultsScreenTest::lapsCompleteReadsZeroAfterEveryReset()
{
    RaceHarness h(FourLanes());
    Race& r = h.race();
    r.show();
    QVERIFY(QTest::qWaitForWindowExposed(&r));
    // "Laps Complete" as the panel shows it: the value column of row 2, grid and
    // drawn texts together.
    const auto lapsComplete = [&r] {
        QCoreApplication::processEvents();
        const QRect cell = r.Racegrid->CellRect(2, 1);
        return r.Picture2->grab(QRect(r.Racegrid->viewport()->mapTo(r.Picture2, cell.topLeft()),
                                      cell.size()))
            .toImage();
    };
    const QImage zero = lapsComplete();

    // A three-lap race, then Setup and OK.
    ScriptHeat(h, {4100, 4300, 4000, 4200});
    r.racebox_Click();
    QVERIFY(!h.SafetyLimitHit());
    QCOMPARE(LeaderLapCount, 3);
    QVERIFY(lapsComplete() != zero);
    r.frame_exit_Click();
    ReleaseCars(h);
    const auto setupOk = [&r] {
        ModalScript script;
        script.Then<ONSETUP>([](ONSETUP* w) { w->Exitbox->click(); });
        script.Start();
        r.setupbox_Click();
        QVERIFY(script.Done());
    };
    setupOk();
    QVERIFY2(lapsComplete() == zero, "after Setup, OK");

    // A heat of a sequence, then Leave (the heat's figures stay), Setup and OK.
    ReadyFourEntrants(r);
    ScriptHeat(h, {4100, 4300, 4000, 4200});
    r.runbox_Click();
    QVERIFY(!h.SafetyLimitHit());
    QVERIFY(lapsComplete() != zero);
    r.frame_exit_Click();
    ReleaseCars(h);
    h.messages.defaultAnswer = MsgResult::Yes;
    r.leavebox_Click();
    setupOk();
    QVERIFY2(lapsComplete() == zero, "after Leave, Setup, OK");
}

KESTRUN_UI_TEST(RaceResultsScreenTest)
#include "race_results_screen_test.moc"
