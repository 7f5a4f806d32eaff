/*
 * Stores each control's exact twips in a dynamic property beside its pixel geometry. A move or
 * resize reads that rectangle, changes one half and writes it back, so repeated steps add no
 * rounding loss.
 */
#include "platform/twips_rect.h"

#include "platform/twips.h"

#include <QRect>
#include <QVariant>
#include <QWidget>

namespace {
constexpr const char* kProperty = "twipsRect";
}

void SetTwipsRect(QWidget* widget, const TwipsRect& rect)
{
    widget->setProperty(kProperty, QRect(rect.left, rect.top, rect.width, rect.height));
    PlaceTwips(widget, rect.left, rect.top, rect.width, rect.height);
}

TwipsRect GetTwipsRect(const QWidget* widget)
{
    const QVariant v = widget->property(kProperty);
    // With no stored rectangle the pixel geometry is scaled up, so a first move stores a width and
    // height in multiples of 15.
    if (v.isValid()) {
        const QRect r = v.toRect();
        return {r.x(), r.y(), r.width(), r.height()};
    }
    const QRect g = widget->geometry();
    return {PixelsToTwips(g.x()), PixelsToTwips(g.y()), PixelsToTwips(g.width()),
            PixelsToTwips(g.height())};
}

void MoveTwips(QWidget* widget, int left, int top)
{
    TwipsRect r = GetTwipsRect(widget);
    r.left = left;
    r.top = top;
    SetTwipsRect(widget, r);
}

void ResizeTwips(QWidget* widget, int width, int height)
{
    TwipsRect r = GetTwipsRect(widget);
    r.width = width;
    r.height = height;
    SetTwipsRect(widget, r);
}
