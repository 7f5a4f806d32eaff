/*
 * Holds three parallel row arrays and registers their clearing during static initialization, so a
 * defaults reset empties them together.
 */
#include "displays/display_rows.h"

#include "core/shared.h"

std::vector<QString> RowPlaceWords;
std::vector<QString> RowTimeTexts;
std::vector<double> PositionAverageTimes;

namespace {

void ClearDisplayRows()
{
    RowPlaceWords.clear();
    RowTimeTexts.clear();
    PositionAverageTimes.clear();
}

const bool kResetRegistered = (RegisterDefaultsReset(&ClearDisplayRows), true);

}  // namespace
