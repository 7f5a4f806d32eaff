/*
 * Holds the handicap list and the setup windows' working values, and puts them back to their
 * built-in state. ResetSetupState resets the whole set, using ResetHandicapList for the list part.
 * A static initialiser registers it with the core, so SetBuiltInDefaults runs it too. Both resets
 * read the core's paths, so BuildDataPaths has to come first.
 */
#include "core/setup_shared.h"

std::array<QString, kHandicapSlots> HandicapNames{};
std::array<int32_t, kHandicapSlots> HandicapValues{};
int16_t HandicapCount{};
int16_t HandicapListCount{};
Flag HandicapCheckFailed{};
QString HandicapFilePath{};
QSet<QString> HandicapsWithoutTime{};
Flag HandicapsWithoutTimeFromBest{};
QString NamesImportPath{};
std::array<int32_t, 9> LaneDriverHandicaps{};
std::array<int32_t, 9> LaneTotalHandicaps{};
int16_t SetupTrackLength{303};
int32_t SetupScaleFactor{32};
Flag SetupMetricUnits{};
QString SetupSetupFilePath{};
QString SetupSortFilePath{};
int16_t PendingRaceByTime{};
int16_t PendingFormulaOneFinish{};
Flag LaneColoursChanged{};

namespace {
// The core's defaults run the reset of this state: whoever links these variables
// links this registration with them.
const bool kResetRegistered = (RegisterDefaultsReset(&ResetSetupState), true);
}  // namespace

void ResetHandicapList()
{
    HandicapNames.fill(QString());
    HandicapValues.fill(0);
    HandicapCount = 0;
    HandicapListCount = 0;
    HandicapCheckFailed = kFalse;
    HandicapFilePath.clear();
    HandicapsWithoutTime.clear();
    HandicapsWithoutTimeFromBest = kFalse;
    // AppFolder already ends in "/", so the name is appended without a separator.
    NamesImportPath = AppFolder + QStringLiteral("names.csv");
    LaneDriverHandicaps.fill(0);
    LaneTotalHandicaps.fill(0);
}

void ResetSetupState()
{
    (void)kResetRegistered;
    ResetHandicapList();
    SetupTrackLength = 303;
    SetupScaleFactor = 32;
    SetupMetricUnits = kFalse;
    // These are copies taken at the reset; a later change to SetupFilePath or SortFilePath does
    // not reach them.
    SetupSetupFilePath = SetupFilePath;
    SetupSortFilePath = SortFilePath;
    PendingRaceByTime = kFalse;
    PendingFormulaOneFinish = kFalse;
    LaneColoursChanged = kFalse;
}
