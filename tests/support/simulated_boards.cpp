/*
 * Simulates lane sensors and the three interfaces that read them: a PCI card, an ISA board and a
 * USB module. Each access first runs the scripted actions that are due, then spends any configured
 * processor time, and then answers from the lane state. Lanes hold car presence, a latch and a
 * driven flag; the boards translate these into their own register or report layout. Constructing a
 * board installs it as the bus or link, destroying it removes it, and SelectAsInterface points the
 * program's global settings at it.
 */
#include "support/simulated_boards.h"

#include "core/shared.h"
#include "support/usb_module_reports.h"
#include "track/registers.h"
#include "track/usb_module.h"

#include <algorithm>
#include <cstring>
#include <ctime>
#include <utility>

// ---------------------------------------------------------------- SimulatedLanes

namespace {
int64_t NowMs()
{
    // Divides by ticks per millisecond, so the clock's frequency must be at least 1000. At
    // 10,000,000 ticks a second, 25,000 ticks give 2 ms.
    return Clock().Counter() / (Clock().Frequency() / 1000);
}
}  // namespace

void SimulatedLanes::At(int64_t clockMs, std::function<void()> action)
{
    script_.emplace(clockMs, std::move(action));
}

// Queues an arrival and a departure; neither happens until a board access finds its time reached.
void SimulatedLanes::CarPassesAt(int lane, int64_t clockMs, int64_t onSensorMs)
{
    At(clockMs, [this, lane] { SetCarOnSensor(lane, true); });
    At(clockMs + onSensorMs, [this, lane] { SetCarOnSensor(lane, false); });
}

// passTime runs inside the first access at or after clockMs, so that access itself appears to take
// holdNanos.
void SimulatedLanes::HoldAccessAt(int64_t clockMs, int64_t holdNanos, std::function<void(int64_t)> passTime)
{
    At(clockMs, [holdNanos, passTime = std::move(passTime)] { passTime(holdNanos); });
}

void SimulatedLanes::SetAccessWork(int64_t leastNanos, int64_t mostNanos)
{
    // Negative bounds become 0 and the upper one is raised to the lower: (5000, 2000) gives a
    // fixed cost of 5000. With both at 0, Work does nothing.
    workLeast_ = std::max<int64_t>(0, leastNanos);
    workMost_ = std::max(workLeast_, mostNanos);
}

void HoldProcessor(int64_t nanos)
{
    // Counts this thread's processor time, so time spent preempted does not shorten the work. The
    // loop spins because sleeping would use almost none.
    const auto used = [] {
        timespec ts{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
        return int64_t(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
    };
    const int64_t until = used() + nanos;
    while (used() < until) {
    }
}

void SimulatedLanes::Work()
{
    if (workMost_ <= 0)
        return;
    // xorshift64: the same sequence of costs every run.
    workDraw_ ^= workDraw_ << 13;
    workDraw_ ^= workDraw_ >> 7;
    workDraw_ ^= workDraw_ << 17;
    // Both bounds are included: 1000 to 3000 takes the remainder by 2001.
    const int64_t nanos = workLeast_ + int64_t(workDraw_ % uint64_t(workMost_ - workLeast_ + 1));
    HoldProcessor(nanos);
    workDone_.fetch_add(nanos, std::memory_order_relaxed);
}

void SimulatedLanes::RunDue()
{
    if (!script_.empty()) {
        // Read once for the whole loop, so an action that moves the clock on does not make later
        // actions due until the next access.
        const int64_t now = NowMs();
        // An action may add actions already due: they run in this same call.
        while (!script_.empty() && script_.begin()->first <= now) {
            // Moved out and erased before it runs, because the action may add entries to script_
            // and change which one is first.
            auto action = std::move(script_.begin()->second);
            script_.erase(script_.begin());
            action();
        }
    }
    if (everyAccess_)
        everyAccess_();
}

void SimulatedLanes::SetCarOnSensor(int lane, bool on)
{
    if (!Valid(lane))
        return;
    // Counts a car arriving while the latch is still set from before: the latch cannot show this
    // second arrival. A car already present is not counted again.
    if (on && !present_[lane] && wired_[lane] && latched_[lane])
        ++onSetLatch_[lane];
    // Presence is kept even on an unwired lane, but only a wired one latches. Leaving does not
    // clear the latch.
    present_[lane] = on;
    if (on && wired_[lane])
        latched_[lane] = true;
}

// The car is gone again at once; on a wired lane the latch keeps the pass visible until
// ResetChannel.
void SimulatedLanes::PassCar(int lane)
{
    SetCarOnSensor(lane, true);
    SetCarOnSensor(lane, false);
}

void SimulatedLanes::SetLaneWired(int lane, bool wired)
{
    if (!Valid(lane))
        return;
    wired_[lane] = wired;
    // Clears the latch and the drive but not the presence, so a car still standing there is seen
    // again once the lane is rewired.
    if (!wired)
        latched_[lane] = driven_[lane] = false;
}

void SimulatedLanes::SetLanesWired(int n)
{
    for (int lane = 0; lane < channels_; ++lane)
        SetLaneWired(lane, lane < n);
}

bool SimulatedLanes::Seen(int lane) const
{
    return Wired(lane) && (latched_[lane] || present_[lane] || driven_[lane]);
}

// Lane 0 is the lowest bit: lanes 0 and 2 seen give 0x05.
uint8_t SimulatedLanes::SeenBits() const
{
    uint8_t bits = 0;
    for (int lane = 0; lane < channels_; ++lane)
        if (Seen(lane))
            bits |= uint8_t(1 << lane);
    return bits;
}

void SimulatedLanes::ResetChannel(int lane)
{
    if (!Wired(lane))
        return;
    driven_[lane] = false;
    // A car still on the sensor holds the latch, so a reset cannot clear it until the car has
    // left.
    if (!present_[lane])
        latched_[lane] = false;
}

void SimulatedLanes::DriveChannel(int lane, bool on)
{
    if (Wired(lane))
        driven_[lane] = on;
}

// ------------------------------------------------------- SimulatedRegisterBoard

SimulatedRegisterBoard::SimulatedRegisterBoard(int channels, std::size_t regionLength, int adcOffset)
    : SimulatedLanes(channels), regionLength_(regionLength), adcOffset_(adcOffset)
{
    // -1 means no override, which leaves 0 usable as an overriding value.
    override_.fill(-1);
    readOffsets_.reserve(kReadOrderKept);
}

void SimulatedRegisterBoard::Cost()
{
    if (costClock_)
        costClock_->AdvanceNanos(costNanos_);
}

// An offset past the region still counts as a read, runs due actions and costs time, but returns
// no value.
std::optional<uint8_t> SimulatedRegisterBoard::ReadByte(std::size_t offset)
{
    RunDue();
    Work();
    const int at = static_cast<int>(offset);
    ++reads_;
    if (readOffsets_.size() < kReadOrderKept)
        readOffsets_.push_back(at);
    Cost();
    if (offset >= regionLength_)
        return std::nullopt;
    ++readsAt_[at];
    // Runs even when an override replaces its value, because a read can have effects, such as
    // selecting the next converter channel.
    uint8_t value = HandleRead(at);
    if (override_[at] >= 0)
        value = static_cast<uint8_t>(override_[at]);
    return value;
}

void SimulatedRegisterBoard::WriteByte(std::size_t offset, uint8_t value)
{
    RunDue();
    Work();
    const int at = static_cast<int>(offset);
    // Logged with the time before the access cost is added, and also for offsets outside the
    // region.
    writes_.push_back({Clock().Counter(), at, value});
    Cost();
    if (offset >= regionLength_)
        return;
    written_[at] = value;
    HandleWrite(at, value);
}

void SimulatedRegisterBoard::ReserveWriteLog(std::size_t writes)
{
    const std::size_t kept = writes_.size();
    // Growing fills the new elements and shrinking keeps the capacity, so later writes up to that
    // number need no allocation.
    writes_.resize(std::max(kept, writes));
    writes_.resize(kept);
}

void SimulatedRegisterBoard::SetAdcChannel(int channel, uint8_t raw)
{
    if (channel >= 0 && channel < int(adc_.size()))
        adc_[channel] = raw;
}

// Returns the channel addressed by the previous read, then addresses this one: reading 2 and then
// 5 gives channel 2's value on the second read. Without a converter the answer is 0xFF, but the
// address still moves.
uint8_t SimulatedRegisterBoard::AdcRead(int channel)
{
    const uint8_t result = converterFitted_ ? adc_[adcAddressed_] : 0xFF;
    adcAddressed_ = channel;
    return result;
}

void SimulatedRegisterBoard::ChannelWrite(int lane, uint8_t value)
{
    if (value == 0)
        ResetChannel(lane);
    else
        DriveChannel(lane, true);
}

void SimulatedRegisterBoard::OverrideRead(int offset, uint8_t value)
{
    if (offset >= 0 && offset < int(override_.size()))
        override_[offset] = value;
}

void SimulatedRegisterBoard::ClearOverride(int offset)
{
    if (offset >= 0 && offset < int(override_.size()))
        override_[offset] = -1;
}

uint8_t SimulatedRegisterBoard::Register(int offset) const
{
    return offset >= 0 && offset < int(written_.size()) ? written_[offset] : 0;
}

std::vector<BoardWrite> SimulatedRegisterBoard::WritesTo(int offset) const
{
    std::vector<BoardWrite> out;
    for (const BoardWrite& w : writes_)
        if (w.offset == offset)
            out.push_back(w);
    return out;
}

int SimulatedRegisterBoard::ReadsAt(int offset) const
{
    return offset >= 0 && offset < int(readsAt_.size()) ? readsAt_[offset] : 0;
}

// Resets the read counts and order; the write log stays.
void SimulatedRegisterBoard::ClearCounts()
{
    reads_ = 0;
    readOffsets_.clear();
    readsAt_.fill(0);
}

void SimulatedRegisterBoard::SetAccessCost(ManualClock* clock, int64_t nanosPerAccess)
{
    // The clock is borrowed and must outlive its use here; null turns the cost off.
    costClock_ = clock;
    costNanos_ = nanosPerAccess;
}

// ------------------------------------------------------------- SimulatedPciCard

SimulatedPciCard::SimulatedPciCard() : SimulatedRegisterBoard(8, 32, 16)
{
    SetPciBus(this);
}

SimulatedPciCard::~SimulatedPciCard()
{
    SetPciBus(nullptr);
}

void SimulatedPciCard::SelectAsInterface()
{
    PciOpen = kTrue;
    PciRegisterMap = kTrue;
    UsbInUse = kFalse;
    UsePciRegisterOffsets();
    RedLightBit = 1;
    GreenLightBit = 2;
}

uint8_t SimulatedPciCard::HandleRead(int offset)
{
    if (offset == 0)
        return SeenBits();
    // Bit 0 is set when power is missing and bit 1 when remote_ is set; the other six come from
    // optionBits_.
    if (offset == 8)
        return uint8_t((optionBits_ & 0xFC) | (powerFitted_ ? 0 : 1) | (remote_ ? 2 : 0));
    if (offset >= 16 && offset < 24)
        return AdcRead(offset - 16);
    return written_[offset];
}

void SimulatedPciCard::HandleWrite(int offset, uint8_t value)
{
    // Other offsets have no effect beyond the value WriteByte has already stored.
    if (offset < 8)
        ChannelWrite(offset, value);
}

// ------------------------------------------------------------ SimulatedIsaBoard

SimulatedIsaBoard::SimulatedIsaBoard() : SimulatedRegisterBoard(6, 16, 8)
{
    SetIsaBus(this);
}

SimulatedIsaBoard::~SimulatedIsaBoard()
{
    SetIsaBus(nullptr);
}

void SimulatedIsaBoard::SelectAsInterface()
{
    PciOpen = kFalse;
    PciRegisterMap = kFalse;
    UsbInUse = kFalse;
    UseIsaRegisterOffsets();
    RedLightBit = 64;
    GreenLightBit = 128;
}

void SimulatedIsaBoard::SetThrottle(int lane, bool full)
{
    if (lane < 0 || lane >= Channels())
        return;
    if (full)
        throttle_ |= uint8_t(1 << lane);
    else
        throttle_ &= uint8_t(~(1 << lane));
}

uint8_t SimulatedIsaBoard::HandleRead(int offset)
{
    switch (offset) {
    case 0:
        // Lane bits are inverted here: lane 0 alone seen gives 0x3E in the low six. Bit 6 is set
        // when power is missing, and bit 7 repeats the one last written to offset 7.
        return uint8_t((~SeenBits() & 0x3F) | (powerFitted_ ? 0 : 0x40) | (written_[7] & 0x80));
    case 1:
        // Issue 2 returns the throttle bits alone, without the power and false-start bits.
        if (issue_ == 2)
            return throttle_;
        return uint8_t(throttle_ | (powerFitted_ ? 0 : 0x40) | (falseStartFitted_ ? 0 : 0x80));
    case 2:
    case 4:
    case 5:
        return 0;
    case 3:
        return issue_ == 2 ? 31 : 0;
    default:
        if (offset >= 8)
            return AdcRead(offset - 8);
        return written_[offset];
    }
}

void SimulatedIsaBoard::HandleWrite(int offset, uint8_t value)
{
    if (offset < 6)
        ChannelWrite(offset, value);
}

// ----------------------------------------------------------- SimulatedUsbModule

SimulatedUsbModule::SimulatedUsbModule() : SimulatedLanes(8)
{
    SetUsbLink(this);
}

SimulatedUsbModule::~SimulatedUsbModule()
{
    SetUsbLink(nullptr);
}

void SimulatedUsbModule::SelectAsInterface()
{
    // Opens the module only if it has not been found yet, so selecting it again does not reopen
    // it.
    if (!UsbFound)
        UsbFound = OpenUsbInterface();
    UsbInUse = kTrue;
    InterfaceBusy = kTrue;
    PciOpen = kFalse;
    PciRegisterMap = kTrue;
    RedLightBit = 1;
    GreenLightBit = 2;
    ClearUsbReportBuffers();
}

bool SimulatedUsbModule::Open(uint16_t vendorId, uint16_t productId)
{
    // Failed attempts are counted too.
    ++opens_;
    open_ = plugged_ && vendorId == vendor_ && productId == product_;
    return open_;
}

QString SimulatedUsbModule::DevicePath() const
{
    return open_ ? QStringLiteral("/dev/hidraw-simulated") : QString();
}

void SimulatedUsbModule::SetLaneVoltage(int lane, uint8_t raw)
{
    if (lane >= 0 && lane < int(voltage_.size()))
        voltage_[lane] = raw;
}

void SimulatedUsbModule::SetIds(uint16_t vendorId, uint16_t productId)
{
    vendor_ = vendorId;
    product_ = productId;
}

void SimulatedUsbModule::SetAccessCost(ManualClock* clock, int64_t nanosPerReport)
{
    costClock_ = clock;
    costNanos_ = nanosPerReport;
}

void SimulatedUsbModule::Advance(int64_t nanos)
{
    if (costClock_)
        costClock_->AdvanceNanos(nanos);
}

uint8_t SimulatedUsbModule::Status(bool valid, int lane) const
{
    if (!valid)
        return uint8_t(0x40 | (lane & 0x0F));
    return usb_module_reports::Status(remote_, falseStartFitted_, powerFitted_, lane);
}

void SimulatedUsbModule::DelayReports(int64_t nanos, std::function<void(int64_t)> passTime)
{
    reportDelay_ = nanos;
    passTime_ = std::move(passTime);
}

void SimulatedUsbModule::StopAfterAnEmptyReadAt(int64_t clockMs, int64_t nanos,
                                                std::function<void(int64_t)> passTime)
{
    // RunDue comes before the test in Read, so the stop can take effect in the same read that arms
    // it.
    At(clockMs, [this, nanos, passTime = std::move(passTime)] {
        stopAfterEmpty_ = nanos;
        stopPassTime_ = passTime;
    });
}

// Returns -1 when closed or unplugged, 0 when no report comes, else the number of bytes copied.
int SimulatedUsbModule::Read(uint8_t* data, std::size_t length, int timeoutMs)
{
    // Time passes before RunDue, so cars scheduled within the delay already show in this report.
    if (timeoutMs > 0 && stale_ == 0 && reportDelay_ > 0 && passTime_)
        passTime_(reportDelay_);
    RunDue();
    Work();
    if (!open_ || !plugged_)
        return -1;
    // With unplugAfter_ at 2, two reports are delivered and the third read fails. -1 then disarms
    // the countdown.
    if (unplugAfter_ == 0) {
        unplugAfter_ = -1;
        plugged_ = false;
        return -1;
    }

    std::array<uint8_t, 64> report{};
    if (stopAfterEmpty_ > 0 && timeoutMs > 0 && stale_ == 0) {
        // Disarmed before time passes, so one arming gives a single empty read.
        const int64_t stop = std::exchange(stopAfterEmpty_, 0);
        stopPassTime_(stop);
        return 0;
    }
    // Stale reports come first and are returned even with a zero timeout; 0xFF shows every lane as
    // seen.
    if (stale_ > 0) {
        --stale_;
        report[0] = 0xFF;
        report[1] = Status(true, 0);
    } else if (timeoutMs <= 0) {
        return 0;
    } else if (silent_) {
        // A silent module uses up the whole timeout on the cost clock.
        Advance(int64_t(timeoutMs) * 1'000'000);
        return 0;
    } else {
        int lane = 0;
        if (analogueLanes_ > 0) {
            // Cycles through the lanes from 1: with three analogue lanes the reports carry 1, 2,
            // 3, 1. Lane 0 means no voltage.
            lane = nextAnalogue_ % analogueLanes_ + 1;
            nextAnalogue_ = lane % analogueLanes_;
        }
        const bool valid = invalidToSend_ == 0;
        if (!valid)
            --invalidToSend_;
        report[0] = valid ? SeenBits() : 0xFF;
        report[1] = Status(valid, lane);
        report[2] = lane >= 1 && lane <= 8 ? voltage_[lane - 1] : 0;
    }
    Advance(costNanos_);
    ++reportsRead_;
    if (unplugAfter_ > 0)
        --unplugAfter_;
    // Copies no more than the caller's buffer, the configured size or the 64-byte report allows.
    const std::size_t n = std::min<std::size_t>(
        length, std::size_t(std::clamp(inputBytesSent_, 1, int(report.size()))));
    std::memcpy(data, report.data(), n);
    return int(n);
}

int SimulatedUsbModule::Write(const uint8_t* data, std::size_t length)
{
    RunDue();
    Work();
    if (!open_ || !plugged_)
        return -1;
    UsbReportWrite w{Clock().Counter(), {}};
    // A short write leaves the remaining bytes zero and a long one is cut, yet the full length is
    // returned.
    std::memcpy(w.bytes.data(), data, std::min<std::size_t>(length, w.bytes.size()));
    writes_.push_back(w);
    Advance(costNanos_);
    lastOut_ = w.bytes;
    using usb_module_reports::ChannelOrder;
    // One report carries an order for every channel, and those matching no case leave their lane
    // unchanged.
    for (int lane = 0; lane < Channels(); ++lane) {
        switch (usb_module_reports::ChannelOrderOf(lastOut_.data(), lane)) {
        case ChannelOrder::Drive: DriveChannel(lane, true); break;
        case ChannelOrder::Release: DriveChannel(lane, false); break;
        case ChannelOrder::Reset: ResetChannel(lane); break;
        }
    }
    return int(length);
}
