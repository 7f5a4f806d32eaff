// The logic of the stand-in USB track module (fake_hidapi.cpp): the lanes and lap
// plans of the fake PCI card's logic behind the module's reports, the queue of input
// reports the system keeps for the program, and the module's log.
//
// The module sends an input report at every report tick (the caller's thread calls
// Send): the lane sensors as they stand at that moment (bit n-1 set: a car on lane n's
// sensor, latched there, or its channel driven), the status (valid, every function
// fitted, the remote button released) naming lanes 1 to 8 in turn, and their
// analogue value 0 (no throttle: no false start). Reports wait in a queue of 64 for
// the program, as the kernel keeps them; one sent while the queue is full is lost.
// The program's output reports are taken at once: byte 1 drives or resets the lane
// channels (usb_module_reports.h), byte 3 the start lights (a green light starts the
// plans), byte 2 the lamps, byte 7 the lane power; each change of those is logged.
//
// The log: every output report ("output" and its 8 bytes) and every input report
// sent ("input N" and its bytes, or "input N lost: queue full"), with the time; and,
// for each crossing, the report that showed it first: "seen lane L crossing N
// between -0.000 +A" at that report's time, A the ms from it to the program's next
// call after the report was taken (the program stamps a report as it takes it, so
// its stamp lies in that span), followed by " on a set latch" where the crossing came
// while the lane's latch held an earlier one, or was cleared unseen (lost, as on the
// fake card). The green lights, plans and lights are logged as the
// fake card logs them (card_logic.h), a green light with the program's next call after
// it ("green N: next access +A").
//
// Times are nanoseconds on one monotonic clock, given by the caller.
#pragma once

#include "fake_pci_card/card_logic.h"

#include <array>
#include <cstdint>
#include <deque>
#include <vector>

class UsbModuleLogic {
public:
    static constexpr std::size_t kQueued = 64;
    static constexpr int kInputBytes = 7;
    using Logger = CardLogic::Logger;

    UsbModuleLogic(int lanes, const CardPlans& plans, int64_t dwellMs, Logger log);

    // The device is opened (reports start to queue) or closed (the queue is emptied).
    void SetOpen(bool open, int64_t now);
    bool IsOpen() const { return open_; }
    // Pulled out: from now on nothing is sent or taken.
    void Unplug(int64_t now);
    bool Plugged() const { return plugged_; }

    // The input report of this report tick, queued for the program.
    void Send(int64_t now);
    bool ReportWaiting() const { return !queue_.empty(); }
    // The oldest queued report into data (at most `length` bytes): the byte count, 0
    // when none waits.
    int Take(uint8_t* data, std::size_t length, int64_t now);
    // An output report of the program (data[0] the report id).
    void Output(const uint8_t* data, std::size_t length, int64_t now);
    // Every call of the program's: logs the crossings of the reports it took before,
    // and the green light written before.
    void Call(int64_t now);

    int Greens() const { return card_.Greens(); }

private:
    struct Shown {
        int lane;
        std::size_t crossing;
        bool lost;  // it came while the lane's latch held an earlier one (CardLogic)
    };
    struct Report {
        int64_t sentAt;
        std::array<uint8_t, kInputBytes> bytes;
        std::vector<Shown> shown;
    };

    void Log(int64_t now, const QString& line);

    CardLogic card_;
    Logger log_;
    int lanes_;
    bool open_ = false;
    bool plugged_ = true;
    std::array<bool, 8> driven_{};
    std::array<std::size_t, 8> shown_{};
    int greens_ = 0;
    int analogueLane_ = 0;
    uint64_t sent_ = 0;
    std::deque<Report> queue_;
    std::vector<Report> taken_;  // taken, their crossings not yet logged
};
