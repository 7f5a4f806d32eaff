// A USB link for the owner's tests: there from the start, open until closed, reports
// of 9 bytes with their id byte. The test's link gives the reads and writes.
#pragma once

#include "core/shared.h"
#include "track/registers.h"
#include "track/usb_link.h"
#include "track/usb_module.h"

#include <QString>
#include <utility>

class PlainUsbLink : public UsbLink {
public:
    explicit PlainUsbLink(QString path) : path_(std::move(path)) {}
    bool Open(uint16_t, uint16_t) override { return open_ = true; }
    bool IsOpen() const override { return open_; }
    void Close() override { open_ = false; }
    QString DevicePath() const override { return path_; }
    UsbReportLengths ReportLengths() override { return {9, 9}; }

private:
    QString path_;
    bool open_ = true;
};

// Puts a link in place of the module for a test's scope, selected as the interface with
// reports of 9 bytes; the track's state cleared before and after.
class InstalledUsbLink {
public:
    explicit InstalledUsbLink(UsbLink& link)
    {
        ClearTrackInterfaceState();
        SetUsbLink(&link);
        UsbInUse = kTrue;
        UsbInputReportLength = 9;
        UsbOutputReportLength = 9;
    }
    ~InstalledUsbLink()
    {
        SetUsbLink(nullptr);
        ClearTrackInterfaceState();
    }
    InstalledUsbLink(const InstalledUsbLink&) = delete;
    InstalledUsbLink& operator=(const InstalledUsbLink&) = delete;
};
