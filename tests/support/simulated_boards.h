// Simulated track interface boards for tests and benchmarks: the PCI card and the
// ISA board (register buses) and the USB module (a USB link). Each installs itself
// in place of the real board when constructed and removes itself when destroyed;
// SelectAsInterface() then leaves the state a successful detection of that board
// leaves, so the register and report functions reach it.
//
// Lanes are slots: lane 0 is lane 1. A lane's sensor latch is set while a car is on
// its sensor and stays set after the car has left, until a channel reset clears it
// (a reset while the car is still there clears nothing). A lane reads as "car" while
// its latch is set, its car is there, or its channel is driven (lane counting).
// Every write is logged with the clock time at which it was made; each access can
// advance a manual clock, so a race runs deterministically.
#pragma once

#include "support/manual_clock.h"
#include "track/register_bus.h"
#include "track/usb_link.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <vector>

// The lanes of a board: car presence, sensor latches, channel drive, wiring; and
// the board's script: actions due at clock times, run at the start of every access
// of the program to the board (so they happen while a run loop polls the board).
// Busy work of the calling thread for `nanos` of its own processor clock (not the
// wall clock): a board access that holds the processor, as a card that answers late.
void HoldProcessor(int64_t nanos);

class SimulatedLanes {
public:
    static constexpr int kMaxLanes = 8;
    explicit SimulatedLanes(int channels) : channels_(channels) {}

    // ---- Script (times are Clock() milliseconds, as ManualClock::NowMs gives) ----
    // Runs the action at the first access at or after the time; actions due at the
    // same access run in time order, those of equal time in the order given.
    void At(int64_t clockMs, std::function<void()> action);
    // The car arrives on the lane's sensor at the time and leaves onSensorMs later.
    void CarPassesAt(int lane, int64_t clockMs, int64_t onSensorMs = 2);
    // A stalled access: the first access at or after the time answers only after
    // holdNanos, passed on by passTime (a test's clock moved on, or a real sleep),
    // with the lanes as they stood when it began; what happened meanwhile shows at
    // the access after it.
    void HoldAccessAt(int64_t clockMs, int64_t holdNanos, std::function<void(int64_t nanos)> passTime);
    // Runs before every access, after the due actions (nullptr: none).
    void OnEveryAccess(std::function<void()> action) { everyAccess_ = std::move(action); }
    int PendingActions() const { return int(script_.size()); }
    // Runs what is due now; the boards call it at every access.
    void RunDue();

    // Each access (a register read or write, a report read or sent) works on the
    // processor for a time between the two, drawn anew each time from a fixed
    // sequence: busy work of the accessing thread, measured on its own processor
    // clock, as a board that stalls the bus holds the processor (none by default).
    void SetAccessWork(int64_t leastNanos, int64_t mostNanos);
    // What the accesses worked so far, in all.
    int64_t AccessWorkNanos() const { return workDone_.load(std::memory_order_relaxed); }

    int Channels() const { return channels_; }
    // A car arrives on (true) or leaves (false) the lane's sensor.
    void SetCarOnSensor(int lane, bool on);
    // A car passes over the sensor between two reads: the latch is set, no car stays.
    void PassCar(int lane);
    bool CarOnSensor(int lane) const { return Valid(lane) && present_[lane]; }
    // Cars that came onto the lane's sensor while its latch was still set by a car
    // before them (no channel reset had cleared it since): the latch holds one crossing
    // for both.
    int CrossingsOnASetLatch(int lane) const { return Valid(lane) ? onSetLatch_[lane] : 0; }
    bool Latched(int lane) const { return Valid(lane) && latched_[lane]; }
    bool Driven(int lane) const { return Valid(lane) && driven_[lane]; }
    // An unwired lane has no sensor channel: it never shows a car and ignores drive
    // and resets (lane counting stops at it). All channels are wired at first.
    void SetLaneWired(int lane, bool wired);
    // Lanes 0 .. n-1 wired, the rest not.
    void SetLanesWired(int n);
    bool Wired(int lane) const { return Valid(lane) && wired_[lane]; }

    // The lane reads as a car.
    bool Seen(int lane) const;
    // Bit i set for each lane i that reads as a car.
    uint8_t SeenBits() const;
    // Channel reset: clears the latch unless the car is still there; ends the drive.
    void ResetChannel(int lane);
    void DriveChannel(int lane, bool on);

protected:
    // The access's busy work (SetAccessWork).
    void Work();

private:
    bool Valid(int lane) const { return lane >= 0 && lane < channels_; }
    int channels_;
    int64_t workLeast_ = 0;
    int64_t workMost_ = 0;
    std::atomic<int64_t> workDone_{0};
    uint64_t workDraw_ = 0x9E3779B97F4A7C15ull;
    std::multimap<int64_t, std::function<void()>> script_;
    std::function<void()> everyAccess_;
    std::array<bool, kMaxLanes> present_{};
    std::array<bool, kMaxLanes> latched_{};
    std::array<int, kMaxLanes> onSetLatch_{};
    std::array<bool, kMaxLanes> driven_{};
    std::array<bool, kMaxLanes> wired_{true, true, true, true, true, true, true, true};
};

// One logged register write.
struct BoardWrite {
    int64_t nanos;  // Clock().Counter() when written
    int offset;
    uint8_t value;
    int64_t Ms() const { return nanos / 1'000'000; }
    bool operator==(const BoardWrite&) const = default;
};

// What the PCI card and the ISA board share: the lanes, the voltage converter with
// its multiplexer, the write log, the access counts and cost, read overrides.
class SimulatedRegisterBoard : public RegisterBus, public SimulatedLanes {
public:
    std::size_t RegionLength() const override { return regionLength_; }
    std::optional<uint8_t> ReadByte(std::size_t offset) override;
    void WriteByte(std::size_t offset, uint8_t value) override;

    // ---- Voltage converter (8 channels from the board's converter offset) ----
    // Reading a channel returns the conversion of the channel the previous read
    // addressed, and addresses the channel read.
    void SetAdcChannel(int channel, uint8_t raw);
    void SetLaneVoltage(int lane, uint8_t raw) { SetAdcChannel(lane, raw); }
    // Without the converter every converter read gives 255.
    void SetConverterFitted(bool fitted) { converterFitted_ = fitted; }
    int AddressedAdcChannel() const { return adcAddressed_; }
    int AdcOffset() const { return adcOffset_; }

    // ---- Scripted faults ----
    // The register at the offset reads this value whatever the board would give.
    void OverrideRead(int offset, uint8_t value);
    void ClearOverride(int offset);

    // ---- What the program did ----
    // The last value written at the offset (0 if none).
    uint8_t Register(int offset) const;
    const std::vector<BoardWrite>& Writes() const { return writes_; }
    std::vector<BoardWrite> WritesTo(int offset) const;
    void ClearLog() { writes_.clear(); }
    // Room for this many writes in the log, its memory touched now: a thread that
    // keeps time and writes to the board then allocates nothing for the log.
    void ReserveWriteLog(std::size_t writes);
    int Reads() const { return reads_; }
    int ReadsAt(int offset) const;
    // The offsets read, in order: the first kReadOrderKept reads since ClearCounts.
    static constexpr std::size_t kReadOrderKept = 4096;
    const std::vector<int>& ReadOffsets() const { return readOffsets_; }
    void ClearCounts();

    // Each register access advances the clock by this much (nullptr: no cost).
    void SetAccessCost(ManualClock* clock, int64_t nanosPerAccess);

protected:
    SimulatedRegisterBoard(int channels, std::size_t regionLength, int adcOffset);
    virtual uint8_t HandleRead(int offset) = 0;
    virtual void HandleWrite(int offset, uint8_t value) = 0;
    uint8_t AdcRead(int channel);
    void ChannelWrite(int lane, uint8_t value);

    std::array<uint8_t, 64> written_{};

private:
    void Cost();
    std::size_t regionLength_;
    int adcOffset_;
    std::array<uint8_t, 8> adc_{};
    bool converterFitted_ = true;
    int adcAddressed_ = 0;
    std::array<int, 64> override_{};  // -1 none
    std::vector<BoardWrite> writes_;
    std::vector<int> readOffsets_;
    std::array<int, 64> readsAt_{};
    int reads_ = 0;
    ManualClock* costClock_ = nullptr;
    int64_t costNanos_ = 0;
};

// The PCI card: sensor byte at 0 (bit set: car), channel registers 0 to 7 (1 drives
// the lane, 0 resets it), options at 8 (bit 0 set: no lane power control, bit 1:
// remote button pressed), lights 9, lamps 10, relays 11, test 14, reset 15, read back
// as written, voltage converter from 16. Region of 32 bytes.
class SimulatedPciCard final : public SimulatedRegisterBoard {
public:
    SimulatedPciCard();
    ~SimulatedPciCard() override;

    // PciOpen, the PCI register map and offsets, light bits 1 and 2; USB not in use.
    void SelectAsInterface();

    void SetRemotePressed(bool pressed) { remote_ = pressed; }
    void SetPowerControlFitted(bool fitted) { powerFitted_ = fitted; }
    // Further option bits (bits 2 to 7) as the card reports them.
    void SetOptionBits(uint8_t bits) { optionBits_ = bits; }

    uint8_t Lights() const { return written_[9]; }
    uint8_t Lamps() const { return written_[10]; }
    uint8_t PowerByte() const { return written_[11]; }

protected:
    uint8_t HandleRead(int offset) override;
    void HandleWrite(int offset, uint8_t value) override;

private:
    bool remote_ = false;
    bool powerFitted_ = true;
    uint8_t optionBits_ = 0;
};

// The ISA board (six lanes): sensor byte at 0 (bit clear: car; bit 6 set: no lane
// power control; bit 7 follows bit 7 of the lights register), false-start input at 1
// (bit i set: lane i at full throttle; on an issue 1 board bit 6 set: no lane power
// control, bit 7 set: no false-start detection), board id at 3 (31 on an issue 2
// board), channel registers 0 to 5, relays 6, lights and lamps 7, converter from 8.
// Region of 16 bytes.
class SimulatedIsaBoard final : public SimulatedRegisterBoard {
public:
    SimulatedIsaBoard();
    ~SimulatedIsaBoard() override;

    // Neither PCI nor USB, the ISA register map and offsets, light bits 64 and 128.
    void SelectAsInterface();

    void SetThrottle(int lane, bool full);
    void SetIssue(int issue) { issue_ = issue; }
    void SetPowerControlFitted(bool fitted) { powerFitted_ = fitted; }
    void SetFalseStartFitted(bool fitted) { falseStartFitted_ = fitted; }

    uint8_t PowerByte() const { return written_[6]; }
    uint8_t LightsAndLamps() const { return written_[7]; }

protected:
    uint8_t HandleRead(int offset) override;
    void HandleWrite(int offset, uint8_t value) override;

private:
    uint8_t throttle_ = 0;
    int issue_ = 2;
    bool powerFitted_ = true;
    bool falseStartFitted_ = true;
};

// One logged output report (8 bytes, byte 0 the report id).
struct UsbReportWrite {
    int64_t nanos;
    std::array<uint8_t, 8> bytes;
    int64_t Ms() const { return nanos / 1'000'000; }
};

// The USB module. Each read delivers a live report of the present state: byte 1 the
// lane sensor bits (set: car), byte 2 the status (bit 7 valid, bit 6 remote button,
// bit 5 set without false starts and voltages, bit 4 set without lane power control,
// bits 0-3 the lane whose analogue value is in byte 3), naming the lanes 1 to
// AnalogueLanes in turn. An output report with bit 2 of byte 3 set drives the lanes
// of byte 1; without it the lanes of byte 1 get a channel reset.
class SimulatedUsbModule final : public UsbLink, public SimulatedLanes {
public:
    SimulatedUsbModule();
    ~SimulatedUsbModule() override;

    // Opens the module if it is not open (OpenUsbInterface), then leaves the state a
    // detection of the module leaves: USB in use, the interface busy, PCI map, light
    // bits 1 and 2, report buffers cleared.
    void SelectAsInterface();

    // ---- UsbLink ----
    bool Open(uint16_t vendorId, uint16_t productId) override;
    bool IsOpen() const override { return open_; }
    void Close() override { open_ = false; }
    QString DevicePath() const override;
    UsbReportLengths ReportLengths() override { return lengths_; }
    int Read(uint8_t* data, std::size_t length, int timeoutMs) override;
    int Write(const uint8_t* data, std::size_t length) override;

    // ---- Scripting ----
    void SetRemotePressed(bool pressed) { remote_ = pressed; }
    void SetPowerControlFitted(bool fitted) { powerFitted_ = fitted; }
    void SetFalseStartFitted(bool fitted) { falseStartFitted_ = fitted; }
    void SetLaneVoltage(int lane, uint8_t raw);
    // Lanes 1..n take turns in the analogue value (8 at first; 0: none named).
    void SetAnalogueLanes(int n) { analogueLanes_ = n; }
    void SetReportLengths(UsbReportLengths lengths) { lengths_ = lengths; }
    // Input reports the module sends carry this many bytes (without the id byte).
    void SetInputBytesSent(int n) { inputBytesSent_ = n; }
    // The next n live reports come without the valid bit. Their other bits read the
    // opposite of a safe default, so a report taken as valid by mistake shows: a car on
    // every lane, the remote button pressed, every optional function fitted.
    void SendInvalidReports(int n) { invalidToSend_ += n; }
    // Reports already waiting for the program (valid, every lane showing a car); a
    // read takes them before any live report; DrainUsbReports drops them.
    void QueueStaleReports(int n) { stale_ += n; }
    int StaleReports() const { return stale_; }
    // The module is pulled out: reads and writes fail at once, opening fails.
    void Unplug() { plugged_ = false; }
    void Replug() { plugged_ = true; }
    bool Plugged() const { return plugged_; }
    // The module is pulled out during the read after the next n reports.
    void UnplugAfterReports(int n) { unplugAfter_ = n; }
    // The module sends nothing: reads wait out their time-out (advancing the cost
    // clock by it) and return nothing.
    void SetSilent(bool silent) { silent_ = silent; }
    // Other ids make the module a different device, which is never taken.
    void SetIds(uint16_t vendorId, uint16_t productId);
    // Each report read or written advances the clock by this much (nullptr: no cost).
    void SetAccessCost(ManualClock* clock, int64_t nanosPerReport);
    // A read that waits for a report gets it this long after it began, the time passed
    // on by passTime (the test's clock): what happens meanwhile is in the report.
    void DelayReports(int64_t nanos, std::function<void(int64_t nanos)> passTime);
    // The first read that waits for a report from clockMs on finds none yet, and the
    // reader stops for nanos (passed on by passTime) before it looks at its clock: a
    // program stopped just after a read came back empty. The reads after it get the
    // reports as before.
    void StopAfterAnEmptyReadAt(int64_t clockMs, int64_t nanos, std::function<void(int64_t nanos)> passTime);

    // ---- What the program did ----
    const std::vector<UsbReportWrite>& Writes() const { return writes_; }
    void ClearLog() { writes_.clear(); }
    // Room for this many writes in the log, its memory touched now: a thread that
    // keeps time and writes to the board then allocates nothing for the log.
    void ReserveWriteLog(std::size_t writes);
    int ReportsRead() const { return reportsRead_; }
    int Opens() const { return opens_; }
    uint8_t Lights() const { return lastOut_[3]; }
    uint8_t Lamps() const { return lastOut_[2]; }
    uint8_t PowerByte() const { return lastOut_[7]; }
    const std::array<uint8_t, 8>& LastOutReport() const { return lastOut_; }

private:
    void Advance(int64_t nanos);
    uint8_t Status(bool valid, int lane) const;

    bool open_ = false;
    bool plugged_ = true;
    bool silent_ = false;
    bool remote_ = false;
    bool powerFitted_ = true;
    bool falseStartFitted_ = true;
    uint16_t vendor_ = 0x0925;
    uint16_t product_ = 0x7001;
    UsbReportLengths lengths_{8, 8};
    int inputBytesSent_ = 7;
    std::array<uint8_t, 8> voltage_{};
    int analogueLanes_ = 8;
    int nextAnalogue_ = 0;
    int invalidToSend_ = 0;
    int stale_ = 0;
    int unplugAfter_ = -1;
    std::array<uint8_t, 8> lastOut_{};
    std::vector<UsbReportWrite> writes_;
    int reportsRead_ = 0;
    int opens_ = 0;
    ManualClock* costClock_ = nullptr;
    int64_t costNanos_ = 0;
    int64_t reportDelay_ = 0;
    std::function<void(int64_t)> passTime_;
    int64_t stopAfterEmpty_ = 0;
    std::function<void(int64_t)> stopPassTime_;
};
