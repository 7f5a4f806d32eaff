/*
 * Reads and writes the ISA board's registers one byte at a time through a file whose offsets are
 * port numbers. Both accesses pass RegionLength, which checks PortAddress and opens the file on
 * first use.
 */
#include "track/isa_ports.h"

#include "core/shared.h"
#include "platform/crash_report.h"

#include <fcntl.h>
#include <unistd.h>

bool IsValidIsaPortAddress(int address)
{
    // 0x300 passes; 0x308 fails, since 776 % 16 is 8.
    return address >= 0x200 && address <= 0x3F0 && address % 16 == 0 && address != 256;
}

IsaPortBus& IsaPortBus::Instance()
{
    static IsaPortBus bus;
    return bus;
}

IsaPortBus::~IsaPortBus()
{
    if (fd_ >= 0)
        ::close(fd_);
}

void IsaPortBus::SetDevicePath(const char* path)
{
    if (fd_ >= 0) {
        // A crash writes nothing through the file from now on.
        ClearCrashStores();
        ::close(fd_);
        fd_ = -1;
    }
    // The pointer is kept, not the text, so the string must outlive its use here.
    devicePath_ = path ? path : "/dev/port";
}

bool IsaPortBus::EnsureOpen() const
{
    // A failed open leaves fd_ negative, so the next access tries again.
    if (fd_ < 0)
        fd_ = ::open(devicePath_, O_RDWR | O_CLOEXEC);
    return fd_ >= 0;
}

std::size_t IsaPortBus::RegionLength() const
{
    if (!IsValidIsaPortAddress(PortAddress) || !EnsureOpen())
        return 0;
    return kIsaRegionLength;
}

std::optional<uint8_t> IsaPortBus::ReadByte(std::size_t offset)
{
    if (offset >= RegionLength())
        return std::nullopt;
    uint8_t value = 0;
    if (::pread(fd_, &value, 1, static_cast<off_t>(PortAddress + offset)) != 1)
        return std::nullopt;
    return value;
}

void IsaPortBus::WriteByte(std::size_t offset, uint8_t value)
{
    if (offset >= RegionLength())
        return;
    [[maybe_unused]] ssize_t n = ::pwrite(fd_, &value, 1, static_cast<off_t>(PortAddress + offset));
}
