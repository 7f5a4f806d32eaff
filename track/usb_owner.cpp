#include "track/usb_owner.h"

#include "core/shared.h"
#include "platform/clock.h"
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
    ownerGap_ = Clock().Frequency() * kOwnerGapMs / 1000;
    heardFrom_ = Clock().Counter();
    emptyAt_ = heardFrom_;
    lastReadEnd_ = heardFrom_;
    SetUsbLink(this);
    thread_ = StartOwnerThread("usb owner", [this] { Run(); });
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
    // The owner reads at the run loop's priority or above (StartOwnerThread).
    pacer_.Begin();
    while (!stop_.load(std::memory_order_relaxed)) {
        pacer_.HeedWarning();
        HeedEnd();
        Pace();
        Serve();
        if (lost_.load(std::memory_order_relaxed)) {
            // Nothing more to read: only the program's asks are answered.
            const int64_t from = Clock().Counter();
            std::this_thread::sleep_for(std::chrono::milliseconds(kPollMs));
            if (pacer_.ClockSleeps())
                pacer_.Slept(from, Clock().Counter());
            continue;
        }
        if (ReadReport(kPollMs) > 0 && latches_.Watching())
            latches_.Stamp(Sensors(), readAt_, reportBefore_);
        // After the owner's own stop no lane is reset until the reports of the stop are
        // read: a reset then would take a report of the stop for the sensors after it,
        // and clear a crossing its latch holds that no report read yet has shown.
        if (latches_.Watching() && !afterStop_)
            latches_.Rearm([this](int lane) { return ResetAndRead(lane); }, [this] { return !RunLong(); });
    }
    HeedEnd();
}

void UsbModuleOwner::HeedEnd()
{
    if (dark_ || !EndLightsOutAsked())
        return;
    dark_ = true;
    // The owner's own copy of the last report: the lane power as the program left it.
    out_[1] = out_[2] = out_[3] = 0;
    if (!lost_.load(std::memory_order_relaxed))
        SendOut();
    NoteEndLightsOut();
}

bool UsbModuleOwner::RunLong()
{
    if (!pacer_.ClockSleeps())
        return false;
    // The link's reads and writes may have given the processor up in the system (a
    // module's reads wait for its reports): only a run that did not is long.
    const int64_t now = Clock().Counter();
    return pacer_.Long(now) && !pacer_.BlockedUnseen(now);
}

void UsbModuleOwner::Pace()
{
    // A link that answers at once (reports queued, or a module that sends without a
    // pause) would keep the owner on the processor: a long run rests a moment.
    if (RunLong())
        pacer_.Rest(Clock().Counter());
}

void UsbModuleOwner::Serve()
{
    const Slot asked = slot_.load(std::memory_order_acquire);
    if (asked == Slot::Write) {
        out_.fill(0);
        outLength_ = std::min(askLength_, out_.size());
        std::memcpy(out_.data(), askData_.data(), outLength_);
        if (dark_)
            out_[2] = out_[3] = 0;
        // Stamped as the module has the report, as the register boards' owner stamps
        // its writes.
        answer_ = link_.Write(out_.data(), outLength_);
        const int64_t written = Clock().Counter();
        writeCount_.store(written, std::memory_order_relaxed);
        latches_.AtWrite(written);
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
    // The owner's own stop between the read before and this one (or within this one)
    // is no silence of the module's: its time-out counts again from this read.
    const int64_t readLimit = Clock().Frequency() * std::max(timeoutMs, 0) / 1000;
    const int64_t readFrom = lastReadEnd_;
    const bool ownStop = now - readFrom > readLimit + ownerGap_;
    if (ownStop) {
        heardFrom_ = now;
        // The reports of the stop wait in the module's queue, and where they were more
        // than it holds, the latest of them are lost: a crossing latched meanwhile shows
        // first in a report sent after the queue was drained. Until that report, what
        // a report shows happened after the read before the stop. (On a clock that
        // cannot sleep the latches' own record of the read before stands for it.)
        if (!afterStop_)
            stopFrom_ = readFrom;
        afterStop_ = sleeps;
        drained_ = false;
        stopSeenAt_ = now;
    }
    lastReadEnd_ = now;
    if (n < 0 || (n == 0 && now - heardFrom_ >= silence_)) {
        Lose();
        return -1;
    }
    if (n == 0) {
        // The queue was empty at some moment of the read; across the owner's own stop
        // that may have been before it, and the reports sent meanwhile show what
        // happened after the read before.
        emptyAt_ = afterStop_ ? stopFrom_ : now;
        // (A read across the stop found the queue empty before it.)
        drained_ = afterStop_ && !ownStop;
        // A link that answers "nothing" at once must not make the owner's loops spin.
        if (sleeps) {
            bool slept = false;
            askWake_.SleepUntil(start + Clock().Frequency() * timeoutMs / 1000, &slept);
            if (slept)
                pacer_.Slept(now, Clock().Counter());
        }
        return 0;
    }
    // A report that came while the read waited was sent then: the queue was empty at
    // the read's start. One taken at once may have waited in the queue since the queue
    // was last seen empty (the owner stopped meanwhile): what it shows happened after
    // that moment, the latest one known to have shown none of it.
    // (A read that took a tenth of a millisecond waited; on a clock that cannot sleep
    // the read before stands for that moment.)
    if (sleeps && now - start >= Clock().Frequency() / 10'000)
        emptyAt_ = start;
    if (afterStop_) {
        // The first report after a read found the queue drained is the last to show
        // the stop's crossings late: a read of the stop's reports may take its time
        // too, only an empty queue tells they were all read. (A queue read on for
        // longer than the owner's gap without running dry holds none of them any more:
        // its 64 are read in far less.)
        emptyAt_ = stopFrom_;
        if (drained_ || now - stopSeenAt_ > ownerGap_)
            afterStop_ = drained_ = false;
    }
    reportBefore_ = sleeps ? emptyAt_ : LaneLatches::kReadBefore;
    bufferCount_ = std::min<int>(n, int(buffer_.size()));
    readAt_ = now;
    heardFrom_ = now;
    PublishReport();
    arrived_.Wake();
    return n;
}

void UsbModuleOwner::PublishReport()
{
    static_assert(sizeof(uint64_t) * kLatestWords == std::tuple_size_v<decltype(buffer_)>);
    const uint32_t seq = latestSeq_.load(std::memory_order_relaxed);
    latestSeq_.store(seq + 1, std::memory_order_relaxed);
    // Release stores: a reader that sees any of them sees the odd latestSeq_ first.
    const std::size_t words = (std::size_t(bufferCount_) + sizeof(uint64_t) - 1) / sizeof(uint64_t);
    for (std::size_t w = 0; w < words; ++w) {
        uint64_t word = 0;
        std::memcpy(&word, buffer_.data() + w * sizeof word, sizeof word);
        latestWords_[w].store(word, std::memory_order_release);
    }
    latestCount_.store(bufferCount_, std::memory_order_release);
    reports_.store(reports_.load(std::memory_order_relaxed) + 1, std::memory_order_release);
    latestSeq_.store(seq + 2, std::memory_order_release);
}

std::size_t UsbModuleOwner::TakeLatest(uint8_t* data, std::size_t length, uint64_t& reports) const
{
    std::array<uint64_t, kLatestWords> words{};
    for (;;) {
        const uint32_t before = latestSeq_.load(std::memory_order_acquire);
        if (before & 1u) {
            std::this_thread::yield();
            continue;
        }
        const std::size_t count = std::size_t(latestCount_.load(std::memory_order_acquire));
        const std::size_t n = std::min(length, count);
        for (std::size_t w = 0; w * sizeof(uint64_t) < n; ++w)
            words[w] = latestWords_[w].load(std::memory_order_acquire);
        reports = reports_.load(std::memory_order_acquire);
        if (latestSeq_.load(std::memory_order_relaxed) == before) {
            std::memcpy(data, words.data(), n);
            return n;
        }
    }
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
    lost_.store(true, std::memory_order_release);
    arrived_.Wake();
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
    // The owner either hands over a report or finds the link lost within the read
    // time-out of the module: the read waits for one or the other.
    for (;;) {
        if (reports_.load(std::memory_order_acquire) != given_) {
            uint64_t reports = 0;
            const std::size_t n = TakeLatest(data, length, reports);
            given_ = reports;
            return int(n);
        }
        if (lost_.load(std::memory_order_acquire))
            return -1;
        if (timeoutMs <= 0)
            return 0;
        // A wake given since the last sleep ends the sleep at once, so none is missed;
        // the sleep is cut into short ones only to look again now and then. On a clock
        // that cannot sleep the thread gives its processor up between two looks.
        if (Clock().Sleeps())
            arrived_.SleepUntil(Clock().Counter() + Clock().Frequency() / 10);
        else
            std::this_thread::yield();
    }
}
