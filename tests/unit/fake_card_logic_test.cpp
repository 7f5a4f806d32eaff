// The fake PCI card's logic, driven by a test clock: what the program's lane test,
// channel resets and light writes meet on the card of the end-to-end tests.
#include "fake_pci_card/card_logic.h"
#include "track/lane_count.h"

#include <gtest/gtest.h>

namespace {

constexpr int64_t kMs = 1'000'000;

struct Card {
    QStringList log;
    CardLogic logic;
    explicit Card(int lanes, const QString& plans = {}, int64_t dwellMs = 30)
        : logic(lanes, Parse(plans), dwellMs,
                [this](int64_t at, const QString& line) {
                    log << QString::number(at / kMs) + " " + line;
                })
    {
    }
    static CardPlans Parse(const QString& text)
    {
        CardPlans plans;
        QString error;
        EXPECT_TRUE(ParseCardPlans(text, plans, error)) << error.toStdString();
        return plans;
    }
    // The program's lane test: 1 to every channel, read; 0 to every channel, read.
    int LaneTest(int64_t at)
    {
        for (int c = 0; c < 8; ++c)
            logic.Write(c, 1, at);
        const int driven = logic.Read(0, at) ^ 0xFF;
        for (int c = 0; c < 8; ++c)
            logic.Write(c, 0, at);
        const int released = logic.Read(0, at) ^ 0xFF;
        return LanesFollowingTest(driven, released, 8);
    }
};

TEST(FakeCardLogic, LaneTestFindsTheConfiguredLanes)
{
    for (int lanes = 1; lanes <= 8; ++lanes) {
        Card card(lanes);
        EXPECT_EQ(card.LaneTest(0), lanes);
    }
}

TEST(FakeCardLogic, CrossingLatchesUntilClearedAndHoldsWhileTheCarIsOn)
{
    // Lane 3's car on the sensor from 1000 to 1030 ms after the green light at 100 ms.
    Card card(4, "3 1000");
    card.logic.Write(9, 2, 100 * kMs);
    EXPECT_EQ(card.logic.Read(0, 1099 * kMs), 0);
    EXPECT_EQ(card.logic.Read(0, 1100 * kMs), 0b100);
    card.logic.Write(2, 0, 1110 * kMs); // a reset while the car is on clears nothing
    EXPECT_EQ(card.logic.Read(0, 1200 * kMs), 0b100) << "latched after the car left";
    card.logic.Write(1, 0, 1210 * kMs); // another lane's reset
    EXPECT_EQ(card.logic.Read(0, 1220 * kMs), 0b100);
    card.logic.Write(2, 0, 1230 * kMs);
    EXPECT_EQ(card.logic.Read(0, 1240 * kMs), 0);

    // A crossing that came and went between two reads is latched all the same.
    Card quick(2, "1 500 40.5");
    quick.logic.Write(9, 2, 0);
    quick.logic.Write(0, 0, 400 * kMs);
    EXPECT_EQ(quick.logic.Read(0, 5000 * kMs), 1);
}

TEST(FakeCardLogic, AResetServedLateKeepsACrossingThatCameWhileItWaited)
{
    // Lane 1's car crosses at 1000, 1600 and 6000 ms after the green light. The
    // program reads the first crossing, reads the lane clear of its car at 1100 ms and
    // resets the channel; the card's process is held and serves the reset at `served`.
    // (After seconds without an access the program was idle: the reset is taken when
    // served.)
    struct Case {
        int64_t served;
        uint8_t readAfter;
    } cases[] = {
        {1101 * kMs, 0},  // served at once: the latch cleared
        {1300 * kMs, 0},  // late, with no crossing meanwhile: cleared all the same
        {1700 * kMs, 1},  // the second crossing came and went while the reset waited
        {7000 * kMs, 0},  // idle, not held: the crossings before are cleared
    };
    for (const Case& c : cases) {
        Card card(2, "1 1000 600,4400");
        card.logic.Write(9, 2, 0);
        EXPECT_EQ(card.logic.Read(0, 1000 * kMs), 1);
        EXPECT_EQ(card.logic.Read(0, 1100 * kMs), 1);
        card.logic.Write(0, 0, TakenAt(c.served, 1100 * kMs));
        EXPECT_EQ(card.logic.Read(0, c.served + kMs), c.readAfter) << c.served / kMs;
    }
}

TEST(FakeCardLogic, EachGreenLightPlaysItsPlanAndAPauseGoesOn)
{
    Card card(2, "1 1000 2000\n2 1100\ngreen 2\n2 500\n");
    card.logic.Write(9, 1, 0);
    card.logic.Write(9, 2, 10 * kMs);
    EXPECT_EQ(card.logic.Greens(), 1);
    // Red and green again while lane 1's lap is still due: the same plan goes on.
    card.logic.Write(9, 1, 2000 * kMs);
    card.logic.Write(9, 2, 2500 * kMs);
    EXPECT_EQ(card.logic.Greens(), 1);
    EXPECT_EQ(card.logic.Read(0, 3010 * kMs), 0b11); // lap at 3010, lane 2's start latched
    card.logic.Write(0, 0, 3100 * kMs);
    card.logic.Write(1, 0, 3100 * kMs);
    // The next race: the plan of the second green light.
    card.logic.Write(9, 1, 4000 * kMs);
    card.logic.Write(9, 2, 5000 * kMs);
    EXPECT_EQ(card.logic.Greens(), 2);
    EXPECT_EQ(card.logic.Read(0, 5499 * kMs), 0);
    EXPECT_EQ(card.logic.Read(0, 5500 * kMs), 0b10);
    card.logic.Write(1, 0, 5600 * kMs);
    EXPECT_TRUE(card.log.contains("10 plan lane 1: 1000.000 3000.000")) << card.log.join('\n').toStdString();
    EXPECT_TRUE(card.log.contains("5000 plan lane 2: 500.000"));
    EXPECT_TRUE(card.log.contains("5000 green 2"));
    // Lane 1's latch was never cleared since its start crossing.
    EXPECT_TRUE(card.log.contains("3010 seen lane 1 crossing 1 between -3000.000 +90.000 on a set latch"));
    EXPECT_TRUE(card.log.contains("5500 seen lane 2 crossing 0 between -1.000 +100.000"));
}

TEST(FakeCardLogic, AFirstReadIsLoggedWithTheReadBeforeAndTheAccessAfterIt)
{
    // Lane 1 crosses 1000 ms after the green light; reads at 999.5 ms, at 1000.25 ms
    // (the first to see it) and a write at 1000.75 ms.
    Card card(1, "1 1000");
    card.logic.Write(9, 2, 0);
    card.logic.Read(0, 999'500'000);
    EXPECT_EQ(card.logic.Read(0, 1'000'250'000), 1);
    EXPECT_FALSE(card.log.join('\n').contains("seen")) << "logged before the access after it";
    card.logic.Write(0, 0, 1'000'750'000);
    EXPECT_EQ(card.log.last(), "1000 seen lane 1 crossing 0 between -0.750 +0.500");
    // A first read with none before it since the green light counts from the green light.
    Card first(1, "1 20");
    first.logic.Write(9, 2, 5 * kMs);
    first.logic.Read(0, 30 * kMs);
    first.logic.Read(9, 31 * kMs);
    EXPECT_EQ(first.log.last(), "30 seen lane 1 crossing 0 between -25.000 +1.000");
}

TEST(FakeCardLogic, AHeldReadAndACrossingOnASetLatchAreLogged)
{
    // Lane 1 crosses at 1000 ms and 1500 ms; the read at 1200 ms is held 3 s (only in
    // the race of the second green light); the latch still holds the first crossing
    // when the second comes.
    Card card(1, "1 1000 500\ngreen 2\n1 1000 500\nhold 1200 3000");
    card.logic.Write(9, 2, 0);
    card.logic.Read(0, 1200 * kMs);
    EXPECT_EQ(card.logic.TakeHold(1200 * kMs), 0) << "a hold of another race";
    card.logic.Write(9, 1, 2000 * kMs);
    card.logic.Write(9, 2, 3000 * kMs);
    EXPECT_EQ(card.logic.Read(0, 4100 * kMs), 1);
    EXPECT_EQ(card.logic.TakeHold(4100 * kMs), 0) << "only a read at or after 1200 ms from the green light";
    EXPECT_EQ(card.logic.Read(0, 4200 * kMs), 1);
    EXPECT_EQ(card.logic.TakeHold(4200 * kMs), 3000 * kMs);
    EXPECT_EQ(card.logic.TakeHold(4200 * kMs), 0) << "held once";
    EXPECT_EQ(card.logic.Read(0, 7200 * kMs), 1);
    card.logic.Write(0, 0, 7300 * kMs);
    EXPECT_TRUE(card.log.contains("4200 hold 3000.000 ms: the read at 1200.000 ms from the green light answered then"))
        << card.log.join('\n').toStdString();
    EXPECT_TRUE(card.log.contains("4100 seen lane 1 crossing 0 between -1100.000 +100.000"));
    EXPECT_TRUE(card.log.contains("7200 seen lane 1 crossing 1 between -3000.000 +100.000 on a set latch"));
    CardPlans plans;
    QString error;
    EXPECT_FALSE(ParseCardPlans("hold 1200", plans, error));
    // A crossing wiped by a clear before any read saw it is lost too.
    Card wiped(1, "1 1000 500");
    wiped.logic.Write(9, 2, 0);
    EXPECT_EQ(wiped.logic.Read(0, 1100 * kMs), 1);
    wiped.logic.Write(0, 0, 1200 * kMs);
    wiped.logic.Write(0, 0, 1600 * kMs);  // the crossing at 1500 ms, never read
    EXPECT_EQ(wiped.logic.Read(0, 1700 * kMs), 0);
    wiped.logic.Write(9, 1, 1800 * kMs);
    EXPECT_TRUE(wiped.log.contains("1700 seen lane 1 crossing 1 between -600.000 +100.000 on a set latch"))
        << wiped.log.join('\n').toStdString();
}

TEST(FakeCardLogic, AGreenLightIsLoggedWithTheAccessAfterIt)
{
    // The program reads its clock for the race's zero after its write of the green
    // light returns and before its next access: the log bounds that reading.
    Card card(1, "1 1000");
    card.logic.Write(9, 2, 100 * kMs);
    EXPECT_FALSE(card.log.join('\n').contains("next access")) << "logged before the access after it";
    card.logic.Read(0, int64_t(102.5 * kMs));
    card.logic.Write(0, 0, 103 * kMs);
    EXPECT_TRUE(card.log.contains("100 green 1: next access +2.500")) << card.log.join('\n').toStdString();
    EXPECT_EQ(card.log.filter("next access").size(), 1);
    // The FUSE card: a channel write served late takes effect when the program asked for
    // it (TakenAt), but the access is logged when served, the bound of the program's
    // clock readings before it.
    Card late(1, "1 1000");
    late.logic.Write(9, 2, 0);
    late.logic.Access(5 * kMs);
    late.logic.Write(0, 0, TakenAt(5 * kMs, 0));
    EXPECT_TRUE(late.log.contains("0 green 1: next access +5.000")) << late.log.join('\n').toStdString();
    // The line that ties a log's zero to CLOCK_MONOTONIC, in ms to the microsecond.
    EXPECT_EQ(MonotonicZeroLine(12'345'678'901'234), "monotonic 12345678.901");
    EXPECT_EQ(MonotonicZeroLine(5'000'042'000), "monotonic 5000.042");
}

TEST(FakeCardLogic, ADetectionDropsTheRaceGoingOn)
{
    // A program killed during a race and started again: its register test (both
    // lights on) ends the old race, so its next green light plays the next plan.
    Card card(1, "1 1000 2000,2000\ngreen 2\n1 500\n");
    card.logic.Write(9, 2, 0);
    card.logic.Write(9, 3, 1500 * kMs);
    card.logic.Write(9, 0, 1500 * kMs);
    EXPECT_EQ(card.logic.Read(0, 3000 * kMs), 0) << "the old race's crossing at 3000 ms came";
    card.logic.Write(9, 2, 3000 * kMs);
    EXPECT_EQ(card.logic.Greens(), 2);
    EXPECT_EQ(card.logic.Read(0, 3499 * kMs), 0);
    EXPECT_EQ(card.logic.Read(0, 3500 * kMs), 1);
}

TEST(FakeCardLogic, ControlRegistersAreStoredAndEachChangeLogged)
{
    Card card(1);
    card.logic.Write(11, 255, 5 * kMs);
    card.logic.Write(11, 255, 6 * kMs);
    card.logic.Write(10, 31, 7 * kMs);
    card.logic.Write(9, 3, 8 * kMs);
    EXPECT_EQ(card.logic.Read(11, 9 * kMs), 255);
    EXPECT_EQ(card.logic.Read(9, 9 * kMs), 3);
    EXPECT_EQ(card.log, (QStringList{"5 relays 255", "7 lamps 31", "8 lights 3"}));
}

TEST(FakeCardLogic, BadPlanLinesAreRefusedWithTheirLine)
{
    for (const char* text : {"9 100 1000", "1 -5", "1 1,5", "1 100 1e3", "1 0x10", "1 100 1000,0", "green x", "1"}) {
        CardPlans plans;
        QString error;
        EXPECT_FALSE(ParseCardPlans(QString("# lanes\n") + text, plans, error)) << text;
        EXPECT_TRUE(error.startsWith("plan line 2:")) << error.toStdString();
    }
}

}  // namespace
