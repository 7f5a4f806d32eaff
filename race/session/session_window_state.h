// The race window's variables kept by the buttons, timers and storing.
#pragma once

struct RaceSessionWindowState {
};
