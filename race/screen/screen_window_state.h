// The race window's variables kept by the layouts and the drawing.
#pragma once

struct RaceScreenWindowState {
};
