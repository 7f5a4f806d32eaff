// Interface detection: opens and tests the track interface that the settings choose
// (UsePci, PortAddress) and leaves the flags and register offsets through which the
// rest of the program reaches it (track/registers.h, track/usb_module.h).
#pragma once

#include "core/shared.h"
#include "zelbridge/zelbridge.h"

#include <QString>
#include <cstdint>

// Why the last detection failed; the not-found dialog shows it. After a successful
// detection it holds kMsgNotResponding and is not shown.
extern QString HardwareMessage;
// Set by the not-found dialog and the base-address window: detect again.
extern Flag RetryDetection;

// The PCI card as detection opened it.
extern ZelDeviceLocation PciLocation;        // ids, bus and slot of the card opened
extern uint32_t PciHandle;                   // the open card's handle
extern int32_t PciDeviceId;                  // 0x2852, or 0x5201 when only that answered
extern uint32_t PciApiStatus;                // status of the last bridge call (512 success)
extern ZelVirtualAddresses PciVirtualAddresses;  // entry 2 is PciBase

inline constexpr const char* kMsgDriverFails = "Driver Fails to Find Lapvane Module";
inline constexpr const char* kMsgCommsFailed = "Communications with Lapvane Failed";
inline constexpr const char* kMsgNotResponding = "Lapvane Hardware not Responding";

// The port base of setting BA that selects the USB module in place of the ISA board.
inline constexpr int16_t kUsbPortAddress = 256;

// Opens and tests the interface the settings choose: 0 when it answered, 1 when not
// (the reason in HardwareMessage). Shows no message.
int16_t DetectTrackInterface();

// Releases the PCI card if detection holds it open (status in PciApiStatus). PciOpen
// is left for the next detection to clear.
void ClosePciCard();
// Whether detection holds the PCI card open (opened and not yet released).
bool PciCardHeld();

// Hexadecimal digits of a 16-bit value, upper case, without leading zeros (768 -> "300").
QString HexWithoutLeadingZeros(int value);

// Sets RedLightBit and GreenLightBit from the register map detection left: 1 and 2
// on the PCI/USB map, 64 and 128 on the ISA map.
void SetStartLightBits();
