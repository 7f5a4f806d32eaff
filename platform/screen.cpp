/*
 * Reports the screen's size from the test override if one is set, else Qt's primary screen, else
 * 800 by 600.
 */
#include "platform/screen.h"

#include "platform/twips.h"

#include <QGuiApplication>
#include <QScreen>

namespace {
// A default QSize is -1 by -1, hence invalid: no override.
QSize g_override;
}

QSize ScreenSizePixels()
{
    if (g_override.isValid())
        return g_override;
    if (QScreen* screen = QGuiApplication::primaryScreen())
        return screen->size();
    return QSize(800, 600);
}

QRect AvailableScreenPixels()
{
    if (g_override.isValid())
        return QRect(QPoint(0, 0), g_override);
    if (QScreen* screen = QGuiApplication::primaryScreen())
        return screen->availableGeometry();
    return QRect(0, 0, 800, 600);
}

QSize ScreenSizeTwips()
{
    const QSize px = ScreenSizePixels();
    return QSize(PixelsToTwips(px.width()), PixelsToTwips(px.height()));
}

void SetScreenSizeForTest(QSize pixels)
{
    // Passing QSize() ends the override; 0 by 0 counts as valid.
    g_override = pixels;
}
