// The race window's own variables: one struct that the three parts of the window's
// code share. Each part keeps its variables in its own struct; the window holds all.
#pragma once

#include "race/engine/engine_window_state.h"
#include "race/engine/rules_window_state.h"
#include "race/screen/screen_window_state.h"
#include "race/session/session_window_state.h"

struct RaceState : RaceEngineWindowState,
                   RaceRulesWindowState,
                   RaceScreenWindowState,
                   RaceSessionWindowState {};
