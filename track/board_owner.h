// The owner of a register board while the race's run loop runs: one thread that alone
// reads and writes the board. Between the loop's own accesses it reads the sensor
// register over and over, and for each sensor bit it keeps the clock reading of the
// first read that saw the bit's present value, so a crossing carries the moment the
// board showed it, whatever the loop was doing then (drawing, or waiting for the
// window system).
//
// While an owner lives it stands in place of the board's bus: every register access
// of the program goes to the owner thread, is made there in the order asked, and the
// caller waits for it, so a channel reset and the read after it reach the board as
// before. Reads of the sensor register asked for by the program count as the owner's
// own reads too.
#pragma once

#include "track/register_bus.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

// The latest read of the sensor register and when each bit took its present value.
struct SensorReading {
    std::optional<uint8_t> byte;       // as read; empty when the read failed
    int64_t readCount = 0;             // Clock().Counter() just after the read
    std::array<int64_t, 8> since{};    // per bit: the counter of the first read that saw its value
    uint64_t reads = 0;                // reads of the sensor register so far
};

class BoardOwner final : public RegisterBus {
public:
    // Takes over the bus the register functions reach now (the PCI card while it is
    // open, else the ISA board) and starts reading the sensor register at the offset.
    explicit BoardOwner(std::size_t sensorOffset);
    // Stops the thread and gives the board back to the register functions.
    ~BoardOwner() override;
    BoardOwner(const BoardOwner&) = delete;
    BoardOwner& operator=(const BoardOwner&) = delete;

    SensorReading Latest() const;

    // The register functions' accesses, made on the owner thread.
    std::size_t RegionLength() const override { return length_; }
    std::optional<uint8_t> ReadByte(std::size_t offset) override;
    void WriteByte(std::size_t offset, uint8_t value) override;

private:
    enum class Slot : int { Idle, Read, Write, Done };
    void Run();
    std::optional<uint8_t> ReadBoard(std::size_t offset);
    void Ask(Slot kind, std::size_t offset, uint8_t value);

    RegisterBus& board_;
    RegisterBus* replacedOverride_;
    bool pci_;
    std::size_t sensorOffset_;
    std::size_t length_;

    std::atomic<Slot> slot_{Slot::Idle};
    std::size_t askOffset_ = 0;
    uint8_t askValue_ = 0;
    std::optional<uint8_t> answer_;

    mutable std::mutex readingLock_;
    SensorReading reading_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// Whether the run loop gives the board an owner thread: for the machine's own boards
// (a bus of the program's own), never for a simulated board that a test put in place,
// so a scripted race stays on one thread and runs the same every time. A benchmark
// can let simulated boards have an owner too.
bool BoardOwnerWanted();
void SetBoardOwnerForSimulatedBoards(bool on);
