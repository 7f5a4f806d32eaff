#include "support/caption_fit.h"

#include "platform/grid.h"
#include "platform/window_support.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QStyleOptionComboBox>
#include <QStyleOptionFrame>
#include <QFontMetrics>
#include <QImage>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionButton>
#include <QWidget>

namespace {
QString Name(const QWidget* w)
{
    const QString name = w->objectName().isEmpty() ? QString("(unnamed)") : w->objectName();
    return QStringLiteral("%1 %2").arg(QString::fromLatin1(w->metaObject()->className()), name);
}

QString RectText(const QRect& r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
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

QStringList GridRowsUnderScrollBar(QWidget* window)
{
    QStringList found;
    for (Grid* grid : window->findChildren<Grid*>()) {
        QScrollBar* bar = grid->horizontalScrollBar();
        if (!grid->isVisibleTo(window) || !bar->isVisibleTo(grid) || grid->Rows() == 0)
            continue;
        const int view = grid->viewport()->height();
        const int withoutBar = view + bar->height();
        auto rowPixels = [grid](int r) { return TwipsToPixels(grid->RowHeight(r)); };
        if (grid->verticalScrollBar()->maximum() == 0) {
            int top = 0;
            for (int r = 0; r < grid->Rows(); ++r) {
                const int bottom = top + rowPixels(r);
                if (bottom > view && bottom <= withoutBar)
                    found << QStringLiteral("%1 row %2 (%3 to %4) lies under its scroll bar (view %5 high)")
                                 .arg(Name(grid))
                                 .arg(r)
                                 .arg(top)
                                 .arg(bottom)
                                 .arg(view);
                top = bottom;
            }
        } else {
            int need = rowPixels(grid->Rows() - 1);
            for (int r = 0; r < grid->FixedRows(); ++r)
                need += rowPixels(r);
            if (need > view)
                found << QStringLiteral("%1 last row needs %2 below the fixed rows, the view above its scroll bar is %3")
                             .arg(Name(grid))
                             .arg(need)
                             .arg(view);
        }
    }
    return found;
}

namespace {
bool IsPicture(const QWidget* w)
{
    const auto* label = qobject_cast<const QLabel*>(w);
    return label && !label->pixmap().isNull();
}

// A label drawn as a box (a frame or its own background) takes its whole rectangle;
// a plain label only its text.
bool IsBoxLabel(const QLabel* label)
{
    return label->frameShape() != QFrame::NoFrame || label->autoFillBackground();
}

// Parents whose children are the window's own controls, not the parts of a
// compound control (a combo box's list, a grid's scroll bars).
bool HoldsControls(const QWidget* parent, const QWidget* window)
{
    if (parent == window)
        return true;
    const QByteArray kind = parent->metaObject()->className();
    return kind == "QGroupBox" || kind == "QFrame" || kind == "QWidget";
}

// The rectangle a control takes among its neighbours, in its parent: a plain label
// its text, a check box or option button its mark and caption.
QRect Footprint(QWidget* w)
{
    if (auto* label = qobject_cast<QLabel*>(w); label && !IsBoxLabel(label) && !IsPicture(label))
        return label->text().isEmpty() ? QRect() : LabelTextRect(label);
    const bool check = qobject_cast<QCheckBox*>(w);
    if (check || qobject_cast<QRadioButton*>(w)) {
        QStyleOptionButton opt;
        opt.initFrom(w);
        opt.text = static_cast<QAbstractButton*>(w)->text();
        const QRect mark = w->style()->subElementRect(
            check ? QStyle::SE_CheckBoxIndicator : QStyle::SE_RadioButtonIndicator, &opt, w);
        const QRect room = w->style()->subElementRect(
            check ? QStyle::SE_CheckBoxContents : QStyle::SE_RadioButtonContents, &opt, w);
        const QFontMetrics fm(w->font());
        QRect words;
        if (!opt.text.isEmpty()) {
            words = QStyle::alignedRect(w->layoutDirection(), Qt::AlignLeft | Qt::AlignVCenter,
                                        fm.size(Qt::TextShowMnemonic, opt.text), room);
            // From the top of the capitals to the foot of the descenders.
            words.setTop(words.top() + fm.ascent() - fm.capHeight());
        }
        return mark.united(words).intersected(w->rect()).translated(w->pos());
    }
    return w->geometry();
}

// The inside of a frame's line (with outer, the rectangle the line's outer edge
// bounds), found from the frame drawn on its own without its controls: the colour
// at its top right corner, beside the caption and above the line, is outside; from
// each edge, the first pixels of another colour are the line, and the line ends
// where the frame's inside colour begins.
QRect FrameInside(QGroupBox* frame, bool outer = false)
{
    QImage image(frame->size(), QImage::Format_RGB32);
    image.fill(qRgb(255, 0, 255));
    frame->render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
    const int w = image.width();
    const int h = image.height();
    if (w < 16 || h < 16)
        return frame->rect();
    const int column = w - 12;  // clear of the caption at the left
    const QRgb outside = image.pixel(column, 0);
    const QRgb inside = image.pixel(w / 2, h - 8);
    auto line = [&](int x, int y, int dx, int dy) {
        // Pixels from the edge to the line's outer edge, or with outer false to the
        // inside; none when no line is drawn.
        const int steps = (dx ? w : h) / 2;
        int k = 0;
        while (k < steps && image.pixel(x + k * dx, y + k * dy) == outside)
            ++k;
        if (k >= steps)
            return 0;
        while (!outer && k < steps && image.pixel(x + k * dx, y + k * dy) != inside)
            ++k;
        return k;
    };
    const int top = line(column, 0, 0, 1);
    const int bottom = line(column, h - 1, 0, -1);
    const int row = (top + h - bottom) / 2;
    const int left = line(0, row, 1, 0);
    const int right = line(w - 1, row, -1, 0);
    return QRect(QPoint(left, top), QPoint(w - 1 - right, h - 1 - bottom));
}

void CheckFramedChildren(QGroupBox* frame, const QWidget* window, QStringList& found)
{
    const QRect inside = FrameInside(frame);
    const QRect line = FrameInside(frame, true);
    for (QWidget* w : frame->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (!w->isVisibleTo(window) || w->objectName().startsWith("qt_"))
            continue;
        if (auto* label = qobject_cast<QLabel*>(w); label && IsPlainLabel(label))
            continue;  // CheckGroupBox looks at a label's text
        const QRect r = Footprint(w);
        // A caption must clear the line; a box's edge may lie on it (the line's soft
        // outer pixel included).
        const bool box = !qobject_cast<QCheckBox*>(w) && !qobject_cast<QRadioButton*>(w);
        const QRect room = box ? line.adjusted(-1, -1, 1, 1) : inside;
        if (!r.isEmpty() && !room.contains(r))
            found << QStringLiteral("%1 at %2 crosses the line of %3 (room %4)")
                         .arg(Name(w), RectText(r), Name(frame), RectText(room));
    }
}

// A control laid over a grid inside one of its columns (a lane's name box over its
// lane's column, a number column over the grid's own, whose frame may lie on the
// grid's) belongs to that column.
bool LiesInOneColumn(QWidget* maybeGrid, const QRect& r)
{
    auto* grid = qobject_cast<Grid*>(maybeGrid);
    if (!grid || !grid->geometry().contains(r))
        return false;
    const QPoint origin = grid->viewport()->mapTo(grid->parentWidget(), QPoint(0, 0));
    const int line = grid->frameWidth();
    for (int c = 0; c < grid->Cols(); ++c) {
        const QRect cell = grid->CellRect(0, c).translated(origin);
        if (!cell.isEmpty() && cell.left() - line <= r.left() && r.right() <= cell.right() + line)
            return true;
    }
    return false;
}

void CheckSiblings(QWidget* parent, const QWidget* window, QStringList& found)
{
    QList<QWidget*> controls;
    for (QWidget* w : parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (w->isVisibleTo(window) && !w->isWindow() && !w->objectName().startsWith("qt_")
            && !IsPicture(w))
            controls << w;
    for (int i = 0; i < controls.size(); ++i) {
        for (int j = i + 1; j < controls.size(); ++j) {
            QWidget* a = controls[i];
            QWidget* b = controls[j];
            auto* la = qobject_cast<QLabel*>(a);
            auto* lb = qobject_cast<QLabel*>(b);
            // A label's text against others is CheckOverlaps' work.
            if ((la && !IsBoxLabel(la)) || (lb && !IsBoxLabel(lb)))
                continue;
            const QRect ra = Footprint(a);
            const QRect rb = Footprint(b);
            if (!ra.intersects(rb))
                continue;
            if (LiesInOneColumn(a, rb) || LiesInOneColumn(b, ra))
                continue;
            // A control laid wholly on a frame beside it is in the frame's care.
            if ((qobject_cast<QGroupBox*>(a) && a->geometry().contains(rb))
                || (qobject_cast<QGroupBox*>(b) && b->geometry().contains(ra)))
                continue;
            found << QStringLiteral("%1 at %2 and %3 at %4 overlap")
                         .arg(Name(a), RectText(ra), Name(b), RectText(rb));
        }
    }
}

// A file's path: its length is the program folder's, and its box shows the path's end,
// the file's own name, when it is longer.
bool IsPath(const QString& text)
{
    return text.contains(QLatin1Char('/'));
}

void CheckTextBoxes(QWidget* w, QStringList& found)
{
    if (auto* combo = qobject_cast<QComboBox*>(w)) {
        if (combo->currentText().isEmpty() || IsPath(combo->currentText()))
            return;
        QStyleOptionComboBox opt;
        opt.initFrom(combo);
        opt.editable = combo->isEditable();
        opt.currentText = combo->currentText();
        opt.frame = combo->hasFrame();
        const QRect room = combo->style()->subControlRect(QStyle::CC_ComboBox, &opt,
                                                          QStyle::SC_ComboBoxEditField, combo);
        const QFontMetrics fm(combo->font());
        const QSize need(fm.horizontalAdvance(combo->currentText()) + 2, fm.height());
        if (!Fits(need, room.size()))
            found << QStringLiteral("%1 shows \"%2\": needs %3, has %4")
                         .arg(Name(combo), combo->currentText(), SizeText(need), SizeText(room.size()));
    } else if (auto* edit = qobject_cast<QLineEdit*>(w)) {
        if (edit->text().isEmpty() || IsPath(edit->text())
            || qobject_cast<QComboBox*>(edit->parentWidget()) || edit->echoMode() != QLineEdit::Normal)
            return;
        QStyleOptionFrame opt;
        opt.initFrom(edit);
        opt.lineWidth =
            edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, edit) : 0;
        QRect room = edit->style()->subElementRect(QStyle::SE_LineEditContents, &opt, edit);
        room = room.marginsRemoved(edit->textMargins());
        constexpr int kMargin = 2;  // the edit's own space either side of its text
        const QFontMetrics fm(edit->font());
        // In height, the ink from the capitals' top to the descenders' foot: a box laid on a
        // grid's row keeps the row's height and centres its text.
        const QSize need(fm.horizontalAdvance(edit->text()) + 2 * kMargin, fm.capHeight() + fm.descent());
        if (!Fits(need, room.size()))
            found << QStringLiteral("%1 shows \"%2\": needs %3, has %4")
                         .arg(Name(edit), edit->text(), SizeText(need), SizeText(room.size()));
    }
}
}  // namespace

QStringList CrowdedControls(QWidget* window)
{
    QStringList found;
    QList<QWidget*> all = window->findChildren<QWidget*>();
    all.prepend(window);
    for (QWidget* w : all) {
        if (w != window && (!w->isVisibleTo(window) || w->window() != window))
            continue;
        if (HoldsControls(w, window))
            CheckSiblings(w, window, found);
        if (auto* frame = qobject_cast<QGroupBox*>(w))
            CheckFramedChildren(frame, window, found);
        CheckTextBoxes(w, found);
    }
    return found;
}

QStringList LabelsOverFrameLine(QGroupBox* frame)
{
    QStringList found;
    const QRect inside = FrameInside(frame);
    for (QLabel* label : frame->findChildren<QLabel*>(Qt::FindDirectChildrenOnly)) {
        const QRect text = LabelTextRect(label);
        if (IsPlainLabel(label) && (text.top() < inside.top() || text.bottom() > inside.bottom()))
            found << QStringLiteral("%1 \"%2\" at %3 lies over the line of %4 (inside %5)")
                         .arg(Name(label), label->text(), RectText(text), Name(frame), RectText(inside));
    }
    return found;
}

QStringList GridCellsCutBelowOrAbove(QWidget* window)
{
    QStringList found;
    for (Grid* grid : window->findChildren<Grid*>()) {
        if (!grid->isVisibleTo(window))
            continue;
        for (int r = 0; r < grid->Rows(); ++r) {
            for (int c = 0; c < grid->Cols(); ++c) {
                const QRect cell = grid->CellRect(r, c);
                const QString text = grid->TextMatrix(r, c).trimmed();
                if (cell.isEmpty() || text.isEmpty())
                    continue;
                // The grid centres the text in the cell above its line and clips it
                // there: the letters' ink, descenders included, must lie inside.
                const QFontMetrics metrics(grid->CellFont(r, c));
                const QRect ink = metrics.tightBoundingRect(text);
                const int baseline = cell.top() + (cell.height() - 1 - metrics.height()) / 2 + metrics.ascent();
                if (baseline + ink.top() < cell.top() || baseline + ink.bottom() > cell.bottom() - 1)
                    found << QStringLiteral("%1 cell %2,%3 \"%4\" needs height %5, has %6")
                                 .arg(Name(grid))
                                 .arg(r)
                                 .arg(c)
                                 .arg(text)
                                 .arg(metrics.height())
                                 .arg(cell.height());
            }
        }
    }
    return found;
}

// The labels of every frame of the window whose text starts above the inside of its line.
QStringList LabelsOverFrameLines(QWidget* window)
{
    QStringList found;
    for (QGroupBox* frame : window->findChildren<QGroupBox*>())
        if (frame->isVisibleTo(window))
            found += LabelsOverFrameLine(frame);
    return found;
}

// The window with its title bar and frame off the screen, and controls that stick out
// of their window or of the frame that holds them.
QStringList OffTheScreen(QWidget* window, QSize screen)
{
    QStringList found;
    const int frame = window->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, window);
    const int title = window->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, window);
    const QRect outer(window->x(), window->y(), window->width() + 2 * frame,
                      window->height() + title + 2 * frame);
    if (!QRect(QPoint(0, 0), screen).contains(outer))
        found << QStringLiteral("the window with its frame at %1 is off the screen").arg(RectText(outer));
    for (QWidget* w : window->findChildren<QWidget*>()) {
        QWidget* parent = w->parentWidget();
        if (!w->isVisibleTo(window) || (parent != window && !qobject_cast<QGroupBox*>(parent)))
            continue;
        if (!parent->rect().contains(w->geometry()))
            found << QStringLiteral("%1 at %2 sticks out of %3 (%4)")
                         .arg(Name(w), RectText(w->geometry()), Name(parent), RectText(parent->rect()));
    }
    return found;
}
