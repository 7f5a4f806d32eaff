// PCI devices through Linux sysfs: finding a device by its ids, its location from
// the folder name, its regions, its configuration registers and one region mapped
// (memory) or opened for byte access (I/O).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zelpci {

// The folder holding one sub-folder per device: $KESTRUN_PCI_SYSFS, else /sys/bus/pci/devices.
std::string SysfsRoot();

struct Device {
    std::string name; // folder name, "0000:03:04.0"
    std::string path; // root + "/" + name
    uint32_t vendor = 0;
    uint32_t device = 0;
    uint32_t bus = 0;
    uint32_t slot = 0;
    uint32_t function = 0;
};

// Every device under the root whose name and ids can be read, in name order.
std::vector<Device> ListDevices();

// Bus, slot and function from a folder name "DDDD:BB:SS.F" (hexadecimal, function 0 to 7).
bool ParseLocationName(const std::string& name, uint32_t& bus, uint32_t& slot, uint32_t& function);

// A number written in hexadecimal with an optional 0x, surrounded by blanks or a line end.
bool ParseHex(const std::string& text, uint64_t& value);

struct Region {
    uint64_t start = 0;
    uint64_t end = 0;
    uint64_t flags = 0;
    bool used() const { return end > start || (start != 0 && end == start); }
    uint64_t length() const { return used() ? end - start + 1 : 0; }
    bool isIo() const { return (flags & 0x100) != 0; }
    bool isMemory() const { return (flags & 0x200) != 0; }
};

// The regions listed in the device's `resource` file (one line each: start, end, flags).
bool ReadRegions(const std::string& devicePath, std::vector<Region>& regions);

// A configuration register (32-bit, little-endian) at a multiple-of-4 offset.
bool ReadConfig(const std::string& devicePath, uint32_t offset, uint32_t& value);
bool WriteConfig(const std::string& devicePath, uint32_t offset, uint32_t value);
// Up to `count` registers from offset 0; returns how many were read whole.
size_t ReadConfigAll(const std::string& devicePath, uint32_t* values, size_t count);

// One region of a device made reachable a byte at a time: mapped into memory for a
// memory region, read and written through its file for an I/O region.
class RegionAccess {
public:
    RegionAccess() = default;
    ~RegionAccess() { Close(); }
    RegionAccess(const RegionAccess&) = delete;
    RegionAccess& operator=(const RegionAccess&) = delete;

    // Opens region `index` of the device; refuses one shorter than minLength, one of
    // unknown kind, and a memory region whose file is shorter than the region.
    bool Open(const std::string& devicePath, unsigned index, uint64_t minLength);
    void Close();
    bool IsOpen() const { return length_ != 0; }
    uint64_t Length() const { return length_; }
    // The region's first byte in memory, for a memory region; null for an I/O region.
    volatile uint8_t* Mapped() const { return mapped_; }
    // The open file of an I/O region (the region's byte n at its offset n); -1 for a
    // memory region.
    int Descriptor() const { return mapped_ ? -1 : fd_; }

    bool Read(uint64_t offset, uint8_t& value) const;
    bool Write(uint64_t offset, uint8_t value) const;

private:
    void* mapping_ = nullptr;         // memory region: what mmap returned
    size_t mappingLength_ = 0;
    volatile uint8_t* mapped_ = nullptr; // the region's first byte inside the mapping
    int fd_ = -1; // I/O region only
    uint64_t length_ = 0;
};

} // namespace zelpci
