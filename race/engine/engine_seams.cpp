// STAND-INS for routines that other parts of the race window own. The run loop calls
// them at the moments their Parts name; each body here does the least that keeps a
// session consistent (lane flags and the outputs the engine's own rules rely on).
// Each is marked with the part that replaces it: delete the body here when that part
// lands its own.
#include "core/session_clock.h"
#include "race/engine/race_engine_state.h"
#include "race/race.h"
#include "track/registers.h"
#include "track/usb_module.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QPushButton>

// ---- Session part (end of a session, results, carried-over laps, menus) ----

// STAND-IN (session part).
void Race::EndSession() {}

// STAND-IN (session part): the elimination back-up file.
void Race::WriteEliminationBackup() {}

// STAND-IN (session part).
void Race::FillTotalsColumn() {}

// STAND-IN (session part).
void Race::FillPositionsColumn(int, int) {}

// STAND-IN (session part).
void Race::LoadCarriedOverLaps() {}

// STAND-IN (session part): the menus are the session part's.
void Race::HideForcePartial() {}

// STAND-IN (session part): the menu item "View Performance Data".
void Race::ShowPerformanceExport(bool) {}
