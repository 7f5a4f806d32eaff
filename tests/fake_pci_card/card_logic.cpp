#include "fake_pci_card/card_logic.h"

#include <QLocale>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>

namespace {

constexpr int kSensors = 0;
constexpr int kLights = 9;
constexpr int64_t kNanosPerMs = 1'000'000;

QString RegisterName(int offset)
{
    switch (offset) {
    case 8: return "options";
    case 9: return "lights";
    case 10: return "lamps";
    case 11: return "relays";
    case 14: return "test";
    case 15: return "reset";
    default: return "register " + QString::number(offset);
    }
}

// A time in ms, with decimals after a point; refuses anything else.
bool ParseMs(const QString& text, double& value)
{
    static const QRegularExpression number("^[0-9]{1,9}(\\.[0-9]{1,6})?$");
    if (!number.match(text).hasMatch())
        return false;
    value = QLocale::c().toDouble(text);
    return true;
}

int64_t Nanos(double ms)
{
    return int64_t(std::llround(ms * 1e6));
}

QString MsText(double ms)
{
    return QLocale::c().toString(ms, 'f', 3);
}

}  // namespace

QString MonotonicZeroLine(int64_t zeroNanos)
{
    return QString("monotonic %1.%2")
        .arg(zeroNanos / kNanosPerMs)
        .arg(zeroNanos % kNanosPerMs / 1000, 3, 10, QChar('0'));
}

const std::vector<LanePlan>& CardPlans::ForGreen(int green) const
{
    for (const auto& [n, plans] : byGreen)
        if (n == green)
            return plans;
    return every;
}

bool ParseCardPlans(const QString& text, CardPlans& plans, QString& error)
{
    plans = {};
    std::vector<LanePlan>* into = &plans.every;
    int lineNumber = 0;
    for (QString line : text.split('\n')) {
        ++lineNumber;
        const int hash = line.indexOf('#');
        if (hash >= 0)
            line.truncate(hash);
        const QStringList words = line.simplified().split(' ', Qt::SkipEmptyParts);
        if (words.isEmpty())
            continue;
        auto bad = [&](const QString& why) {
            error = QString("plan line %1: %2").arg(lineNumber).arg(why);
            return false;
        };
        if (words[0] == "hold") {
            ReadHold hold;
            hold.green = plans.byGreen.empty() || into == &plans.every ? 0 : plans.byGreen.back().first;
            if (words.size() != 3 || !ParseMs(words[1], hold.atMs) || !ParseMs(words[2], hold.holdMs))
                return bad("expected 'hold at_ms hold_ms'");
            plans.holds.push_back(hold);
            std::sort(plans.holds.begin(), plans.holds.end(),
                      [](const ReadHold& a, const ReadHold& b) { return a.atMs < b.atMs; });
            continue;
        }
        if (words[0] == "green") {
            bool ok = false;
            const int n = words.size() == 2 ? words[1].toInt(&ok) : 0;
            if (!ok || n < 1)
                return bad("'green N' needs a number from 1");
            plans.byGreen.push_back({n, {}});
            into = &plans.byGreen.back().second;
            continue;
        }
        LanePlan plan;
        bool ok = false;
        plan.lane = words[0].toInt(&ok);
        if (!ok || plan.lane < 1 || plan.lane > 8)
            return bad("the lane is not 1 to 8");
        if (words.size() < 2 || words.size() > 3 || !ParseMs(words[1], plan.startMs))
            return bad("expected 'lane start_ms lap_ms,lap_ms,...'");
        if (words.size() == 3) {
            for (const QString& lap : words[2].split(',', Qt::SkipEmptyParts)) {
                double ms = 0;
                if (!ParseMs(lap, ms) || ms <= 0)
                    return bad("a lap is not a positive number of ms");
                plan.lapMs.push_back(ms);
            }
        }
        into->push_back(plan);
    }
    return true;
}

int64_t TakenAt(int64_t served, int64_t previous)
{
    // How long after an access is served the program takes to ask for its next one
    // when nothing holds it; and the gap after which the program is taken to have
    // been idle (between sessions) rather than its access held.
    constexpr int64_t kAskedWithinNs = kNanosPerMs;
    constexpr int64_t kIdleNs = 5000 * kNanosPerMs;
    if (previous == INT64_MIN)
        return served;
    const int64_t gap = served - previous;
    return gap <= kAskedWithinNs || gap > kIdleNs ? served : previous + kAskedWithinNs;
}

CardLogic::CardLogic(int lanes, const CardPlans& plans, int64_t dwellMs, Logger log)
    : lanes_(std::clamp(lanes, 1, 8)), plans_(plans), dwellNs_(dwellMs * kNanosPerMs),
      log_(std::move(log))
{
    clearedAt_.fill(INT64_MIN);
}

bool CardLogic::CarOn(int lane, int64_t now) const
{
    for (int64_t at : crossings_[lane])
        if (at <= now && now < at + dwellNs_)
            return true;
    return false;
}

// A car that was on the sensor at any time from `since` to `now` (the latch).
bool CardLogic::CrossedSince(int lane, int64_t since, int64_t now) const
{
    for (int64_t at : crossings_[lane])
        if (at <= now && at + dwellNs_ > since)
            return true;
    return false;
}

uint8_t CardLogic::Read(int offset, int64_t now)
{
    sensorsRead_ = false;
    if (offset < 0 || offset >= kLength)
        return 0;
    Access(now);
    if (offset != kSensors)
        return stored_[offset];
    sensorsRead_ = true;
    const uint8_t bits = SensorBits(now);
    for (int lane = 0; lane < lanes_; ++lane) {
        // The first read that can see a crossing (crossing 0 is the start) is noted,
        // to be logged with the access after it.
        const auto& times = crossings_[lane];
        while (seen_[lane] < times.size() && times[seen_[lane]] <= now) {
            const std::size_t k = seen_[lane];
            unlogged_.push_back({lane, k, lastSensorRead_, now, LostToLatch(lane, k, now)});
            ++seen_[lane];
        }
    }
    lastSensorRead_ = now;
    return bits;
}

bool CardLogic::LostToLatch(int lane, std::size_t k, int64_t now) const
{
    const std::vector<int64_t>& times = crossings_[lane];
    const int64_t at = times[k];
    int64_t clearBefore = INT64_MIN;
    bool wiped = false;
    for (int64_t c : clears_[lane]) {
        if (c <= at)
            clearBefore = std::max(clearBefore, c);
        else if (c >= at + dwellNs_ && c <= now)
            wiped = true;
    }
    return wiped || (k > 0 && times[k - 1] + dwellNs_ > clearBefore);
}

int64_t CardLogic::TakeHold(int64_t now)
{
    if (!sensorsRead_ || greenAt_ == INT64_MIN)
        return 0;
    // The next hold of this race not made yet.
    while (holdsDone_ < plans_.holds.size() && plans_.holds[holdsDone_].green != 0 &&
           plans_.holds[holdsDone_].green != greens_)
        ++holdsDone_;
    if (holdsDone_ >= plans_.holds.size())
        return 0;
    const ReadHold& hold = plans_.holds[holdsDone_];
    if (now - greenAt_ < Nanos(hold.atMs))
        return 0;
    ++holdsDone_;
    log_(now, QString("hold %1 ms: the read at %2 ms from the green light answered then")
                  .arg(MsText(hold.holdMs))
                  .arg(MsText(double(now - greenAt_) / kNanosPerMs)));
    return Nanos(hold.holdMs);
}

uint8_t CardLogic::SensorBits(int64_t now) const
{
    uint8_t bits = 0;
    for (int lane = 0; lane < lanes_; ++lane)
        if (driven_[lane] || CrossedSince(lane, clearedAt_[lane], now))
            bits = uint8_t(bits | 1 << lane);
    return bits;
}

// "seen lane L crossing N between -B +A": the first read that could see the crossing,
// logged at its own time, with the ms from the sensor read before it and to the
// access after it (the program stamps a crossing with its clock read just before or
// just after the read that sees it). "green N: next access +A": the last green light,
// at its own time, with the ms to this access.
void CardLogic::Access(int64_t now)
{
    servedAt_ = std::max(servedAt_, now);
    if (greenUnlogged_ != INT64_MIN)
        log_(greenUnlogged_, QString("green %1: next access +%2")
                                 .arg(greens_)
                                 .arg(MsText(double(now - greenUnlogged_) / kNanosPerMs)));
    greenUnlogged_ = INT64_MIN;
    for (const Seen& seen : unlogged_)
        log_(seen.read, QString("seen lane %1 crossing %2 between -%3 +%4%5")
                            .arg(seen.lane + 1)
                            .arg(seen.crossing)
                            .arg(MsText(double(seen.read - seen.readBefore) / kNanosPerMs))
                            .arg(MsText(double(now - seen.read) / kNanosPerMs))
                            .arg(seen.merged ? " on a set latch" : ""));
    unlogged_.clear();
}

void CardLogic::Write(int offset, uint8_t value, int64_t now)
{
    if (offset < 0 || offset >= kLength)
        return;
    Access(now);
    if (offset < 8) {
        // A channel register: lanes beyond the card's have no sensor channel.
        if (offset < lanes_) {
            driven_[offset] = value != 0;
            if (value == 0)
                if (!CarOn(offset, now)) {
                    clearedAt_[offset] = now;
                    // Which crossings the latch lost is judged by when the reset was
                    // served: a reset served after a stop of the program, taken as
                    // made earlier, must not make a crossing of the stop look latched.
                    clears_[offset].push_back(std::max(now, servedAt_));
                }
        }
        stored_[offset] = value;
        return;
    }
    const uint8_t old = stored_[offset];
    stored_[offset] = value;
    if (old != value)
        log_(now, RegisterName(offset) + " " + QString::number(value));
    if (offset == kLights && value == 3)
        Reset(now);
    if (offset == kLights && (value & 3) == 2 && (old & 3) != 2)
        StartPlans(now);
}

// Both lights on is the register test of a detection: a program that starts again
// finds no race going on.
void CardLogic::Reset(int64_t now)
{
    bool racing = false;
    for (auto& lane : crossings_) {
        racing = racing || !lane.empty();
        lane.clear();
    }
    seen_.fill(0);
    if (racing)
        log_(now, "detection: the race going on is dropped");
}

// A green light starts the next plan once the one before has played out; a green
// light while cars are still due is a race going on after a pause.
void CardLogic::StartPlans(int64_t now)
{
    for (const auto& lane : crossings_)
        if (!lane.empty() && lane.back() + dwellNs_ > now)
            return;
    ++greens_;
    greenAt_ = now;
    holdsDone_ = 0;
    log_(now, "green " + QString::number(greens_));
    greenUnlogged_ = now;
    // No crossing comes before the green light: the reads before it see none.
    lastSensorRead_ = std::max(lastSensorRead_, now);
    for (auto& lane : crossings_)
        lane.clear();
    for (auto& lane : clears_)
        lane.clear();
    seen_.fill(0);
    for (const LanePlan& plan : plans_.ForGreen(greens_)) {
        if (plan.lane > lanes_)
            continue;
        auto& times = crossings_[plan.lane - 1];
        times.clear();
        double at = plan.startMs;
        times.push_back(now + Nanos(at));
        QString line = QString("plan lane %1: %2").arg(plan.lane).arg(MsText(at));
        for (double lap : plan.lapMs) {
            at += lap;
            times.push_back(now + Nanos(at));
            line += " " + MsText(at);
        }
        log_(now, line);
    }
}
