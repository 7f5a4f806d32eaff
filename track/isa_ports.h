// The ISA board's registers: I/O ports at PortAddress + offset, reached through
// /dev/port. The base address is checked before every access, so a wrong setting
// can never read or write another device's ports.
#pragma once

#include "track/register_bus.h"

#include <cstdint>

// Registers the ISA board decodes from its base: offsets 0 to 15.
inline constexpr int kIsaRegionLength = 16;

// A plausible ISA board base: 0x200 to 0x3F0 on a 16-byte boundary. 256 selects
// the USB module and is never a port base.
bool IsValidIsaPortAddress(int address);

class IsaPortBus final : public RegisterBus {
public:
    static IsaPortBus& Instance();
    ~IsaPortBus() override;

    // 16 while PortAddress is a valid base and the port device can be opened, else 0.
    std::size_t RegionLength() const override;
    std::optional<uint8_t> ReadByte(std::size_t offset) override;
    void WriteByte(std::size_t offset, uint8_t value) override;

    // The port device's open file (opened now where it is not yet), for writes made
    // without the bus (a crash's): port PortAddress + n at its offset PortAddress + n.
    // -1 where it cannot be opened; it stays open until SetDevicePath.
    int Descriptor() const { return EnsureOpen() ? fd_ : -1; }

    // The port device to open; "/dev/port" unless a test names another file.
    void SetDevicePath(const char* path);

private:
    IsaPortBus() = default;
    bool EnsureOpen() const;

    const char* devicePath_ = "/dev/port";
    mutable int fd_ = -1;
};
