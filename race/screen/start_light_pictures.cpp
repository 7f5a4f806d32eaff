/*
 * Draws the gantry afresh on each call, lighting lamps from the left; counts below 0 light none,
 * above 5 all.
 */
#include "race/screen/start_light_pictures.h"

#include <QPainter>

QPixmap StartLightPicture(int litLamps)
{
    constexpr int kWidth = 209;  // 3135 x 1695 twips
    constexpr int kHeight = 113;
    constexpr int kLamps = 5;
    QPixmap picture(kWidth, kHeight);
    picture.fill(QColor(40, 40, 40));
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    // Integer division: 209 / 5 gives 41, so each lamp is 31 across with 5 pixels either side.
    const int pitch = kWidth / kLamps;
    const int diameter = pitch - 10;
    for (int i = 0; i < kLamps; ++i) {
        const bool lit = i < litLamps;
        p.setPen(QPen(Qt::black, 2));
        p.setBrush(lit ? QColor(255, 30, 30) : QColor(90, 20, 20));
        p.drawEllipse(i * pitch + 5, (kHeight - diameter) / 2, diameter, diameter);
    }
    return picture;
}
