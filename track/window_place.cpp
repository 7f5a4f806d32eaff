/*
 * Centres track windows through a platform helper and builds their shared font.
 */
#include "track/window_place.h"

#include "platform/screen.h"
#include "platform/twips.h"
#include "platform/window_support.h"

#include <QFont>
#include <QWidget>

void CentreOnScreen(QWidget* window)
{
    CentreWithFrame(window);
}

void SetTrackWindowFont(QWidget* window, double points)
{
    QFont font(QString::fromLatin1(kTrackWindowFace));
    SetFontPoints(font, points);
    // The window copies the font, so its size must be set first.
    window->setFont(font);
}
