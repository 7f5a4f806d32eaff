// The link to the USB track module: one human-interface device, opened by its
// vendor and product ids, that takes output reports and delivers input reports.
// The real link is hidapi over hidraw; tests put a simulated module in its place.
#pragma once

#include <QString>
#include <cstddef>
#include <cstdint>
#include <vector>

struct UsbReportLengths {
    int input = 0;   // bytes of an input report, counting the report id byte; 0 unknown
    int output = 0;  // bytes of an output report, counting the report id byte; 0 unknown
};

class UsbLink {
public:
    virtual ~UsbLink() = default;
    // Opens the first present device with these ids that can be opened; false when
    // there is none. An open link is closed first.
    virtual bool Open(uint16_t vendorId, uint16_t productId) = 0;
    virtual bool IsOpen() const = 0;
    virtual void Close() = 0;
    // The path of the open device ("" when closed).
    virtual QString DevicePath() const = 0;
    // Report lengths from the open device's report description.
    virtual UsbReportLengths ReportLengths() = 0;
    // Reads one input report (without the report id byte) into data: the byte count,
    // 0 when none came within timeoutMs (0: only one already queued), -1 on failure
    // (as on unplugging, which answers at once) or when the link is closed.
    virtual int Read(uint8_t* data, std::size_t length, int timeoutMs) = 0;
    // Writes one output report, data[0] the report id: bytes written, or -1.
    virtual int Write(const uint8_t* data, std::size_t length) = 0;
};

// The link the USB functions use. nullptr restores the hidapi link. The caller keeps
// ownership.
void SetUsbLink(UsbLink* link);
UsbLink& CurrentUsbLink();
// The link put in place of the hidapi link (nullptr: none).
UsbLink* UsbLinkOverride();

// Report lengths beyond this many bytes are more than the module's 16-bit report
// lengths hold: a descriptor that describes one cannot be used.
inline constexpr int kUsbReportBytesLimit = 32767;

// Report lengths described by a HID report descriptor: the largest input and output
// report, each counting one leading report id byte (as the module's capabilities
// state them). Unknown lengths are 0; a length beyond kUsbReportBytesLimit is given as
// kUsbReportBytesLimit + 1, never wrapped.
UsbReportLengths ReportLengthsFromDescriptor(const std::vector<uint8_t>& descriptor);

// The real link: hidapi with its hidraw backend.
class HidapiUsbLink final : public UsbLink {
public:
    HidapiUsbLink() = default;
    ~HidapiUsbLink() override;
    HidapiUsbLink(const HidapiUsbLink&) = delete;
    HidapiUsbLink& operator=(const HidapiUsbLink&) = delete;

    bool Open(uint16_t vendorId, uint16_t productId) override;
    bool IsOpen() const override { return device_ != nullptr; }
    void Close() override;
    QString DevicePath() const override { return path_; }
    UsbReportLengths ReportLengths() override;
    int Read(uint8_t* data, std::size_t length, int timeoutMs) override;
    int Write(const uint8_t* data, std::size_t length) override;

private:
    struct hid_device_* device_ = nullptr;
    QString path_;
};
