// The race screen's rules that need no window: screen classes, units, captions and
// fixed-width texts.
#include "core/shared.h"
#include "race/screen/screen_rules.h"

#include <gtest/gtest.h>

namespace {
struct ClassCase {
    Flag f1024, f1152, f1280, f1440;
    ScreenClass expected;
};

TEST(RaceScreenRules, ScreenClassTestsThe1280FlagFirst)
{
    // In the last row the 1440 flag is set without the 1280 flag. The 1440 flag alone does not
    // raise the class, so the result falls to the widest other flag that is set, 1152.
    const ClassCase cases[] = {
        {kFalse, kFalse, kFalse, kFalse, ScreenClass::Normal},
        {kTrue, kFalse, kFalse, kFalse, ScreenClass::C1024},
        {kTrue, kTrue, kFalse, kFalse, ScreenClass::C1152},
        {kTrue, kTrue, kTrue, kFalse, ScreenClass::C1280},
        {kTrue, kTrue, kFalse, kTrue, ScreenClass::C1152},  // 1440 and more
    };
    for (const ClassCase& c : cases) {
        // RaceScreenClass takes no arguments and reads these shared flags, so each case must set
        // all four or it would inherit values from the case before.
        ScreenAtLeast1024 = c.f1024;
        ScreenAtLeast1152 = c.f1152;
        ScreenAtLeast1280 = c.f1280;
        ScreenAtLeast1440 = c.f1440;
        EXPECT_EQ(RaceScreenClass(), c.expected);
    }
    // Clears the shared flags so that tests running later do not see the last case's screen.
    ScreenAtLeast1024 = ScreenAtLeast1152 = ScreenAtLeast1280 = ScreenAtLeast1440 = kFalse;
}

TEST(RaceScreenRules, UnitsOfA303TrackAtScale32)
{
    struct Case {
        // With scale set, the lap length is used as it stands, in miles or kilometres. Without it,
        // the length is divided by 32 and the factor is converted to yards (x 1760) or metres (x
        // 1000).
        bool metric, scale;
        // The expected values repeat the factor 1.6087 used for kilometres. EXPECT_DOUBLE_EQ
        // allows only a few units of rounding, so a more exact conversion factor would fail here.
        double factor, speedLength;
        const char* unit;
    };
    const Case cases[] = {
        {false, true, 303.0, 303.0, "MPH"},
        {false, false, 303.0 * 1760 / 32, 303.0 / 32, "MPH"},
        {true, false, 303 * 1.6087 * 1000 / 32, 303 * 1.6087 / 32, "KPH"},
        {true, true, 303 * 1.6087, 303 * 1.6087, "KPH"},
    };
    for (const Case& c : cases) {
        const LaneUnits u = ComputeLaneUnits(303, 32, c.metric, c.scale);
        EXPECT_DOUBLE_EQ(u.lapLengthFactor, c.factor);
        EXPECT_DOUBLE_EQ(u.speedLapLength, c.speedLength);
        EXPECT_EQ(u.speedUnit, QString(c.unit));
    }
    // 0.303 miles, 16.665 yards, 15.232 metres a lap.
    EXPECT_NEAR(ComputeLaneUnits(303, 32, false, false).lapLengthFactor / 1000, 16.665, 0.0005);
    EXPECT_NEAR(ComputeLaneUnits(303, 32, true, false).lapLengthFactor / 1000, 15.232, 0.0005);
    // A scale below 1 counts as 1: no division by zero.
    EXPECT_DOUBLE_EQ(ComputeLaneUnits(303, 0, false, false).speedLapLength, 303.0);
}

TEST(RaceScreenRules, BigScreenCaption)
{
    struct Case {
        // The same number means different things in each field: 3 is Lag Time in pv, Lap Count in
        // pm and Position in sv. A 0 in pm or sm means nothing is multiplexed, while a 0 in pv or
        // sv is Last Time. The secondary part appears up to three lanes; rows one and two differ
        // only in that.
        int pv, pm, sv, sm, lanes;
        // Chooses the word for 5 in pv and 4 in sv: Fuel Level when set, Speed when not.
        bool fuel;
        const char* caption;
    };
    const Case cases[] = {
        {0, 4, 1, 0, 3, false, "Last Time Multiplexed with Position  Secondary Best Time"},
        {0, 4, 1, 0, 4, false, "Last Time Multiplexed with Position"},
        {5, 0, 4, 2, 2, true, "Fuel Level  Secondary Fuel Level Multiplexed with Best Time"},
        {5, 3, 4, 0, 1, false, "Speed Multiplexed with Lap Count  Secondary Speed"},
        {3, 1, 2, 3, 8, false, "Lag Time Multiplexed with Last Time"},
        {6, 0, 3, 0, 2, false, "Total Laps  Secondary Position"},
        {1, 2, 0, 0, 5, false, "Best Time Multiplexed with Best Time"},
        {2, 0, 0, 1, 3, false, "Lap Count  Secondary Last Time Multiplexed with Last Time"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BigScreenCaption(c.pv, c.pm, c.sv, c.sm, c.lanes, c.fuel), QString(c.caption));
}

TEST(RaceScreenRules, FixedWidthTexts)
{
    EXPECT_EQ(PadBlanks("12.346", 8), QString("12.346  "));
    // A text longer than the width comes back whole; padding does not cut it.
    EXPECT_EQ(PadBlanks("1234567", 6), QString("1234567"));
    // Counts outside the supported range give no decimals at all, on the high side as well as
    // below zero.
    EXPECT_EQ(DecimalsPattern(5), QString("0"));
    EXPECT_EQ(DecimalsPattern(-1), QString("0"));
    EXPECT_EQ(DecimalsPattern(3), QString("0.000"));
    // The rows are 17 apart except between rows 5 and 6, where the step from 86 to 104 is 18. A
    // plain multiple of 17 would be one off from row 6 on.
    const int ys[] = {1, 18, 35, 52, 69, 86, 104, 121, 138, 155};
    for (int row = 0; row <= 9; ++row)
        EXPECT_EQ(InfoLineY(row), ys[row]) << row;
    EXPECT_EQ(ClockCharacterX(1, 8), 30);
    EXPECT_EQ(ClockCharacterX(10, 12), 248);
    EXPECT_EQ(ClockCharacterX(11, 12), 12);
    EXPECT_EQ(CountdownText(0), QString("0:00  "));
    // 125 seconds are 2 minutes and 5 seconds, with the seconds filled to two digits. Blanks bring
    // each of these texts to six characters.
    EXPECT_EQ(CountdownText(125), QString("2:05  "));
    EXPECT_EQ(CountdownText(600), QString("10:00 "));
}

TEST(RaceScreenRules, RaceTypeNames)
{
    EXPECT_EQ(RaceTypeName(0, 0), QString("Race           "));
    EXPECT_EQ(RaceTypeName(0, -1), QString("Lane H/C Race "));
    EXPECT_EQ(RaceTypeName(-1, 0), QString("Drv's H/C Race "));
    EXPECT_EQ(RaceTypeName(-1, -1), QString("Handicap Race  "));
    // The flags are 0 or -1; a 1 matches no name and gives an empty text.
    EXPECT_EQ(RaceTypeName(1, 0), QString());
    // This name is 14 characters long, one fewer than the three others, and the check pins that
    // difference.
    EXPECT_EQ(RaceTypeName(0, -1).size(), 14);
}

TEST(RaceScreenRules, FinishWords)
{
    EXPECT_EQ(BigFinishWord(1), QString(" FIRST "));
    // Big words are seven characters wide including their blanks, so the seventh place is
    // shortened here while the grid spells it out.
    EXPECT_EQ(BigFinishWord(7), QString("Sev'th "));
    EXPECT_EQ(BigFinishWord(9), QString());
    EXPECT_EQ(GridFinishWord(7), QString("Seventh"));
    EXPECT_EQ(GridFinishWord(0), QString());
}

TEST(RaceScreenRules, LayoutTables)
{
    EXPECT_EQ(LanePanelHeight(1, false, ScreenClass::C1024), 5070);
    EXPECT_EQ(LanePanelHeight(2, true, ScreenClass::Normal), 3810);  // no fuel in practice
    EXPECT_EQ(LanePanelHeight(0, true, ScreenClass::C1152), 8670);
    EXPECT_EQ(LastResultsRow(2, true), 11);
    // Rows count from 0, so a last row of 17 means 18 rows, the number behind the narrowed panel
    // height of 18 * 405 + 30 further down.
    EXPECT_EQ(LastResultsRow(0, true), 17);
    EXPECT_EQ(LastResultsRow(0, false), 14);
    EXPECT_EQ(MarshalCap(8, 0), 9);
    EXPECT_EQ(MarshalCap(8, 1), 6);
    EXPECT_EQ(MarshalCap(7, 1), 16);
    EXPECT_EQ(MarshalRowExtra(ScreenClass::C1024, true), 12);
    EXPECT_EQ(MarshalRowExtra(ScreenClass::C1024, false), 11);
}

// The widest class whose 18 rows fit above the window's lower panels: at the class's
// own rows, else narrowed to the room, but not below what its texts need.
TEST(RaceScreenRules, ResultsRowsFitTheWindowsHeight)
{
    // The smallest row pitch in pixels that each class's texts can take. FitResultsRows receives
    // it as a function and moves to a narrower class when the room would need less.
    const auto least = [](ScreenClass c) {
        return c == ScreenClass::C1280 ? 27 : c == ScreenClass::C1152 ? 24 : 21;
    };
    struct Case {
        ScreenClass widest;
        // Measured in units of 15 to the pixel. 18 rows of 27 pixels need 18 * 405 + 30 = 7320,
        // which fits 7485, while 28 pixels would need 7590. At 6765 even 27 is too much, so the
        // class drops to 1152 with 24 pixels, needing 6510.
        int room;
        // A pitch of 0 stands for the class's own rows; any other value is the narrowed pitch in
        // pixels.
        ResultsRows expected;
    };
    const Case cases[] = {
        {ScreenClass::C1280, 11325, {ScreenClass::C1280, 0}},  // 1280 x 1024
        {ScreenClass::C1280, 9480, {ScreenClass::C1280, 0}},   // just room for its own rows
        {ScreenClass::C1280, 9479, {ScreenClass::C1280, 34}},  // a pixel short
        {ScreenClass::C1024, 7485, {ScreenClass::C1024, 27}},  // 1024 x 768
        {ScreenClass::C1280, 7485, {ScreenClass::C1280, 27}},  // 1366 x 768
        {ScreenClass::C1280, 6765, {ScreenClass::C1152, 24}},  // 1280 x 720
        {ScreenClass::C1152, 5000, {ScreenClass::Normal, 0}},
        {ScreenClass::Normal, 5760, {ScreenClass::Normal, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FitResultsRows(c.widest, c.room, least), c.expected) << c.room;

    // The class's own rows keep its tables; narrowed rows step by their pitch, the
    // headings centred on them.
    const ResultsRows own{ScreenClass::C1024, 0};
    EXPECT_EQ(HeadingStep(own), 420);
    EXPECT_EQ(FirstHeadingTop(own), 490);
    EXPECT_EQ(LanePanelHeight(0, true, own), 7580);
    EXPECT_EQ(LargeGridFor(own).rowHeight, 410);
    const ResultsRows narrowed{ScreenClass::C1024, 27};
    // 27 pixels times 15 gives 405, in place of the class's own step of 420.
    EXPECT_EQ(HeadingStep(narrowed), 405);
    EXPECT_EQ(FirstHeadingTop(narrowed), 405 + 75);
    EXPECT_EQ(LanePanelHeight(0, true, narrowed), 18 * 405 + 30);
    EXPECT_EQ(LanePanelHeight(1, true, narrowed), 12 * 405 + 30);
    // One pixel, 15 units, less than the step of 405.
    EXPECT_EQ(LargeGridFor(narrowed).rowHeight, 390);
    EXPECT_EQ(LargeGridFor(narrowed).textPitch, 27);
    EXPECT_EQ(LargeGridFor(narrowed).pitch, 1663);
}

// Lane columns keep their own pitch while the lanes fit the room, else share it.
TEST(RaceScreenRules, LaneColumnsNarrowInProportion)
{
    EXPECT_EQ(LaneColumnPitch(88, 9960, 4), 88);
    // 8 x 82 x 15 is 9840 and leaves 120 of the 9960 for the margin; 83 would use up all of it.
    EXPECT_EQ(LaneColumnPitch(88, 9960, 8), 82);  // 800 x 600: 8 x 82 pixels and the margin
    // 8 x 111 x 15 is 13320, and the 60 left over are enough, so the pitch is kept.
    EXPECT_EQ(LaneColumnPitch(111, 13380, 8), 111);
    // With no lanes there is nothing to share, and the pitch comes back without a division by
    // zero.
    EXPECT_EQ(LaneColumnPitch(88, 9960, 0), 88);
}
}  // namespace
