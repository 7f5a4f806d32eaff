// The bridge library: byte access to the PCI card's register block and the device
// calls the program makes, over the card's sysfs files (pci_sysfs.h).
#include "zelbridge.h"

#include "pci_sysfs.h"

#include <array>
#include <cstring>
#include <string>

namespace {

using zelpci::Device;
using zelpci::RegionAccess;

// The region that holds the card's registers.
constexpr unsigned kRegisterRegion = 2;

// Devices open at once; a handle is the slot index + 1, so 0 is never a handle.
constexpr size_t kMaxOpen = 8;

// One slot of the handle table. An open slot starts with a path only; registers stays closed until
// ZelPciBaseAddressesGet first needs it, so a device can be open with no block behind it.
struct OpenDevice {
    bool open = false;
    std::string path;
    RegionAccess registers;
};

// A fixed array rather than a growing container: g_block and the pointers from FromHandle point
// into it, so its elements must never move.
std::array<OpenDevice, kMaxOpen> g_open;

// The block that ZelMemoryRead and ZelMemoryWrite reach: region 2 of the device
// whose base addresses were asked for last.
const RegionAccess* g_block = nullptr;

// Turns a caller's handle into its slot: 1 gives g_open[0], 8 gives g_open[7], while 0, 9 and the
// handle of a closed slot give null. The range tests must come first, since handle 0 would wrap
// the index. Handle numbers are reused after a close.
OpenDevice* FromHandle(uint32_t handle)
{
    if (handle == 0 || handle > kMaxOpen || !g_open[handle - 1].open)
        return nullptr;
    return &g_open[handle - 1];
}

// All the fields must agree at once; for example vendor 0x10B5 with the rest left open matches
// every function of that vendor's devices. The record has no function number, so only the serial
// text tells two functions of one slot apart.
bool Matches(const ZelDeviceLocation& want, const Device& d)
{
    return (want.VendorId == ZEL_ANY || want.VendorId == d.vendor) &&
           (want.DeviceId == ZEL_ANY || want.DeviceId == d.device) &&
           (want.BusNumber == ZEL_ANY || want.BusNumber == d.bus) &&
           (want.SlotNumber == ZEL_ANY || want.SlotNumber == d.slot) &&
           (want.SerialNumber[0] == '\0' ||
            strncmp(want.SerialNumber, d.name.c_str(), sizeof want.SerialNumber) == 0);
}

// Overwrites the wildcards of the caller's record with the chosen device's own values. Used again
// as it stands, the record therefore asks for that device and no longer for the original pattern.
void Fill(ZelDeviceLocation& location, const Device& d)
{
    location.DeviceId = d.device;
    location.VendorId = d.vendor;
    location.BusNumber = d.bus;
    location.SlotNumber = d.slot;
    // strncpy below copies at most 15 characters and adds no terminator to a longer name, so the
    // last byte has to be zero already.
    memset(location.SerialNumber, 0, sizeof location.SerialNumber);
    strncpy(location.SerialNumber, d.name.c_str(), sizeof location.SerialNumber - 1);
}

// The device at a bus and slot; of several functions, the lowest (names sort by function).
bool FindBySlot(uint32_t bus, uint32_t slot, Device& found)
{
    // The folder is listed anew on each call, so no position is remembered between calls. The PCI
    // domain is not compared: with 0000:03:04.0 and 0001:03:04.0 both present, bus 3 slot 4 gives
    // the first.
    for (const Device& d : zelpci::ListDevices()) {
        if (d.bus == bus && d.slot == slot) {
            // Copied out because the list lives only as long as the loop. When nothing matches,
            // found keeps what it held.
            found = d;
            return true;
        }
    }
    return false;
}

// Runs an export's body; nothing thrown (out of memory) crosses into the caller.
template <typename Body>
uint32_t Guarded(Body body) noexcept
{
    // The bodies build strings and vectors, which can throw. The function is noexcept, so without
    // this catch an exception would end the whole program instead of becoming a status.
    try {
        return body();
    } catch (...) {
        return ZEL_STATUS_FAILED;
    }
}

} // namespace

extern "C" {

// ---- Byte access ----

uint32_t ZelMemoryRead(uint32_t address)
{
    uint8_t value = 0;
    // g_block is null until ZelPciBaseAddressesGet succeeds and again once that device is closed;
    // every address is refused then.
    if (!g_block || !g_block->Read(address, value))
        return ZEL_MEMORY_REFUSED;
    return value;
}

uint32_t ZelMemoryWrite(uint32_t address, uint32_t value)
{
    // Higher bits are dropped, not refused: 0x1FF stores and returns 0xFF.
    const uint8_t byte = static_cast<uint8_t>(value & 255);
    if (!g_block || !g_block->Write(address, byte))
        return ZEL_MEMORY_REFUSED;
    return byte;
}

uint32_t ZelMemoryBlockMapping(ZelMappedBlock* block)
{
    if (!block)
        return ZEL_STATUS_INVALID_ARGUMENT;
    // Cleared before the checks, so a caller that ignores the status still finds an empty record.
    block->Base = nullptr;
    block->Length = 0;
    if (!g_block)
        return ZEL_STATUS_NO_REGION;
    // g_block is set only to a region that opened, so a null mapping here means an I/O region, not
    // a missing one.
    if (!g_block->Mapped())
        return ZEL_STATUS_UNSUPPORTED;
    block->Base = g_block->Mapped();
    const uint64_t length = g_block->Length();
    // Region lengths are 64-bit. A plain cast would turn a 4 GiB region (0x100000000) into length
    // 0; the cap keeps it at the largest value that fits.
    block->Length = length > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(length);
    return ZEL_STATUS_SUCCESS;
}

uint32_t ZelRegionFileGet(ZelRegionFile* file)
{
    if (!file)
        return ZEL_STATUS_INVALID_ARGUMENT;
    // Descriptor 0 is a valid file, so "none" has to be -1.
    file->Descriptor = -1;
    file->Length = 0;
    if (!g_block)
        return ZEL_STATUS_NO_REGION;
    if (g_block->Descriptor() < 0)
        return ZEL_STATUS_UNSUPPORTED;
    // Only lent: the RegionAccess in the slot keeps ownership and closes it in ZelPciDeviceClose.
    file->Descriptor = g_block->Descriptor();
    const uint64_t length = g_block->Length();
    file->Length = length > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(length);
    return ZEL_STATUS_SUCCESS;
}

// ---- Devices ----

uint32_t ZelPciDeviceOpen(ZelDeviceLocation* location, uint32_t* handle)
{
    return Guarded([&]() -> uint32_t {
        if (!location || !handle)
            return ZEL_STATUS_INVALID_ARGUMENT;
        for (const Device& d : zelpci::ListDevices()) {
            if (!Matches(*location, d))
                continue;
            // Takes the lowest free slot. Nothing looks for the device among the slots in use, so
            // opening it twice gives two handles, each with its own region access.
            for (size_t i = 0; i < kMaxOpen; ++i) {
                if (g_open[i].open)
                    continue;
                // The path is assigned before the slot is marked open: if the copy throws, the
                // slot is still free.
                g_open[i].path = d.path;
                g_open[i].open = true;
                Fill(*location, d);
                *handle = static_cast<uint32_t>(i + 1);
                return ZEL_STATUS_SUCCESS;
            }
            // A match with no free slot ends the search; later matches would find the table just
            // as full.
            return ZEL_STATUS_NO_RESOURCES;
        }
        return ZEL_STATUS_NO_DEVICE;
    });
}

uint32_t ZelPciDeviceClose(uint32_t handle)
{
    OpenDevice* dev = FromHandle(handle);
    if (!dev)
        return ZEL_STATUS_INVALID_HANDLE;
    // Dropped before the region is closed, so the byte functions cannot reach a released block. If
    // another device holds the block, it stays in place; if this one did, no other open device
    // takes over until its base addresses are asked for.
    if (g_block == &dev->registers)
        g_block = nullptr;
    dev->registers.Close();
    dev->path.clear();
    dev->open = false;
    return ZEL_STATUS_SUCCESS;
}

uint32_t ZelPciDeviceFind(ZelDeviceLocation* location, uint32_t* request)
{
    return Guarded([&]() -> uint32_t {
        if (!location || !request)
            return ZEL_STATUS_INVALID_ARGUMENT;
        // Counts matches only, not all devices. With three matches, request 1 fills in the second,
        // request 3 gives ZEL_STATUS_NO_DEVICE, and ZEL_FIND_COUNT writes 3.
        uint32_t index = 0;
        for (const Device& d : zelpci::ListDevices()) {
            if (!Matches(*location, d))
                continue;
            if (*request != ZEL_FIND_COUNT && index == *request) {
                // A caller stepping through the indexes must restore its search pattern before the
                // next call, as this replaces it.
                Fill(*location, d);
                return ZEL_STATUS_SUCCESS;
            }
            ++index;
        }
        // Counting leaves the location untouched, and zero matches is a success with count 0.
        if (*request == ZEL_FIND_COUNT) {
            *request = index;
            return ZEL_STATUS_SUCCESS;
        }
        return ZEL_STATUS_NO_DEVICE;
    });
}

uint32_t ZelPciBaseAddressesGet(uint32_t handle, ZelVirtualAddresses* addresses)
{
    return Guarded([&]() -> uint32_t {
        OpenDevice* dev = FromHandle(handle);
        if (!dev)
            return ZEL_STATUS_INVALID_HANDLE;
        if (!addresses)
            return ZEL_STATUS_INVALID_ARGUMENT;
        // Opened on the first call only; later calls for the same handle just select the block
        // again. On failure g_block keeps the block chosen before.
        if (!dev->registers.IsOpen() &&
            !dev->registers.Open(dev->path, kRegisterRegion, ZEL_MIN_REGION_LENGTH))
            return ZEL_STATUS_NO_REGION;
        // With several cards open, calling this again for another handle is how the byte functions
        // are switched to it.
        g_block = &dev->registers;
        // The block is reached by offset: its address is 0, and no other region is mapped.
        memset(addresses, 0, sizeof *addresses);
        return ZEL_STATUS_SUCCESS;
    });
}

uint32_t ZelPciBarRangeGet(uint32_t handle, uint32_t region, uint32_t* length)
{
    return Guarded([&]() -> uint32_t {
        OpenDevice* dev = FromHandle(handle);
        if (!dev)
            return ZEL_STATUS_INVALID_HANDLE;
        if (!length || region >= ZEL_REGION_COUNT)
            return ZEL_STATUS_INVALID_ARGUMENT;
        std::vector<zelpci::Region> regions;
        // Read from the device's file on each call, so the region itself need not be open.
        if (!zelpci::ReadRegions(dev->path, regions))
            return ZEL_STATUS_FAILED;
        // A region beyond the listed lines counts as unused. Both ends are included: start 0xE000
        // and end 0xE07F give 128 bytes.
        const uint64_t bytes = region < regions.size() ? regions[region].length() : 0;
        *length = bytes > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(bytes);
        return ZEL_STATUS_SUCCESS;
    });
}

// ---- Configuration registers ----

uint32_t ZelPciConfigRegisterRead(uint32_t bus, uint32_t slot, uint32_t offset, uint32_t* status)
{
    uint32_t value = 0xFFFFFFFFu;
    const uint32_t result = Guarded([&]() -> uint32_t {
        Device d;
        // Checked first, so a bad offset is refused without listing the devices.
        if (offset % 4 != 0)
            return ZEL_STATUS_INVALID_ARGUMENT;
        if (!FindBySlot(bus, slot, d))
            return ZEL_STATUS_NO_DEVICE;
        if (!zelpci::ReadConfig(d.path, offset, value))
            return ZEL_STATUS_FAILED;
        return ZEL_STATUS_SUCCESS;
    });
    // Undoes anything a failed read may have left in value. A register can really hold 0xFFFFFFFF,
    // so only the status tells that from a failure.
    if (result != ZEL_STATUS_SUCCESS)
        value = 0xFFFFFFFFu;
    if (status)
        *status = result;
    return value;
}

uint32_t ZelPciConfigRegisterWrite(uint32_t bus, uint32_t slot, uint32_t offset, uint32_t value)
{
    return Guarded([&]() -> uint32_t {
        Device d;
        if (offset % 4 != 0)
            return ZEL_STATUS_INVALID_ARGUMENT;
        if (!FindBySlot(bus, slot, d))
            return ZEL_STATUS_NO_DEVICE;
        // Replaces all 32 bits; to change one field, a caller has to read the register and merge
        // the rest.
        return zelpci::WriteConfig(d.path, offset, value) ? ZEL_STATUS_SUCCESS : ZEL_STATUS_FAILED;
    });
}

uint32_t ZelPciConfigRegisterReadAll(uint32_t bus, uint32_t slot, uint32_t* buffer)
{
    return Guarded([&]() -> uint32_t {
        if (!buffer)
            return ZEL_STATUS_INVALID_ARGUMENT;
        Device d;
        if (!FindBySlot(bus, slot, d))
            return ZEL_STATUS_NO_DEVICE;
        // Zeroed so that registers the device file does not give read 0: with only 16 read,
        // entries 16 to 63 stay 0.
        uint32_t values[ZEL_CONFIG_DWORDS] = {};
        // The standard header (16 registers) is what every reader may see.
        if (zelpci::ReadConfigAll(d.path, values, ZEL_CONFIG_DWORDS) < 16)
            return ZEL_STATUS_FAILED;
        // Copied only after success, so a failure leaves the caller's buffer as it was. The buffer
        // must hold 64 registers, 256 bytes.
        memcpy(buffer, values, sizeof values);
        return ZEL_STATUS_SUCCESS;
    });
}

// ---- No counterpart on Linux ----

#define ZEL_UNSUPPORTED(name, ...) \
    uint32_t name(__VA_ARGS__) { return ZEL_STATUS_UNSUPPORTED; }

// Each line defines one export, whose visibility comes from its declaration in zelbridge.h. The
// argument counts must match that header, since C linkage allows no overloads. Pointers passed in
// are not followed, so a caller's output variables keep their old values.
ZEL_UNSUPPORTED(ZelSdkVersion, ZelArg, ZelArg, ZelArg)
ZEL_UNSUPPORTED(ZelDriverVersion, ZelArg, ZelArg, ZelArg, ZelArg)
ZEL_UNSUPPORTED(ZelChipTypeGet, ZelArg, ZelArg, ZelArg)
ZEL_UNSUPPORTED(ZelPciBoardReset, ZelArg)
ZEL_UNSUPPORTED(ZelPciCommonBufferGet, ZelArg, ZelArg)
ZEL_UNSUPPORTED(ZelPciBusSearch, ZelArg)
ZEL_UNSUPPORTED(ZelRegisterRead, ZelArg, ZelArg, ZelArg)
ZEL_UNSUPPORTED(ZelRegisterWrite, ZelArg, ZelArg, ZelArg)
ZEL_UNSUPPORTED(ZelRegisterReadAll, ZelArg, ZelArg, ZelArg, ZelArg)
ZEL_UNSUPPORTED(ZelRegisterMailboxRead, ZelArg, ZelArg, ZelArg)
ZEL_UNSUPPORTED(ZelRegisterMailboxWrite, ZelArg, ZelArg, ZelArg)
ZEL_UNSUPPORTED(ZelRegisterDoorbellRead, ZelArg, ZelArg)
ZEL_UNSUPPORTED(ZelRegisterDoorbellSet, ZelArg, ZelArg)
ZEL_UNSUPPORTED(ZelIntrEnable, ZelArg, ZelArg)
ZEL_UNSUPPORTED(ZelIntrDisable, ZelArg, ZelArg)
ZEL_UNSUPPORTED(ZelIntrAttach, ZelArg, ZelArg, ZelArg, ZelArg)
ZEL_UNSUPPORTED(ZelIntrStatusGet, ZelArg, ZelArg)
ZEL_UNSUPPORTED(ZelPciAbortAddrRead, ZelArg, ZelArg)
ZEL_UNSUPPORTED(ZelBusIopRead, ZelArg, ZelArg, ZelArg, ZelArg, ZelArg, ZelArg, ZelArg)
ZEL_UNSUPPORTED(ZelBusIopWrite, ZelArg, ZelArg, ZelArg, ZelArg, ZelArg, ZelArg, ZelArg)
ZEL_UNSUPPORTED(ZelIoPortRead, ZelArg, ZelArg, ZelArg, ZelArg)
ZEL_UNSUPPORTED(ZelIoPortWrite, ZelArg, ZelArg, ZelArg, ZelArg)
ZEL_UNSUPPORTED(ZelSerialEepromPresent, ZelArg, ZelArg)
ZEL_UNSUPPORTED(ZelSerialEepromRead, ZelArg, ZelArg, ZelArg, ZelArg)
ZEL_UNSUPPORTED(ZelSerialEepromReadByOffset, ZelArg, ZelArg, ZelArg)
ZEL_UNSUPPORTED(ZelSerialEepromWrite, ZelArg, ZelArg, ZelArg, ZelArg)
ZEL_UNSUPPORTED(ZelSerialEepromWriteByOffset, ZelArg, ZelArg, ZelArg)
ZEL_UNSUPPORTED(ZelDmaControl, ZelArg, ZelArg, ZelArg)
ZEL_UNSUPPORTED(ZelDmaStatus, ZelArg, ZelArg)
ZEL_UNSUPPORTED(ZelDmaBlockChannelOpen, ZelArg, ZelArg, ZelArg)
ZEL_UNSUPPORTED(ZelDmaBlockTransfer, ZelArg, ZelArg, ZelArg, ZelArg)
ZEL_UNSUPPORTED(ZelDmaBlockTransferRestart, ZelArg, ZelArg, ZelArg, ZelArg)
ZEL_UNSUPPORTED(ZelDmaBlockChannelClose, ZelArg, ZelArg)
ZEL_UNSUPPORTED(ZelDmaSglChannelOpen, ZelArg, ZelArg, ZelArg)
ZEL_UNSUPPORTED(ZelDmaSglTransfer, ZelArg, ZelArg, ZelArg, ZelArg)
ZEL_UNSUPPORTED(ZelDmaSglChannelClose, ZelArg, ZelArg)
ZEL_UNSUPPORTED(ZelDmaShuttleChannelOpen, ZelArg, ZelArg, ZelArg)
ZEL_UNSUPPORTED(ZelDmaShuttleTransfer, ZelArg, ZelArg, ZelArg)
ZEL_UNSUPPORTED(ZelDmaShuttleChannelClose, ZelArg, ZelArg)
ZEL_UNSUPPORTED(ZelMuInboundPortRead, ZelArg, ZelArg)
ZEL_UNSUPPORTED(ZelMuInboundPortWrite, ZelArg, ZelArg)
ZEL_UNSUPPORTED(ZelMuOutboundPortRead, ZelArg, ZelArg)
ZEL_UNSUPPORTED(ZelMuOutboundPortWrite, ZelArg, ZelArg)
ZEL_UNSUPPORTED(ZelMuHostOutboundIndexRead, ZelArg, ZelArg)
ZEL_UNSUPPORTED(ZelMuHostOutboundIndexWrite, ZelArg, ZelArg)
ZEL_UNSUPPORTED(ZelPowerLevelGet, ZelArg, ZelArg)
ZEL_UNSUPPORTED(ZelPowerLevelSet, ZelArg, ZelArg)
ZEL_UNSUPPORTED(ZelPmIdRead, ZelArg, ZelArg)
ZEL_UNSUPPORTED(ZelPmNcpRead, ZelArg, ZelArg)
ZEL_UNSUPPORTED(ZelHotSwapIdRead, ZelArg, ZelArg)
ZEL_UNSUPPORTED(ZelHotSwapNcpRead, ZelArg, ZelArg)
ZEL_UNSUPPORTED(ZelHotSwapStatus, ZelArg, ZelArg)
ZEL_UNSUPPORTED(ZelVpdIdRead, ZelArg, ZelArg)
ZEL_UNSUPPORTED(ZelVpdNcpRead, ZelArg, ZelArg)
ZEL_UNSUPPORTED(ZelVpdRead, ZelArg, ZelArg, ZelArg)
ZEL_UNSUPPORTED(ZelVpdWrite, ZelArg, ZelArg, ZelArg)
ZEL_UNSUPPORTED(ZelUserRead, ZelArg, ZelArg, ZelArg)
ZEL_UNSUPPORTED(ZelUserWrite, ZelArg, ZelArg, ZelArg)

#undef ZEL_UNSUPPORTED

} // extern "C"
