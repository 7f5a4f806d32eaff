/*
 * Plays the USB module on top of the fake PCI card's logic: card state becomes queued input
 * reports, and output reports become card writes. Send makes a report at a tick, Take hands the
 * oldest to the program, and the next Call logs the crossings it carried, as seen by then. Driven
 * lanes are shared state: Output sets them and Send reads them. Nothing here locks, so the caller
 * must serialise the calls, and times are nanoseconds.
 */
#include "fake_usb_module/module_logic.h"

#include "support/usb_module_reports.h"

#include <QLocale>
#include <algorithm>
#include <cstring>

namespace {

constexpr int kLights = 9;
constexpr int kLamps = 10;
constexpr int kPower = 11;
constexpr int64_t kNanosPerMs = 1'000'000;

QString Bytes(const uint8_t* data, std::size_t n)
{
    QString text;
    for (std::size_t i = 0; i < n; ++i)
        text += QString(" %1").arg(data[i], 2, 16, QChar('0'));
    return text;
}

}  // namespace

// Members are initialised in declaration order, so card_ must be declared before log_, or it would
// copy a moved-from logger.
UsbModuleLogic::UsbModuleLogic(int lanes, const CardPlans& plans, int64_t dwellMs, Logger log)
    : card_(lanes, plans, dwellMs, log), log_(std::move(log)), lanes_(std::clamp(lanes, 1, 8))
{
}

void UsbModuleLogic::Log(int64_t now, const QString& line)
{
    log_(now, line);
}

void UsbModuleLogic::SetOpen(bool open, int64_t now)
{
    if (open == open_)
        return;
    // Either change drops the waiting reports, so a new opening never reads old ones.
    open_ = open;
    queue_.clear();
    Log(now, open ? "opened" : "closed");
}

void UsbModuleLogic::Unplug(int64_t now)
{
    if (!plugged_)
        return;
    plugged_ = false;
    queue_.clear();
    Log(now, "unplugged");
}

void UsbModuleLogic::Send(int64_t now)
{
    if (!open_ || !plugged_)
        return;
    const uint64_t n = ++sent_;
    // A lost report uses up its number but leaves shown_ alone, so its crossings go to the next
    // report that is queued.
    if (queue_.size() >= kQueued) {
        Log(now, QString("input %1 lost: queue full").arg(n));
        return;
    }
    Report report{now, {}, {}};
    uint8_t sensors = card_.SensorBits(now);
    for (int lane = 0; lane < lanes_; ++lane)
        if (driven_[lane])
            sensors = uint8_t(sensors | 1 << lane);
    // Cycles through 1 to 8: 3 gives 4, and 8 gives 1.
    analogueLane_ = analogueLane_ % 8 + 1;
    report.bytes[0] = sensors;
    report.bytes[1] = usb_module_reports::Status(false, true, true, analogueLane_);
    report.bytes[2] = 0;

    // The crossings this report is the first to show (crossing 0 is the start); a
    // green light starts the count again.
    if (card_.Greens() != greens_) {
        greens_ = card_.Greens();
        shown_.fill(0);
    }
    for (int lane = 0; lane < 8; ++lane) {
        const std::vector<int64_t>& times = card_.Crossings(lane);
        // Keeps the index within the list should it have shrunk.
        shown_[lane] = std::min(shown_[lane], times.size());
        for (; shown_[lane] < times.size() && times[shown_[lane]] <= now; ++shown_[lane])
            report.shown.push_back({lane, shown_[lane], card_.LostToLatch(lane, shown_[lane], now)});
    }
    Log(now, QString("input %1:").arg(n) + Bytes(report.bytes.data(), report.bytes.size()));
    queue_.push_back(std::move(report));
}

int UsbModuleLogic::Take(uint8_t* data, std::size_t length, int64_t)
{
    if (queue_.empty() || !plugged_)
        return 0;
    Report report = std::move(queue_.front());
    queue_.pop_front();
    // A shorter buffer gets the first bytes; the rest are lost, the report being already off the
    // queue.
    const std::size_t n = std::min(length, report.bytes.size());
    std::memcpy(data, report.bytes.data(), n);
    if (!report.shown.empty())
        taken_.push_back(std::move(report));
    return int(n);
}

void UsbModuleLogic::Output(const uint8_t* data, std::size_t length, int64_t now)
{
    // Bytes missing from a short report read as zero, and those past the eighth are ignored.
    std::array<uint8_t, 8> out{};
    std::memcpy(out.data(), data, std::min(length, out.size()));
    Log(now, "output" + Bytes(out.data(), out.size()));
    using usb_module_reports::ChannelOrder;
    for (int lane = 0; lane < lanes_; ++lane) {
        switch (usb_module_reports::ChannelOrderOf(out.data(), lane)) {
        case ChannelOrder::Drive: driven_[lane] = true; break;
        case ChannelOrder::Release: driven_[lane] = false; break;
        case ChannelOrder::Reset:
            driven_[lane] = false;
            card_.Write(lane, 0, now);  // clears the latch unless the car is there
            break;
        }
    }
    // The lights last: a green light starts the plans with the lanes as just set.
    card_.Write(kLamps, out[2], now);
    card_.Write(kPower, out[7], now);
    card_.Write(kLights, out[3], now);
}

void UsbModuleLogic::Call(int64_t now)
{
    card_.Access(now);
    // Lines carry the report's own time, so they may follow later ones in the log. Sent at 8 ms
    // with this call at 9.25 ms gives +1.250.
    for (const Report& report : taken_)
        for (const Shown& s : report.shown)
            Log(report.sentAt,
                QString("seen lane %1 crossing %2 between -0.000 +%3%4")
                    .arg(s.lane + 1)
                    .arg(s.crossing)
                    .arg(QLocale::c().toString(double(now - report.sentAt) / kNanosPerMs, 'f', 3))
                    .arg(s.lost ? " on a set latch" : ""));
    taken_.clear();
}
