#include "setup/race_links.h"

#include "setup/handicap_list.h"

void OpenAutoSort(QWidget* /*parent*/)
{
    // The automatic handicap sort window plugs in here: auto_sort(parent).exec();
    HandicapCheckFailed = kTrue;
}

Flag RaceFuelHardwareAvailable()
{
    return VoltageSensingAvailable ? kTrue : kFalse;
}
