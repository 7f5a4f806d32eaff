// Which window opens which. A window in a lower folder opens a window above it through
// an opener there (the sequence windows' handicap windows and sequence views, the
// setup's automatic handicap sort, the sort displays and the records viewer); this
// puts every such window in place, once at start-up before any window opens, so no
// lower folder includes a higher one. The tests' programs run the same wiring.
#pragma once

void WireWindowOpeners();
