#include "setup/race_links.h"

#include "race/screen/race_screen_shared.h"
#include "setup/handicap_list.h"
#include "sorts/sort_windows.h"

void OpenAutoSort(QWidget* parent)
{
    // Only the window's own sort clears the failure: its Exit and the close box keep it.
    HandicapCheckFailed = kTrue;
    auto_sort window(parent);
    window.exec();
}

Flag RaceFuelHardwareAvailable()
{
    return FuelHardwareAvailable;
}
