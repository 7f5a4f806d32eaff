/*
 * Pins down the small pure rules behind lane counting, crossing lock-outs and sensor reading by
 * calling each with fixed inputs and comparing the exact result. The cases share no state and can
 * run in any order. Most inputs sit on an edge: no lanes, nine lanes, halves that must round, or a
 * sensor that gave no reading.
 */
#include "race/engine/lap_rules.h"

#include <gtest/gtest.h>

TEST(LapRules, KeyDivisorByLanesInUse)
{
    // The values are 40 divided by the lanes and rounded: 40/3 = 13.3 gives 13, 40/6 = 6.7 gives
    // 7. Zero and negative counts give 5, the value for eight lanes.
    const int expected[] = {5, 40, 20, 13, 10, 8, 7, 6, 5};  // 0 lanes, then 1 to 8
    for (int lanes = 0; lanes <= 8; ++lanes)
        EXPECT_EQ(KeyDivisorFor(lanes), expected[lanes]) << lanes << " lanes";
    EXPECT_EQ(KeyDivisorFor(-1), 5);
}

TEST(LapRules, StatusSecondsRoundHalvesToEven)
{
    // 2500 ms is 2.5 s and goes down to the even 2, while 3500 ms goes up to 4.
    struct Case { int32_t ms; int32_t seconds; };
    for (const Case c : {Case{1500, 2}, Case{2500, 2}, Case{3500, 4}, Case{999, 1},
                         Case{1499, 1}, Case{0, 0}})
        EXPECT_EQ(StatusSecondsFor(c.ms), c.seconds) << c.ms;
}

TEST(LapRules, ElapsedTimeTexts)
{
    EXPECT_EQ(ElapsedTimeTextFor(3725), "01:02:05");
    EXPECT_EQ(ElapsedTimeTextFor(100 * 3600), "100:00:00");
    EXPECT_EQ(ElapsedTimeTextFor(0), "00:00:00");
    EXPECT_EQ(ElapsedTimeTextFor(59), "00:00:59");
}

TEST(LapRules, MinutesLeftTextIsFourCharacters)
{
    EXPECT_EQ(MinutesLeftText(9), "9   ");
    EXPECT_EQ(MinutesLeftText(10), "10  ");
    EXPECT_EQ(MinutesLeftText(-1), "-1  ");
    // A number too long for the field loses its last digits, so the width holds at four.
    EXPECT_EQ(MinutesLeftText(12345), "1234");
}

TEST(LapRules, MaskForLaneCount)
{
    // One to four lanes share the mask 15; from five on each lane adds a bit, and nine lanes give
    // 0.
    const int expected[] = {0, 15, 15, 15, 15, 31, 63, 127, 255, 0};  // 0 to 9 lanes
    for (int lanes = 0; lanes <= 9; ++lanes)
        EXPECT_EQ(MaskForLaneCount(lanes), expected[lanes]) << lanes << " lanes";
}

TEST(LapRules, LanesInUseMask)
{
    const int expected[] = {0, 1, 3, 7, 15, 31, 63, 127, 255, 0};
    for (int lanes = 0; lanes <= 9; ++lanes)
        EXPECT_EQ(LanesMaskFor(lanes), expected[lanes]) << lanes << " lanes";
}

TEST(LapRules, DeadlineOfACrossing)
{
    // A crossing at clock 12346 ms with the default lock-out of 0.5 s.
    const int32_t deadline = DeadlineAfter(12346.0, 5000);
    // Deadlines count tenths of a millisecond: 12346 * 10 + 5000 = 128460. Clock 12846 equals it
    // and still counts as ahead.
    EXPECT_EQ(deadline, 128460);
    EXPECT_TRUE(DeadlineAhead(12846, deadline));
    EXPECT_FALSE(DeadlineAhead(12847, deadline));
    // Half a tenth rounds to even.
    EXPECT_EQ(DeadlineAfter(0.05, 0), 0);
    EXPECT_EQ(DeadlineAfter(0.15, 0), 2);
    // Far deadlines do not overflow the comparison.
    EXPECT_TRUE(DeadlineAhead(214'000'000, 2'147'000'000));
    // 300,000,000 * 10 does not fit in 32 bits; wrapped round it would be negative and look ahead.
    EXPECT_FALSE(DeadlineAhead(300'000'000, 2'000'000'000));
}

TEST(LapRules, CardSensorBytes)
{
    // PCI: bit set means car, inverted; ISA: bit clear means car, as read.
    EXPECT_EQ(CardSensorValue(RegisterValue(0x05), true, SensorReadPurpose::Stamp), 0xFA);
    EXPECT_EQ(CardSensorValue(RegisterValue(0xFA), false, SensorReadPurpose::Stamp), 0xFA);
    // Nothing read: no car when stamping, a car still there when re-arming.
    EXPECT_EQ(CardSensorValue(RegisterValue(), false, SensorReadPurpose::Stamp), 255);
    EXPECT_EQ(CardSensorValue(RegisterValue(), true, SensorReadPurpose::Stamp), 255);
    EXPECT_EQ(CardSensorValue(RegisterValue(), false, SensorReadPurpose::Rearm), 0);
}

TEST(LapRules, UsbSensorBytes)
{
    const std::vector<uint8_t> valid{0, 0x03, 0x80, 0, 0, 0, 0, 0};
    // Byte 2 has every bit set except the top one, so a full byte 1 is still refused.
    const std::vector<uint8_t> invalid{0, 0xFF, 0x7F, 0, 0, 0, 0, 0};
    EXPECT_EQ(UsbValidSensorBits(valid), 0x03);
    EXPECT_EQ(UsbValidSensorBits(invalid), std::nullopt);
    EXPECT_EQ(UsbValidSensorBits({}), std::nullopt);
    EXPECT_EQ(UsbSensorValue(0x03, std::nullopt, SensorReadPurpose::Stamp), 0xFC);
    // With no first value, the second is inverted instead: 0x01 gives 0xFE.
    EXPECT_EQ(UsbSensorValue(std::nullopt, 0x01, SensorReadPurpose::Rearm), 0xFE);
    EXPECT_EQ(UsbSensorValue(std::nullopt, std::nullopt, SensorReadPurpose::Stamp), 255);
    EXPECT_EQ(UsbSensorValue(std::nullopt, std::nullopt, SensorReadPurpose::Rearm), 0);
}

TEST(LapRules, LanesOutsideTheMaskNeverShowACar)
{
    // Bits outside the mask are set, and a set bit means no car: 0x00 with mask 0x07 gives 0xF8.
    EXPECT_EQ(MaskedSensorByte(0x00, 0x07), 0xF8);
    EXPECT_EQ(MaskedSensorByte(0xFE, 0x05), 0xFE);
    EXPECT_EQ(MaskedSensorByte(0x00, 0xFF), 0x00);
}
