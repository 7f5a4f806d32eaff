// The performance page: statistics box, the voltage/time graph's frame and traces
// (the window's polylines at page scale, printed black), axis labels and the drivers
// in their lane colours, on one landscape page.
#pragma once

#include "viewer/performance/performance_report.h"

class PrintSurface;

void PrintPerformance(PrintSurface& surface, const PerformanceTables& tables, const VoltageScale& volts,
                      const TimeScale& times);
