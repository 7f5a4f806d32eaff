/*
 * Measures each letter in the given font, since the widest one differs between fonts, and builds a
 * sample name of the widest capital and small letter, whose pixel width the column width starts
 * from.
 */
#include "platform/name_room.h"

#include "platform/screen.h"
#include "platform/twips.h"

#include <QFont>
#include <QFontMetrics>
#include <QString>
#include <QStyle>
#include <QWidget>

int WidestNamePixels(const QFont& font)
{
    const QFontMetrics metrics(font);
    auto widest = [&metrics](char from, char to) {
        QChar best = QLatin1Char(from);
        for (char c = from; c <= to; ++c)
            if (metrics.horizontalAdvance(QLatin1Char(c)) > metrics.horizontalAdvance(best))
                best = QLatin1Char(c);
        return best;
    };
    return metrics.horizontalAdvance(QString(widest('A', 'Z')) + QString(9, widest('a', 'z')));
}

int WidestNameColumnTwips(const QFont& font)
{
    // A name 80 pixels wide needs 80 + 4 + 1 = 85 pixels before the conversion.
    return PixelsToTwips(WidestNamePixels(font) + 2 * 2 + 1);
}

int ScreenRoomWidth(const QWidget* window)
{
    return ScreenSizePixels().width() - 2 * window->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, window);
}
