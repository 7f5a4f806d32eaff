// Program-wide variables that the race screen owns.
#pragma once

#include "core/result_rows.h"     // RowClasses, ClassRecordTimes
#include "setup/handicap_list.h"  // LaneColoursChanged

#include "core/race_shared.h"  // BigScreenLayoutActive (read by the core's lane colours), RecordStamp

#include <QString>
#include <vector>

// The holder of the lap record carried over from the sequence environment (its time
// is SessionRecordTime).
extern QString SessionRecordDriver;

// -1 when the interface measures lane voltages (the fuel simulation can read throttles);
// set when the race window opens.
extern Flag FuelHardwareAvailable;

// Puts every variable of this header back to its program-start value.
void ResetRaceScreenShared();
