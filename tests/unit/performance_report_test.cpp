// The performance window's tables: built live from the capture tables, scaled,
// written as a report and read back; damaged reports refused.
#include "core/race_shared.h"
#include "core/shared.h"
#include "race/engine/race_engine_state.h"
#include "race/screen/race_screen_shared.h"
#include "support/temp_program_folder.h"
#include "viewer/performance/performance_report.h"

#include <gtest/gtest.h>

namespace {

// Lane l's last lap in table A: samples readings of value raw.
void Capture(int lane, int samples, int raw)
{
    // Both tables are rebuilt as nine rows of 2100 zeros on each call, so a lane captured earlier
    // does not show up beside the new one.
    CaptureSamplesA.assign(9, {});
    CaptureSamplesB.assign(9, {});
    for (auto* t : {&CaptureSamplesA, &CaptureSamplesB})
        for (auto& row : *t)
            row.assign(2100, 0);
    // Element 0 of a row is a marker one past the last sample, and the readings start at element
    // 1: three samples give marker 4 and readings at 1 to 3. With 2100 elements in a row, samples
    // may be at most 2099.
    CaptureSamplesA[size_t(lane)][0] = int16_t(samples + 1);
    for (int s = 1; s <= samples; ++s)
        CaptureSamplesA[size_t(lane)][size_t(s)] = int16_t(raw);
}

}  // namespace

TEST(PerformanceTables, LiveTablesAtTheScanRates)
{
    TempProgramFolder folder;
    LanesInUse = 2;
    // Both rates describe the same lap of 4.5 s: 450 samples 0.01 s apart at rate 2, or 90 samples
    // 0.05 s apart at rate 1. The times, scales and end of the graph must therefore agree although
    // the row counts differ.
    for (auto [rate, samples] : {std::pair{2, 450}, std::pair{1, 90}}) {
        ThrottleScanRate = int16_t(rate);
        Capture(1, samples, 255);
        PerformanceTables t;
        ASSERT_TRUE(BuildLiveTables(t));
        EXPECT_EQ(t.LastRowIndex, samples - 1);
        EXPECT_EQ(t.TimeTexts[size_t(t.LastRowIndex)], "450");
        // Indexed by row, then lane. The texts are tenths of a volt, so 255 becomes 250, meaning
        // 25.0 V; lane 0 is in use but captured nothing and reads 0.
        EXPECT_EQ(t.VoltTexts[0][1], "250");
        EXPECT_EQ(t.VoltTexts[0][0], "0");
        const VoltageScale v = SetVoltageScale(t);
        EXPECT_EQ(v.FullScaleVolts, 25);  // a peak of exactly 25 V takes the lower scale
        // The second label stands at five sixths of full scale: 25 x 5 / 6 = 20.83.
        EXPECT_EQ(v.labels[1], "20.8V");
        const TimeScale s = ShowTimeLabels(t);
        EXPECT_EQ(s.TotalTimeMs, 4500);
        EXPECT_EQ(s.labels[6], "4.50");
        const auto lines = GraphLines(t, v.FullScaleVolts, s.TotalTimeMs, 10000, 5000);
        EXPECT_TRUE(lines[0].empty());
        EXPECT_EQ(lines[1].size(), size_t(samples) + 1);
        // In a graph 10000 wide and 5000 high, y is 0 at full scale, so a last reading of 25 V
        // ends in the right-hand corner at y 0.
        EXPECT_EQ(lines[1].back(), (std::pair<double, double>(10000, 0)));
    }
    Capture(0, 0, 0);
    // Capture with no samples still leaves marker 1, so the marker is cleared by hand to get a
    // lane without a capture.
    CaptureSamplesA[0][0] = 0;
    PerformanceTables t;
    EXPECT_FALSE(BuildLiveTables(t));
    EXPECT_TRUE(PerformanceReportBytes().isEmpty());
    // A largest marker of 1 (no data row) gives an empty graph.
    CaptureSamplesA[0][0] = 1;
    ASSERT_TRUE(BuildLiveTables(t));
    EXPECT_EQ(ShowTimeLabels(t).TotalTimeMs, 0);
    EXPECT_TRUE(GraphLines(t, 15, 0, 10000, 5000)[0].empty());
}

TEST(PerformanceReport, WrittenThenImported)
{
    TempProgramFolder folder;
    LanesInUse = 1;
    ThrottleScanRate = 2;
    RecordStamp = " 05/03/2024 14:30";
    SessionType = 0;
    CurrentClassName = "GT";
    RowDrivers[0] = "Ann";
    BestLapTimes[0] = 4.5;
    BestLapNumbers[0] = 3;
    // Marker 4 is what the report gives as its record counts, although only three data rows
    // follow. A reading of 128 is written as 128 x 25 / 255 = 12.55 V.
    Capture(0, 3, 128);
    const QByteArray bytes = PerformanceReportBytes();
    EXPECT_EQ(bytes, QByteArray("\"PERFORMANCEREPORT\"\r\n\"Date & Time\",\"05/03/2024 14:30\"\r\n\"Session\",\"Race\"\r\n"
                                "\"Class \",\"GT\"\r\n\"Lanes Enabled\",1\r\n\"Max Records\",4\r\n\"Record Count\",4\r\n"
                                "\"Best Times\",\"4.500\"\r\n\"Best Lap\",\" 3\"\r\n\"Lane Name\",\"Lane 1\"\r\n"
                                "\"Driver Name\",\"Ann\"\r\n\"Time\",\"Lane 1 Voltage\"\r\n0.01,12.55\r\n0.02,12.55\r\n"
                                "0.03,12.55\r\n"));
    folder.write("p.csv", bytes);
    PerformanceTables live, imported;
    ASSERT_TRUE(BuildLiveTables(live));
    ASSERT_TRUE(ReadPerformanceReport(folder.file("p.csv"), imported));
    EXPECT_EQ(imported.GraphLaneCount, 1);
    EXPECT_EQ(imported.LaneDriverNames[0], "Ann");
    // Each side is drawn with its own voltage and time scale, so a difference in either scale
    // would also show up as shifted points.
    const auto a = GraphLines(live, SetVoltageScale(live).FullScaleVolts, ShowTimeLabels(live).TotalTimeMs, 10000, 5000);
    const auto b = GraphLines(imported, SetVoltageScale(imported).FullScaleVolts, ShowTimeLabels(imported).TotalTimeMs,
                              10000, 5000);
    ASSERT_EQ(a[0].size(), b[0].size());
    for (size_t i = 0; i < a[0].size(); ++i) {
        // Live volts are whole tenths, the report's hundredths: at most 0.05 V apart,
        // 17 twips at 15 V full scale.
        EXPECT_NEAR(a[0][i].first, b[0][i].first, 15);
        EXPECT_NEAR(a[0][i].second, b[0][i].second, 17);
    }
}

TEST(PerformanceReport, DamagedReportsAreRefusedAndChangeNothing)
{
    TempProgramFolder folder;
    LanesInUse = 1;
    ThrottleScanRate = 2;
    Capture(0, 3, 128);
    const QByteArray good = PerformanceReportBytes();
    folder.write("good.csv", good);
    PerformanceTables t;
    ASSERT_TRUE(ReadPerformanceReport(folder.file("good.csv"), t));
    const QByteArray damaged[] = {
        QByteArray(good).replace("PERFORMANCEREPORT", "performancereport"),
        QByteArray(good).replace("\"Lanes Enabled\",1", "\"Lanes Enabled\",9"),
        QByteArray(good).replace("\"Max Records\",4", "\"Max Records\",2003"),
        QByteArray(good).replace("\"Max Records\",4", "\"Max Records\",2"),  // more rows than announced
        QByteArray(good).replace("\"Record Count\",4", "\"Record Count\",5"),
        good.left(good.size() - 8),
    };
    for (const QByteArray& bytes : damaged) {
        folder.write("bad.csv", bytes);
        EXPECT_FALSE(ReadPerformanceReport(folder.file("bad.csv"), t)) << bytes.constData();
        // The tables still hold good.csv with rows 0 to 2, so a refused read must not leave a
        // partly filled result behind.
        EXPECT_EQ(t.LastRowIndex, 2);
    }
    EXPECT_FALSE(ReadPerformanceReport(folder.path(), t));
}
