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
bool ReplaceMoveUps(int heat, const std::array<QString, 11>& order);
