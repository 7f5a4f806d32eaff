// Whole numbers from doubles: half to even, and any double a damaged file can hold
// (1e300, inf, nan, the ends of the range) clamped before it is converted.
#include "core/rounding.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr int64_t kMax64 = std::numeric_limits<int64_t>::max();
constexpr int64_t kMin64 = std::numeric_limits<int64_t>::min();
constexpr int32_t kMax32 = std::numeric_limits<int32_t>::max();
constexpr int32_t kMin32 = std::numeric_limits<int32_t>::min();
const double kNan = std::nan("");
// A power of two is exact as a double, and this one is the first whole number above the int64_t
// range.
const double k2To63 = std::ldexp(1.0, 63);

}  // namespace

TEST(Rounding, RoundToIntIsHalfToEvenAndClampedToItsRange)
{
    // Near 1e15 doubles are 0.125 apart, so the added 0.5 is a true tie and goes to the even
    // number. Just below 2^63 they are 1024 apart, which gives 9223372036854774784.
    const struct { double value; int64_t whole; } table[] = {
        {2.5, 2}, {3.5, 4}, {-2.5, -2}, {-0.4, 0}, {1e15 + 0.5, 1000000000000000},
        {1e300, kMax64}, {-1e300, kMin64}, {kInf, kMax64}, {-kInf, kMin64}, {kNan, 0},
        {k2To63, kMax64},                       // 2^63 - 1 as a double is 2^63
        {-k2To63, kMin64},                      // exactly the lowest
        {std::nextafter(k2To63, 0.0), 9223372036854774784},
    };
    for (const auto& row : table)
        EXPECT_EQ(RoundToInt(row.value), row.whole) << row.value;
}

// The fraction is dropped, not rounded: -7.9 gives -7. Values beyond the type stop at its nearest
// end, and nan gives 0.
TEST(Rounding, ClampedWholeCutsTowardZeroWithinEachType)
{
    EXPECT_EQ(ClampedWhole<int32_t>(2147483647.9), kMax32);
    EXPECT_EQ(ClampedWhole<int32_t>(2147483648.0), kMax32);
    EXPECT_EQ(ClampedWhole<int32_t>(-2147483648.9), kMin32);
    EXPECT_EQ(ClampedWhole<int32_t>(-2147483649.0), kMin32);
    EXPECT_EQ(ClampedWhole<int32_t>(-7.9), -7);
    EXPECT_EQ(ClampedWhole<int32_t>(1e300), kMax32);
    EXPECT_EQ(ClampedWhole<int32_t>(kNan), 0);
    EXPECT_EQ(ClampedWhole<int16_t>(40000.0), 32767);
    EXPECT_EQ(ClampedWhole<int16_t>(-40000.0), -32768);
    EXPECT_EQ(ClampedWhole<uint8_t>(-0.5), 0);
    EXPECT_EQ(ClampedWhole<uint8_t>(-1.0), 0);
    EXPECT_EQ(ClampedWhole<uint8_t>(255.9), 255);
    EXPECT_EQ(ClampedWhole<uint64_t>(1e300), std::numeric_limits<uint64_t>::max());
    EXPECT_EQ(ClampedWhole<int64_t>(-k2To63), kMin64);
}

TEST(Rounding, RoundedWithinRefusesWhatLiesOutside)
{
    // The highest int64_t turns into 2^63 when converted to double, so a plain "not above the
    // maximum" comparison would let this value through.
    EXPECT_EQ(RoundedWithin<int64_t>(k2To63), std::nullopt);  // 9223372036854775808
    EXPECT_EQ(RoundedWithin<int64_t>(-k2To63), kMin64);
    EXPECT_EQ(RoundedWithin<int64_t>(std::nextafter(k2To63, 0.0)), 9223372036854774784);
    EXPECT_EQ(RoundedWithin<int32_t>(2147483647.4), kMax32);
    EXPECT_EQ(RoundedWithin<int32_t>(2147483647.5), std::nullopt);  // rounds to 2^31
    EXPECT_EQ(RoundedWithin<int32_t>(-2147483648.5), kMin32);       // half to even
    EXPECT_EQ(RoundedWithin<int32_t>(-2147483649.0), std::nullopt);
    EXPECT_EQ(RoundedWithin<int32_t>(kInf), std::nullopt);
    EXPECT_EQ(RoundedWithin<int32_t>(kNan), std::nullopt);
    EXPECT_EQ(RoundedWithin<int32_t>(12.5, 0, 12), 12);
    EXPECT_EQ(RoundedWithin<int32_t>(13.5, 0, 12), std::nullopt);
    EXPECT_EQ(RoundedWithin<int32_t>(-0.5, 0, 12), 0);
}
