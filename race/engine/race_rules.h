// Race rules that need no window: places by laps, distance, carried laps, best lap
// and sequence totals; league points; the sequence totals of an entrant; the light
// and lamp values of the three boards; the flasher's edges; the throttle sampler's
// windows and the fuel burn; the gap and summary texts. The race window's members
// call them with the values of the running session.
#pragma once

#include "core/race_shared.h"
#include "core/shared.h"
#include "track/interface_test.h"  // InterfaceBoard, BoardInUse

#include <QString>
#include <array>
#include <cstdint>
#include <optional>

// ---- Program-wide results of the positions and points ----
// League points of the heat per lane, and the overall sequence place of each lane's driver.
extern LaneTable<int16_t> HeatPoints;
extern LaneTable<int16_t> LaneOverallPositions;
// Per entrant (0 to 110): the relative place copied before the next heat, the
// relative place copied when the heat's totals were added, the entrant's name in the
// ranking of the overall places.
extern std::array<int16_t, kEntrantSlots> EntrantPositions;
extern std::array<int16_t, kEntrantSlots> EntrantOverallPositions;
extern std::array<QString, kEntrantSlots> OverallRankNames;
// The driver of the best value of the sequence summary; kept between race windows.
extern QString SequenceBestDriver;

// Puts the variables above and the sequence totals back to their program-start values.
void ResetRaceRulesState();

// ---- Places ----
// The place of a lane that beats `beaten` of `lanes` lanes: 1 when it beats every
// other lane, else lanes - beaten.
int PlaceFromBeaten(int lanes, int beaten);

// Race place among lanes 0..lanes-1: more laps, or equal laps with a strictly
// earlier last crossing; with byLapsOnly (a lap entered by key) more laps only.
// Lanes that tie both take the lower place. At most 8.
int RacePlace(int lane, int lanes, const LaneTable<double>& laps,
              const LaneTable<double>& crossings, bool byLapsOnly = false);

// Relative place by distance at the end of a heat: a greater distance, or an equal
// one with a last crossing that is not later (tied lanes both take the higher place).
int RelativePlace(int lane, int lanes, const LaneTable<double>& distances,
                  const LaneTable<double>& crossings);

// Relative place after a counted lap. With partial laps shown, whole laps decide and,
// on a sensor lap, a lane on the same whole lap is moved on by the part of its lap it
// had run at this lane's crossing (from its last lap time). Without them: a greater
// distance, or on a sensor lap an equal one with a strictly earlier crossing.
struct LiveRelativeInputs {
    const LaneTable<double>* distances;
    const LaneTable<double>* crossings;
    const LaneTable<double>* lastLaps;
    bool partialLaps;
    bool byKey;
};
int LiveRelativePlace(int lane, int lanes, const LiveRelativeInputs& in);

// Place by carried laps: empty when another lane carries exactly as many (the tied
// lanes keep their shown places), else the place (more laps first).
std::optional<int> CarriedLapsPlace(int lane, int lanes, const LaneTable<double>& baseLaps);

// Timed-practice place by best lap (none, as MaybeTime reads it, slower than any lap).
int PracticePlace(int lane, int lanes, const LaneTable<double>& bestLaps);

// Overall place of an entrant among `entrants`: more total laps, equal laps and a
// smaller or equal total time; the entrant counts itself. 0 for no laps.
int OverallPlace(int entrant, int entrants, const std::array<double, kEntrantSlots>& totals,
                 const std::array<double, kEntrantSlots>& times, double entrantLaps);

// ---- League points ----
struct HeatPointInputs {
    double laps = 0;           // laps of the heat
    int position = 0;          // race place 0 to 9
    bool fastestLap = false;   // the lane's best lap is the session's fastest
    bool bestReaction = false; // the lane has the best reaction (while reactions count)
    int32_t leadLaps = 0;
    bool mostLeadLaps = false; // the lane led the most laps (ties share it)
};
// Points from the point settings; added in 32 bits and held at the 16-bit limits.
int16_t HeatPointsFor(const HeatPointInputs& in);

// ---- Sequence totals of one entrant ----
// Adds (or, with takeOut, takes out) one heat: laps, laps with fraction, points and
// time (average lap x laps). Adding keeps only the latest heat's fraction; taking out
// removes a distance from a whole number below 0.0005 that subtraction leaves. Point
// sums are held at the 16-bit limits.
void AddHeatToTotals(int entrant, double laps, int16_t points, double averageLap, bool takeOut);

// ---- Texts ----
// The gap of a lane laps behind: the number in general form and " Laps" (more than
// one) or " Lap", three blanks appended, cut to 7 characters.
QString LapGapText(double lapsBehind);
// The lap gap without the blanks (" Laps"/" Lap" appended), as kept per lane.
QString LapGapWords(double lapsBehind);

// The sequence summary's caption for a basis (0 best lap, 1 best average, 2 most laps
// in a heat, 3 total laps, 4 total points) with the driver and the value text;
// empty for a basis outside 0 to 4.
std::optional<QString> SummaryCaption(int basis, const QString& driver, const QString& value);

// ---- Lights and lamps ----
// One light write: the light value and the lamp value (USB module, PCI card); on
// the ISA board `light` is the one value for the shared register and `lamps` unused.
struct LightOutput {
    int light = 0;
    int lamps = 0;
    bool withLamps = true;  // false: only the light is written (the lamps stay)
    bool operator==(const LightOutput&) const = default;
};
struct LampState {
    int leaderMask = 0;     // LeaderLampMask
    int finishPattern = 0;  // FinishLightsPattern
};
// Light step 1 to 5 of the start lights: red, and the lamps by the leader board mode;
// empty where the step writes nothing (steps 2 to 5 with leader board mode 0, other steps).
std::optional<LightOutput> StartStepOutput(InterfaceBoard board, int step, int leaderBoardMode, LampState lamps,
                            int redBit);
// The go: green, lamps by the leader board mode.
LightOutput GoOutput(InterfaceBoard board, int leaderBoardMode, LampState lamps, int greenBit);
// The plain start's green.
LightOutput PlainStartOutput(InterfaceBoard board, int leaderBoardMode, LampState lamps,
                             int greenBit);
// The running or stopped light with the leader lamps (nothing with leader board mode 1).
std::optional<LightOutput> LaneLightsOutput(InterfaceBoard board, int leaderBoardMode,
                                            LampState lamps, int light);
// The light alone, the lamps off.
LightOutput TrafficLightOutput(InterfaceBoard board, int light);
// After a run: red, all five lamps of the bar in the traffic-light modes, else the
// leader lamps.
LightOutput AfterRunOutput(InterfaceBoard board, int leaderBoardMode, LampState lamps, int light);

// ---- Start hold ----
// The random hold of the start lights: a whole number 1 to 6, each equally likely,
// from a generator seeded from the clock once.
int RandomStartHold();
// Tests: every later hold is this number (0: random again).
void SetStartHoldForTest(int hold);

// ---- Flasher ----
enum class FlashEdge { None, Invert, Plain };
// Which edge the clock reading falls on: the first 10 ms of the period inverts, the
// 10 ms from half the period put the lamps back; an edge already handled (the last
// phase in the same window) gives None. A period below 1 ms counts as 1.
FlashEdge FlashEdgeAt(int32_t clockMs, int32_t periodMs, int32_t lastPhaseMs);

// ---- Throttle sampler and fuel ----
// Sampling period of each lane by the scan rate: 2 -> 10 ms, 1 -> 50 ms, else 100 ms.
int SamplingPeriodMs(int scanRate);
// The window (1 to 3) of a phase within the period, 0 for none.
int SamplerWindow(int phaseMs, int periodMs);
// Fuel burnt by one sample at throttle reading t.
double FuelBurnPerReading(int reading, double burnPerSample, double exponent, bool loadOn,
                          double loadFactor, double fuelLeft);
