#include "track/usb_owner.h"

#include "core/shared.h"
#include "platform/clock.h"
#include "platform/crash_report.h"
#include "platform/priority.h"
#include "track/usb_module.h"

#include <algorithm>
#include <chrono>
#include <cstring>

bool UsbOwnerWanted()
{
    return UsbInUse && (UsbLinkOverride() == nullptr || BoardOwnerForSimulatedBoards());
}

UsbModuleOwner::UsbModuleOwner()
    : link_(CurrentUsbLink()),
      replaced_(UsbLinkOverride()),
      path_(link_.DevicePath()),
      lengths_{UsbInputReportLength, UsbOutputReportLength},
      programClosed_(!link_.IsOpen())
{
    // The channel resets carry every other byte as the program last sent it: its
    // buffer holds that report until it sends the next one through the owner.
    std::copy(UsbOutReport.begin(), UsbOutReport.end(), out_.begin());
    out_[1] = 0;
    outLength_ = UsbOutputReportLength >= 1 && UsbOutputReportLength <= kUsbReportBytes
                     ? std::size_t(UsbOutputReportLength)
                     : std::size_t(kUsbReportBytes);
    silence_ = Clock().Frequency() * kUsbReadTimeoutMs / 1000;
    lastReport_ = Clock().Counter();
    SetUsbLink(this);
    thread_ = std::thread([this] {
        PrepareCrashReportStack();
        Run();
    });
}

UsbModuleOwner::~UsbModuleOwner()
{
    stop_.store(true, std::memory_order_relaxed);
    askWake_.Wake();
    thread_.join();
    if (programClosed_ && link_.IsOpen())
        link_.Close();
    SetUsbLink(replaced_);
}

bool UsbModuleOwner::Open(uint16_t, uint16_t)
{
    // The module is not opened afresh while a session owns it.
    return false;
}

void UsbModuleOwner::Run()
{
    // The owner reads at the run loop's priority or above.
    TakeOwnerPriority();
    while (!stop_.load(std::memory_order_relaxed)) {
        Serve();
        if (lost_.load(std::memory_order_relaxed)) {
            // Nothing more to read: only the program's asks are answered.
            std::this_thread::sleep_for(std::chrono::milliseconds(kPollMs));
            continue;
        }
        if (ReadReport(kPollMs) > 0 && latches_.Watching())
            latches_.Stamp(Sensors(), readAt_);
        if (latches_.Watching())
            latches_.Rearm([this](int lane) { return ResetAndRead(lane); });
    }
}

void UsbModuleOwner::Serve()
{
    const Slot asked = slot_.load(std::memory_order_acquire);
    if (asked == Slot::Write) {
        out_.fill(0);
        outLength_ = std::min(askLength_, out_.size());
        std::memcpy(out_.data(), askData_.data(), outLength_);
        writeCount_ = Clock().Counter();
        answer_ = link_.Write(out_.data(), outLength_);
        latches_.AtWrite(writeCount_);
        slot_.store(Slot::Done, std::memory_order_release);
    } else if (asked == Slot::Watch) {
        latches_.Ask(*askWatch_);
        slot_.store(Slot::Done, std::memory_order_release);
    }
}

int UsbModuleOwner::ReadReport(int timeoutMs)
{
    if (lost_.load(std::memory_order_relaxed))
        return -1;
    // Only a clock that can sleep is read for the read's start: a test's clock may
    // move at each reading.
    const bool sleeps = Clock().Sleeps();
    const int64_t start = sleeps ? Clock().Counter() : 0;
    const int n = link_.Read(buffer_.data(), buffer_.size(), timeoutMs);
    const int64_t now = Clock().Counter();
    if (n < 0 || (n == 0 && now - lastReport_ >= silence_)) {
        Lose();
        return -1;
    }
    if (n == 0) {
        // A link that answers "nothing" at once must not make the owner's loops spin.
        if (sleeps)
            askWake_.SleepUntil(start + Clock().Frequency() * timeoutMs / 1000);
        return 0;
    }
    bufferCount_ = std::min<int>(n, int(buffer_.size()));
    readAt_ = now;
    lastReport_ = now;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        std::memcpy(latest_.data(), buffer_.data(), std::size_t(bufferCount_));
        latestCount_ = bufferCount_;
        ++reports_;
    }
    arrived_.notify_all();
    return n;
}

std::optional<uint8_t> UsbModuleOwner::Sensors() const
{
    // Byte 0 the lane sensors, byte 1 the status with its valid bit.
    if (bufferCount_ < 2 || !(buffer_[1] & 0x80))
        return std::nullopt;
    return buffer_[0];
}

void UsbModuleOwner::SendOut()
{
    out_[0] = 0;
    link_.Write(out_.data(), outLength_);
}

std::pair<std::optional<uint8_t>, int64_t> UsbModuleOwner::ResetAndRead(int lane)
{
    // The lane's channel reset: its bit in byte 1 of one report, then a report
    // without it; every other byte as the program sent it last.
    out_[1] = uint8_t(1u << lane);
    SendOut();
    out_[1] = 0;
    SendOut();
    // The next report shows the sensors after the reset; one without the valid bit is
    // followed by one more, and two such show the car still there.
    for (int k = 0; k < 2; ++k) {
        int n = 0;
        while ((n = ReadReport(kPollMs)) == 0 && !stop_.load(std::memory_order_relaxed)) {
        }
        if (n <= 0)
            return {std::nullopt, Clock().Counter()};
        if (const std::optional<uint8_t> byte = Sensors())
            return {byte, readAt_};
    }
    return {std::nullopt, readAt_};
}

void UsbModuleOwner::Lose()
{
    if (lost_.load(std::memory_order_relaxed))
        return;
    link_.Close();
    {
        std::lock_guard<std::mutex> lock(mutex_);
        lost_.store(true, std::memory_order_release);
    }
    arrived_.notify_all();
}

void UsbModuleOwner::AskWatch(const LapWatch& watch)
{
    askWatch_ = &watch;
    AskOwner(slot_, Slot::Watch, askWake_);
    askWatch_ = nullptr;
}

int UsbModuleOwner::Write(const uint8_t* data, std::size_t length)
{
    if (programClosed_)
        return -1;
    askLength_ = std::min(length, askData_.size());
    std::memcpy(askData_.data(), data, askLength_);
    AskOwner(slot_, Slot::Write, askWake_);
    return answer_;
}

int UsbModuleOwner::Read(uint8_t* data, std::size_t length, int timeoutMs)
{
    if (programClosed_)
        return -1;
    std::unique_lock<std::mutex> lock(mutex_);
    // The owner either hands over a report or finds the link lost within the read
    // time-out of the module.
    if (timeoutMs > 0)
        arrived_.wait(lock, [this] {
            return reports_ != given_ || lost_.load(std::memory_order_relaxed);
        });
    if (reports_ == given_)
        return lost_.load(std::memory_order_relaxed) ? -1 : 0;
    given_ = reports_;
    const std::size_t n = std::min(length, std::size_t(latestCount_));
    std::memcpy(data, latest_.data(), n);
    return int(n);
}
