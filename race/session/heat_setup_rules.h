// The parts of a heat's set-up that need no window: the heat caption, the marshals of
// a heat and the move-up of the drivers who qualified from the previous stage.
#pragma once

#include <QString>
#include <QStringList>
#include <array>

// " 3 out of 12" (and " Final" for a final): row 7 of the race information grid.
QString HeatCaptionText(int heat, int heats, bool final);
// The first `marshalsShown` entrants in heat 1's order who do not race in `heat`,
// leaving out the "Moveup" places and the filler entrant.
QStringList MarshalsOfHeat(int heat, int marshalsShown);
// Replaces the "Moveup" places on the lanes of `heat` in the heat table, in lane
// order, by the drivers of `order` (best first). True when a placeholder was met.
// A driver already on a lane of the heat is passed over (no driver races two lanes),
// and an entry that is empty, names no entrant or names a placeholder leaves its
// place as it is. So a heat whose places were filled before (the saved heat table of
// an interrupted sequence) comes out the same when they are filled again.
bool ReplaceMoveUps(int heat, const std::array<QString, 11>& order);
