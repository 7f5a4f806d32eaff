// The owner of the USB track module while a session runs: one thread that alone
// reads and writes the module. It takes each input report as it arrives, stamps it
// with the clock at its arrival, and keeps the lanes' latches on the reports as the
// register boards' owner keeps them on the sensor register: a crossing is queued with
// the stamp of the report that showed it, and a latched lane is re-armed (channel
// reset in an output report, then the next report read) once its lock-out has passed.
// A window thread that waits, however long, loses no crossing. The owner waits for
// the reports in the link's read (with a time-limit) and sleeps out the rest of a read
// that came back empty early, so no loop of it spins, and a link that answers at once
// for long makes it rest a moment (OwnerPacer); it asks for real-time priority where
// the system grants it.
//
// At an end signal the owner sends its own copy of the last output report with the
// start lights and the leader lamps 0 at its next turn, off the window thread
// (EndLightsOwner), and from then on sends them 0 whatever the program asks.
//
// While an owner lives it stands in place of the module's link: the program's output
// reports go to the owner thread, are sent there in the order asked, and the caller
// waits for them; a read of the program's gets the newest report that arrived since
// its last read, waiting for the next one when there is none. A link that fails, or
// that sends no report for the read time-out, is lost: the owner closes the module,
// and every read of the program's after the reports it already had fails at once.
// That time-out counts only while the owner could read: where the owner itself could
// not (the program stopped or starved between two of its reads), the module gets the
// whole time-out again from the first read after, as the reports it sent meanwhile
// wait in the system's queue and a read that came back empty just before the stop
// says nothing of the time after it. The stop itself is queued as on the boards, and
// until the owner has read the reports of the stop (its queue found empty) what a
// report shows happened after the read before the stop, and no lane is reset.
#pragma once

#include "track/board_owner.h"
#include "track/usb_link.h"

#include <QString>
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <thread>
#include <utility>

class UsbModuleOwner final : public UsbLink, public LapOwner {
public:
    // Takes over the link the USB functions reach now and starts taking its reports.
    UsbModuleOwner();
    // Stops the thread and gives the link back to the USB functions; a link the
    // program closed is closed now.
    ~UsbModuleOwner() override;
    UsbModuleOwner(const UsbModuleOwner&) = delete;
    UsbModuleOwner& operator=(const UsbModuleOwner&) = delete;

    // The owner thread's clock reading just after the module took the last output report.
    int64_t LastWriteCount() const { return writeCount_.load(std::memory_order_relaxed); }
    // Whether the owner found the link lost.
    bool LinkLost() const { return lost_.load(std::memory_order_acquire); }
    // Sleeps of the owner thread so far (its own, and those seen in the link's calls),
    // and its longest run without one (OwnerPacer).
    uint64_t Sleeps() const { return pacer_.Sleeps(); }
    int64_t LongestAwakeNanos() const { return pacer_.LongestAwakeNanos(); }
    int64_t LongestAwakeProcessorNanos() const { return pacer_.LongestAwakeProcessorNanos(); }

    // ---- UsbLink, for the program's thread ----
    bool Open(uint16_t vendorId, uint16_t productId) override;
    bool IsOpen() const override { return !programClosed_; }
    void Close() override { programClosed_ = true; }
    QString DevicePath() const override { return path_; }
    UsbReportLengths ReportLengths() override { return lengths_; }
    int Read(uint8_t* data, std::size_t length, int timeoutMs) override;
    int Write(const uint8_t* data, std::size_t length) override;

    // How long one read of the owner's waits for a report, so that an output report
    // asked for waits no longer than this for the module.
    static constexpr int kPollMs = 1;
    // The longest span between the ends of two of the owner's reads, beyond the read's
    // own time-limit, that is still the owner reading on: a busy machine delays a
    // thread by a few time slices at worst (tens of milliseconds at normal priority).
    // A longer span is the owner's own stop, and the module's silence is judged from
    // the read after it. Well under the read time-out, so a module that truly went
    // silent is still found within that time-out of the owner's reading on.
    static constexpr int kOwnerGapMs = 50;

protected:
    void AskWatch(const LapWatch& watch) override;

private:
    enum class Slot : int { Idle, Write, Watch, Done };
    void Run();
    // Whether the run has lasted long without giving the processor up; Pace rests then.
    bool RunLong();
    void Pace();
    void Serve();
    // One read of the module: the byte count, 0 when none came, -1 once the link is
    // lost (a failed read, or none for the read time-out). A read that comes back
    // empty before its time-limit is slept out to it (or to the program's next ask).
    int ReadReport(int timeoutMs);
    // The sensor byte of the report read last (bit set: a car); empty when it is not
    // valid.
    std::optional<uint8_t> Sensors() const;
    std::pair<std::optional<uint8_t>, int64_t> ResetAndRead(int lane);
    void SendOut();
    void Lose();
    // At an end signal: the report with the lights and lamps 0 (once), then dark_.
    void HeedEnd();

    UsbLink& link_;
    UsbLink* replaced_;
    QString path_;
    UsbReportLengths lengths_;
    bool programClosed_ = false;

    // The program's asks, answered by the owner thread.
    std::atomic<Slot> slot_{Slot::Idle};
    ClockWake askWake_;  // cuts the owner's sleep short for an ask or the stop
    std::array<uint8_t, 64> askData_{};
    std::size_t askLength_ = 0;
    const LapWatch* askWatch_ = nullptr;
    int answer_ = 0;
    std::atomic<int64_t> writeCount_{0};

    // The owner thread's own.
    std::array<uint8_t, 256> buffer_{};
    int bufferCount_ = 0;
    int64_t readAt_ = 0;
    // When a read last found no report waiting (or waited for the one it got), and for
    // the report read last, that moment: what it shows happened after it.
    int64_t emptyAt_ = 0;
    int64_t reportBefore_ = 0;
    int64_t silence_ = 0;  // clock counts without a report that lose the link
    int64_t ownerGap_ = 0;  // kOwnerGapMs in clock counts
    // The end of the owner's read before this one, and the start of the module's
    // silence as judged: its last report, or the first read after the owner's own stop.
    int64_t lastReadEnd_ = 0;
    int64_t heardFrom_ = 0;
    // After the owner's own stop: the end of the read before it, until the first
    // report after the module's queue was drained (drained_: a read found it empty);
    // meanwhile no lane is reset.
    bool afterStop_ = false;
    bool drained_ = false;
    int64_t stopFrom_ = 0;
    int64_t stopSeenAt_ = 0;  // the read that found the stop
    std::array<uint8_t, 64> out_{};
    std::size_t outLength_ = 0;

    // The newest report, handed to the program's reads without a lock (the owner
    // never waits for the program's thread): the owner bumps latestSeq_ to an odd
    // value, writes the report, its length and the count of reports, and bumps it to
    // even again; a reader retries across a write.
    void PublishReport();
    // The newest report into data (at most length bytes), its length and the count of
    // reports that had arrived with it.
    std::size_t TakeLatest(uint8_t* data, std::size_t length, uint64_t& reports) const;
    static constexpr std::size_t kLatestWords = 32;  // 256 bytes, as buffer_
    std::atomic<uint32_t> latestSeq_{0};
    std::array<std::atomic<uint64_t>, kLatestWords> latestWords_{};
    std::atomic<int> latestCount_{0};
    std::atomic<uint64_t> reports_{0};  // reports arrived
    uint64_t given_ = 0;  // reports arrived when the program read last (its own)
    std::atomic<bool> lost_{false};
    ClockWake arrived_;  // wakes the program's read at a report or at the link's loss

    // The owner's note that it put the lights out for the program's end, and its duty
    // to do so, held from before it takes the link until it gave it back.
    bool dark_ = false;
    EndLightsOwner endLights_{askWake_};

    OwnerPacer pacer_;
    std::atomic<bool> stop_{false};
    OwnerThread thread_;
};

// Whether a session gives the USB module an owner thread: for the machine's own
// module, never for a simulated one a test put in place unless the test lets
// simulated boards have an owner (SetBoardOwnerForSimulatedBoards).
bool UsbOwnerWanted();
