/*
 * Holds the record holder's name and empties it alongside the borrowed core variables.
 */
#include "race/screen/race_screen_shared.h"

QString SessionRecordDriver;

void ResetRaceScreenShared()
{
    RecordStamp.clear();
    RowClasses.clear();
    ClassRecordTimes.clear();
    SessionRecordDriver.clear();
    FuelHardwareAvailable = kFalse;
    BigScreenLayoutActive = kFalse;
}
