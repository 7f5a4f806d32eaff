// The display windows that the sort displays' openers (results/display_openers.h)
// show: the sorts open the displays, so the sorts put them in place.
#pragma once

#include "results/display_openers.h"

// Puts the display windows in place as the openers of the sort displays; every sort
// window does it when it is built.
void PutSortDisplaysInPlace();
