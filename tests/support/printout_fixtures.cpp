/*
 * Builds the print data of a session and of a lap history from constants, and sends a performance
 * graph straight to a print job. The texts that name something come from the caller's function,
 * asked with lane 1 to 8 for a lane and 0 for the whole session. All eight lanes are filled
 * whatever lane count is passed; the count goes only into the field that says how many are in use.
 */
#include "support/printout_fixtures.h"

#include "platform/print_surface.h"
#include "viewer/performance/performance_printout.h"

SessionPrintData EightLaneSession(const PrintedName& name, int lanes)
{
    SessionPrintData d;
    d.printedAt = "14/12/2026 09:00";
    d.recordStamp = " 14/12/2026 08:30";
    d.raceTypeName = name("Type", 0);
    d.className = name("Class", 0);
    d.lapLengthFactor = 100;
    d.raceLengthLaps = 20;
    d.fastestLap = 4.5;
    d.fastestSpeed = 22.2;
    d.speedUnitText = "MPH";
    d.elapsedTimeText = "00:01:40";
    d.heatNumber = 4;
    d.heatCount = 10;
    d.finalSequence = true;
    d.reactionTimesUsed = true;
    d.totalsShown = true;
    d.fuelEnabled = true;
    d.lanes = lanes;
    // The array counts from 0 and the names from 1, so d.lane[0] is "Lane" 1 in position 1 and
    // d.lane[7] is "Lane" 8 in position 8.
    for (int i = 0; i < 8; ++i) {
        SessionPrintLane& l = d.lane[i];
        l.laneName = name("Lane", i + 1);
        l.driver = name("D", i + 1);
        l.car = name("C", i + 1);
        l.gap = name("G", i + 1);
        l.position = int16_t(i + 1);
        l.laps = 1234.56;
        l.leadLaps = 999;
        l.reaction = 0.25;
        l.average = 123.456;
        l.best = 99.999;
        l.distance = 12345.6;
        l.totalLaps = 2345.67;
        l.overallPosition = int16_t(i + 1);
        l.pitStops = 12;
        // Lane 1 is the one with an empty tank; the others hold 35.
        l.fuelLeft = i == 0 ? 0 : 35;
        l.fuelUsed = 65;
    }
    return d;
}

LapHistory EightLaneLapHistory(const PrintedName& name, int laps, int lanes)
{
    LapHistory h;
    h.LapFileDate = QStringLiteral("17/12/2023 10:30");
    h.LapFileHeat = QStringLiteral("4");
    h.LapFileSession = name("Session", 0);
    h.LapFileClass = name("Class", 0);
    h.LapFileLanes = int16_t(lanes);
    h.LapFileLapTotal = laps;
    // These tables are indexed by lane number, so entry 0 is left as constructed.
    for (size_t n = 1; n <= 8; ++n) {
        h.LapFileLaneNames[n] = name("Lane", int(n));
        h.LapFileDriverNames[n] = name("D", int(n));
        h.LapFileReactionTimes[n] = QStringLiteral("0.250");
        h.LapFileBestTimes[n] = QStringLiteral("123.456");
        h.LapFileBestLaps[n] = QStringLiteral("1234");
        h.LapFileWorstTimes[n] = QStringLiteral("999.999");
        h.LapFileAverageTimes[n] = QStringLiteral("123.456");
    }
    // With `laps` 0 the list stays empty, and calling front() on it would be undefined, hence the
    // check further down.
    h.LapFileLapTexts.resize(size_t(laps));
    for (auto& lap : h.LapFileLapTexts)
        for (size_t n = 1; n <= 8; ++n)
            lap[n] = QStringLiteral("123.456");
    // The widest lap text: a lap in doubt, marked "?" (and so the line that says why).
    if (!h.LapFileLapTexts.empty())
        for (size_t n = 1; n <= 8; ++n)
            h.LapFileLapTexts.front()[n] = QStringLiteral("123.456?");
    return h;
}

void PrintEightLanePerformance(const PrintedName& name, int lanes)
{
    PerformanceTables t;
    t.GraphLaneCount = lanes;
    // The index of the last row, not the number of rows: rows 0 and 1 hold the two times, the two
    // voltages and the 2 samples counted for each lane.
    t.LastRowIndex = 1;
    t.TimeTexts = {QStringLiteral("0"), QStringLiteral("450")};
    t.VoltTexts.resize(2);
    for (size_t l = 0; l < 8; ++l) {
        t.VoltTexts[0][l] = QStringLiteral("0");
        t.VoltTexts[1][l] = QStringLiteral("250");
        t.LaneSampleCounts[l] = 2;
        t.LaneDriverNames[l] = name("D", int(l) + 1);
        t.GraphLaneNames[l] = name("Colour", int(l) + 1);
    }
    // Both scales are worked out from the tables, so the rows must be filled by now.
    const VoltageScale v = SetVoltageScale(t);
    const TimeScale s = ShowTimeLabels(t);
    RunPrintJob(QStringLiteral("Performance Data"), PageOrientation::Landscape,
                [&](PrintSurface& p) { PrintPerformance(p, t, v, s); });
}
