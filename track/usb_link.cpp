/*
 * Reaches the USB module through hidapi and works out its report lengths. CurrentUsbLink gives the
 * replacement link if one is set, else the single hidapi link. Open must succeed first: on a
 * closed link Read and Write answer -1 and ReportLengths gives zeros. ReportLengths finds the open
 * device's descriptor through path_ and hands the bytes to ReportLengthsFromDescriptor, which
 * itself needs no device.
 */
#include "track/usb_link.h"

#include <QFile>
#include <QFileInfo>
#include <hidapi/hidapi.h>

#include <algorithm>
#include <cstdint>
#include <map>

namespace {
// Never destroyed: a destructor at exit would close the device after the library
// behind it may have torn itself down (the order of static destructors across
// libraries is not the program's to choose). The shut-down closes it instead
// (CloseUsbInterface).
HidapiUsbLink& HidapiLink()
{
    static HidapiUsbLink* const link = new HidapiUsbLink;
    return *link;
}

UsbLink* linkOverride = nullptr;

// A report's bits, held at the largest count rather than wrapped.
void AddBits(uint64_t& total, uint64_t bits)
{
    // Compares with the room left instead of adding first, since the sum itself could wrap.
    total = bits > UINT64_MAX - total ? UINT64_MAX : total + bits;
}

uint32_t ItemData(const std::vector<uint8_t>& d, std::size_t at, int size)
{
    // Item data is little-endian: the bytes 2C 01 give 0x012C = 300. A size of 0 gives 0.
    uint32_t v = 0;
    for (int i = 0; i < size; ++i)
        v |= uint32_t(d[at + i]) << (8 * i);
    return v;
}
}  // namespace

void SetUsbLink(UsbLink* link)
{
    linkOverride = link;
}

UsbLink* UsbLinkOverride()
{
    return linkOverride;
}

UsbLink& CurrentUsbLink()
{
    return linkOverride ? *linkOverride : HidapiLink();
}

// Keeps a running report size, count and id, and adds size * count bits to the current id at every
// input or output item. For 75 08, 95 40, 81 02 that is 8 * 64 = 512 bits, so 64 bytes plus the id
// byte: 65.
UsbReportLengths ReportLengthsFromDescriptor(const std::vector<uint8_t>& d)
{
    struct Globals {
        uint32_t size = 0;
        uint32_t count = 0;
        uint32_t id = 0;
    };
    Globals g;
    std::vector<Globals> stack;
    std::map<uint32_t, uint64_t> inputBits, outputBits;

    std::size_t i = 0;
    while (i < d.size()) {
        const uint8_t prefix = d[i];
        if (prefix == 0xFE) {  // long item: size byte, tag byte, data
            if (i + 1 >= d.size())
                break;
            i += 3 + d[i + 1];
            continue;
        }
        // The low two bits code the data size as 0, 1, 2 or 4 bytes, so 3 means 4.
        const int size = (prefix & 3) == 3 ? 4 : (prefix & 3);
        // An item cut off by the end of the data stops the walk; the totals so far still count.
        if (i + 1 + size > d.size())
            break;
        const uint32_t data = ItemData(d, i + 1, size);
        const int type = (prefix >> 2) & 3;
        const int tag = prefix >> 4;
        if (type == 1) {  // global items
            switch (tag) {
            case 7: g.size = data; break;
            case 8: g.id = data; break;
            case 9: g.count = data; break;
            case 10: stack.push_back(g); break;
            case 11:
                // A pop without a matching push is ignored and leaves the current values as they
                // are.
                if (!stack.empty()) {
                    g = stack.back();
                    stack.pop_back();
                }
                break;
            default: break;
            }
        } else if (type == 0) {  // main items
            if (tag == 8)
                AddBits(inputBits[g.id], uint64_t(g.size) * g.count);
            else if (tag == 9)
                AddBits(outputBits[g.id], uint64_t(g.size) * g.count);
        }
        i += 1 + size;
    }

    auto longest = [](const std::map<uint32_t, uint64_t>& bits) {
        uint64_t most = 0;
        for (const auto& [id, n] : bits)
            most = std::max(most, n);
        // Rounds up by the remainder, as adding 7 first could wrap a total held at UINT64_MAX. The
        // limit is applied before the cast so the result fits an int.
        const uint64_t bytes = most / 8 + (most % 8 != 0);
        return most == 0 ? 0 : int(std::min<uint64_t>(bytes, kUsbReportBytesLimit) + 1);
    };
    return {longest(inputBits), longest(outputBits)};
}

HidapiUsbLink::~HidapiUsbLink()
{
    Close();
}

bool HidapiUsbLink::Open(uint16_t vendorId, uint16_t productId)
{
    Close();
    if (hid_init() != 0)
        return false;
    hid_device_info* list = hid_enumerate(vendorId, productId);
    for (hid_device_info* info = list; info && !device_; info = info->next) {
        // hidapi takes an id of 0 as a wildcard, so the ids are compared again here. A device that
        // fails to open is passed over for the next one.
        if (info->vendor_id != vendorId || info->product_id != productId || !info->path)
            continue;
        if (hid_device* dev = hid_open_path(info->path)) {
            device_ = dev;
            // Copied now because the list that owns info->path is freed below.
            path_ = QString::fromLocal8Bit(info->path);
        }
    }
    hid_free_enumeration(list);
    return device_ != nullptr;
}

void HidapiUsbLink::Close()
{
    if (device_)
        hid_close(device_);
    device_ = nullptr;
    path_.clear();
}

UsbReportLengths HidapiUsbLink::ReportLengths()
{
    if (!device_)
        return {};
    // The hidraw node's report description, as the kernel publishes it in sysfs.
    const QString node = QFileInfo(path_).fileName();
    // For a path ending in hidraw3 this reads /sys/class/hidraw/hidraw3/device/report_descriptor.
    QFile file(QStringLiteral("/sys/class/hidraw/%1/device/report_descriptor").arg(node));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    return ReportLengthsFromDescriptor(std::vector<uint8_t>(bytes.begin(), bytes.end()));
}

int HidapiUsbLink::Read(uint8_t* data, std::size_t length, int timeoutMs)
{
    if (!device_)
        return -1;
    return hid_read_timeout(device_, data, length, timeoutMs);
}

int HidapiUsbLink::Write(const uint8_t* data, std::size_t length)
{
    if (!device_)
        return -1;
    return hid_write(device_, data, length);
}
