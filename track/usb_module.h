// The USB track module: finding and opening it, its report lengths, and the
// exchange of its reports through the buffers UsbOutReport and UsbInReport.
//
// Output report (8 bytes): 0 report id (always 0), 1 lane sensor reset and drive,
// 2 lane lamps, 3 start lights, 4 to 6 unused, 7 lane power byte.
// Input report: 1 lane sensors, 2 status (bit 7 valid, bit 6 remote button pressed,
// bit 5 clear: false starts and voltages fitted, bit 4 clear: lane power control
// fitted, bits 0 to 3 the lane whose analogue value follows), 3 analogue value.
// Input reports arrive without the report id byte: received byte k is stored at
// UsbInReport[k+1], and byte 0 stays 0.
#pragma once

#include "core/shared.h"

#include <QString>
#include <array>
#include <cstdint>
#include <vector>

inline constexpr int kUsbReadTimeoutMs = 600;
inline constexpr int kUsbReportBytes = 8;

extern Flag UsbFound;                  // -1 while the module is found and open
extern Flag UsbTimedOut;               // the last input report read failed
extern QString UsbDevicePath;          // device path of the module found
extern int16_t UsbInputReportLength;   // from the module's capabilities, with the id byte
extern int16_t UsbOutputReportLength;  // from the module's capabilities, with the id byte
extern std::array<uint8_t, kUsbReportBytes> UsbOutReport;
// At least kUsbReportBytes bytes; zero beyond what the last report carried.
extern std::vector<uint8_t> UsbInReport;

// Finds and opens the module (vendor UsbVendorId, product UsbProductId): -1 when
// found and opened (UsbFound -1, report lengths read), 0 otherwise. A module whose
// report lengths cannot be used is closed again and counts as not found.
int16_t OpenUsbInterface();
// Reads the open module's input and output report lengths; 8 where the module's
// description can't be read. False, the lengths unchanged, when a length lies outside
// 0 to kUsbReportBytesLimit (a damaged description).
bool ReadUsbCapabilities();
// Reads one input report into UsbInReport, waiting at most 600 ms. A read that
// times out or fails is a lost link: UsbTimedOut -1, the module closed, UsbFound 0,
// UsbInReport all zeros. Without an open module it returns at once the same way.
void ReadUsbReport();
// Sends UsbOutReport with byte 0 set to the report id 0. No effect without an open
// module; a failed write is ignored.
void WriteUsbReport();
// The last report sent again with the lights and lamps 0 (and no channel reset), where
// it had any lit: for the end signals' thread (PutTrackLightsOutAtEnd), from its own
// copy of the report, not from UsbOutReport.
void WriteUsbLightsOutAtEnd();
// Discards the input reports already queued for the program, so that the next
// ReadUsbReport sees a report sent after this call. Returns how many were dropped.
int DrainUsbReports();
// Sizes and clears both report buffers, as a detection of the module leaves them.
void ClearUsbReportBuffers();
// Closes the module where it is open (UsbFound 0): the program's shut-down calls it
// once the windows are gone, so that the module is closed while the library that
// serves it is still whole, never by a destructor of a static object at exit.
void CloseUsbInterface();
