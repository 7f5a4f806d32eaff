// The race window's variables kept by the buttons, timers and storing.
#pragma once

#include "core/shared.h"
#include "race/session/results_record.h"

#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>
#include <vector>

// A session's lap-times file that could not be written yet, kept whole.
struct UnwrittenLapTimesFile {
    QString folder;
    QString name;          // as at the session's end; numbered where taken
    QByteArray bytes;
    bool latest = false;   // the file of the session whose results the window shows
};

struct RaceSessionWindowState {
    Flag FreshStartPending = kFalse;      // Continue starts a heat set up by Run
    Flag UnstoredResults = kFalse;        // sequence results written but not stored
    QString TotalsFilePath;               // the sequence totals file
    Flag SequenceMode = kFalse;
    Flag HeatStartedFromSequence = kFalse;
    Flag RecoveredSequence = kFalse;
    int16_t CountdownSeconds = 0;
    int16_t CountdownMode = 0;
    Flag CountdownSuspended = kFalse;
    int16_t ExternalButtonState = 0;      // remote-continue watch: 0, 1, 2

    // ---- Storing ----
    Flag ReactionTimesUsed = kFalse;      // worked out at every store
    Flag HeatResultsStored = kTrue;       // the heat just run is in "slot_tp.txt"
    // The totals section of the heats "slot_tp.txt" holds (StoredTotalsHeats of them),
    // kept for the "BEFORE" section of the next heat's totals file.
    int16_t StoredTotalsHeats = 0;
    QByteArray StoredTotals;
    // The drivers in overall-position order at the last elimination step (entry k-1
    // holds position k); the move-up of the next stage takes them from here.
    std::array<QString, 11> EliminationOrder{};
    // The heat whose end last set EliminationOrder (0: none yet) with its record stamp,
    // and the step before it: a rerun of that heat starts again from the order before.
    int16_t EliminationOrderHeat = 0;
    QString EliminationOrderStamp;
    EliminationStep EliminationBefore;
    // Lap-times files that could not be written (a full disk, the folder gone), oldest
    // first: tried again at every store, at every session's end and when the window
    // is left, so that a lap table is never lost without the director's word.
    std::vector<UnwrittenLapTimesFile> UnwrittenLapTimes;

    // ---- Confirmations and the end of a session ----
    Flag StartCancelled = kFalse;         // No was answered to a confirmation
    Flag PartialLapsOffered = kFalse;     // "Convert to Partial Laps" is offered
    // ---- Result editing: a copy of each lane's results while the grid is edited ----
    Flag EditChanged = kFalse;
    double EditLapLength = 0;
    LaneTable<QString> EditDrivers{};
    LaneTable<QString> EditCars{};
    LaneTable<int16_t> EditPositions{};
    LaneTable<double> EditLaps{};
    LaneTable<double> EditElapsedTimes{};
    LaneTable<double> EditAverageTimes{};
    LaneTable<double> EditBestTimes{};
    LaneTable<double> EditDistances{};
    LaneTable<double> EditLaneDistances{};
    LaneTable<int32_t> EditLeadLaps{};
    LaneTable<double> EditReactionTimes{};
    LaneTable<double> EditFuelUsed{};
    LaneTable<double> EditFuelLeft{};
    LaneTable<int16_t> EditPitStops{};
    bool KeyPreview = true;               // the window sees keys before its controls
    bool DiscardConfirmed = false;        // Yes to the discard question
    bool LeavingConfirmed = false;        // Exit ran the leaving steps; the close follows

    // ---- Sequence run, heat set-up, timers and recovery ----
    std::vector<QString> HeatMarshalNames;  // marshals of the heat in hand
    Flag RecoveryPossible = kFalse;
    int16_t RecoveredScheme = 0;
    QString RecoveredClass;
    int16_t RecoveredHeat = 0;
    bool CountdownTickRunning = false;    // a countdown tick is being handled
    bool RemoteTickRunning = false;       // a remote-watch tick is being handled
};
