// The race window's variables kept by the buttons, timers and storing.
#pragma once

#include "core/shared.h"

#include <QString>
#include <cstdint>

struct RaceSessionWindowState {
    Flag FreshStartPending = kFalse;      // Continue starts a heat set up by Run
    Flag UnstoredResults = kFalse;        // sequence results written but not stored
    QString TotalsFilePath;               // the sequence totals file
    Flag SequenceMode = kFalse;
    Flag HeatStartedFromSequence = kFalse;
    Flag RecoveredSequence = kFalse;
    Flag SequenceComplete = kFalse;       // every heat of the sequence has been run
    int16_t CountdownSeconds = 0;
    int16_t CountdownMode = 0;
    Flag CountdownSuspended = kFalse;
    int16_t ExternalButtonState = 0;      // remote-continue watch: 0, 1, 2
};
