#include "app/help_icon.h"

#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace {

// Paints the sign on demand, so each screen scale gets it drawn sharp at its own
// pixel size rather than a small picture stretched.
class QuestionMarkEngine : public QIconEngine {
public:
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override
    {
        QFont font(QStringLiteral("Sans Serif"));
        font.setBold(true);
        font.setPixelSize(std::max(1, rect.height()));
        QPainterPath path;
        path.addText(0, 0, font, QStringLiteral("?"));
        const QRectF ink = path.boundingRect();
        if (ink.isEmpty())
            return;
        // The mark fills the height with a little room, centred across.
        const qreal scale = rect.height() * 0.9 / ink.height();
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->translate(rect.center().x() + 0.5 - ink.center().x() * scale,
                           rect.center().y() + 0.5 - ink.center().y() * scale);
        painter->scale(scale, scale);
        painter->fillPath(path, mode == QIcon::Disabled ? QColor(Qt::gray) : QColor(0, 0, 160));
        painter->restore();
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        QPixmap pixmap(size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        paint(&painter, QRect(QPoint(0, 0), size), mode, state);
        return pixmap;
    }

    QIconEngine* clone() const override { return new QuestionMarkEngine; }
};

}  // namespace

QIcon QuestionMarkIcon()
{
    return QIcon(new QuestionMarkEngine);
}
