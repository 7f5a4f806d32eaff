// What the manual sequence editor needs from a part of the program still being built
// elsewhere, as a stand-in with the owner's name: ShowTeams, core's flag of team names
// in name lists, whose home is the result rows header of the sorts. When that header
// lands, this stand-in goes and the header is included in its place.
#pragma once

#include "core/shared.h"

extern Flag ShowTeams;  // -1 name lists show teams (cars), 0 drivers
