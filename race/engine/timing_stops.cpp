#include "race/engine/timing_stops.h"

#include <QLocale>
#include <algorithm>

namespace {
bool Touched(const TimingStop& stop)
{
    return stop.lost || stop.marked;
}

bool Long(const TimingStop& stop)
{
    return stop.lengthMicros >= kLongStopMicros;
}

// The figures a stop set aside: "the reaction times of lanes 1 and 2, the elapsed time
// and lag of lane 3 and the average of lane 4 set aside"; empty where it set none aside.
QString SetAsideText(const TimingStop& stop)
{
    QStringList figures;
    const auto add = [&figures](uint8_t lanes, const char* one, const char* many) {
        if (lanes)
            figures.append(QString("the ") + (lanes & (lanes - 1) ? many : one) + " of " + LaneListText(lanes));
    };
    add(stop.reactionAside, "reaction time", "reaction times");
    add(stop.elapsedAside, "elapsed time and lag", "elapsed times and lags");
    add(stop.averageAside, "average", "averages");
    if (figures.isEmpty())
        return {};
    const QString last = figures.takeLast();
    return (figures.isEmpty() ? last : figures.join(", ") + " and " + last) + " set aside";
}

bool SetAnyAside(const TimingStop& stop)
{
    return stop.reactionAside || stop.elapsedAside || stop.averageAside;
}

// Seconds to the tenth, rounded.
QString Tenths(int64_t micros)
{
    return QLocale::c().toString(double((micros + 50'000) / 100'000) / 10.0, 'f', 1);
}

// What a stop (or the holds together) did to the lanes: "lane 4 may have lost a
// crossing (marked ?); laps of lanes 1 and 4 across it may be off by up to 3.0 s
// (marked ?)". A lane's lap across a stop that may have cost it a crossing is marked
// once it ends: "(marked ?)" where all such laps are, "(lane 4 marked ?)" where some.
QString LanesText(const TimingStop& stop, const QString& across)
{
    const uint8_t lost = stop.lost;
    const uint8_t lostMarked = uint8_t(stop.lostMarked & lost);
    const uint8_t marked = stop.marked;
    const int64_t markedDoubtMicros = stop.markedDoubtMicros;
    QStringList parts;
    if (lost && !lostMarked)
        parts.append(LaneListText(lost) + " may have lost a crossing");
    else if (lost)
        parts.append(LaneListText(lost) + " may have lost a crossing (" +
                     (lostMarked == lost ? QString() : LaneListText(lostMarked) + " ") + "marked ?)");
    if (marked)
        parts.append("laps of " + LaneListText(marked) + across + " may be off by up to " +
                     DoubtText(markedDoubtMicros) + " (marked ?)");
    const QString aside = SetAsideText(stop);
    if (!aside.isEmpty())
        parts.append(aside);
    return parts.join("; ");
}

// The length of a hold under a tenth of a second, in whole milliseconds rounded down:
// "99 ms", never "0.1 s" or "100 ms" beside "under 0.1 s".
QString HoldText(int64_t micros)
{
    return QString::number(std::max<int64_t>(micros / 1000, 1)) + " ms";
}

// A stop told on a line of its own: one that may have cost a lane a crossing (whatever
// its length), or one of kLongStopMicros or more that touched a lane.
bool OwnLine(const TimingStop& stop)
{
    return stop.lost || (Long(stop) && stop.marked);
}
}  // namespace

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
    TimingStop& stop = stops_.emplace_back();
    stop.fromCount = fromCount;
    stop.atMs = atMs;
    stop.lengthMicros = lengthMicros;
    return stop;
}

const TimingStop* TimingStops::Within(int64_t from, int64_t to) const
{
    for (auto stop = stops_.rbegin(); stop != stops_.rend(); ++stop)
        if (stop->fromCount >= from && stop->fromCount <= to)
            return &*stop;
    return nullptr;
}

bool TimingStops::AddLost(int64_t fromCount, uint8_t lanes)
{
    TimingStop* stop = Find(fromCount);
    if (!stop || (stop->lost | lanes) == stop->lost)
        return false;
    const uint8_t added = uint8_t(lanes & ~stop->lost);
    stop->lost = uint8_t(stop->lost | lanes);
    stop->lostOpen = uint8_t(stop->lostOpen | added);
    lostOpen_ = uint8_t(lostOpen_ | added);
    return true;
}

bool TimingStops::EndLostLap(int lane, bool lap)
{
    if (lane < 0 || lane > 7 || !(lostOpen_ & (1u << lane)))
        return false;
    const uint8_t bit = uint8_t(1u << lane);
    lostOpen_ = uint8_t(lostOpen_ & ~bit);
    if (!lap) {
        for (TimingStop& stop : stops_)
            stop.lostOpen = uint8_t(stop.lostOpen & ~bit);
        return false;
    }
    for (TimingStop& stop : stops_) {
        if (!(stop.lostOpen & bit))
            continue;
        stop.lostOpen = uint8_t(stop.lostOpen & ~bit);
        stop.lostMarked = uint8_t(stop.lostMarked | bit);
    }
    return true;
}

bool TimingStops::AddMarked(int64_t fromCount, int lane, int64_t doubtMicros)
{
    TimingStop* stop = Find(fromCount);
    if (!stop || lane < 0 || lane > 7)
        return false;
    stop->markedDoubtMicros = std::max(stop->markedDoubtMicros, doubtMicros);
    lastMarkedStop_[size_t(lane)] = fromCount;
    const uint8_t bit = uint8_t(1u << lane);
    if (stop->marked & bit)
        return false;
    stop->marked = uint8_t(stop->marked | bit);
    return true;
}

uint8_t TimingStops::LostLanes() const
{
    uint8_t lanes = 0;
    for (const TimingStop& stop : stops_)
        lanes = uint8_t(lanes | stop.lost);
    return lanes;
}

bool TimingStops::SetAside(FigureKind kind, int lane, bool inDoubt, bool lost)
{
    if (lane < 0 || lane > 7)
        return false;
    const uint8_t bit = uint8_t(1u << lane);
    const auto lanesOf = [kind](TimingStop& stop) -> uint8_t& {
        switch (kind) {
        case FigureKind::Reaction: return stop.reactionAside;
        case FigureKind::Elapsed: return stop.elapsedAside;
        case FigureKind::Average: break;
        }
        return stop.averageAside;
    };
    bool added = false;
    for (TimingStop& stop : stops_) {
        const bool why = (inDoubt && stop.fromCount == lastMarkedStop_[size_t(lane)]) || (lost && (stop.lost & bit));
        uint8_t& lanes = lanesOf(stop);
        if (!why || (lanes & bit))
            continue;
        lanes = uint8_t(lanes | bit);
        added = true;
    }
    return added;
}

void TimingStops::NoteFigureDoubt(int64_t doubtMicros)
{
    largestFigureDoubtMicros_ = std::max(largestFigureDoubtMicros_, doubtMicros);
}

bool TimingStops::Told() const
{
    return std::any_of(stops_.begin(), stops_.end(), Touched);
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

QString DoubtText(int64_t micros)
{
    // Whole milliseconds rounded up (a bound), up to 99 ms; a doubt over that is as
    // long as a long stop and told as one, in tenths.
    const int64_t ms = std::max<int64_t>((micros + 999) / 1000, 1);
    if (ms < kLongStopMicros / 1000)
        return QString::number(ms) + " ms";
    return Tenths(micros) + " s";
}

QString TimingStops::StopText(const TimingStop& stop)
{
    // Tenths of a second, rounded: a stop is told to the tenth (a hold shorter than a
    // long stop as under a tenth).
    const QString length = Long(stop) ? Tenths(stop.lengthMicros) : QString("under 0.1");
    const QString at = Tenths(int64_t(std::max(stop.atMs, 0)) * 1000);
    QString text = "The lap timing stopped for " + length + " s at race time " + at + " s";
    if (Touched(stop))
        text += ": " + LanesText(stop, " across it");
    return text + ".";
}

std::vector<const TimingStop*> TimingStops::Listed() const
{
    std::vector<const TimingStop*> ranked;
    for (const TimingStop& stop : stops_)
        if (OwnLine(stop))
            ranked.push_back(&stop);
    // Those that may have lost a crossing first, then the longest; the earlier first
    // of two alike.
    std::stable_sort(ranked.begin(), ranked.end(), [](const TimingStop* a, const TimingStop* b) {
        if (bool(a->lost) != bool(b->lost))
            return bool(a->lost);
        return a->lengthMicros > b->lengthMicros;
    });
    if (ranked.size() > size_t(kListedStops))
        ranked.resize(kListedStops);
    return ranked;
}

QStringList TimingStops::Notice(bool listStops) const
{
    QStringList lines;
    const std::vector<const TimingStop*> listed = Listed();
    if (listStops)
        for (const TimingStop* stop : listed)
            lines.append(StopText(*stop));
    int longMore = 0;
    int64_t longMoreLongest = 0;
    uint8_t moreLost = 0;
    int holds = 0;
    int64_t holdsLongest = 0;
    TimingStop shortOnes;  // the holds' lanes together
    TimingStop moreAside;  // the figures the long stops not listed set aside
    uint8_t lost = 0;
    uint8_t marked = 0;
    bool aside = false;
    for (const TimingStop& stop : stops_) {
        if (!Touched(stop))
            continue;
        aside = aside || SetAnyAside(stop);
        lost = uint8_t(lost | stop.lost);
        marked = uint8_t(marked | stop.marked | stop.lostMarked);
        if (std::find(listed.begin(), listed.end(), &stop) != listed.end())
            continue;
        if (!Long(stop)) {
            ++holds;
            holdsLongest = std::max(holdsLongest, stop.lengthMicros);
            shortOnes.lost = uint8_t(shortOnes.lost | stop.lost);
            shortOnes.lostMarked = uint8_t(shortOnes.lostMarked | stop.lostMarked);
            shortOnes.marked = uint8_t(shortOnes.marked | stop.marked);
            shortOnes.markedDoubtMicros = std::max(shortOnes.markedDoubtMicros, stop.markedDoubtMicros);
            shortOnes.reactionAside = uint8_t(shortOnes.reactionAside | stop.reactionAside);
            shortOnes.elapsedAside = uint8_t(shortOnes.elapsedAside | stop.elapsedAside);
            shortOnes.averageAside = uint8_t(shortOnes.averageAside | stop.averageAside);
        } else {
            ++longMore;
            longMoreLongest = std::max(longMoreLongest, stop.lengthMicros);
            moreLost = uint8_t(moreLost | stop.lost);
            moreAside.reactionAside = uint8_t(moreAside.reactionAside | stop.reactionAside);
            moreAside.elapsedAside = uint8_t(moreAside.elapsedAside | stop.elapsedAside);
            moreAside.averageAside = uint8_t(moreAside.averageAside | stop.averageAside);
        }
    }
    if (longMore) {
        QStringList what;
        if (moreLost)
            what.append(LaneListText(moreLost) + " may have lost a crossing");
        if (SetAnyAside(moreAside))
            what.append(SetAsideText(moreAside));
        lines.append(QString("And %1 more %2 of 0.1 s or more, the longest %3 s%4.")
                         .arg(longMore)
                         .arg(longMore == 1 ? "stop" : "stops")
                         .arg(Tenths(longMoreLongest))
                         .arg(what.isEmpty() ? QString() : ": " + what.join("; ")));
    }
    if (holds)
        lines.append(QString("The lap timing was held %1 %2 for under 0.1 s, the longest %3: %4.")
                         .arg(holds)
                         .arg(holds == 1 ? "time" : "times")
                         .arg(HoldText(holdsLongest))
                         .arg(LanesText(shortOnes, "")));
    QStringList meaning;
    if (marked)
        meaning.append("Laps marked ? are no best, worst or fastest lap and no record.");
    if (lost)
        meaning.append("Laps may be missing; positions follow the laps as counted.");
    if (aside)
        meaning.append("Times set aside show ? and give no best reaction, bonus, ranking or total.");
    if (tellPrecision_ && largestFigureDoubtMicros_ > 0)
        meaning.append(QString("%1 of this race are timed to within %2: the lap timing ran without real-time "
                               "priority.")
                           .arg(marked ? "The other laps" : "The laps", DoubtText(largestFigureDoubtMicros_)));
    if (!meaning.isEmpty())
        lines.append(meaning.join(' '));
    return lines;
}

QStringList TimingStops::TakeUnwritten()
{
    QStringList lines;
    for (TimingStop& stop : stops_) {
        if (!OwnLine(stop))
            continue;
        const QString text = StopText(stop);
        if (text != stop.written)
            lines.append(stop.written = text);
    }
    return lines;
}
