// The byte bus under the register functions. The PCI card and the ISA board are
// each reached through one bus; tests and benchmarks put simulated boards in their
// place. A bus serves byte offsets 0 .. RegionLength()-1 of its board; callers
// check an offset against the region before every access.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

class RegisterBus {
public:
    virtual ~RegisterBus() = default;
    // Bytes the board's register region spans; 0 when the board can't be reached.
    virtual std::size_t RegionLength() const = 0;
    // The byte at the offset; nothing when the board refused the access.
    virtual std::optional<uint8_t> ReadByte(std::size_t offset) = 0;
    virtual void WriteByte(std::size_t offset, uint8_t value) = 0;
    // The clock reading (Clock().Counter()) taken just after the board took the last
    // write, by a bus that makes its writes on a thread of its own; 0 from a bus that
    // writes on the caller's thread.
    virtual int64_t LastWriteCount() const { return 0; }
};

// A bus with no board behind it: an empty region, so nothing is ever read or written.
class NoBoardBus final : public RegisterBus {
public:
    std::size_t RegionLength() const override { return 0; }
    std::optional<uint8_t> ReadByte(std::size_t) override { return std::nullopt; }
    void WriteByte(std::size_t, uint8_t) override {}
};

// The bus the register functions use while the PCI card is open (PciOpen).
// nullptr restores the card's bus through the bridge library. The caller keeps
// ownership.
void SetPciBus(RegisterBus* bus);
RegisterBus& PciBus();
// The bus put in place of the card's own (nullptr: none).
RegisterBus* PciBusOverride();

// The bus of the ISA board (used when neither the PCI card nor the USB module is in
// use). nullptr restores the port bus of the board at PortAddress. The caller keeps
// ownership.
void SetIsaBus(RegisterBus* bus);
RegisterBus& IsaBus();
// The bus put in place of the board's own (nullptr: none).
RegisterBus* IsaBusOverride();
