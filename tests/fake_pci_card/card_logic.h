// The logic of the fake PCI card's register block when every access of the program
// reaches it (the FUSE mode of fake_pci_card): lane sensors with latches and channel
// drive, lap plans played from the green light, and plain storage elsewhere.
//
// Register map: offset 0 reads the lane sensor byte (bit n-1 set: a car on lane n's
// sensor, or one that crossed it since its channel was last cleared); offsets 0 to 7
// written are the channel registers of lanes 1 to 8 (non-zero drives the lane's
// sensor, 0 ends the drive and clears the latch unless the car is still on the
// sensor). Every other offset, and offsets 1 to 7 read, is plain storage; the lights
// (9), lamps (10), relays (11) and the other control registers log each change.
// A green light starts the plans (logged with their crossing times, and at the access
// after it "green N: next access +A", A the ms from the green light to that access: the
// program reads its clock for the race's zero just after its write of the green light
// returns, so that reading lies within those A ms), the first read that can see a
// crossing logs it (with the sensor read before it and the access after it), and both
// lights on (a detection's register test) drops a race going on.
//
// Times are nanoseconds on one monotonic clock, given by the caller, so the logic
// can be driven by the real clock or by a test. The sensor byte is worked out from
// the time of each read: a crossing needs no thread of its own and is never late.
#pragma once

#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

struct LanePlan {
    int lane = 0;               // 1 to 8
    double startMs = 0;         // the start crossing, from the green light
    std::vector<double> lapMs;  // the laps after it
};

// A read of the sensors that stalls: the first one at or after atMs from a green
// light takes the sensor byte as it stands and answers only holdMs later, as a board
// whose bus stalls.
struct ReadHold {
    int green = 0;  // the n-th green light's race only; 0: every race
    double atMs = 0;
    double holdMs = 0;
};

// The plans of the card: those for every green light, and those for the n-th green
// light (1-based) that replace them; the stalled reads of every race.
struct CardPlans {
    std::vector<LanePlan> every;
    std::vector<std::pair<int, std::vector<LanePlan>>> byGreen;
    std::vector<ReadHold> holds;
    const std::vector<LanePlan>& ForGreen(int green) const;
};

// Reads plan lines: "lane START_MS LAP_MS,LAP_MS,..." (ms with decimals allowed;
// a lane without laps: only
// the start crossing), "green N" for the lines that follow to apply to the N-th
// green light only, "hold AT_MS HOLD_MS" for a stalled read (in the races of the
// lines around it); blank
// lines and lines from '#' on are skipped. False with a message on a bad line.
bool ParseCardPlans(const QString& text, CardPlans& plans, QString& error);

// When the board would have taken an access that the card serves at `served`: the
// program asks for one access at a time, so an access served late (the card's process
// held) was asked for no later than just after the one before it, served at
// `previous` (INT64_MIN: none). A channel reset is made at this time, so that a
// crossing that came and went while the reset waited stays latched. After a gap of
// seconds the program was idle, not held: the access was asked for when served.
int64_t TakenAt(int64_t served, int64_t previous);

// The log's line that ties its times (ms from its zero) to CLOCK_MONOTONIC, logged at
// the zero: "monotonic MS" (the zero on that clock, in ms), for a check to set other
// logs of that clock beside it (the real-time sleeper of the end-to-end races).
QString MonotonicZeroLine(int64_t zeroNanos);

class CardLogic {
public:
    static constexpr int kLength = 128;
    using Logger = std::function<void(int64_t nanos, const QString& line)>;

    // `lanes` (1 to 8) answer the lane test and carry cars; `dwellMs` is how long a
    // car stays on a sensor.
    CardLogic(int lanes, const CardPlans& plans, int64_t dwellMs, Logger log);

    uint8_t Read(int offset, int64_t now);
    void Write(int offset, uint8_t value, int64_t now);
    // An access of the program's that reaches neither (the stand-in USB module's calls):
    // logs what waited for the access after it. Read and Write do this themselves.
    void Access(int64_t now);

    // The hold of the sensor read just made at `now` (ReadHold), in nanoseconds; 0
    // when it is not held. Logged: "hold N ms: the read at T answered then".
    int64_t TakeHold(int64_t now);

    // Green lights that started a plan so far.
    int Greens() const { return greens_; }
    // The sensor byte a read at `now` gives, without counting as a read.
    uint8_t SensorBits(int64_t now) const;
    // The crossing times of a lane (0 to 7) in the race of the last green light: the
    // start crossing first.
    const std::vector<int64_t>& Crossings(int lane) const { return crossings_[lane]; }
    // Whether crossing k of a lane, seen first at `now`, was lost to the latch: an
    // earlier crossing held it when this one came (no clear between them), or a clear
    // after this one wiped it before now.
    bool LostToLatch(int lane, std::size_t k, int64_t now) const;

private:
    bool CarOn(int lane, int64_t now) const;
    bool CrossedSince(int lane, int64_t since, int64_t now) const;
    void StartPlans(int64_t now);
    void Reset(int64_t now);

    // A crossing's first read, logged at the next access.
    struct Seen {
        int lane;
        std::size_t crossing;
        int64_t readBefore;
        int64_t read;
        bool merged;  // it came while the lane's latch held an earlier one: lost
    };

    int lanes_;
    CardPlans plans_;
    int64_t dwellNs_;
    Logger log_;
    std::array<uint8_t, kLength> stored_{};
    std::array<bool, 8> driven_{};
    std::array<int64_t, 8> clearedAt_{};
    std::array<std::vector<int64_t>, 8> clears_{};  // this race's clears of each latch, as served
    int64_t servedAt_ = INT64_MIN;  // the latest access served
    std::array<std::vector<int64_t>, 8> crossings_{};
    std::array<std::size_t, 8> seen_{};
    std::vector<Seen> unlogged_;
    int64_t lastSensorRead_ = INT64_MIN;
    int greens_ = 0;
    int64_t greenAt_ = INT64_MIN;
    std::size_t holdsDone_ = 0;  // of the holds, in the order of their times
    bool sensorsRead_ = false;    // the last access was a read of the sensors
    int64_t greenUnlogged_ = INT64_MIN;  // a green light waiting for the access after it
};
