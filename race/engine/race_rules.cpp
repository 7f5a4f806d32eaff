/*
 * Works out race results and board output values from the figures handed in. The place functions
 * count how many lanes one lane beats and turn that count into a place through PlaceFromBeaten;
 * they differ mainly in what counts as beating and in how ties fall. The light functions only
 * compute the values to write and leave the writing to the caller. Most functions keep no state;
 * the exceptions are the sequence totals, which AddHeatToTotals changes heat by heat, and the
 * start hold with its generator. Heat points also depend on the program-wide point settings.
 */
#include "race/engine/race_rules.h"

#include "core/names_numbers.h"
#include "core/no_time.h"
#include "core/rounding.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <random>

// The sequence totals are the race engine's: defined here, declared in the core's
// header because the core's rankings read them.
std::array<double, kEntrantSlots> EntrantTotalLaps{};
std::array<int16_t, kEntrantSlots> EntrantTotalPoints{};
std::array<double, kEntrantSlots> EntrantTotalTimes{};
std::array<double, kEntrantSlots> FractionalLapTotals{};
Flag FractionalLapScoring = kFalse;

LaneTable<int16_t> HeatPoints{};
LaneTable<int16_t> LaneOverallPositions{};
std::array<int16_t, kEntrantSlots> EntrantPositions{};
std::array<int16_t, kEntrantSlots> EntrantOverallPositions{};
std::array<QString, kEntrantSlots> OverallRankNames{};
QString SequenceBestDriver;

// The fixed start hold and the random generator are not part of this reset, so a hold set by a
// test stays in force.
void ResetRaceRulesState()
{
    EntrantTotalLaps.fill(0.0);
    EntrantTotalPoints.fill(0);
    EntrantTotalTimes.fill(0.0);
    FractionalLapTotals.fill(0.0);
    FractionalLapScoring = kFalse;
    HeatPoints.fill(0);
    LaneOverallPositions.fill(0);
    EntrantPositions.fill(0);
    EntrantOverallPositions.fill(0);
    OverallRankNames.fill(QString());
    SequenceBestDriver.clear();
}

namespace {
// Limits the loops to 8 lanes so they stay inside the nine-slot tables. The lane argument of the
// place functions is not limited, so callers must pass a valid slot.
int LaneCount(int lanes)
{
    return std::clamp(lanes, 0, 8);
}

// Stops at the limits instead of wrapping: 40000 becomes 32767, where a plain cast would give
// -25536.
int16_t Hold16(int64_t value)
{
    return static_cast<int16_t>(std::clamp<int64_t>(value, -32768, 32767));
}
}  // namespace

// ---- Places ----

int PlaceFromBeaten(int lanes, int beaten)
{
    // Catches zero lanes, and a count that reaches the number of lanes, where the subtraction
    // below would give 0. Otherwise 4 lanes with 1 beaten give 4 - 1 = place 3.
    if (beaten >= lanes - 1)
        return 1;
    return std::min(lanes - beaten, 8);
}

int RacePlace(int lane, int lanes, const LaneTable<double>& laps,
              const LaneTable<double>& crossings, bool byLapsOnly)
{
    const int n = LaneCount(lanes);
    int beaten = 0;
    for (int i = 0; i < n; ++i) {
        if (i == lane)
            continue;
        // A full tie beats in neither direction. With laps 10, 10 and 8 and equal crossings, both
        // leading lanes beat one lane and get 3 - 1 = place 2, so nobody is first.
        if (laps[lane] > laps[i] ||
            (!byLapsOnly && laps[lane] == laps[i] && crossings[lane] < crossings[i]))
            ++beaten;
    }
    return PlaceFromBeaten(n, beaten);
}

int RelativePlace(int lane, int lanes, const LaneTable<double>& distances,
                  const LaneTable<double>& crossings)
{
    const int n = LaneCount(lanes);
    int beaten = 0;
    for (int i = 0; i < n; ++i) {
        if (i == lane)
            continue;
        // Because of <=, tied lanes beat each other: in the same three-lane case both beat two
        // lanes and share place 1.
        if (distances[lane] > distances[i] ||
            (distances[lane] == distances[i] && crossings[lane] <= crossings[i]))
            ++beaten;
    }
    return PlaceFromBeaten(n, beaten);
}

// The three table pointers are read without a null check; lastLaps is used only with partial laps
// on a sensor lap.
int LiveRelativePlace(int lane, int lanes, const LiveRelativeInputs& in)
{
    const LaneTable<double>& d = *in.distances;
    const LaneTable<double>& c = *in.crossings;
    const int n = LaneCount(lanes);
    int beaten = 0;
    for (int i = 0; i < n; ++i) {
        if (i == lane)
            continue;
        bool beats = false;
        if (in.partialLaps) {
            const double own = std::floor(d[lane]);
            const double other = std::floor(d[i]);
            if (other < own) {
                beats = true;
            } else if (!in.byKey && other == own) {
                // Estimates how far the other lane has run since its own last crossing. Say this
                // lane has 12.4 at 100.0 s and the other 12.1 at 98.0 s with a 10 s last lap: 2.0
                // / 10 = 0.2 moves it to 12.3, so this lane beats it. A last lap of 0 moves it by
                // nothing, which avoids a division by zero.
                const double lap = (*in.lastLaps)[i];
                const double part = lap != 0 ? (c[lane] - c[i]) / lap : 0.0;
                beats = d[i] + part < d[lane];
            }
        } else if (in.byKey) {
            // A lap entered by key leaves crossing times out of the decision, so equal distances
            // beat in neither direction.
            beats = d[lane] > d[i];
        } else {
            beats = d[lane] > d[i] || (d[lane] == d[i] && c[lane] < c[i]);
        }
        if (beats)
            ++beaten;
    }
    return PlaceFromBeaten(n, beaten);
}

std::optional<int> CarriedLapsPlace(int lane, int lanes, const LaneTable<double>& baseLaps)
{
    const int n = LaneCount(lanes);
    int beaten = 0;
    for (int i = 0; i < n; ++i) {
        if (i == lane)
            continue;
        // Only a tie with this lane gives no place; two other lanes tied with each other do not
        // matter.
        if (baseLaps[i] == baseLaps[lane])
            return std::nullopt;
        if (baseLaps[lane] > baseLaps[i])
            ++beaten;
    }
    return PlaceFromBeaten(n, beaten);
}

int PracticePlace(int lane, int lanes, const LaneTable<double>& bestLaps)
{
    const int n = LaneCount(lanes);
    int slower = 0;
    // The lane need not skip itself, since its time is never greater than itself. Lanes with equal
    // best laps share the lower place, and a lane without a lap beats nobody.
    for (int j = 0; j < n; ++j)
        if (MaybeTime::FromStored(bestLaps[j]) > MaybeTime::FromStored(bestLaps[lane]))
            ++slower;
    return PlaceFromBeaten(n, slower);
}

int OverallPlace(int entrant, int entrants, const std::array<double, kEntrantSlots>& totals,
                 const std::array<double, kEntrantSlots>& times, double entrantLaps)
{
    if (entrantLaps == 0 || entrant < 0 || entrant >= kEntrantSlots)
        return 0;
    // The entrant must lie below this count, or it is missing from its own comparison and the
    // place comes out one too low down the order.
    const int n = std::clamp(entrants, 0, kEntrantSlots);
    int k = 0;
    for (int j = 0; j < n; ++j)
        if (totals[entrant] > totals[j] ||
            (totals[entrant] == totals[j] && times[entrant] <= times[j]))
            ++k;
    // Since k includes the entrant itself, the best of 5 has k = 5 and gets 5 - 5 + 1 = place 1.
    // Unlike lane places, this is not capped at 8, and full ties share the higher place.
    return n - k + 1;
}

// ---- League points ----

int16_t HeatPointsFor(const HeatPointInputs& in)
{
    // Without a lap, no bonus counts either, not even best reaction.
    if (in.laps <= 0)
        return 0;
    int64_t sum = 0;
    // Places 0 (no laps) and 9 (timed out) have no entry in the table and earn no position points.
    if (in.position >= 1 && in.position <= 8)
        sum += PositionPoints[in.position - 1];
    if (in.fastestLap)
        sum += BestLapBonus;
    if (in.bestReaction)
        sum += BestReactionBonus;
    // The test also keeps a divisor of 0 out of the division.
    if (LapPointsDivisor >= 1) {
        const int64_t whole = static_cast<int64_t>(std::trunc(std::min(in.laps, 1e9)));
        // Dividing first pays only for full groups of laps: 47 laps with a divisor of 10 and 2
        // points give 4 * 2 = 8.
        sum += whole / LapPointsDivisor * LapPoints;
    }
    sum += int64_t(LeadLapPoints) * in.leadLaps;
    if (in.mostLeadLaps)
        sum += MostLeadLapsBonus;
    return Hold16(sum);
}

// ---- Sequence totals ----

void AddHeatToTotals(int entrant, double laps, int16_t points, double averageLap, bool takeOut)
{
    if (entrant < 0 || entrant >= kEntrantSlots)
        return;
    const int j = entrant;
    // The heat's race time: laps x average lap; an average that is none (a damaged
    // recovery file: the race always has one for its laps) adds none to the total.
    const double raceTime = MaybeTime::FromStored(averageLap).Map([laps](double a) { return a * laps; }).value_or(0);
    if (!takeOut) {
        // Drops the old fraction before adding: 12.4 plus a heat of 10.3 gives 22.3.
        // EntrantTotalLaps on the next line keeps the plain sum.
        FractionalLapTotals[j] = std::floor(FractionalLapTotals[j]) + laps;
        EntrantTotalLaps[j] += laps;
        EntrantTotalPoints[j] = Hold16(int64_t(EntrantTotalPoints[j]) + points);
        EntrantTotalTimes[j] += raceTime;
        return;
    }
    // Taking out subtracts exactly what is passed, so the caller must give the same figures that
    // were added. A fraction dropped while adding does not come back: 22.3 less 10.3 gives 12, not
    // 12.4.
    EntrantTotalLaps[j] -= laps;
    double fraction = FractionalLapTotals[j] - laps;
    const double whole = std::nearbyint(fraction);
    // Subtraction in binary can leave 11.9999999 instead of 12, and the floor of the next adding
    // would then lose a whole lap.
    if (std::fabs(fraction - whole) < 0.0005)
        fraction = whole;
    FractionalLapTotals[j] = fraction;
    EntrantTotalPoints[j] = Hold16(int64_t(EntrantTotalPoints[j]) - points);
    EntrantTotalTimes[j] -= raceTime;
}

// ---- Texts ----

QString LapGapWords(double lapsBehind)
{
    return ShortestNumber(lapsBehind) + (lapsBehind > 1 ? " Laps" : " Lap");
}

QString LapGapText(double lapsBehind)
{
    // The shortest text, such as "1 Lap", has 5 characters, so three blanks are enough to fill 7.
    // Longer ones lose their end: "12.5 Laps" becomes "12.5 La".
    return (LapGapWords(lapsBehind) + "   ").left(7);
}

std::optional<QString> SummaryCaption(int basis, const QString& driver, const QString& value)
{
    struct Texts {
        const char* prefix;
        const char* middle;
        const char* suffix;
    };
    // The row number is the basis, so the order is fixed, and a new row also needs the range check
    // below raised.
    static const Texts kTexts[] = {
        {"Fastest Driver in this Sequence =   ", "       Best Lap Time =   ", " secs"},
        {"Fastest Driver in this Sequence =   ", "   Best Average Time =   ", " secs"},
        {"Best Driver in this Sequence =   ", "   Most number of Laps =   ", ""},
        {"Best Driver in this Sequence =   ", "  Total number of Laps =   ", ""},
        {"Best Driver in this Sequence =   ", " Total number of Points =  ", ""},
    };
    if (basis < 0 || basis > 4)
        return std::nullopt;
    const Texts& t = kTexts[basis];
    return QString(t.prefix) + driver + t.middle + value + t.suffix;
}

// ---- Lights and lamps ----

std::optional<LightOutput> StartStepOutput(InterfaceBoard board, int step, int leaderBoardMode,
                                           LampState lamps, int redBit)
{
    const bool isa = board == InterfaceBoard::IsaBoard;
    const int base = isa ? redBit : 0;
    int lampValue = 0;
    if (step == 1) {
        // The exclusive or inverts the leader lamps where the finish pattern has a bit: leader
        // mask 5 with pattern 1 gives 4.
        lampValue = leaderBoardMode != 0 ? (base | 1)
                                         : (base | (lamps.finishPattern ^ lamps.leaderMask));
    } else if (step >= 2 && step <= 5 && leaderBoardMode > 0) {
        // Each step lights one more lamp of the bar, so step 3 gives 7, three lamps. With a red
        // bit of 64, the ISA board would get 64 | 7 = 71 in one value, other boards 64 and 7
        // separately.
        static const int kBar[] = {3, 7, 15, 31};
        lampValue = base | kBar[step - 2];
    } else {
        return std::nullopt;
    }
    if (isa)
        return LightOutput{lampValue & 255, 0, false};
    return LightOutput{redBit, lampValue & 255, true};
}

LightOutput GoOutput(InterfaceBoard board, int leaderBoardMode, LampState lamps, int greenBit)
{
    const int p = (lamps.finishPattern ^ lamps.leaderMask) & 255;
    const bool isa = board == InterfaceBoard::IsaBoard;
    if (leaderBoardMode == 0)
        return isa ? LightOutput{(p | greenBit) & 255, 0, false} : LightOutput{greenBit, p, true};
    if (leaderBoardMode == 1)
        return isa ? LightOutput{greenBit, 0, false} : LightOutput{greenBit, 0, true};
    // In the remaining modes the leader lamps return at the go, except on the ISA board, which
    // gets the green bit alone.
    return isa ? LightOutput{greenBit, 0, false} : LightOutput{greenBit, p, true};
}

LightOutput PlainStartOutput(InterfaceBoard board, int leaderBoardMode, LampState lamps,
                             int greenBit)
{
    if (leaderBoardMode == 0)
        return GoOutput(board, 0, lamps, greenBit);
    // Writes no lamp value, so boards with separate lamps keep what they show.
    return LightOutput{greenBit, 0, false};
}

std::optional<LightOutput> LaneLightsOutput(InterfaceBoard board, int leaderBoardMode,
                                            LampState lamps, int light)
{
    if (leaderBoardMode == 1)
        return std::nullopt;
    // The light is merged in before the exclusive or, so a finish pattern bit at the light's own
    // position would invert the light too.
    if (board == InterfaceBoard::IsaBoard)
        return LightOutput{((light | lamps.leaderMask) ^ lamps.finishPattern) & 255, 0, false};
    return LightOutput{light, (lamps.leaderMask ^ lamps.finishPattern) & 255, true};
}

LightOutput TrafficLightOutput(InterfaceBoard board, int light)
{
    // Lamps and lights share one register on this board, so writing the bare light also puts the
    // lamps out.
    if (board == InterfaceBoard::IsaBoard)
        return LightOutput{light, 0, false};
    return LightOutput{light, 0, true};
}

LightOutput AfterRunOutput(InterfaceBoard board, int leaderBoardMode, LampState lamps, int light)
{
    const bool isa = board == InterfaceBoard::IsaBoard;
    // Only the shared register carries the light inside the lamp value; other boards start from 0
    // and get the light separately.
    int q = isa ? light : 0;
    if (leaderBoardMode != 0)
        q |= 31;
    else
        q = (q | lamps.leaderMask) ^ lamps.finishPattern;
    if (isa)
        return LightOutput{q & 255, 0, false};
    return LightOutput{light, q & 255, true};
}

// ---- Start hold ----

namespace {
// 0 means no fixed hold, so 0 itself cannot be forced.
int g_fixedHold = 0;
}  // namespace

int RandomStartHold()
{
    if (g_fixedHold != 0)
        return g_fixedHold;
    // Static, so the seed is taken at the first random hold and later calls continue the same
    // sequence.
    static std::mt19937 generator(
        static_cast<std::mt19937::result_type>(std::chrono::steady_clock::now().time_since_epoch().count()));
    return std::uniform_int_distribution<int>(1, 6)(generator);
}

void SetStartHoldForTest(int hold)
{
    g_fixedHold = hold;
}

// ---- Flasher ----

FlashEdge FlashEdgeAt(int32_t clockMs, int32_t periodMs, int32_t lastPhaseMs)
{
    const int32_t period = std::max<int32_t>(periodMs, 1);
    // With a period of 500, clock 1003 gives phase 3 and, after a last phase of 498, Invert; 1007
    // after phase 3 gives None; 1252 gives phase 252 and Plain. The caller must keep the last
    // phase and read often enough, because an edge whose window passes between two readings is
    // missed.
    const int32_t phase = clockMs % period;
    const auto inOnWindow = [](int32_t p) { return p >= 1 && p <= 10; };
    const auto inOffWindow = [period](int32_t p) {
        return p >= period / 2.0 && p <= period / 2.0 + 10;
    };
    // Tested first, so the inverting window wins where a very short period makes the two overlap.
    if (inOnWindow(phase))
        return inOnWindow(lastPhaseMs) ? FlashEdge::None : FlashEdge::Invert;
    if (inOffWindow(phase) && !inOffWindow(lastPhaseMs))
        return FlashEdge::Plain;
    return FlashEdge::None;
}

// ---- Throttle sampler and fuel ----

int SamplingPeriodMs(int scanRate)
{
    return scanRate == 2 ? 10 : scanRate == 1 ? 50 : 100;
}

int SamplerWindow(int phaseMs, int periodMs)
{
    // Three windows fit into each period with a rest left over: for 10 ms, phases 1-3, 4-6 and
    // 7-9; for 50 ms, 1-16, 17-32 and 33-48. Phase 0 and the rest give 0.
    const int width = periodMs == 10 ? 3 : periodMs == 50 ? 16 : 32;
    if (phaseMs < 1)
        return 0;
    const int window = (phaseMs - 1) / width + 1;
    return window <= 3 ? window : 0;
}

double FuelBurnPerReading(int reading, double burnPerSample, double exponent, bool loadOn,
                          double loadFactor, double fuelLeft)
{
    // The load raises the burn with the fuel still on board: 50 left at a factor of 0.02 doubles
    // the rate, since 1 + 50 * 0.02 = 2.
    const double rate = loadOn ? burnPerSample * (1 + fuelLeft * loadFactor) : burnPerSample;
    // The exponent shapes the throttle's effect: with 2, a reading of 3 burns 9 times the rate.
    // With 0, pow gives 1 even for a reading of 0, so a closed throttle burns the full rate.
    return std::pow(double(reading), exponent) * rate;
}
