// Draws the certificate background "pictcert.png" (resources/): a 529 x 351 picture in
// one bit per pixel with an ornamental border, "Lapvane" over "Achievement Award", an
// emblem at the lower left and a rosette at the lower right; the lower middle stays
// free for the certificate's text lines. Build and run once by hand:
//   g++ -std=c++20 -fPIC scripts/make_certificate_picture.cpp -o /tmp/make_pictcert \
//       $(pkg-config --cflags --libs Qt6Gui)
//   QT_QPA_PLATFORM=offscreen /tmp/make_pictcert resources/pictcert.png
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>

namespace {

void Star(QPainter& p, QPointF centre, double outer, double inner, int points)
{
    QPainterPath path;
    for (int i = 0; i < 2 * points; ++i) {
        const double r = i % 2 == 0 ? outer : inner;
        const double a = -M_PI / 2 + i * M_PI / points;
        const QPointF pt(centre.x() + r * std::cos(a), centre.y() + r * std::sin(a));
        if (i == 0)
            path.moveTo(pt);
        else
            path.lineTo(pt);
    }
    path.closeSubpath();
    p.drawPath(path);
}

}  // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("pictcert.png");
    QImage image(529, 351, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QPen(Qt::black, 3));
    p.drawRect(6, 6, 516, 338);
    p.setPen(QPen(Qt::black, 1));
    p.drawRect(13, 13, 502, 324);
    // Corner ornaments and a dotted band between the two frames.
    for (int x = 20; x < 510; x += 8) {
        p.drawPoint(x, 9);
        p.drawPoint(x, 341);
    }
    for (int y = 20; y < 332; y += 8) {
        p.drawPoint(9, y);
        p.drawPoint(519, y);
    }
    for (QPointF c : {QPointF(22, 22), QPointF(506, 22), QPointF(22, 328), QPointF(506, 328)}) {
        p.setBrush(Qt::black);
        Star(p, c, 8, 3, 4);
        p.setBrush(Qt::NoBrush);
    }
    // Heading.
    QFont title(QStringLiteral("Liberation Serif"));
    title.setPixelSize(44);
    title.setBold(true);
    title.setItalic(true);
    p.setFont(title);
    p.drawText(QRect(0, 28, 529, 56), Qt::AlignHCenter | Qt::AlignVCenter, QStringLiteral("Lapvane"));
    QFont award(QStringLiteral("Liberation Serif"));
    award.setPixelSize(30);
    award.setBold(true);
    p.setFont(award);
    p.drawText(QRect(0, 84, 529, 40), Qt::AlignHCenter | Qt::AlignVCenter,
               QStringLiteral("Achievement Award"));
    p.drawLine(150, 128, 379, 128);
    p.drawLine(170, 131, 359, 131);
    // Emblem at the lower left: a shield with a "1".
    QPainterPath shield;
    shield.moveTo(40, 236);
    shield.lineTo(100, 236);
    shield.lineTo(100, 276);
    shield.quadTo(100, 304, 70, 318);
    shield.quadTo(40, 304, 40, 276);
    shield.closeSubpath();
    p.setPen(QPen(Qt::black, 2));
    p.drawPath(shield);
    QFont one(QStringLiteral("Liberation Serif"));
    one.setPixelSize(40);
    one.setBold(true);
    p.setFont(one);
    p.drawText(QRect(40, 240, 60, 60), Qt::AlignCenter, QStringLiteral("1"));
    // Rosette at the lower right: petals round a ring, two ribbons below.
    const QPointF centre(460, 262);
    for (int i = 0; i < 12; ++i) {
        const double a = i * M_PI / 6;
        p.drawEllipse(QPointF(centre.x() + 24 * std::cos(a), centre.y() + 24 * std::sin(a)), 9, 9);
    }
    p.setBrush(Qt::white);
    p.drawEllipse(centre, 22, 22);
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(centre, 15, 15);
    Star(p, centre, 11, 5, 5);
    p.drawLine(446, 292, 434, 328);
    p.drawLine(434, 328, 446, 320);
    p.drawLine(474, 292, 486, 328);
    p.drawLine(486, 328, 474, 320);
    p.end();
    const QImage mono = image.convertToFormat(QImage::Format_Mono, Qt::MonoOnly | Qt::ThresholdDither);
    QImage stored = mono;
    stored.setDotsPerMeterX(2835);  // 72 dots per inch
    stored.setDotsPerMeterY(2835);
    return stored.save(out, "PNG") ? 0 : 1;
}
