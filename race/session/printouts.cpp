// The Print button: the complete record of the session and the winner's certificate.
#include "core/menu_state.h"
#include "core/names_numbers.h"
#include "core/no_time.h"
#include "core/shared.h"
#include "core/stamped_time.h"
#include "platform/popup_menu.h"
#include "platform/print_surface.h"
#include "platform/wall_clock.h"
#include "race/engine/race_engine_state.h"
#include "race/engine/race_rules.h"
#include "race/race.h"
#include "race/screen/race_screen_shared.h"
#include "race/session/results_record.h"
#include "race/session/session_print.h"
#include "sequences/sequence_model.h"

#include <QPushButton>
#include <QTimer>
#include <algorithm>

// Gathers the session into one value for PrintSessionRecord, so that the page is drawn from a
// snapshot instead of the shared tables.
SessionPrintData Race::CollectPrintData()
{
    // Worked out afresh first, because d.reactionTimesUsed is read from it further down. This
    // changes shared state, so collecting the data is not a pure read.
    st.ReactionTimesUsed = ReactionTimesUsedFor(StartAfterSensors, SessionType) ? kTrue : kFalse;
    SessionPrintData d;
    d.printedAt =
        WallClockNow().toString(DateOrder == 1 ? "MM/dd/yyyy HH:mm" : "dd/MM/yyyy HH:mm");
    d.recordStamp = RecordStamp;
    d.sessionType = SessionType;
    d.raceTypeName = RaceTypeName();
    d.className = CurrentClassName;
    d.lapLengthFactor = st.LapLengthFactor;
    d.scaleDistances = ScaleDistances != 0;
    d.metric = MetricUnits != 0;
    d.raceByTime = RaceByTime != 0;
    d.raceTimeMinutes = RaceTimeMinutes;
    d.raceLengthLaps = RaceLengthLaps;
    d.practiceTimeMinutes = PracticeTimeMinutes;
    d.fastestLap = FastestLapSeconds;
    d.fastestSpeed = LapSpeed(MaybeTime::FromStored(FastestLapSeconds));
    d.speedUnitText = st.SpeedUnitText;
    d.elapsedTimeText = st.ElapsedTimeText;
    d.heatNumber = HeatNumber;
    d.heatCount = HeatCount;
    d.finalSequence = FinalSequence != 0;
    d.sequenceComplete = SequenceComplete == kTrue;
    d.reactionTimesUsed = st.ReactionTimesUsed == kTrue;
    // All three conditions must hold: a practice session, a race with no sequence pending or a
    // view other than -1 leaves the totals out.
    d.totalsShown = SessionType == 0 && SequencePending == kTrue && st.TotalLapsView == -1;
    d.fuelEnabled = st.FuelEnabled != 0;
    // Bounded to 8 because it limits the loop over the per-lane tables. Entries of d.lane from
    // d.lanes on keep their defaults.
    d.lanes = std::clamp<int>(LanesInUse, 0, 8);
    for (int i = 0; i < d.lanes; ++i) {
        SessionPrintLane& l = d.lane[i];
        l.laneName = LaneNames[i];
        l.position = RacePositions[i];
        l.driver = RowDrivers[i];
        l.car = RowCars[i];
        l.laps = LapCounts[i];
        l.leadLaps = st.LeadLaps[i];
        l.reaction = st.SessionReactionTimes[i];
        l.average = RowAverageTimes[i];
        // The elapsed time as the session took it (else the printout's laps x average).
        const StampedTime elapsed = st.ElapsedFigures[i];
        if (elapsed.IsTime())
            l.elapsed = elapsed.Stored();
        // A figure is flagged as set aside only when there is also no stored time to print, so a
        // lane with a usable reaction or average is not flagged. The elapsed time needs no second
        // test, as its value and its flag come from the same StampedTime.
        l.reactionAside = MaybeTime::FromStored(l.reaction).IsNone() && st.ReactionFigures[i].IsSetAside();
        l.averageAside = MaybeTime::FromStored(l.average).IsNone() && st.AverageFigures[i].IsSetAside();
        l.elapsedAside = elapsed.IsSetAside();
        l.best = BestLapTimes[i];
        l.distance = RowDistances[i];
        l.gap = st.LaneGapTexts[i];
        // The total laps are taken from LaneDistances, while l.distance comes from RowDistances;
        // the two are easily mixed up.
        l.totalLaps = st.LaneDistances[i];
        l.overallPosition = LaneOverallPositions[i];
        l.pitStops = LanePitStops[i];
        l.fuelLeft = LaneFuelLevels[i];
        l.fuelUsed = st.FuelUsed[i];
    }
    // Hands over the function itself and not a result, so the printing code can convert whichever
    // lap times it needs.
    d.speedFromLapTime = &SpeedFromLapTime;
    return d;
}

// The countdown is suspended while the menu is open and restarted at the end, also when nothing
// was chosen. A return added in between would leave it suspended.
void Race::Printbox_Click()
{
    SuspendCountdown();
    PopupMenuRequest request;
    request.menuName = "print_menu";
    // A certificate needs a race with a leader.
    const bool leader = st.LeaderLane >= 0 && st.LeaderLane < 8;
    request.entries = {{"Complete Record"}, {"First Driver Certificate", SessionType == 0 && leader}};
    // The result is the index of the chosen entry, so the order of request.entries and the tests
    // below must change together. The certificate's enabled flag is tested again before anything
    // is printed.
    const int chosen = ShowPopupMenu(request, this);
    if (chosen == 0)
        Print_All_Click();
    else if (chosen == 1 && request.entries[1].enabled)
        Print_Driver_Click();
    // The countdown goes on whatever the printer did.
    RestartSuspendedCountdown();
}

void Race::Print_All_Click()
{
    const SessionPrintData data = CollectPrintData();
    // The lambda holds `data` by reference, so it must not be called once this method has
    // returned.
    RunPrintJob("Complete Record", PageOrientation::Portrait,
                [&data](PrintSurface& surface) { PrintSessionRecord(surface, data); }, this);
}

void Race::Print_Driver_Click()
{
    // The lane is tested again because it indexes RowDrivers; outside 0 to 7 nothing is printed.
    // The session type is not tested here: only the menu entry limits the certificate to races.
    if (st.LeaderLane < 0 || st.LeaderLane > 7)
        return;
    OpenCertificate(RowDrivers[st.LeaderLane], "is the race winner", CurrentClassName,
                    RecordStamp.trimmed());
}
