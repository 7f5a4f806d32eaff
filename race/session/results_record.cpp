#include "race/session/results_record.h"

#include "core/names_numbers.h"
#include "core/rounding.h"
#include "files/text_writer.h"

#include <algorithm>

namespace {

constexpr int kMaxEntrants = 111;
constexpr int kMaxHeatFlags = 102;

QString Rounded(double value)
{
    return QString::number(RoundToInt(value));
}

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
    const bool race = in.sessionType == 0;
    const bool sequenceHeat = in.heatNumber != 100;

    out.AddText("REC ", in.recordStamp.trimmed());
    if (sequenceHeat && in.heatCount > 49) {
        out.AddText("SIZE ", "1");
        built.finalHeatOffset = 100;
    }
    if (sequenceHeat) {
        int heat = in.heatNumber - 1;
        if (in.finalSequence != 0)
            heat = in.heatNumber + built.finalHeatOffset - 1;
        out.AddNumber("HT ", heat);
    } else if (in.finalSequence == kTrue && race) {
        out.AddNumber("HT ", 50);
        built.singleFinal = true;
    }
    if (sequenceHeat)
        out.AddNumber("HQ ", in.heatCount);
    out.AddNumber("SCH ", in.sequenceScheme);
    if (in.driverHandicaps == kTrue && in.laneHandicaps == 0)
        out.AddText("CAP ", "1");
    else if (in.driverHandicaps == 0 && in.laneHandicaps == kTrue)
        out.AddText("CAP ", "2");
    else if (in.driverHandicaps == kTrue && in.laneHandicaps == kTrue)
        out.AddText("CAP ", "3");
    // Fuel runs only in races: the fuel line promises each lane its FUEL, USED and
    // PIT lines, which readers take as the lane's end.
    const bool fuel = race && in.fuelEnabled == kTrue;
    if (fuel)
        out.AddText("FL ", "1");
    out.AddText("TYPE ", race ? "RACE" : in.sessionType == 1 ? "TP" : "UP");
    out.AddText("CLAS ", in.className);
    out.AddNumber("TL ", in.trackLength);
    if (race) {
        out.AddNumber("RL ", in.raceByTime != 0 ? in.raceTimeMinutes : in.raceLengthLaps);
        out.AddLine(in.raceByTime != 0 ? "MIN" : "LPS");
        out.AddNumber("MAXL ", in.mostLeadLaps);
    }
    out.AddLine("FT " + FormatDecimal(in.fastestLap, 3));
    if (in.reactionTimesUsed)
        out.AddLine("XT " + FormatDecimal(in.bestReaction, 3));
    out.AddText("ET ", in.elapsedTimeText);
    out.AddNumber("QTY ", static_cast<int64_t>(in.lanes.size()));

    for (const RecordLane& lane : in.lanes) {
        out.AddText("DRV ", lane.driver);
        if (in.sessionType == 0 || in.sessionType == 1)
            out.AddNumber("POS ", lane.position);
        out.AddText("CAR ", lane.car);
        out.AddLine("LAPS " + FormatDecimal(lane.laps, 0));
        if (race)
            out.AddLine("LLAP " + Rounded(lane.leadLaps));
        if (in.reactionTimesUsed)
            out.AddLine("RT " + FormatDecimal(lane.reactionTime, 3));
        out.AddLine("AT " + FormatDecimal(lane.averageLap, 3));
        out.AddLine("BT " + FormatDecimal(lane.bestLap, 3));
        out.AddLine("TD " + FormatDecimal(lane.distanceMiles, 1));
        if (fuel) {
            out.AddLine("FUEL " + Rounded(lane.fuelLeftLitres));
            out.AddLine("USED " + Rounded(lane.fuelUsedLitres));
            out.AddNumber("PIT ", lane.pitStops);
        } else if (race) {
            out.AddLine("FUEL 0.0");
            out.AddLine("PIT 0");
        }
    }
    built.bytes = out.Bytes();
    return built;
}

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
    const int entrants = std::clamp(in.entrants, 0, kMaxEntrants);
    for (int e = 0; e < entrants; ++e) {
        out.AddLine("TLAPS " + FormatDecimal(in.totalLaps[e], 0));
        out.AddLine("SLAPS " + FormatDecimal(in.fractionalLaps[e], 0));
        out.AddNumber("TPOTS ", in.totalPoints[e]);
        out.AddLine("TTIMS " + FormatDecimal(in.totalTimes[e], 0));
        out.AddNumber("TPOS ", in.overallPositions[e]);
    }
    if (in.elimination) {
        out.AddText("ELIM ", "1");
        const int flags = std::clamp(in.flagCount, 0, kMaxHeatFlags);
        for (int q = 0; q < flags; ++q)
            out.AddText("EFLG ", in.eliminationHeats[q] == kTrue ? "1" : "0");
    }
    return out.Bytes();
}

QByteArray BuildEliminationBackup(const QString& recordStamp,
                                  const std::array<QString, 11>& order, int lanes)
{
    KeyedLineWriter out;
    out.AddText("REC ", recordStamp.trimmed());
    const int count = std::clamp(lanes, 0, static_cast<int>(order.size()));
    for (int k = 0; k < count; ++k)
        out.AddText("DRV ", order[k]);
    return out.Bytes();
}

QByteArray SequenceRecordsFrom(const QByteArray& sequenceFile)
{
    QByteArray copy;
    bool copying = false;
    qsizetype start = 0;
    while (start < sequenceFile.size()) {
        qsizetype end = sequenceFile.indexOf('\n', start);
        if (end < 0)
            end = sequenceFile.size();
        QByteArray line = sequenceFile.mid(start, end - start);
        if (line.endsWith('\r'))
            line.chop(1);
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
