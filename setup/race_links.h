// Where the setup windows meet a window and a value that other subsystems own and that
// are being built beside them: the automatic handicap sort window, and whether the
// interface measures lane voltage for fuel. Each is one
// small function, so that wiring its owner in is a one-line change here.
#pragma once

#include "core/shared.h"

class QWidget;

// Shows the automatic handicap sort window modally (it sets HandicapValues and
// HandicapCheckFailed). The sort window plugs in here; until it does, nothing opens
// and HandicapCheckFailed stays -1, as when its Exit was pressed.
void OpenAutoSort(QWidget* parent);

// -1 when the track interface measures lane voltage (the race screen's
// FuelHardwareAvailable, set each time the race window loads). Until that is wired:
// the interface's voltage sensing.
Flag RaceFuelHardwareAvailable();
