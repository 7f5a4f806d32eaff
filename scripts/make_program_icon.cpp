// Draws the program's icon "kestrun.png" (resources/): 256 x 256 with a transparent
// corner, a two-lane track seen from above on a green board, a chequered
// start/finish line across the near straight and a red and a blue car on their lanes.
// The menu entry names it and every window carries it. Build and run once by hand:
//   g++ -std=c++20 -fPIC scripts/make_program_icon.cpp -o /tmp/make_icon \
//       $(pkg-config --cflags --libs Qt6Gui)
//   QT_QPA_PLATFORM=offscreen /tmp/make_icon resources/kestrun.png
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QTransform>

namespace {

constexpr int kSize = 256;

// The track's outline at a distance from its centre line: a stadium shape.
QPainterPath Stadium(double inset)
{
    QPainterPath path;
    const QRectF r(40 + inset, 64 + inset, 176 - 2 * inset, 128 - 2 * inset);
    const double radius = r.height() / 2;
    path.addRoundedRect(r, radius, radius);
    return path;
}

// A slot car seen from above, its nose pointing right, centred on a point.
void Car(QPainter& p, QPointF centre, QColor colour)
{
    p.save();
    p.translate(centre);
    p.setPen(QPen(QColor(20, 20, 20), 2));
    p.setBrush(colour);
    QPainterPath body;
    body.addRoundedRect(QRectF(-17, -7, 34, 14), 6, 6);
    p.drawPath(body);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(235, 240, 250));
    p.drawRoundedRect(QRectF(-1, -5, 8, 10), 3, 3);  // the windscreen
    p.restore();
}

}  // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("kestrun.png");
    QImage image(kSize, kSize, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, true);

    // The board: a rounded square in green, darker towards the lower right.
    QLinearGradient board(0, 0, kSize, kSize);
    board.setColorAt(0, QColor(46, 139, 87));
    board.setColorAt(1, QColor(24, 92, 56));
    p.setPen(QPen(QColor(14, 60, 36), 4));
    p.setBrush(board);
    p.drawRoundedRect(QRectF(8, 8, kSize - 16, kSize - 16), 40, 40);

    // The track: a grey band with a white border line on either side.
    const QPainterPath outer = Stadium(-28);
    const QPainterPath inner = Stadium(28);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(62, 66, 72));
    p.drawPath(outer.subtracted(inner));
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(245, 245, 245), 4));
    p.drawPath(outer);
    p.drawPath(inner);

    // The two lanes' slots.
    p.setPen(QPen(QColor(18, 18, 18), 3));
    p.drawPath(Stadium(-12));
    p.drawPath(Stadium(12));

    // The start/finish line across the near straight: two rows of squares.
    const double top = 192 - 28;
    const double cell = 56.0 / 6;
    p.setPen(Qt::NoPen);
    for (int row = 0; row < 6; ++row) {
        for (int col = 0; col < 2; ++col) {
            p.setBrush((row + col) % 2 == 0 ? Qt::white : Qt::black);
            p.drawRect(QRectF(116 + col * cell, top + row * cell, cell, cell));
        }
    }

    // A car on each lane, the red one just past the line, the blue one on the far straight.
    Car(p, QPointF(150, 192 + 12), QColor(215, 38, 38));
    p.save();
    p.translate(96, 64 - 12);
    p.rotate(180);
    Car(p, QPointF(0, 0), QColor(40, 90, 220));
    p.restore();

    p.end();
    return image.save(out) ? 0 : 1;
}
