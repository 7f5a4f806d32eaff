/*
 * Turns register offsets into absolute addresses by adding PciBase and passes single bytes through
 * the bridge library. A failed read becomes nullopt, while a write reports nothing back.
 */
#include "track/pci_bus.h"

#include "core/shared.h"
#include "track/pci_bridge.h"

PciCardBus& PciCardBus::Instance()
{
    static PciCardBus bus;
    return bus;
}

std::optional<uint8_t> PciCardBus::ReadByte(std::size_t offset)
{
    uint8_t value = 0;
    if (!PciMemoryRead(static_cast<uint32_t>(PciBase) + static_cast<uint32_t>(offset), value))
        return std::nullopt;
    return value;
}

void PciCardBus::WriteByte(std::size_t offset, uint8_t value)
{
    PciMemoryWrite(static_cast<uint32_t>(PciBase) + static_cast<uint32_t>(offset), value);
}
