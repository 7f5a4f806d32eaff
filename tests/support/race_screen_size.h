// A screen of the given size for the race window's tests, with the screen flags the
// main window sets for its width.
#pragma once

#include "core/shared.h"
#include "platform/screen.h"

#include <QSize>

inline void UseScreen(int width, int height)
{
    SetScreenSizeForTest(QSize(width, height));
    ScreenAtLeast1024 = width >= 1024 ? kTrue : kFalse;
    ScreenAtLeast1152 = width >= 1152 ? kTrue : kFalse;
    ScreenAtLeast1280 = width >= 1280 && width < 1440 ? kTrue : kFalse;
    ScreenAtLeast1440 = width >= 1440 ? kTrue : kFalse;
    FullScreenLayout = ScreenAtLeast1024;
}
