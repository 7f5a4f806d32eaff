#include "support/caption_fit.h"

#include "platform/grid.h"
#include "platform/window_support.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QWidget>

namespace {
QString Name(const QWidget* w)
{
    const QString name = w->objectName().isEmpty() ? QString("(unnamed)") : w->objectName();
    return QStringLiteral("%1 %2").arg(QString::fromLatin1(w->metaObject()->className()), name);
}

QString SizeText(QSize s)
{
    return QStringLiteral("%1x%2").arg(s.width()).arg(s.height());
}

bool Fits(QSize need, QSize room)
{
    return need.width() <= room.width() && need.height() <= room.height();
}

// The rectangle a plain label's text takes, in the label's parent.
QRect LabelTextRect(const QLabel* label)
{
    const QSize need = QFontMetrics(label->font()).size(0, label->text());
    const QRect room = label->contentsRect();
    const QRect text = QStyle::alignedRect(label->layoutDirection(), label->alignment(), need, room);
    return text.intersected(room).translated(label->pos());
}

bool IsPlainLabel(const QLabel* label)
{
    return label->isVisibleTo(label->window()) && !label->text().isEmpty()
           && label->textFormat() != Qt::RichText && !label->wordWrap();
}

void CheckLabel(const QLabel* label, QStringList& found)
{
    const QSize need = QFontMetrics(label->font()).size(0, label->text());
    if (!Fits(need, label->contentsRect().size()))
        found << QStringLiteral("%1 \"%2\" needs %3, has %4")
                     .arg(Name(label), label->text(), SizeText(need),
                          SizeText(label->contentsRect().size()));
}

void CheckPushButton(QPushButton* button, const CaptionFitOptions& options, QStringList& found)
{
    QStyleOptionButton opt;
    opt.initFrom(button);
    opt.text = button->text();
    opt.icon = button->icon();
    opt.iconSize = button->iconSize();
    const QRect room = button->style()->subElementRect(QStyle::SE_PushButtonContents, &opt, button);
    QList<QFont> fonts{button->font()};
    if (options.boldButtons && !button->property("noHoverBold").toBool())
        fonts << HoverBoldFont(button);
    for (const QFont& font : fonts) {
        const QSize need = QFontMetrics(font).size(Qt::TextShowMnemonic, button->text());
        if (!Fits(need, room.size()))
            found << QStringLiteral("%1 \"%2\"%3 needs %4, has %5")
                         .arg(Name(button), button->text(), font.bold() ? " (bold)" : "",
                              SizeText(need), SizeText(room.size()));
    }
}

void CheckByHint(QAbstractButton* button, QStringList& found)
{
    const QSize need = button->sizeHint();
    if (need.width() > button->width() || QFontMetrics(button->font()).height() > button->height())
        found << QStringLiteral("%1 \"%2\" needs %3, has %4")
                     .arg(Name(button), button->text(), SizeText(need), SizeText(button->size()));
}

// The frame's caption as the style draws it on the top border.
QRect TitleRect(const QGroupBox* frame)
{
    QStyleOptionGroupBox opt;
    opt.initFrom(frame);
    opt.text = frame->title();
    opt.lineWidth = 1;
    opt.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
    opt.textAlignment = frame->alignment();
    return frame->style()->subControlRect(QStyle::CC_GroupBox, &opt, QStyle::SC_GroupBoxLabel, frame);
}

void CheckGroupBox(const QGroupBox* frame, QStringList& found)
{
    if (frame->title().isEmpty())
        return;
    // No label's text lies under the caption.
    const int titleBottom = TitleRect(frame).bottom();
    for (QLabel* label : frame->findChildren<QLabel*>(Qt::FindDirectChildrenOnly))
        if (IsPlainLabel(label) && LabelTextRect(label).top() < titleBottom)
            found << QStringLiteral("%1 \"%2\" lies under the caption of %3 (text top %4, caption bottom %5)")
                         .arg(Name(label), label->text(), Name(frame))
                         .arg(LabelTextRect(label).top())
                         .arg(titleBottom);
    // The caption sits on the top border, indented from the left edge.
    const int need = QFontMetrics(frame->font()).size(Qt::TextShowMnemonic, frame->title()).width() + 16;
    if (need > frame->width())
        found << QStringLiteral("%1 \"%2\" needs width %3, has %4")
                     .arg(Name(frame), frame->title())
                     .arg(need)
                     .arg(frame->width());
}

// A label's text that runs into a control beside it (pictures and frames excepted:
// a frame may lie over a picture, and a frame holds its own labels).
void CheckOverlaps(QWidget* parent, QStringList& found)
{
    const QList<QWidget*> children = parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (QWidget* w : children) {
        auto* label = qobject_cast<QLabel*>(w);
        if (!label || !IsPlainLabel(label))
            continue;
        const QRect text = LabelTextRect(label);
        for (QWidget* other : children) {
            // Two labels are compared once.
            if (qobject_cast<QLabel*>(other) && children.indexOf(other) <= children.indexOf(w))
                continue;
            if ( !other->isVisibleTo(parent->window()) || qobject_cast<QGroupBox*>(other))
                continue;
            QRect otherRect = other->geometry();
            if (auto* otherLabel = qobject_cast<QLabel*>(other)) {
                if (!IsPlainLabel(otherLabel))
                    continue;
                otherRect = LabelTextRect(otherLabel);
            }
            if (text.intersects(otherRect))
                found << QStringLiteral("%1 \"%2\" runs into %3").arg(Name(label), label->text(), Name(other));
        }
    }
}
}  // namespace

QStringList ClippedCaptions(QWidget* window, CaptionFitOptions options)
{
    QStringList found;
    QList<QWidget*> all = window->findChildren<QWidget*>();
    all.prepend(window);
    for (QWidget* w : all) {
        if (w != window && !w->isVisibleTo(window))
            continue;
        if (auto* label = qobject_cast<QLabel*>(w)) {
            if (IsPlainLabel(label))
                CheckLabel(label, found);
        } else if (auto* button = qobject_cast<QPushButton*>(w)) {
            CheckPushButton(button, options, found);
        } else if (qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w)) {
            CheckByHint(static_cast<QAbstractButton*>(w), found);
        } else if (auto* frame = qobject_cast<QGroupBox*>(w)) {
            CheckGroupBox(frame, found);
        }
        CheckOverlaps(w, found);
    }
    return found;
}

QStringList ClippedGridCells(QWidget* window, bool bodyRows)
{
    constexpr int kPadding = 2;  // the grid's pixels between a cell's edge and its text
    QStringList found;
    for (Grid* grid : window->findChildren<Grid*>()) {
        if (!grid->isVisibleTo(window))
            continue;
        const QRect view = grid->viewport()->rect();
        for (int r = 0; r < grid->Rows(); ++r) {
            if (r >= grid->FixedRows() && !bodyRows)
                break;
            for (int c = 0; c < grid->Cols(); ++c) {
                const QRect cell = grid->CellRect(r, c);
                if (cell.isEmpty() || !view.intersects(cell))
                    continue;
                QString text = grid->TextMatrix(r, c);
                const Qt::Alignment align = grid->CellAlignment(r, c);
                if (align & Qt::AlignLeft)
                    while (text.endsWith(QLatin1Char(' ')))
                        text.chop(1);
                else if (align & Qt::AlignRight)
                    while (text.startsWith(QLatin1Char(' ')))
                        text.remove(0, 1);
                if (text.trimmed().isEmpty())
                    continue;
                const int need = QFontMetrics(grid->CellFont(r, c)).horizontalAdvance(text) + 2 * kPadding + 1;
                if (need > cell.width())
                    found << QStringLiteral("%1 cell %2,%3 \"%4\" needs width %5, has %6")
                                 .arg(Name(grid))
                                 .arg(r)
                                 .arg(c)
                                 .arg(grid->TextMatrix(r, c))
                                 .arg(need)
                                 .arg(cell.width());
            }
        }
    }
    return found;
}
