/*
 * Keeps the items and the index of the one in view, and draws a label and a scroll bar from them.
 * Wheel, keys and scroll bar all end in SetTopIndex, which stores the new index and refreshes both
 * children before it emits TopIndexChanged, so a listener finds the list already up to date.
 * AddItem and Clear also change the index, but emit nothing.
 */
#include "platform/one_row_list.h"

#include <QFontMetrics>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QToolTip>
#include <QWheelEvent>

#include <algorithm>

OneRowList::OneRowList(QWidget* parent)
    : QWidget(parent), view_(new QLabel(this)), arrows_(new QScrollBar(Qt::Vertical, this))
{
    setFocusPolicy(Qt::StrongFocus);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    // Presses on the label reach the list itself, whose mousePressEvent reports them.
    view_->setAttribute(Qt::WA_TransparentForMouseEvents);
    view_->setIndent(2);
    arrows_->setRange(0, 0);
    arrows_->setSingleStep(1);
    arrows_->setPageStep(1);
    arrows_->setFocusPolicy(Qt::NoFocus);
    connect(arrows_, &QScrollBar::valueChanged, this, [this](int value) {
        if (value != top_ && !items_.isEmpty())
            SetTopIndex(value);
    });
    Refresh();
}

void OneRowList::AddItem(const QString& text)
{
    items_.append(text);
    if (top_ < 0)
        top_ = 0;
    Refresh();
}

void OneRowList::Clear()
{
    items_.clear();
    top_ = -1;
    Refresh();
}

QString OneRowList::List(int index) const
{
    return index >= 0 && index < items_.size() ? items_.at(index) : QString();
}

void OneRowList::SetTopIndex(int index)
{
    if (items_.isEmpty())
        return;
    // The empty list has returned above because clamp needs an upper bound not below the lower,
    // and here it would be -1. With 4 items, index 9 becomes 3.
    index = std::clamp(index, 0, int(items_.size()) - 1);
    if (index == top_)
        return;
    top_ = index;
    Refresh();
    emit TopIndexChanged(top_);
}

void OneRowList::SetForeColor(const QColor& colour)
{
    foreColor_ = colour;
    Refresh();
}

void OneRowList::wheelEvent(QWheelEvent* event)
{
    // A wheel notch is 120 units: a delta of 240 moves two items towards the start.
    const int steps = event->angleDelta().y() / 120;
    if (steps != 0)
        SetTopIndex(top_ - steps);
    event->accept();
}

void OneRowList::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_PageUp:
        SetTopIndex(top_ - 1);
        break;
    case Qt::Key_Down:
    case Qt::Key_PageDown:
        SetTopIndex(top_ + 1);
        break;
    case Qt::Key_Home:
        SetTopIndex(0);
        break;
    case Qt::Key_End:
        SetTopIndex(int(items_.size()) - 1);
        break;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
}

void OneRowList::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        emit Clicked();
    QWidget::mousePressEvent(event);
}

void OneRowList::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The arrows take at most a third of a narrow list: of 30 pixels they get 10 and the label 20.
    const int arrowWidth = std::min(16, width() / 3);
    view_->setGeometry(0, 0, width() - arrowWidth, height());
    arrows_->setGeometry(width() - arrowWidth, 0, arrowWidth, height());
    Refresh();
}

void OneRowList::Refresh()
{
    {
        // Without the block, setRange or setValue could emit valueChanged and call SetTopIndex
        // from within a refresh. For an empty list the bar stands at 0 while the index is -1.
        const QSignalBlocker block(arrows_);
        arrows_->setRange(0, std::max(0, int(items_.size()) - 1));
        arrows_->setValue(std::max(0, top_));
    }
    QPalette pal = view_->palette();
    pal.setColor(QPalette::WindowText, foreColor_);
    view_->setPalette(pal);
    // The item shortened to the room beside the arrows, the whole item under the pointer.
    const QString item = Text();
    const int room = view_->width() - view_->indent() - 1;
    const QFontMetrics metrics(view_->font());
    const bool cut = metrics.horizontalAdvance(item) > room;
    view_->setText(cut ? metrics.elidedText(item, Qt::ElideRight, room) : item);
    view_->setToolTip(cut ? item : QString());
}

void OneRowList::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        Refresh();
}

bool OneRowList::event(QEvent* event)
{
    // The label lets the mouse through, so the list gets the tooltip event and shows the label's
    // text for it; that text is empty when the item fits.
    if (event->type() == QEvent::ToolTip && !view_->toolTip().isEmpty()) {
        QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), view_->toolTip(), this);
        return true;
    }
    return QWidget::event(event);
}
