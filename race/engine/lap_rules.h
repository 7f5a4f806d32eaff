// Race rules that need no window: the key cycle, the one-second status grid, the
// elapsed and minutes-left texts, the lane masks, the lock-out deadlines and the
// normalisation of the lane sensor byte of the three boards.
#pragma once

#include "track/registers.h"

#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

// Ticks in the key cycle: 40 / lanes rounded (halves to even), 5 below one lane.
int16_t KeyDivisorFor(int lanes);
// Whole seconds of a clock reading, rounded (halves to even).
int32_t StatusSecondsFor(int32_t clockMs);
// "hh:mm:ss", each part at least two digits; the hours are not limited.
QString ElapsedTimeTextFor(int32_t seconds);
// The minutes-left number in general form, followed by blanks and cut to 4 characters.
QString MinutesLeftText(int32_t minutes);
// The lamp pattern for "all lanes": 15 for 1 to 4 lanes, 31, 63, 127, 255 for 5 to 8;
// 0 outside 1 to 8.
int16_t MaskForLaneCount(int lanes);
// Bit n-1 set for lanes 1 to n (1, 3, 7 ... 255); 0 outside 1 to 8.
int16_t LanesMaskFor(int lanes);

// The lock-out deadline of a crossing stamped at stampMs: the stamp in tenths of a
// ms (rounded) plus the lock-out.
int32_t DeadlineAfter(double stampMs, int32_t lockoutTenths);
// True while clockMs x 10 has not passed the deadline.
bool DeadlineAhead(int32_t clockMs, int32_t deadlineTenths);

// What a sensor read is for: stamping new crossings (nothing read = no car) or
// re-arming a latched lane (nothing read = the car is still there), so that a failed
// read can neither invent a crossing nor re-arm a lane early.
enum class SensorReadPurpose { Stamp, Rearm };

// The normalised byte of a register board (bit clear: car), before the lane mask.
// The PCI card's register is inverted; the ISA board's is used as read.
uint8_t CardSensorValue(const RegisterValue& raw, bool pciMap, SensorReadPurpose purpose);
// The lane sensor bits of a USB input report when it carries the valid bit.
std::optional<uint8_t> UsbValidSensorBits(const std::vector<uint8_t>& report);
// The normalised byte from up to two USB reports (first valid one wins, bit clear:
// car); neither valid: no car for stamping, every lane a car for re-arming.
uint8_t UsbSensorValue(std::optional<uint8_t> first, std::optional<uint8_t> second,
                       SensorReadPurpose purpose);
// Lanes not in the mask always read as no car.
int16_t MaskedSensorByte(uint8_t value, int16_t lanesInUseMask);
