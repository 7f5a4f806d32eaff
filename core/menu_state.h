// Flags that the main menu sets before it opens a window.
#pragma once

#include "core/shared.h"

extern Flag PerformanceViewLive;   // the performance window shows the session just run
extern Flag LapTimesFileWritten;   // the lap history window imports the race's lap-times file
extern Flag SequencePending;       // a sequence is loaded and waiting to be run
extern Flag PerformanceDataStored; // the live performance data of the last session was exported
