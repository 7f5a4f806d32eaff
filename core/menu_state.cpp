/*
 * Defines the four shared window flags, all starting as false.
 */
#include "core/menu_state.h"

Flag PerformanceViewLive = kFalse;
Flag LapTimesFileWritten = kFalse;
Flag SequencePending = kFalse;
Flag PerformanceDataStored = kFalse;
