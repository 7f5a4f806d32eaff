// The throttle-voltage traces of the performance window: the tables built from the
// race's capture tables or read from a performance report file, the axis scaling and
// graph positions, and the report's writer and reader.
#pragma once

#include <QByteArray>
#include <QString>
#include <array>
#include <vector>

inline constexpr int kMaxPerformanceRecords = 2002;  // 20 s at 100 samples a second, + 2

struct PerformanceTables {
    bool live = true;                  // live: tenths of a volt and hundredths of a second
    int GraphLaneCount = 0;
    int LastRowIndex = -1;             // -1: no data row
    std::vector<QString> TimeTexts;                 // by row
    std::vector<std::array<QString, 10>> VoltTexts;  // by row, then lane
    std::array<int, 10> LaneSampleCounts{};
    std::array<QString, 10> LaneDriverNames;
    std::array<QString, 10> GraphLaneNames;

    double VoltFactor() const { return live ? 10.0 : 1.0; }
    double TimeFactor() const { return live ? 10.0 : 1000.0; }
};

// The capture rate in samples a second for ThrottleScanRate.
int CaptureRate();

// The live tables from the capture tables (lanes 0 to LanesInUse - 1); false when no
// lane has a completed lap.
bool BuildLiveTables(PerformanceTables& tables);

// The axes: the highest voltage, the full scale (15, 20, 25 or 30) and the seven
// voltage label texts top to bottom.
struct VoltageScale {
    double PeakVolts = 0;
    double FullScaleVolts = 15;
    std::array<QString, 7> labels;
};
VoltageScale SetVoltageScale(const PerformanceTables& tables);

struct TimeScale {
    int TotalTimeMs = 0;
    double TimeSpanSeconds = 0;
    std::array<QString, 7> labels;
};
TimeScale ShowTimeLabels(const PerformanceTables& tables);

// Graph positions in twips (doubles, clipped to the graph).
double VoltToGraphY(const PerformanceTables& t, const QString& text, double fullScale, int graphHeight);
double TimeToGraphX(const PerformanceTables& t, const QString& text, int totalMs, int graphWidth);

// Each lane's polyline: the points in twips, from (0, first sample) on.
std::vector<std::vector<std::pair<double, double>>> GraphLines(const PerformanceTables& t, double fullScale,
                                                                int totalMs, int width, int height);

QString FormatBestTime(double value, int decimals);
QString FormatBestLapNumber(double value);

// The report of the live capture tables; empty when no lane has a completed lap.
QByteArray PerformanceReportBytes();

// Reads a report file (a regular file of at most 16 MB) into tables; false when it is
// refused, and tables is then unchanged.
bool ReadPerformanceReport(const QString& path, PerformanceTables& tables);
