// The USB track module's side of its reports, shared by the simulated module of the
// unit tests and the stand-in module library of the end-to-end tests: the status
// byte it sends and what an output report asks of each lane channel.
//
// Input report (as the module sends it, without a report id): byte 0 the lane
// sensors (bit n-1 set: a car on lane n's sensor, or one latched there), byte 1 the
// status, byte 2 the analogue value of the lane the status names.
// Output report: byte 0 the report id, byte 1 the lane channels, byte 2 the lamps,
// byte 3 the start lights (bit 2 set: the channels of byte 1 are driven, as the lane
// count does), byte 7 the lane power.
#pragma once

#include <cstdint>

namespace usb_module_reports {

inline constexpr uint8_t kValid = 0x80;
inline constexpr uint8_t kRemotePressed = 0x40;
inline constexpr uint8_t kNoFalseStartsOrVoltages = 0x20;
inline constexpr uint8_t kNoPowerControl = 0x10;
inline constexpr uint8_t kDriveChannels = 4;

// The status byte of an input report that holds valid inputs: the fitted functions,
// the remote button, and the lane (1 to 8; 0: none) whose analogue value follows.
constexpr uint8_t Status(bool remotePressed, bool falseStartsFitted, bool powerFitted, int lane)
{
    return uint8_t(kValid | (remotePressed ? kRemotePressed : 0) |
                   (falseStartsFitted ? 0 : kNoFalseStartsOrVoltages) |
                   (powerFitted ? 0 : kNoPowerControl) | (lane & 0x0F));
}

// What an output report asks of a lane's channel (lane 0 is lane 1).
enum class ChannelOrder {
    Drive,    // the channel driven: the lane reads as a car (lane count)
    Release,  // the drive ends; the latch is left alone
    Reset,    // the latch cleared (unless the car is still there); the drive ends
};

// `out` holds at least 4 bytes of an output report, byte 0 the report id.
constexpr ChannelOrder ChannelOrderOf(const uint8_t* out, int lane)
{
    const bool bit = (out[1] >> lane) & 1;
    if (out[3] & kDriveChannels)
        return bit ? ChannelOrder::Drive : ChannelOrder::Release;
    return bit ? ChannelOrder::Reset : ChannelOrder::Release;
}

}  // namespace usb_module_reports
