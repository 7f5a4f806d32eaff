// Eight-lane sessions, lap histories and performance graphs to print, every name in
// them given by the test: what the printout tests fill the printouts with.
#pragma once

#include "race/session/session_print.h"
#include "viewer/laps/lap_history.h"

#include <QString>
#include <functional>

// The name of a kind ("Lane", "D" driver, "C" car, "G" lag, "Colour", "Type", "Class",
// "Session") for lane 1 to 8, or for the whole session with lane 0.
using PrintedName = std::function<QString(const QString& kind, int lane)>;

// A race of eight lanes (or the first `lanes` of them) with every optional row (lead
// laps, reactions, totals, fuel, a final), lane 1 the winner.
SessionPrintData EightLaneSession(const PrintedName& name, int lanes = 8);
// A lap history of eight lanes (or `lanes`) and `laps` laps.
LapHistory EightLaneLapHistory(const PrintedName& name, int laps, int lanes = 8);
// Prints the "Performance Data" of a graph of eight lanes (or `lanes`).
void PrintEightLanePerformance(const PrintedName& name, int lanes = 8);
