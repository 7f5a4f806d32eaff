#include "platform/picture_panel.h"

#include "platform/twips.h"

#include <QFontMetrics>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <algorithm>
#include <deque>

namespace {
// Rectangles drawn into a panel's picture that have not been handed to the window
// system yet (only while the updates are queued).
struct QueuedUpdate {
    QPointer<QWidget> overlay;
    QRect rect;
};
bool g_queueUpdates = false;
std::deque<QueuedUpdate> g_queued;

void MarkForPaint(QWidget* overlay, const QRect& rect)
{
    if (!g_queueUpdates) {
        overlay->update(rect);
        return;
    }
    // A field drawn again before it reached the screen goes once.
    for (const QueuedUpdate& q : g_queued)
        if (q.overlay == overlay && q.rect.contains(rect))
            return;
    g_queued.push_back({overlay, rect});
}
}  // namespace

void QueuePanelUpdates(bool queue)
{
    g_queueUpdates = queue;
    if (!queue)
        while (ReleaseOnePanelUpdate()) {
        }
}

bool ReleaseOnePanelUpdate()
{
    while (!g_queued.empty()) {
        const QueuedUpdate q = g_queued.front();
        g_queued.pop_front();
        if (q.overlay) {
            q.overlay->update(q.rect);
            return true;
        }
    }
    return false;
}

bool PanelUpdatesQueued()
{
    return !g_queued.empty();
}

class PicturePanel::Overlay : public QWidget {
public:
    explicit Overlay(PicturePanel* panel) : QWidget(panel), panel_(panel)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setAttribute(Qt::WA_TranslucentBackground);
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        // The image is at the screen's pixels: drawn unscaled, pixel for pixel.
        QPainter p(this);
        p.setClipRect(event->rect());
        p.drawImage(QPoint(0, 0), panel_->image_);
    }

private:
    PicturePanel* panel_;
};

PicturePanel::PicturePanel(QWidget* parent) : QWidget(parent), overlay_(new Overlay(this))
{
    image_ = QImage(1, 1, QImage::Format_ARGB32_Premultiplied);
    image_.fill(Qt::transparent);
}

void PicturePanel::SetBackColor(const QColor& colour)
{
    back_ = colour;
    update();
}

void PicturePanel::SetFontSizePoints(double points)
{
    QFont f = font();
    SetFontPoints(f, points);
    setFont(f);
}

void PicturePanel::SetFontBold(bool bold)
{
    QFont f = font();
    f.setBold(bold);
    setFont(f);
}

void PicturePanel::KeepOverlayOnTop()
{
    const QObjectList& kids = children();
    if (!kids.isEmpty() && kids.last() != overlay_)
        overlay_->raise();
}

QRect PicturePanel::DrawText(int x, int y, const QString& text, const QSize& field)
{
    const QFont f = font();
    const QFontMetrics fm(f);
    // Blanks at a text's end only cover: within a field they reach no further than it.
    qsizetype shown = text.size();
    if (field.width() >= 0)
        while (shown > 0 && text[shown - 1] == u' ')
            --shown;
    const QRect rect(x, y, std::max(field.width(), int(fm.horizontalAdvance(text.left(shown)))),
                     std::max(field.height(), fm.height()));
    if (recorder_)
        recorder_(PanelText{text, x, y, field, f, fore_, back_});
    if (rect.width() <= 0)
        return QRect();
    FitImage();
    {
        QPainter p(&image_);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.fillRect(rect, back_);
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        p.setFont(f);
        p.setPen(fore_);
        p.drawText(QPoint(x, y + fm.ascent()), text);
    }
    KeepOverlayOnTop();
    // Marked for a later paint: the event pump brings it to the screen. A repaint here
    // would paint the controls below and wait for the window system (under an X
    // server, a round trip) while no sensor is read.
    MarkForPaint(overlay_, rect);
    return rect;
}

void PreparePanelGlyphs(const QFont& font, const QString& characters)
{
    if (characters.isEmpty())
        return;
    const QFontMetrics fm(font);
    QImage scratch(std::max(1, fm.horizontalAdvance(characters)), std::max(1, fm.height()),
                   QImage::Format_ARGB32_Premultiplied);
    scratch.fill(Qt::transparent);
    QPainter p(&scratch);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.fillRect(scratch.rect(), Qt::white);
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    p.setFont(font);
    p.setPen(Qt::black);
    p.drawText(QPoint(0, fm.ascent()), characters);
}

void PicturePanel::Forget(const QRect& rect)
{
    const QRect r = rect.intersected(QRect(QPoint(0, 0), image_.deviceIndependentSize().toSize()));
    if (r.isEmpty())
        return;
    QPainter p(&image_);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.fillRect(r, Qt::transparent);
    p.end();
    overlay_->update(r);
}

void PicturePanel::ForgetAll()
{
    image_.fill(Qt::transparent);
    overlay_->update();
}

void PicturePanel::SetTextRecorder(std::function<void(const PanelText&)> recorder)
{
    recorder_ = std::move(recorder);
}

void PicturePanel::FitImage()
{
    // A panel not shown yet gets no resize event: its size is taken from the geometry.
    // The image holds the screen's pixels (on a scaled desktop more than the panel's
    // own), so drawn texts show as sharp as the controls' texts.
    const qreal ratio = devicePixelRatioF();
    const QSize s = (QSizeF(size().expandedTo(QSize(1, 1))) * ratio).toSize();
    if (s.width() > image_.width() || s.height() > image_.height() || ratio != image_.devicePixelRatio()) {
        QImage grown(s.expandedTo(image_.size()), QImage::Format_ARGB32_Premultiplied);
        grown.setDevicePixelRatio(ratio);
        grown.fill(Qt::transparent);
        QPainter p(&grown);
        p.drawImage(QPoint(0, 0), image_);
        p.end();
        image_ = grown;
    }
    if (overlay_->geometry() != rect())
        overlay_->setGeometry(rect());
}

void PicturePanel::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    FitImage();
    KeepOverlayOnTop();
}

void PicturePanel::paintEvent(QPaintEvent* event)
{
    QPainter p(this);
    p.fillRect(event->rect(), back_);
}
