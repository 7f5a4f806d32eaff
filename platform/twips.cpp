/*
 * Turns twips into widget geometry and point sizes into pixel font sizes.
 */
#include "platform/twips.h"

#include <QFont>
#include <QWidget>
#include <cmath>

void PlaceTwips(QWidget* widget, int left, int top, int width, int height)
{
    widget->setGeometry(TwipsToPixels(left), TwipsToPixels(top), TwipsToPixels(width),
                        TwipsToPixels(height));
}

void SetFontPoints(QFont& font, double points)
{
    // 12 pt gives 16 px. The floor of 1 matters because Qt rejects a pixel size of zero or less.
    font.setPixelSize(std::max(1, int(std::nearbyint(points * 96.0 / 72.0))));
}

void SetWidgetFontPoints(QWidget* widget, double points, bool bold)
{
    QFont font = widget->font();
    SetFontPoints(font, points);
    font.setBold(bold);
    widget->setFont(font);
}
