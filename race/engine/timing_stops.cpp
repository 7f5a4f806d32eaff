#include "race/engine/timing_stops.h"

#include <QLocale>
#include <QStringList>
#include <algorithm>

TimingStop* TimingStops::Find(int64_t fromCount)
{
    for (TimingStop& stop : stops_)
        if (stop.fromCount == fromCount)
            return &stop;
    return nullptr;
}

TimingStop& TimingStops::Note(int64_t fromCount, int32_t atMs, int64_t lengthMicros)
{
    if (TimingStop* stop = Find(fromCount)) {
        stop->lengthMicros = std::max(stop->lengthMicros, lengthMicros);
        return *stop;
    }
    stops_.push_back({fromCount, atMs, lengthMicros, 0});
    return stops_.back();
}

const TimingStop* TimingStops::Within(int64_t from, int64_t to) const
{
    for (auto stop = stops_.rbegin(); stop != stops_.rend(); ++stop)
        if (stop->fromCount >= from && stop->fromCount <= to)
            return &*stop;
    return nullptr;
}

bool TimingStops::AddLanes(int64_t fromCount, uint8_t lanes)
{
    TimingStop* stop = Find(fromCount);
    if (!stop || (stop->lanes | lanes) == stop->lanes)
        return false;
    stop->lanes = uint8_t(stop->lanes | lanes);
    return true;
}

uint8_t TimingStops::LanesThatMayHaveLost(const TimingStop& stop, int32_t lockoutTenths, uint8_t inRace,
                                          const bool* latched, const int32_t* deadlines, int lanes)
{
    const int64_t lengthTenths = stop.lengthMicros / 100;
    const int64_t endTenths = int64_t(stop.atMs) * 10 + lengthTenths;
    uint8_t lost = 0;
    for (int lane = 0; lane < std::min(lanes, 8); ++lane) {
        if (!(inRace & (1u << lane)))
            continue;
        const bool may = latched[lane] ? endTenths > deadlines[lane] : lengthTenths >= lockoutTenths;
        if (may)
            lost = uint8_t(lost | (1u << lane));
    }
    return lost;
}

QString LaneListText(uint8_t lanes)
{
    QStringList numbers;
    for (int lane = 0; lane < 8; ++lane)
        if (lanes & (1u << lane))
            numbers.append(QString::number(lane + 1));
    if (numbers.isEmpty())
        return {};
    if (numbers.size() == 1)
        return "lane " + numbers.front();
    const QString last = numbers.takeLast();
    return "lanes " + numbers.join(", ") + " and " + last;
}

QString TimingStops::StopText(const TimingStop& stop)
{
    const QLocale c = QLocale::c();
    // Tenths of a second, rounded: a stop is told to the tenth (a stop of a few
    // milliseconds, a busy machine's, as under a tenth).
    const QString length = stop.lengthMicros < 50'000
                               ? QString("under 0.1")
                               : c.toString(double((stop.lengthMicros + 50'000) / 100'000) / 10.0, 'f', 1);
    const QString at = c.toString(double((std::max<int64_t>(stop.atMs, 0) + 50) / 100) / 10.0, 'f', 1);
    QString text = "The lap timing stopped for " + length + " s at race time " + at + " s";
    if (stop.lanes)
        text += ": " + LaneListText(stop.lanes) +
                " may have lost a crossing or have a lap that is not sure (marked ?)";
    return text + ".";
}

QString TimingStops::Message() const
{
    QStringList lines;
    for (const TimingStop& stop : stops_)
        if (stop.lanes)
            lines.append(StopText(stop));
    if (lines.isEmpty())
        return {};
    lines.append("Laps may be missing; positions follow the laps as counted.");
    return lines.join(' ');
}
