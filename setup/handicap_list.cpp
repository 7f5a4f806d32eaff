/*
 * Gives the driver handicap list and the per-lane race handicaps their storage, and puts them all
 * back to the built-in state in one call.
 */
#include "setup/handicap_list.h"

std::array<QString, kHandicapSlots> HandicapNames{};
std::array<int32_t, kHandicapSlots> HandicapValues{};
int16_t HandicapCount{};
int16_t HandicapListCount{};
Flag HandicapCheckFailed{};
QString HandicapFilePath{};
QString NamesImportPath{};
std::array<int32_t, 9> LaneDriverHandicaps{};
std::array<int32_t, 9> LaneTotalHandicaps{};

void ResetHandicapList()
{
    HandicapNames.fill(QString());
    HandicapValues.fill(0);
    HandicapCount = 0;
    HandicapListCount = 0;
    HandicapCheckFailed = kFalse;
    HandicapFilePath.clear();
    // AppFolder has to be set before this runs, since the path is built from it.
    NamesImportPath = AppFolder + QStringLiteral("names.csv");
    LaneDriverHandicaps.fill(0);
    LaneTotalHandicaps.fill(0);
}
