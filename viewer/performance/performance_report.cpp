/*
 * Turns the sampled voltages of each lane's last completed lap into rows of texts, scales them to
 * axes and polylines, and writes or reads them as a report. Rows come from the capture tables
 * through LastLaps and Raw, or from a file through ReadPerformanceReport; both ways fill a
 * PerformanceTables whose live flag sets the units that later functions divide out. The two scales
 * have to be worked out before GraphLines, which takes the full voltage and the total time as
 * arguments. Looking up a lane's lap also sets its CaptureBufferSelect entry.
 */
#include "viewer/performance/performance_report.h"

#include "core/names_numbers.h"
#include "core/no_time.h"
#include "core/race_shared.h"
#include "core/rounding.h"
#include "core/shared.h"
#include "files/text_items.h"
#include "files/text_writer.h"

#include <QFileInfo>
#include <algorithm>
#include <cmath>

namespace {

constexpr qint64 kMaxReportBytes = 16 * 1024 * 1024;

// Infinities and NaN become 0. A NaN would slip through a range test such as lanes < 1 || lanes >
// 8, because both comparisons are false for it, and then reach a cast to int.
double Lead(const QString& text)
{
    const double v = ReadNumber(text);
    return std::isfinite(v) ? v : 0.0;
}

// The marker and table of a lane's last completed lap: table A when its marker is
// set, else table B; 0 when neither.
int LaneMarker(int lane, const std::vector<std::vector<int16_t>>** table)
{
    *table = nullptr;
    // Element 0 of a lane's row is the marker and the samples follow from index 1; a table too
    // short for the lane, or an empty row, counts as marker 0.
    auto marker = [lane](const std::vector<std::vector<int16_t>>& t) {
        return size_t(lane) < t.size() && !t[size_t(lane)].empty() ? int(t[size_t(lane)][0]) : 0;
    };
    if (marker(CaptureSamplesA) != 0) {
        CaptureBufferSelect[size_t(lane)] = kFalse;
        *table = &CaptureSamplesA;
        return std::clamp(marker(CaptureSamplesA), 0, kMaxPerformanceRecords);
    }
    if (marker(CaptureSamplesB) != 0) {
        CaptureBufferSelect[size_t(lane)] = kTrue;
        *table = &CaptureSamplesB;
        return std::clamp(marker(CaptureSamplesB), 0, kMaxPerformanceRecords);
    }
    return 0;
}

// Gives 0 when there is no table or when the marker reaches past the stored samples. The lane
// index needs no check here, because LaneMarker hands out a table only after finding that lane's
// row in it.
int Raw(const std::vector<std::vector<int16_t>>* table, int lane, int s)
{
    if (!table || size_t(s) >= (*table)[size_t(lane)].size())
        return 0;
    return (*table)[size_t(lane)][size_t(s)];
}

int Lanes()
{
    return std::clamp<int>(LanesInUse, 0, 8);
}

// Each lane's last completed lap: its table and marker, and the largest marker.
struct LaneLaps {
    std::array<const std::vector<std::vector<int16_t>>*, 10> tables{};
    std::array<int, 10> markers{};
    int largest = 0;
};

LaneLaps LastLaps(int lanes)
{
    LaneLaps laps;
    for (int l = 0; l < lanes; ++l) {
        laps.markers[size_t(l)] = LaneMarker(l, &laps.tables[size_t(l)]);
        laps.largest = std::max(laps.largest, laps.markers[size_t(l)]);
    }
    return laps;
}

}  // namespace

// Divides sample numbers into seconds: at setting 1, sample 5 lies at 5 / 20 = 0.25 s. Settings
// other than 1 and 2 count as 10 a second.
int CaptureRate()
{
    return ThrottleScanRate == 2 ? 100 : ThrottleScanRate == 1 ? 20 : 10;
}

bool BuildLiveTables(PerformanceTables& t)
{
    const int lanes = Lanes();
    const LaneLaps laps = LastLaps(lanes);
    const auto& tables = laps.tables;
    const auto& markers = laps.markers;
    const int m = laps.largest;
    if (m == 0)
        return false;
    PerformanceTables n;
    n.live = true;
    n.GraphLaneCount = lanes;
    n.LaneSampleCounts = markers;
    n.TimeTexts.assign(size_t(m) + 2, QString());
    n.VoltTexts.assign(size_t(m) + 2, {});
    const int rate = CaptureRate();
    // A marker is one past the last sample: a largest marker of 5 means samples 1 to 4, stored in
    // rows 0 to 3, so LastRowIndex is 5 - 2 = 3. A largest marker of 1 gives no row and
    // LastRowIndex -1.
    for (int s = 1; s <= m - 1; ++s) {
        for (int l = 0; l < lanes; ++l) {
            // A lane with a shorter lap is filled up with 0 to the length of the longest;
            // GraphLines stops at the lane's own count, so this padding is not drawn.
            const int raw = s < markers[size_t(l)] ? Raw(tables[size_t(l)], l, s) : 0;
            // A raw 255 stands for 25 V, so 153 gives 15 V and the text "150" in tenths.
            const double volts = raw > 0 ? raw * 25.0 / 255.0 : 0.0;
            n.VoltTexts[size_t(s - 1)][size_t(l)] = QString::number(RoundToInt(volts * 10));
        }
        n.TimeTexts[size_t(s - 1)] = QString::number(RoundToInt(double(s) / rate * 100));
    }
    n.LastRowIndex = m - 2;
    for (int l = 0; l < lanes; ++l) {
        n.LaneDriverNames[size_t(l)] = RowDrivers[size_t(l)];
        n.GraphLaneNames[size_t(l)] = LaneNames[size_t(l)];
    }
    t = std::move(n);
    return true;
}

// The peak is gathered in the tables' own unit and then divided: a live peak of 163 is 16.3 V and
// takes full scale 20. A peak exactly on a step stays there, so 20 V gives 20, not 25. Above 30 V
// the scale remains 30 and VoltToGraphY clips the trace.
VoltageScale SetVoltageScale(const PerformanceTables& t)
{
    VoltageScale v;
    for (int r = 0; r <= t.LastRowIndex && size_t(r) < t.VoltTexts.size(); ++r)
        for (int l = 0; l < t.GraphLaneCount; ++l)
            v.PeakVolts = std::max(v.PeakVolts, Lead(t.VoltTexts[size_t(r)][size_t(l)]));
    v.PeakVolts /= t.VoltFactor();
    v.FullScaleVolts = v.PeakVolts > 25 ? 30 : v.PeakVolts > 20 ? 25 : v.PeakVolts > 15 ? 20 : 15;
    const double k[6] = {1, 5.0 / 6, 2.0 / 3, 0.5, 1.0 / 3, 1.0 / 6};
    for (int i = 0; i < 6; ++i)
        v.labels[size_t(i)] = FormatDecimal(k[i] * v.FullScaleVolts, 1) + "V";
    v.labels[6] = "0V";
    return v;
}

// The last row's time is the whole span: a live text of "400" is 400 * 10 = 4000 ms, and the
// second label is a sixth of 4 s, about 0.67.
TimeScale ShowTimeLabels(const PerformanceTables& t)
{
    TimeScale s;
    // Without a data row the time axis spans nothing.
    const double ms = t.LastRowIndex >= 0 && size_t(t.LastRowIndex) < t.TimeTexts.size()
                          ? Lead(t.TimeTexts[size_t(t.LastRowIndex)]) * t.TimeFactor()
                          : 0.0;
    s.TotalTimeMs = int(std::clamp<double>(RoundHalfEven(ms), 0, 1e9));
    s.TimeSpanSeconds = ms / 1000;
    const double k[7] = {0, 1.0 / 6, 1.0 / 3, 0.5, 2.0 / 3, 5.0 / 6, 1};
    s.labels[0] = "0";
    for (int i = 1; i < 7; ++i)
        s.labels[size_t(i)] = FormatDecimal(k[i] * s.TimeSpanSeconds, 2);
    return s;
}

// y counts down from the graph's top, hence the subtraction: a live "150" at full scale 20 and
// height 5000 gives 150 / 10 / 20 * 5000 = 3750, so y is 1250.
double VoltToGraphY(const PerformanceTables& t, const QString& text, double fullScale, int graphHeight)
{
    const double y = graphHeight - RoundHalfEven(Lead(text) / t.VoltFactor() / fullScale * graphHeight);
    return std::clamp<double>(y, 0, graphHeight);
}

double TimeToGraphX(const PerformanceTables& t, const QString& text, int totalMs, int graphWidth)
{
    // A time axis without length would mean dividing by zero; points then sit at the left edge.
    if (totalMs == 0)
        return 0;
    const double x = RoundHalfEven(Lead(text) * t.TimeFactor() / totalMs * graphWidth);
    return std::clamp<double>(x, 0, graphWidth);
}

std::vector<std::vector<std::pair<double, double>>> GraphLines(const PerformanceTables& t, double fullScale,
                                                                int totalMs, int width, int height)
{
    std::vector<std::vector<std::pair<double, double>>> lines(size_t(std::max(t.GraphLaneCount, 0)));
    for (int l = 0; l < t.GraphLaneCount; ++l) {
        auto& line = lines[size_t(l)];
        const int rows = std::min<int>(t.LaneSampleCounts[size_t(l)] - 1, int(t.TimeTexts.size()));
        if (rows <= 0)
            continue;
        // The first sample lies one step after the start, so its voltage is repeated at x = 0 to
        // begin the trace at the edge: a count of 5 gives 4 rows and 5 points.
        line.emplace_back(0, VoltToGraphY(t, t.VoltTexts[0][size_t(l)], fullScale, height));
        for (int r = 0; r < rows; ++r)
            line.emplace_back(TimeToGraphX(t, t.TimeTexts[size_t(r)], totalMs, width),
                              VoltToGraphY(t, t.VoltTexts[size_t(r)][size_t(l)], fullScale, height));
    }
    return lines;
}

QString FormatBestTime(double value, int decimals)
{
    return value == 0 ? QStringLiteral(" ") : TimeDecimal(MaybeTime::FromStored(value), int16_t(decimals), QStringLiteral(" "));
}

QString FormatBestLapNumber(double value)
{
    return value == 0 ? QStringLiteral(" ") : NumberWithSignBlank(value);
}

// The order of the lines is the contract with ReadPerformanceReport, which goes by position and
// does not check the keys: the title, five pairs of key and value, six lines of a key plus one
// item per lane, then the sample rows. Those rows hold seconds and volts, not the hundredths and
// tenths of the live tables.
QByteArray PerformanceReportBytes()
{
    const int lanes = Lanes();
    const LaneLaps laps = LastLaps(lanes);
    const auto& tables = laps.tables;
    const auto& markers = laps.markers;
    const int m = laps.largest;
    if (m == 0)
        return QByteArray();
    auto q = [](const QString& text) { return QuotedItem(text); };
    KeyedLineWriter out;
    static const char* const sessions[3] = {"Race", "Timed Practice", "Free Practice"};
    out.AddLine(q("PERFORMANCEREPORT"));
    out.AddLine(q("Date & Time") + "," + q(RecordStamp.trimmed()));
    out.AddLine(q("Session") + "," + q(SessionType >= 0 && SessionType <= 2 ? sessions[SessionType] : ""));
    out.AddLine(q("Class ") + "," + q(CurrentClassName));
    out.AddLine(q("Lanes Enabled") + "," + QString::number(lanes));
    out.AddLine(q("Max Records") + "," + QString::number(m));
    QString counts = q("Record Count"), best = q("Best Times"), bestLap = q("Best Lap");
    QString names = q(lanes == 1 ? "Lane Name" : "Track Name"), drivers = q("Driver Name"), heads = q("Time");
    for (int l = 0; l < lanes; ++l) {
        counts += "," + QString::number(markers[size_t(l)]);
        best += "," + q(FormatBestTime(BestLapTimes[size_t(l)], 3));
        bestLap += "," + q(FormatBestLapNumber(BestLapNumbers[size_t(l)]));
        names += "," + q(LaneNames[size_t(l)]);
        drivers += "," + q(RowDrivers[size_t(l)]);
        heads += "," + q(QStringLiteral("Lane %1 Voltage").arg(l + 1));
    }
    for (const QString& line : {counts, best, bestLap, names, drivers, heads})
        out.AddLine(line);
    const int rate = CaptureRate();
    for (int s = 1; s <= m - 1; ++s) {
        QString row = FormatDecimal(ReadNumber(FormatDecimal(double(s) / rate, 2)), 0);
        for (int l = 0; l < lanes; ++l) {
            const int raw = s < markers[size_t(l)] ? Raw(tables[size_t(l)], l, s) : 0;
            const double volts = raw > 0 ? raw * 25.0 / 255.0 : 0.0;
            row += "," + FormatDecimal(ReadNumber(FormatDecimal(volts, 2)), 0);
        }
        out.AddLine(row);
    }
    return out.Bytes();
}

bool ReadPerformanceReport(const QString& path, PerformanceTables& tables)
{
    const QFileInfo info(path);
    if (!info.isFile() || info.size() > kMaxReportBytes)
        return false;
    ItemReader in;
    if (!in.Open(path))
        return false;
    TextItem item;
    auto next = [&](QString& text) {
        if (!in.Read(item))
            return false;
        text = item.text;
        return true;
    };
    QString text;
    if (!next(text) || !text.startsWith(u"PERFORMANCEREPORT"))
        return false;
    std::array<QString, 5> values;
    for (QString& value : values)
        if (!next(text) || !next(value))
            return false;
    // The range is tested while the values are still doubles, since casting a number too large for
    // int is undefined.
    const double lanes = RoundHalfEven(Lead(values[3]));
    const double m = RoundHalfEven(Lead(values[4]));
    if (lanes < 1 || lanes > 8 || m < 0 || m > kMaxPerformanceRecords)
        return false;
    PerformanceTables t;
    t.live = false;
    t.GraphLaneCount = int(lanes);
    const int n = t.GraphLaneCount;
    std::array<QString, 10> items;
    auto line = [&]() {
        for (int k = 0; k <= n; ++k)
            if (!next(items[size_t(k)]))
                return false;
        return true;
    };
    if (!line())
        return false;
    for (int k = 1; k <= n; ++k) {
        const double count = RoundHalfEven(Lead(items[size_t(k)]));
        if (count < 0 || count > m)
            return false;
        t.LaneSampleCounts[size_t(k - 1)] = int(count);
    }
    // Best times and best laps are read past; the third call leaves the lane names in items.
    if (!line() || !line() || !line())
        return false;
    for (int k = 1; k <= n; ++k)
        t.GraphLaneNames[size_t(k - 1)] = items[size_t(k)];
    if (!line())
        return false;
    for (int k = 1; k <= n; ++k)
        t.LaneDriverNames[size_t(k - 1)] = items[size_t(k)];
    if (!line())
        return false;
    const size_t rows = size_t(m) + 2;
    t.TimeTexts.assign(rows, QString());
    t.VoltTexts.assign(rows, {});
    size_t row = 0;
    while (!in.AtEnd()) {
        // The row index can reach m at most, which lies inside the m + 2 elements assigned above.
        if (row >= size_t(m) + 1 || !line())
            return false;  // more rows than the file announced, or a cut-off row
        t.TimeTexts[row] = items[0];
        for (int k = 1; k <= n; ++k)
            t.VoltTexts[row][size_t(k - 1)] = items[size_t(k)];
        ++row;
    }
    t.LastRowIndex = int(m) - 2;
    tables = std::move(t);
    return true;
}
