/*
 * Works out the texts and figures shown for race results: position words, gaps to the leader and
 * estimated part laps. TotalsColumnTexts and RefreshedLagTexts run the same frame, LagTexts, and
 * differ only in how they time a car on the leader's lap. That frame finds the leader by position
 * 1 and fills both a column and the caller's gap texts. EstimateLanePartialLap changes a lane in
 * place, first adding the part lap and then the over-run and skid correction, both divided by the
 * pace from PartialLapPace.
 */
#include "race/session/results_rules.h"

#include "core/names_numbers.h"
#include "core/no_time.h"
#include "core/stamped_time.h"

#include <cmath>

QString PositionWordText(int16_t sessionType, int position)
{
    static const char* const kWords[] = {" FIRST", " Second", " Third", " Fourth",
                                         " Fifth", " Sixth", " Seventh", " Eighth",
                                         " Timeout"};
    // Only races have words; position 9 is the timeout entry, and 0 gives an empty string.
    if (sessionType != 0 || position < 1 || position > 9)
        return {};
    return kWords[position - 1];
}

QString ResultLapGapText(double lapsBehind)
{
    // The plural starts above 1, so 1.5 takes " Laps" while 1 and 0.999 take " Lap".
    return NumberWithSignBlank(lapsBehind) + (lapsBehind > 1 ? " Laps" : " Lap");
}

int LeaderByPosition(const LaneTable<int16_t>& positions, int lanes)
{
    // Stays -1 when no lane holds position 1, so callers must test it before using it as an index.
    int leader = -1;
    for (int i = 0; i < lanes && i < 8; ++i)
        if (positions[i] == 1)
            leader = i;
    return leader;
}

namespace {

// The common frame of the two lag-time writers; onLeadersLap gives the text of a
// race lane on the leader's lap.
template <typename SameLap>
LagColumn LagTexts(const LagInputs& in, LaneTable<QString>& gapTexts, SameLap onLeadersLap)
{
    LagColumn column;
    // Free practice leaves before the reset below, so the caller's gap texts keep what they held.
    if (in.sessionType == 2)
        return column;
    const int lanes = std::min(in.lanes, 8);
    const int leader = LeaderByPosition(*in.positions, lanes);
    // Clears all eight, beyond the lanes in use too, so that no old gap survives in a lane skipped
    // below.
    for (int i = 0; i < 8; ++i)
        gapTexts[i] = " ";
    for (int i = 0; i < lanes; ++i) {
        if (in.sessionType == 1) {
            // Timed practice: best lap against the leader's best.
            if ((*in.laps)[i] != 0 && leader >= 0) {
                // No gap from a lane (or a leader) without a best lap fit to be a figure.
                column[i] = FigureText(TimeDifference(MaybeTime::FromStored((*in.bestLaps)[i]),
                                                      MaybeTime::FromStored((*in.bestLaps)[leader])),
                                       u"0.000", QStringLiteral("-"));
                gapTexts[i] = *column[i];
            }
            continue;
        }
        if (leader < 0 || i == leader) {
            column[i] = " ";
            continue;
        }
        const int16_t position = (*in.positions)[i];
        // Lanes with no laps (0) or timed out (9) keep their column cell unset, which differs from
        // the blank the leader gets.
        if (position < 1 || position > 8)
            continue;
        const double d = (*in.laps)[leader] - (*in.laps)[i];
        // A difference just short of 1 still counts as a lap: 20 against 18 laps gives a gap of 2
        // laps, 20 against 19.5 a time gap.
        column[i] = std::fabs(d) >= 0.999 ? ResultLapGapText(d) : onLeadersLap(i, leader);
        gapTexts[i] = *column[i];
    }
    return column;
}

}  // namespace

LagColumn TotalsColumnTexts(const LagInputs& in, LaneTable<QString>& gapTexts)
{
    return LagTexts(in, gapTexts, [&in](int lane, int leader) {
        if (!in.elapsed)
            return FormatPattern((*in.crossings)[lane] - (*in.crossings)[leader], u"0.000");
        // Bit i stands for lane i, and a possible loss in either lane spoils the difference. Lane
        // 2 against leader 0 tests mask 5.
        const bool lost = in.mayHaveLost & ((1u << lane) | (1u << leader));
        return StampedTimeText(((*in.elapsed)[lane] - (*in.elapsed)[leader]).WithLostCrossing(lost), u"0.000",
                               QStringLiteral("-"));
    });
}

LagColumn RefreshedLagTexts(const LagInputs& in, LaneTable<QString>& gapTexts)
{
    return LagTexts(in, gapTexts, [&in](int lane, int leader) {
        // The elapsed times as average x laps; none without an average time.
        const auto total = [&in](int i) {
            // Average 8.1 over 20 laps is 162 s; against a leader's 8.0 over 20, 160 s, the lane
            // is 2 s behind.
            return MaybeTime::FromStored((*in.averages)[i]).Map([&](double a) { return a * (*in.laps)[i]; });
        };
        const std::optional<double> laneTotal = total(lane), leaderTotal = total(leader);
        return laneTotal && leaderTotal ? FormatPattern(*laneTotal - *leaderTotal, u"0.000") : QStringLiteral("-");
    });
}

LagColumn PartialLapGapTexts(int leader, int lanes, const LaneTable<double>& laps)
{
    LagColumn column;
    if (leader < 0 || leader > 7)
        return column;
    for (int i = 0; i < lanes && i < 8; ++i) {
        // The leader and lanes without a full lap get an empty text, while lanes not in use stay
        // unset.
        if (i == leader || laps[i] <= 0.99)
            column[i] = QString("");
        else
            column[i] = FormatPattern(laps[leader] - laps[i], u"0.00") + " Laps";
    }
    return column;
}

double Round3(double x)
{
    // Rounding through the text makes the stored number equal to its three-decimal display.
    return ParseNumber(FormatPattern(x, u"0.000"));
}

double PartialLapPace(const PartialLapLane& lane)
{
    // A last lap over 5 % slower than the average is not taken as the pace: with average 10, a
    // last lap of 12 gives 10, one of 10.3 gives 10.3.
    return lane.average * 1.05 < lane.lastLap ? lane.average : lane.lastLap;
}

void EstimateLanePartialLap(PartialLapLane& lane, const PartialLapRules& rules)
{
    if (lane.laps <= 0.99)
        return;
    const double p = PartialLapPace(lane);
    // Every division below is by p, so a missing or tiny pace must stop here.
    if (p <= 0.5)
        return;
    // Stands in where no fraction can be worked out; the mark also keeps the lane out of the
    // correction further down.
    const auto halfLap = [&lane] {
        lane.laps += 0.5;
        lane.marked = true;
    };
    if (!lane.finished) {
        if (rules.formulaOneFinish) {
            // With 20 laps, a last crossing 3 s past the limit and a pace of 10, the lane gets 20
            // + 1 - 0.3 = 20.7.
            if (lane.atFinish > 0.001)
                halfLap();
            else if (lane.lastCrossing > rules.timeLimit)
                lane.laps = Round3(lane.laps + 1 - (lane.lastCrossing - rules.timeLimit) / p);
            else
                halfLap();
        } else {
            // 4 s at a pace of 10 adds 0.4 lap. A result of 1 or more cannot be a part lap and
            // falls back to the half.
            const double f = lane.atFinish > 0.001 ? lane.atFinish / p : lane.atStop / p;
            if (f < 1)
                lane.laps = Round3(lane.laps + f);
            else
                halfLap();
        }
    }
    // The over-run and the skid allowance.
    if (lane.marked)
        return;
    // Finished lanes get this too. Skid adds and over-run takes away: 0.5 against 2.5 at pace 10
    // turns 20.7 into 20.5.
    const double v = Round3(lane.laps + (rules.skid - rules.overrun) / p);
    if (v <= 0.99)
        return;
    // Under these rules the correction may not cost a whole lap: 20.1 less 0.2 would be 19.9, so
    // the lane is set to 20 and marked.
    if (rules.anyOverrunSet && rules.flagSkidOverrun &&
        std::trunc(std::fabs(v)) < std::trunc(std::fabs(lane.laps))) {
        lane.laps = std::trunc(lane.laps);
        lane.marked = true;
    } else {
        lane.laps = v;
    }
}
