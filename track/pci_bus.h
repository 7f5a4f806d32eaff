// The PCI card's registers through the bridge library's byte access: register
// offset k is the byte at PciBase + k of the block that the base-address call
// mapped. The library checks every address against the mapped region and refuses
// what lies outside; a refused read gives nothing.
#pragma once

#include "track/register_bus.h"

// Offsets of the card's register map that the program addresses: the registers,
// the voltage converter block from 16 and the spare offsets after it.
inline constexpr int kPciRegisterMapLength = 32;

class PciCardBus final : public RegisterBus {
public:
    static PciCardBus& Instance();
    std::size_t RegionLength() const override { return kPciRegisterMapLength; }
    std::optional<uint8_t> ReadByte(std::size_t offset) override;
    void WriteByte(std::size_t offset, uint8_t value) override;

private:
    PciCardBus() = default;
};
