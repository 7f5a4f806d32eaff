// The PCI card's regions as the kernel lists them: the device's `resource` file in
// the sysfs folder the bridge library works in ($KESTRUN_PCI_SYSFS, else
// /sys/bus/pci/devices). The low-level diagnostics show the register block's bus
// address from it; the bridge library keeps its mapping to itself.
#pragma once

#include "zelbridge/zelbridge.h"

#include <QString>
#include <cstdint>
#include <optional>

// The folder holding one sub-folder per PCI device.
QString PciSysfsRoot();

// The start address of region `region` (0 to 5) of the device that `location`
// names (its serial text is the device's folder name, as the device open fills it
// in). None when the name is not a device folder name, the list can't be read or
// is not in its form, or the region is unused.
std::optional<uint64_t> PciRegionBusAddress(const ZelDeviceLocation& location, int region);
