/*
 * Turns values already gathered from a session into the text of its results record and working
 * files, as keyword lines held in memory; nothing here opens a file. Each builder fills writers of
 * its own and returns their bytes, so no state passes from one call to the next. In
 * BuildResultsRecord two writers share one output, which makes the order of the calls the order of
 * the lines. RecordDistanceMiles and RecordFuelLitres give the units a RecordLane holds, so they
 * belong before that build. SequenceRecordsFrom goes the other way and picks the records out of
 * finished file bytes.
 */
#include "race/session/results_record.h"

#include "core/names_numbers.h"
#include "core/record_lines.h"
#include "core/rounding.h"
#include "files/text_writer.h"

#include <algorithm>

namespace {

// Upper limits for the loops in BuildTotalsFile. Its tables arrive as bare pointers without a
// length, so the caller's arrays must hold at least the clamped number of elements.
constexpr int kMaxEntrants = 111;
constexpr int kMaxHeatFlags = 102;

}  // namespace

bool ReactionTimesUsedFor(Flag startAfterSensors, int16_t sessionType)
{
    bool used = true;
    if (startAfterSensors != 0)
        used = false;
    if (sessionType != 0)
        used = false;
    return used;
}

BuiltRecord BuildResultsRecord(const RecordInput& in)
{
    BuiltRecord built;
    KeyedLineWriter out;
    RecordLineWriter item(out);
    const bool race = in.sessionType == 0;
    // Heat number 100, the default in RecordInput, means the session is no numbered heat of a
    // sequence.
    const bool sequenceHeat = in.heatNumber != 100;

    out.AddText("REC ", in.recordStamp.trimmed());
    // Must come before the heat line: more than 49 heats raises the final offset from 50 to 100,
    // and the heat number below is built on it.
    if (sequenceHeat && in.heatCount > 49) {
        item.FinalSize();
        built.finalHeatOffset = 100;
    }
    if (sequenceHeat) {
        // The heat pointer has already moved on, hence the minus one. Pointer 4 gives heat 3, in a
        // final sequence 53, and 103 when the offset was raised.
        int heat = in.heatNumber - 1;
        if (in.finalSequence != 0)
            heat = in.heatNumber + built.finalHeatOffset - 1;
        item.Heat(heat);
    } else if (in.finalSequence == kTrue && race) {
        item.Heat(50);
        built.singleFinal = true;
    }
    if (sequenceHeat)
        item.HeatCount(in.heatCount);
    item.Scheme(in.sequenceScheme);
    if (in.driverHandicaps == kTrue && in.laneHandicaps == 0)
        item.Handicap(1);
    else if (in.driverHandicaps == 0 && in.laneHandicaps == kTrue)
        item.Handicap(2);
    else if (in.driverHandicaps == kTrue && in.laneHandicaps == kTrue)
        item.Handicap(3);
    // Fuel runs only in races: the fuel line promises each lane its FUEL, USED and
    // PIT lines, which readers take as the lane's end.
    const bool fuel = race && in.fuelEnabled == kTrue;
    if (fuel)
        item.FuelRace();
    out.AddText("TYPE ", race ? "RACE" : in.sessionType == 1 ? "TP" : "UP");
    out.AddText("CLAS ", in.className);
    item.TrackLength(in.trackLength);
    if (race) {
        // The length is in minutes for a race by time and in laps otherwise; the second argument
        // is true for laps.
        item.RaceLength(in.raceByTime != 0 ? in.raceTimeMinutes : in.raceLengthLaps, in.raceByTime == 0);
        item.MostLeadLaps(in.mostLeadLaps);
    }
    item.FastestLap(in.fastestLap);
    if (in.reactionTimesUsed)
        item.BestReaction(in.bestReaction);
    out.AddText("ET ", in.elapsedTimeText);
    // Comes ahead of the lane blocks and equals the number of DRV blocks that follow.
    item.LaneCount(static_cast<int64_t>(in.lanes.size()));

    for (const RecordLane& lane : in.lanes) {
        out.AddText("DRV ", lane.driver);
        // Free practice ranks nobody, so its lanes get no position line.
        if (in.sessionType == 0 || in.sessionType == 1)
            item.Position(lane.position);
        out.AddText("CAR ", lane.car);
        item.Laps(lane.laps);
        if (race)
            item.LeadLaps(lane.leadLaps);
        if (in.reactionTimesUsed)
            item.Reaction(lane.reactionTime);
        item.AverageLap(lane.averageLap);
        item.BestLap(lane.bestLap);
        item.Distance(lane.distanceMiles);
        // The record keeps whole litres.
        if (fuel)
            item.Fuel(RoundHalfEven(lane.fuelLeftLitres), RoundHalfEven(lane.fuelUsedLitres), lane.pitStops);
        else if (race)
            item.NoFuel();
    }
    built.bytes = out.Bytes();
    return built;
}

// With scaleDistances set the row is already a scale distance and at most goes from kilometres to
// miles. Otherwise it is track metres or yards, multiplied by the scale first: 55 yards at scale
// 32 make 1760 yards, 1 mile. The two metric divisors are one mile length in kilometres and
// metres, so they must change together.
double RecordDistanceMiles(double rowDistance, Flag scaleDistances, Flag metricUnits,
                           int16_t scaleFactor)
{
    if (scaleDistances != 0)
        return metricUnits == kTrue ? rowDistance / 1.6087 : rowDistance;
    const double scaled = rowDistance * scaleFactor;
    return metricUnits == kTrue ? scaled / 1608.7 : scaled / 1760.0;
}

double RecordFuelLitres(double quantity, Flag fuelInGallons, double litresPerGallon)
{
    return fuelInGallons != 0 ? quantity * litresPerGallon : quantity;
}

QByteArray BuildTotalsFile(const TotalsInput& in)
{
    KeyedLineWriter out;
    // A negative count becomes 0, and then none of the entrant tables is read.
    const int entrants = std::clamp(in.entrants, 0, kMaxEntrants);
    for (int e = 0; e < entrants; ++e) {
        out.AddLine("TLAPS " + FormatDecimal(in.totalLaps[e], 0));
        out.AddLine("SLAPS " + FormatDecimal(in.fractionalLaps[e], 0));
        out.AddNumber("TPOTS ", in.totalPoints[e]);
        out.AddLine("TTIMS " + FormatDecimal(in.totalTimes[e], 0));
        out.AddNumber("TPOS ", in.overallPositions[e]);
    }
    // The heat flags are read only here, so eliminationHeats may stay null for a sequence without
    // elimination.
    if (in.elimination) {
        out.AddText("ELIM ", "1");
        const int flags = std::clamp(in.flagCount, 0, kMaxHeatFlags);
        for (int q = 0; q < flags; ++q)
            out.AddText("EFLG ", in.eliminationHeats[q] == kTrue ? "1" : "0");
    }
    return out.Bytes();
}

QByteArray BuildSequenceTotalsFile(int heats, const QByteArray& totals,
                                   const std::optional<QByteArray>& before)
{
    KeyedLineWriter head;
    head.AddNumber("HEATS ", heats);
    QByteArray file = head.Bytes() + totals;
    // An empty but present set of earlier totals still gets its BEFORE line; only an absent one
    // leaves the marker out.
    if (before) {
        KeyedLineWriter mark;
        mark.AddLine("BEFORE");
        file += mark.Bytes() + *before;
    }
    return file;
}

QByteArray BuildEliminationBackup(const QString& recordStamp,
                                  const std::array<QString, 11>& order, int lanes)
{
    KeyedLineWriter out;
    out.AddText("REC ", recordStamp.trimmed());
    // Keeps the loop inside the eleven names of the order, whatever lane count comes in.
    const int count = std::clamp(lanes, 0, static_cast<int>(order.size()));
    for (int k = 0; k < count; ++k)
        out.AddText("DRV ", order[k]);
    return out.Bytes();
}

QByteArray BuildEliminationBackupFile(const EliminationStep& latest, const EliminationStep& before,
                                      int lanes)
{
    // Both steps use the same lane count, so each half lists equally many drivers. HEAT closes a
    // half, after its names.
    const auto step = [lanes](const EliminationStep& s) {
        KeyedLineWriter heat;
        heat.AddNumber("HEAT ", s.heat);
        return BuildEliminationBackup(s.stamp, s.order, lanes) + heat.Bytes();
    };
    KeyedLineWriter mark;
    mark.AddLine("BEFORE");
    return step(latest) + mark.Bytes() + step(before);
}

QByteArray SequenceRecordsFrom(const QByteArray& sequenceFile)
{
    QByteArray copy;
    bool copying = false;
    qsizetype start = 0;
    while (start < sequenceFile.size()) {
        // A last line without a line feed runs to the end of the data; start then passes the size
        // and the loop ends.
        qsizetype end = sequenceFile.indexOf('\n', start);
        if (end < 0)
            end = sequenceFile.size();
        QByteArray line = sequenceFile.mid(start, end - start);
        // Dropping the carriage return keeps the CR LF added below from doubling it, and lines
        // ended by LF alone come out the same way.
        if (line.endsWith('\r'))
            line.chop(1);
        // Trimming serves the test only; the line is copied with its blanks. Copying never
        // switches off again, so "HEATS 3", "REC a", "DRV b" yields the last two lines.
        if (!copying && line.trimmed().startsWith("REC"))
            copying = true;
        if (copying) {
            copy += line;
            copy += "\r\n";
        }
        start = end + 1;
    }
    return copy;
}
