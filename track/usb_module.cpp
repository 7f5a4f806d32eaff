#include "track/usb_module.h"

#include "platform/end_signals.h"
#include "track/usb_link.h"

#include <algorithm>
#include <atomic>
#include <cstring>

Flag UsbFound{};
Flag UsbTimedOut{};
QString UsbDevicePath{};
int16_t UsbInputReportLength{};
int16_t UsbOutputReportLength{};
std::array<uint8_t, kUsbReportBytes> UsbOutReport{};
std::vector<uint8_t> UsbInReport(kUsbReportBytes, 0);

namespace {
// Large enough for any report of the module; a longer report would be cut by the
// kernel, never overrun.
std::array<uint8_t, 256> scratch;

// The bound on reports dropped by one drain, should a module report faster than
// they can be read.
constexpr int kMaxDrained = 1024;

// The last output report sent, for the end signals' thread (PutTrackLightsOutAtEnd):
// its length (0: none yet) and its bytes, each read on its own.
std::atomic<std::size_t> sentLength{0};
std::array<std::atomic<uint8_t>, kUsbReportBytes> sentReport{};
}  // namespace

int16_t OpenUsbInterface()
{
    UsbFound = kFalse;
    UsbLink& link = CurrentUsbLink();
    if (!link.Open(static_cast<uint16_t>(UsbVendorId), static_cast<uint16_t>(UsbProductId)))
        return kFalse;
    if (!ReadUsbCapabilities()) {
        link.Close();
        return kFalse;
    }
    UsbFound = kTrue;
    UsbDevicePath = link.DevicePath();
    return kTrue;
}

bool ReadUsbCapabilities()
{
    const UsbReportLengths lengths = CurrentUsbLink().ReportLengths();
    const auto usable = [](int length) { return length >= 0 && length <= kUsbReportBytesLimit; };
    if (!usable(lengths.input) || !usable(lengths.output))
        return false;
    UsbInputReportLength = static_cast<int16_t>(lengths.input > 0 ? lengths.input : kUsbReportBytes);
    UsbOutputReportLength =
        static_cast<int16_t>(lengths.output > 0 ? lengths.output : kUsbReportBytes);
    return true;
}

void ReadUsbReport()
{
    const std::size_t size = std::max<std::size_t>(
        kUsbReportBytes, std::clamp<int>(UsbInputReportLength, 0, int(scratch.size()) + 1));
    UsbInReport.assign(size, 0);
    UsbTimedOut = kFalse;

    UsbLink& link = CurrentUsbLink();
    int n = -1;
    if (link.IsOpen()) {
        // A failed read is a lost link: a signal that ends the program must not make
        // one, so that the lights can still be put out before the end.
        const EndSignalsHeld held;
        n = link.Read(scratch.data(), scratch.size(), kUsbReadTimeoutMs);
    }
    if (n <= 0) {
        UsbTimedOut = kTrue;
        link.Close();
        UsbFound = kFalse;
        return;
    }
    const std::size_t count = std::min<std::size_t>(std::size_t(n), size - 1);
    std::memcpy(UsbInReport.data() + 1, scratch.data(), count);
}

void WriteUsbReport()
{
    UsbOutReport[0] = 0;
    // Once the program is ending from outside, the lights stay out.
    if (EndLightsOutAsked())
        UsbOutReport[2] = UsbOutReport[3] = 0;
    UsbLink& link = CurrentUsbLink();
    if (!link.IsOpen())
        return;
    const std::size_t length = UsbOutputReportLength >= 1 && UsbOutputReportLength <= kUsbReportBytes
                                   ? std::size_t(UsbOutputReportLength)
                                   : std::size_t(kUsbReportBytes);
    for (std::size_t k = 0; k < sentReport.size(); ++k)
        sentReport[k].store(UsbOutReport[k]);
    sentLength.store(length);
    link.Write(UsbOutReport.data(), length);
}

void WriteUsbLightsOutAtEnd()
{
    const std::size_t length = sentLength.load();
    if (length == 0)
        return;
    std::array<uint8_t, kUsbReportBytes> report{};
    for (std::size_t k = 0; k < report.size(); ++k)
        report[k] = sentReport[k].load();
    if (report[2] == 0 && report[3] == 0)
        return;
    // The last report sent, its lane power as it was, no channel reset.
    report[0] = report[1] = report[2] = report[3] = 0;
    UsbLink& link = CurrentUsbLink();
    if (link.IsOpen())
        link.Write(report.data(), length);
}

int DrainUsbReports()
{
    UsbLink& link = CurrentUsbLink();
    int dropped = 0;
    while (dropped < kMaxDrained && link.IsOpen() &&
           link.Read(scratch.data(), scratch.size(), 0) > 0)
        ++dropped;
    return dropped;
}

void CloseUsbInterface()
{
    UsbLink& link = CurrentUsbLink();
    if (link.IsOpen())
        link.Close();
    UsbFound = kFalse;
}

void ClearUsbReportBuffers()
{
    UsbOutReport.fill(0);
    UsbInReport.assign(kUsbReportBytes, 0);
}
