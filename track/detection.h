// Interface detection: opens and tests the track interface that the settings choose
// (UsePci, PortAddress) and leaves the flags and register offsets through which the
// rest of the program reaches it.
#pragma once

#include "core/shared.h"

#include <QString>
#include <cstdint>

// Why the last detection failed; the not-found dialog shows it.
extern QString HardwareMessage;
// Set by the not-found dialog and the base-address window: detect again.
extern Flag RetryDetection;

inline constexpr const char* kMsgDriverFails = "Driver Fails to Find Lapvane Module";
inline constexpr const char* kMsgCommsFailed = "Communications with Lapvane Failed";
inline constexpr const char* kMsgNotResponding = "Lapvane Hardware not Responding";

// The port base of setting BA that selects the USB module in place of the ISA board.
inline constexpr int16_t kUsbPortAddress = 256;

// Hexadecimal digits of a 16-bit value, upper case, without leading zeros (768 -> "300").
QString HexWithoutLeadingZeros(int value);
