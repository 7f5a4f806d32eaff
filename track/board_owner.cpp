#include "track/board_owner.h"

#include "core/shared.h"
#include "platform/clock.h"

namespace {
bool ownerForSimulatedBoards = false;

// The bus the register functions reach now, and whether a test replaced it.
RegisterBus* ReplacedBus()
{
    return PciOpen ? PciBusOverride() : IsaBusOverride();
}
}  // namespace

bool BoardOwnerWanted()
{
    if (UsbInUse)
        return false;
    return ReplacedBus() == nullptr || ownerForSimulatedBoards;
}

void SetBoardOwnerForSimulatedBoards(bool on)
{
    ownerForSimulatedBoards = on;
}

BoardOwner::BoardOwner(std::size_t sensorOffset)
    : board_(PciOpen ? PciBus() : IsaBus()),
      replacedOverride_(ReplacedBus()),
      pci_(PciOpen != kFalse),
      sensorOffset_(sensorOffset),
      length_(board_.RegionLength())
{
    // The first reading is taken before anyone asks for one.
    if (sensorOffset_ < length_)
        ReadBoard(sensorOffset_);
    if (pci_)
        SetPciBus(this);
    else
        SetIsaBus(this);
    thread_ = std::thread([this] { Run(); });
}

BoardOwner::~BoardOwner()
{
    stop_.store(true, std::memory_order_relaxed);
    thread_.join();
    if (pci_)
        SetPciBus(replacedOverride_);
    else
        SetIsaBus(replacedOverride_);
}

SensorReading BoardOwner::Latest() const
{
    std::lock_guard<std::mutex> hold(readingLock_);
    return reading_;
}

std::optional<uint8_t> BoardOwner::ReadBoard(std::size_t offset)
{
    const std::optional<uint8_t> byte = board_.ReadByte(offset);
    if (offset != sensorOffset_)
        return byte;
    const int64_t now = Clock().Counter();
    std::lock_guard<std::mutex> hold(readingLock_);
    SensorReading& r = reading_;
    for (int bit = 0; bit < 8; ++bit) {
        const uint8_t mask = uint8_t(1u << bit);
        // A failed read breaks every bit's run: the next byte read starts them afresh.
        if (!byte || !r.byte || ((*byte ^ *r.byte) & mask))
            r.since[bit] = now;
    }
    r.byte = byte;
    r.readCount = now;
    ++r.reads;
    return byte;
}

void BoardOwner::Run()
{
    while (!stop_.load(std::memory_order_relaxed)) {
        const Slot asked = slot_.load(std::memory_order_acquire);
        if (asked == Slot::Read) {
            answer_ = ReadBoard(askOffset_);
            slot_.store(Slot::Done, std::memory_order_release);
        } else if (asked == Slot::Write) {
            board_.WriteByte(askOffset_, askValue_);
            slot_.store(Slot::Done, std::memory_order_release);
        } else if (sensorOffset_ < length_) {
            ReadBoard(sensorOffset_);
        }
    }
}

void BoardOwner::Ask(Slot kind, std::size_t offset, uint8_t value)
{
    askOffset_ = offset;
    askValue_ = value;
    slot_.store(kind, std::memory_order_release);
    // The owner answers within a read of the board unless the machine took its
    // processor away: then give ours up too rather than spin against it.
    for (int spins = 0; slot_.load(std::memory_order_acquire) != Slot::Done; ++spins)
        if (spins > 200)
            std::this_thread::yield();
    slot_.store(Slot::Idle, std::memory_order_relaxed);
}

std::optional<uint8_t> BoardOwner::ReadByte(std::size_t offset)
{
    Ask(Slot::Read, offset, 0);
    return answer_;
}

void BoardOwner::WriteByte(std::size_t offset, uint8_t value)
{
    Ask(Slot::Write, offset, value);
}
