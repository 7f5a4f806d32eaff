#include "track/window_place.h"

#include "platform/screen.h"
#include "platform/twips.h"

#include <QFont>
#include <QWidget>

void CentreOnScreen(QWidget* window)
{
    const QSize screen = ScreenSizePixels();
    window->move((screen.width() - window->width()) / 2,
                 (screen.height() - window->height()) / 2);
}

void SetTrackWindowFont(QWidget* window, double points)
{
    QFont font(QString::fromLatin1(kTrackWindowFace));
    SetFontPoints(font, points);
    window->setFont(font);
}
