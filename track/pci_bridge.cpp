/*
 * Forwards PCI calls to a shared library through function pointers looked up at run time, so the
 * program starts and runs without that library. Each wrapper passes its own Export record to Bind,
 * which returns the remembered address or loads the library and looks the name up, and then calls
 * through the result. The library handle and the records are shared by the whole program;
 * UnloadPciBridge resets them together, because an address is good only while the library it came
 * from stays loaded.
 */
#include "track/pci_bridge.h"

#include "platform/crash_report.h"

#include <QCoreApplication>
#include <QFile>
#include <cstring>
#include <dlfcn.h>

namespace {

QString g_folder;
void* g_library = nullptr;

// One export: its name and, once bound, its address.
struct Export {
    const char* name;
    // Null means not bound, so a failed lookup is tried again at the next call.
    void* address = nullptr;
};

Export g_memoryRead{"ZelMemoryRead"};
Export g_memoryWrite{"ZelMemoryWrite"};
Export g_deviceOpen{"ZelPciDeviceOpen"};
Export g_baseAddressesGet{"ZelPciBaseAddressesGet"};
Export g_deviceClose{"ZelPciDeviceClose"};
Export g_configRegisterRead{"ZelPciConfigRegisterRead"};
Export g_memoryBlockMapping{"ZelMemoryBlockMapping"};
Export g_regionFile{"ZelRegionFileGet"};

// UnloadPciBridge clears addresses through this list: an export left out would keep a pointer into
// the closed library.
Export* const g_exports[] = {&g_memoryRead,       &g_memoryWrite,  &g_deviceOpen,
                             &g_baseAddressesGet, &g_deviceClose,  &g_configRegisterRead,
                             &g_memoryBlockMapping, &g_regionFile};

bool LoadLibrary()
{
    if (g_library)
        return true;
    const QString folder = PciBridgeFolder();
    if (folder.isEmpty())
        return false;
    // The slash in the path makes dlopen open just this file instead of searching the system's
    // library directories.
    const QString path = folder + "/" + kPciBridgeFileName;
    // A failed load is not remembered: the next call tries again, so a library
    // installed while the program runs is found on the next detection.
    g_library = ::dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
    return g_library != nullptr;
}

// The export's address with the type of its declaration in zelbridge.h, or null
// when the library or the export can't be loaded.
template <typename Fn>
Fn* Bind(Export& e)
{
    // A non-null address is used without a look at g_library, so it must never outlive the handle.
    if (!e.address) {
        if (!LoadLibrary())
            return nullptr;
        e.address = ::dlsym(g_library, e.name);
    }
    return reinterpret_cast<Fn*>(e.address);
}

} // namespace

void SetPciBridgeFolder(const QString& folder)
{
    g_folder = folder;
}

QString PciBridgeFolder()
{
    if (!g_folder.isEmpty())
        return g_folder;
    // Without an application object the program folder is unknown; the empty result makes
    // LoadLibrary fail before it tries any path.
    return QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QString();
}

bool PciBridgeLoaded()
{
    return g_library != nullptr;
}

void UnloadPciBridge()
{
    // The library's mapping goes with it.
    ClearCrashStores();
    for (Export* e : g_exports)
        e->address = nullptr;
    if (g_library)
        ::dlclose(g_library);
    g_library = nullptr;
}

ZelDeviceLocation PciCardLocation(uint32_t deviceId)
{
    ZelDeviceLocation location;
    std::memset(&location, 0, sizeof location);
    location.DeviceId = deviceId;
    location.VendorId = kPciVendorId;
    location.BusNumber = ZEL_ANY;
    location.SlotNumber = ZEL_ANY;
    return location;
}

uint32_t PciDeviceOpen(ZelDeviceLocation& location, uint32_t& handle)
{
    auto* fn = Bind<decltype(ZelPciDeviceOpen)>(g_deviceOpen);
    return fn ? fn(&location, &handle) : kPciBridgeMissing;
}

uint32_t PciOpenCard(ZelDeviceLocation& location, uint32_t& handle)
{
    location = PciCardLocation(kPciFirstDeviceId);
    uint32_t status = PciDeviceOpen(location, handle);
    if (status != kPciSuccess) {
        // The record is built afresh, so nothing the first try wrote into it narrows the second.
        location = PciCardLocation(kPciSecondDeviceId);
        status = PciDeviceOpen(location, handle);
    }
    return status;
}

uint32_t PciBaseAddressesGet(uint32_t handle, ZelVirtualAddresses& addresses)
{
    auto* fn = Bind<decltype(ZelPciBaseAddressesGet)>(g_baseAddressesGet);
    return fn ? fn(handle, &addresses) : kPciBridgeMissing;
}

uint32_t PciMemoryBlockMapping(ZelMappedBlock& block)
{
    block.Base = nullptr;
    block.Length = 0;
    auto* fn = Bind<decltype(ZelMemoryBlockMapping)>(g_memoryBlockMapping);
    return fn ? fn(&block) : kPciBridgeMissing;
}

uint32_t PciRegionFile(ZelRegionFile& file)
{
    // Set before the call because 0 is a valid descriptor; -1 stands even when the export can't be
    // bound.
    file.Descriptor = -1;
    file.Length = 0;
    auto* fn = Bind<decltype(ZelRegionFileGet)>(g_regionFile);
    return fn ? fn(&file) : kPciBridgeMissing;
}

uint32_t PciDeviceClose(uint32_t handle)
{
    auto* fn = Bind<decltype(ZelPciDeviceClose)>(g_deviceClose);
    return fn ? fn(handle) : kPciBridgeMissing;
}

uint32_t PciConfigRegisterRead(uint32_t bus, uint32_t slot, uint32_t offset, uint32_t& status)
{
    auto* fn = Bind<decltype(ZelPciConfigRegisterRead)>(g_configRegisterRead);
    if (!fn) {
        status = kPciBridgeMissing;
        // All ones can also be what a register read gives, so callers tell failure by the status,
        // not by this value.
        return 0xFFFFFFFFu;
    }
    return fn(bus, slot, offset, &status);
}

bool PciMemoryRead(uint32_t offset, uint8_t& value)
{
    auto* fn = Bind<decltype(ZelMemoryRead)>(g_memoryRead);
    if (!fn)
        return false;
    const uint32_t result = fn(offset);
    // A byte fits in 0 to 255, so 0xFF is data while 256 or more means failure, and `value` then
    // keeps what it held.
    if (result > 255)
        return false;
    value = static_cast<uint8_t>(result);
    return true;
}

bool PciMemoryWrite(uint32_t offset, uint32_t value)
{
    auto* fn = Bind<decltype(ZelMemoryWrite)>(g_memoryWrite);
    return fn && fn(offset, value) <= 255;
}
