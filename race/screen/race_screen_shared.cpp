#include "race/screen/race_screen_shared.h"

QString RecordStamp;
std::vector<QString> RowClasses;
std::vector<QString> ClassRecordTimes;
QString SessionRecordDriver;
Flag FuelHardwareAvailable = kFalse;

void ResetRaceScreenShared()
{
    RecordStamp.clear();
    RowClasses.clear();
    ClassRecordTimes.clear();
    SessionRecordDriver.clear();
    FuelHardwareAvailable = kFalse;
    LaneColoursChanged = kFalse;
    BigScreenLayoutActive = kFalse;
}
