#include "track/window_place.h"

#include "platform/screen.h"

#include <QWidget>

void CentreOnScreen(QWidget* window)
{
    const QSize screen = ScreenSizePixels();
    window->move((screen.width() - window->width()) / 2,
                 (screen.height() - window->height()) / 2);
}
