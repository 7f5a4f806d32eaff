// Records as the records viewer holds them, for the tests of its display and printout.
#pragma once

#include "viewer/view_record.h"

// A race of eight lanes with every optional row (lead laps, reactions, fuel, a heat),
// a long session and class name, and no names in the lanes.
ViewRecord ViewedRaceOfEightLanes();
