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
void Race::LoadCarriedOverLaps() {}

