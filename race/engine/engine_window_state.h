// The race window's variables kept by the run loop and the race rules.
#pragma once

struct RaceEngineWindowState {
};
