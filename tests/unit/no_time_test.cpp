// The one reading of a stored time that may be none, and the texts every window,
// printout and export makes of it.
#include "core/names_numbers.h"
#include "core/no_time.h"
#include "core/shared.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

TEST(MaybeTime, StoredValuesFrom999UpAreNone)
{
    // 998.999 is still a time and 999 is not; infinity and NaN count as none as well. Each none is
    // stored back as the one value kNoTimeSeconds, so 100000 does not survive a round trip. Zero
    // and negative values remain times.
    const struct {
        double stored;
        bool time;
        double storedBack;  // what a file gets back
    } cases[] = {
        {5.5, true, 5.5},
        {0, true, 0},
        {-1, true, -1},
        {998.999, true, 998.999},
        {999, false, kNoTimeSeconds},
        {999.5, false, kNoTimeSeconds},
        {1000, false, kNoTimeSeconds},
        {100000, false, kNoTimeSeconds},
        {std::numeric_limits<double>::infinity(), false, kNoTimeSeconds},
        {std::nan(""), false, kNoTimeSeconds},
    };
    for (const auto& c : cases) {
        const MaybeTime t = MaybeTime::FromStored(c.stored);
        EXPECT_EQ(t.IsTime(), c.time) << c.stored;
        EXPECT_EQ(t.IsNone(), !c.time) << c.stored;
        EXPECT_EQ(t.Seconds().has_value(), c.time) << c.stored;
        EXPECT_EQ(t.Stored(), c.storedBack) << c.stored;
        // Map yields a value only for a time. Its result is not held to the limit of 999: 998.999
        // doubled is 1997.998 and still counts as a value.
        EXPECT_EQ(t.Map([](double s) { return s * 2; }).has_value(), c.time) << c.stored;
    }
    EXPECT_TRUE(MaybeTime().IsNone());
    EXPECT_EQ(MaybeTime::None().Stored(), 1000.0);
    EXPECT_TRUE(MaybeTime::FromStored(0.001).IsPositiveTime());
    // Zero is a time but not a positive one, so the two questions have different answers for it.
    EXPECT_FALSE(MaybeTime::FromStored(0).IsPositiveTime());
    EXPECT_FALSE(MaybeTime::FromStored(1000).IsPositiveTime());
}

TEST(MaybeTime, NoneRanksAfterEveryTime)
{
    const MaybeTime none = MaybeTime::None();
    const MaybeTime fast = MaybeTime::FromStored(4.2);
    const MaybeTime slow = MaybeTime::FromStored(998.9);
    EXPECT_LT(fast, slow);
    EXPECT_LT(slow, none);
    EXPECT_GT(none, fast);
    // With the next line this shows that neither none ranks before the other, whatever value each
    // was read from.
    EXPECT_FALSE(none < MaybeTime::FromStored(999.5));
    EXPECT_FALSE(MaybeTime::FromStored(999.5) < none);
    EXPECT_EQ(none, MaybeTime::FromStored(999.5));  // every none is the same none
    EXPECT_EQ(std::min(none, fast), fast);
    EXPECT_EQ(std::min(none, MaybeTime::FromStored(1200)), none);
    EXPECT_NE(fast, slow);
}

TEST(MaybeTime, TextsOfNoneAreBlankOrTheReadersMark)
{
    SetRegionalLocale(QLocale::c());
    // Sets up the speed expected below: 100 / 4.5 * 3.6 = 80.
    SpeedLapLength = 100;
    const MaybeTime none = MaybeTime::FromStored(1000);
    const MaybeTime lap = MaybeTime::FromStored(4.5);
    EXPECT_EQ(TimeText(lap, u"0.000"), "4.500");
    EXPECT_EQ(TimeText(none, u"0.000"), "");
    // The last argument is the text shown for none; without it the text is empty.
    EXPECT_EQ(TimeText(none, u"0.000", "-"), "-");
    EXPECT_EQ(TimeDecimal(lap, 3), "4.500");
    EXPECT_EQ(TimeDecimal(none, 3, " "), " ");
    EXPECT_EQ(TimeShortest(lap), "4.5");
    EXPECT_EQ(TimeShortest(none), "");
    // A speed is never worked out from none; a lap of 0.5 s or less keeps its 0.
    EXPECT_EQ(FigureText(LapSpeed(lap), u"0.0"), "80.0");
    EXPECT_FALSE(LapSpeed(none).has_value());
    EXPECT_EQ(FigureText(LapSpeed(none), u"0.0", "-"), "-");
    // This result holds a value of 0, which differs from the empty result for none.
    EXPECT_EQ(LapSpeed(MaybeTime::FromStored(0.4)), 0.0);
    EXPECT_EQ(FigureDecimal(LapSpeed(none), 1), "");
    // A gap needs two times.
    EXPECT_EQ(TimeDifference(MaybeTime::FromStored(5), lap), 0.5);
    EXPECT_FALSE(TimeDifference(none, lap).has_value());
    EXPECT_FALSE(TimeDifference(lap, none).has_value());
}

}  // namespace
