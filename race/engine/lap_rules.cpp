/*
 * Turns plain numbers into the figures the run loop works with: clock readings into seconds, texts
 * and lock-out deadlines, and lane counts into bit masks. Sensor readings pass through a function
 * for their board, which settles on one convention (a clear bit is a car), and then through the
 * lane mask. No state is kept between calls.
 */
#include "race/engine/lap_rules.h"

#include "core/rounding.h"

int16_t KeyDivisorFor(int lanes)
{
    if (lanes < 1)
        return 5;
    // PollTick compares remainders of this divisor with 2 and 4, so it has to stay above 4. Eight
    // lanes give 5, three give 13.
    return static_cast<int16_t>(RoundToInt(40.0 / lanes));
}

int32_t StatusSecondsFor(int32_t clockMs)
{
    return static_cast<int32_t>(RoundToInt(clockMs / 1000.0));
}

QString ElapsedTimeTextFor(int32_t seconds)
{
    // 3725 seconds give 1 hour, 62 - 60 = 2 minutes and 5 seconds, shown as "01:02:05".
    const int32_t hours = seconds / 3600;
    const int32_t minutes = seconds / 60 - hours * 60;
    const int32_t secs = seconds - minutes * 60 - hours * 3600;
    auto two = [](int32_t v) { return QString::number(v).rightJustified(2, u'0'); };
    return two(hours) + ":" + two(minutes) + ":" + two(secs);
}

QString MinutesLeftText(int32_t minutes)
{
    return (QString::number(minutes) + "    ").left(4);
}

int16_t MaskForLaneCount(int lanes)
{
    if (lanes < 1 || lanes > 8)
        return 0;
    if (lanes <= 4)
        return 15;
    return static_cast<int16_t>((1 << lanes) - 1);
}

int16_t LanesMaskFor(int lanes)
{
    if (lanes < 1 || lanes > 8)
        return 0;
    return static_cast<int16_t>((1 << lanes) - 1);
}

int32_t DeadlineAfter(double stampMs, int32_t lockoutTenths)
{
    return static_cast<int32_t>(RoundToInt(stampMs * 10.0) + lockoutTenths);
}

bool DeadlineAhead(int32_t clockMs, int32_t deadlineTenths)
{
    // Widened first, because ten times a large clock reading would overflow 32 bits.
    return int64_t(clockMs) * 10 <= int64_t(deadlineTenths);
}

uint8_t CardSensorValue(const RegisterValue& raw, bool pciMap, SensorReadPurpose purpose)
{
    if (raw.IsEmpty())
        return purpose == SensorReadPurpose::Stamp ? 255 : 0;
    const auto byte = static_cast<uint8_t>(raw.Number());
    return pciMap ? static_cast<uint8_t>(byte ^ 255) : byte;
}

std::optional<uint8_t> UsbValidSensorBits(const std::vector<uint8_t>& report)
{
    if (report.size() < 3 || !(report[2] & 0x80))
        return std::nullopt;
    return report[1];
}

uint8_t UsbSensorValue(std::optional<uint8_t> first, std::optional<uint8_t> second,
                       SensorReadPurpose purpose)
{
    if (first)
        return static_cast<uint8_t>(*first ^ 255);
    if (second)
        return static_cast<uint8_t>(*second ^ 255);
    return purpose == SensorReadPurpose::Stamp ? 255 : 0;
}

int16_t MaskedSensorByte(uint8_t value, int16_t lanesInUseMask)
{
    return static_cast<int16_t>(value | ((lanesInUseMask ^ 255) & 255));
}
