// Program-wide variables that the race screen owns.
#pragma once

#include "core/result_rows.h"     // RowClasses, ClassRecordTimes
#include "core/setup_shared.h"  // LaneColoursChanged

#include "core/race_shared.h"  // BigScreenLayoutActive (read by the core's lane colours), RecordStamp, FuelHardwareAvailable

#include <QString>
#include <vector>

// The holder of the lap record carried over from the sequence environment (its time
// is SessionRecordTime).
extern QString SessionRecordDriver;

// Puts every variable of this header back to its program-start value.
void ResetRaceScreenShared();
