/*
 * Picks the bus for each board: a replacement if one is set, else the built-in instance. The
 * setters store just the pointer, so a replacement must outlive its use here.
 */
#include "track/register_bus.h"

#include "track/isa_ports.h"
#include "track/pci_bus.h"

namespace {
RegisterBus* pciOverride = nullptr;
RegisterBus* isaOverride = nullptr;
}  // namespace

void SetPciBus(RegisterBus* bus)
{
    pciOverride = bus;
}

RegisterBus& PciBus()
{
    return pciOverride ? *pciOverride : PciCardBus::Instance();
}

void SetIsaBus(RegisterBus* bus)
{
    isaOverride = bus;
}

RegisterBus& IsaBus()
{
    return isaOverride ? *isaOverride : IsaPortBus::Instance();
}

RegisterBus* PciBusOverride()
{
    return pciOverride;
}

RegisterBus* IsaBusOverride()
{
    return isaOverride;
}
