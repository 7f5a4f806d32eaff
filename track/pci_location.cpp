/*
 * Defines the shared PCI location and bridge status, value-initialised at program start.
 */
#include "track/pci_location.h"

ZelDeviceLocation PciLocation{};
uint32_t PciApiStatus = 0;
