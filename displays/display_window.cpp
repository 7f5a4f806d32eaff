/*
 * Builds the common pieces of the result dialogs and fits their setting values into the room there
 * is. The window is set up first, because the settings frame copies its font. A value goes through
 * ShowSettingValue, which widens its label along the line and leaves the choice between whole and
 * shortened text to ShowWholeOrElided; WidenFrameForValue then takes room from outside the frame
 * if the text is still short of it. Sizes handed in are twips, while the fitting of labels is done
 * in pixels. Nothing is kept here between calls.
 */
#include "displays/display_window.h"

#include "displays/display_common.h"
#include "platform/window_support.h"
#include "platform/controls.h"
#include "platform/grid.h"
#include "platform/popup_menu.h"
#include "platform/screen.h"
#include "platform/twips.h"

#include <QDialog>
#include <QGroupBox>
#include <QFontMetrics>
#include <QLabel>
#include <algorithm>

void SetUpDisplayWindow(QDialog* window, const char* name, const QString& caption, int width, int height)
{
    window->setObjectName(name);
    window->setWindowTitle(caption);
    // CustomizeWindowHint drops the default title bar buttons, so only those named here appear.
    // Changing the flags hides a window already shown, so this belongs before the first show.
    window->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    QFont f(QStringLiteral("Times New Roman"));
    SetFontPoints(f, 12);
    window->setFont(f);
    window->setFixedSize(TwipsToPixels(width), TwipsToPixels(height));
}

Grid* MakeDisplayGrid(QWidget* window, int left, int top, int width, int height)
{
    auto* grid = new Grid(window);
    grid->setObjectName("disp_box");
    SetGridBorder(grid);
    grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);  // the columns fit
    PlaceTwips(grid, left, top, width, height);
    return grid;
}

QGroupBox* MakeSettingsFrame(QWidget* window, int left, int top, int width, int height)
{
    auto* frame = new QGroupBox(QStringLiteral("Input Sort Settings"), window);
    frame->setObjectName("Frame1");
    // The family comes from the window's font and only the size changes, so SetUpDisplayWindow has
    // to run before this.
    QFont f = window->font();
    SetFontPoints(f, 9.75);
    frame->setFont(f);
    PlaceTwips(frame, left, top, width, height);
    return frame;
}

QLabel* AddSettingPair(QGroupBox* frame, int captionX, int y, const QString& caption, int valueX,
                       int valueWidth, const char* valueName, const QString& text, QLabel** captionLabel)
{
    QLabel* c = MakeNamedLabel(frame, "", caption, captionX, y, valueX - captionX, 240);
    if (captionLabel)
        *captionLabel = c;
    QLabel* value = MakeNamedLabel(frame, valueName, text, valueX, y, valueWidth, 240);
    // A caption longer than its place ("Last Heats   =") moves its value right, keeping
    // the value's right edge, so the value keeps the gap after "=" the other lines have.
    const QFontMetrics metrics(c->font());
    const int captionEnd = c->x() + metrics.horizontalAdvance(caption.trimmed());
    // The value must start two blanks after the caption's end. With a caption ending at 100,
    // blanks 4 pixels wide and the value at 104, the shift is 100 + 8 - 104 = 4; a value already
    // far enough right gives 0 or less and stays put.
    const int shift = captionEnd + 2 * metrics.horizontalAdvance(QLatin1Char(' ')) - value->x();
    if (shift > 0) {
        c->resize(c->width() + shift, c->height());
        value->setGeometry(value->x() + shift, value->y(), std::max(1, value->width() - shift), value->height());
    }
    return value;
}

void ShowSettingValue(QLabel* label, const QString& text)
{
    constexpr int kGap = 4;  // pixels kept before the next control and the frame's line
    const QFontMetrics metrics(label->font());
    const int need = metrics.size(Qt::TextSingleLine, text).width() + 2;
    QWidget* parent = label->parentWidget();
    // The limit starts at the parent's inner right edge, 2 pixels less for a group box's line, and
    // each control to the right that overlaps the label's line pulls it in. In a group box 200
    // wide it is 194; a neighbour at 150 makes it 146, so a label at 100 gets at most 46 pixels.
    // isHidden, unlike isVisible, lets controls count before their window is shown.
    int right = parent->width() - kGap - (qobject_cast<QGroupBox*>(parent) ? 2 : 0);
    const QRect here = label->geometry();
    for (QWidget* other : parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (other != label && !other->isHidden() && other->x() > here.x() && other->y() < here.bottom()
            && other->geometry().bottom() > here.y())
            right = std::min(right, other->x() - kGap);
    // The label only ever grows, even if a neighbour stands closer than the gap. The resize comes
    // before the text is set, since ShowWholeOrElided measures the label's present width.
    label->resize(std::max(label->width(), std::min(need, right - here.x())), label->height());
    ShowWholeOrElided(label, text);
}

// Expects the value to have been shown already: when the label has room for the text, or there is
// no window round the frame, it returns without setting anything.
void WidenFrameForValue(QLabel* label, const QString& text, const std::vector<QWidget*>& alongside)
{
    constexpr int kGap = 8;  // pixels kept between the frame and the controls at its left
    QWidget* frame = label->parentWidget();
    QWidget* window = frame ? frame->parentWidget() : nullptr;
    if (!window)
        return;
    std::vector<QWidget*> column = alongside;
    column.push_back(frame);
    // The label may reach past the frame's inside: a second widening gives what the
    // first left it short.
    for (int round = 0; round < 2; ++round) {
        // Measures the full text passed in, not the label's own, which may already be cut; the 2
        // pixels match the margin ShowWholeOrElided keeps.
        const int lack = QFontMetrics(label->font()).horizontalAdvance(text) + 2 - label->contentsRect().width();
        if (lack <= 0)
            return;
        int left = frame->x();
        int reached = 0;
        for (QWidget* c : column) {
            left = std::min(left, c->x());
            // Finds the right edge of the nearest obstacle: a control outside the column that
            // starts left of a member and shares some of its height. Without one, reached stays 0,
            // the window's own left edge.
            for (QWidget* w : window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
                if (!w->isHidden() && std::find(column.begin(), column.end(), w) == column.end()
                    && w->x() < c->x() && w->y() <= c->geometry().bottom() && w->geometry().bottom() >= c->y())
                    reached = std::max(reached, w->geometry().right() + 1);
        }
        // With the column's leftmost edge at 300 and an obstacle ending at 270, at most 300 - 270
        // - 8 = 22 pixels are taken, even if the text lacks more.
        const int grow = std::min(lack, left - reached - kGap);
        if (grow <= 0)
            return;
        // Moving left by the same amount as the width grows keeps every right edge in place, and
        // the column's members stay aligned.
        for (QWidget* c : column)
            c->setGeometry(c->x() - grow, c->y(), c->width() + grow, c->height());
        ShowSettingValue(label, text);
    }
}

void ShowWholeOrElided(QLabel* label, const QString& text)
{
    const QFontMetrics metrics(label->font());
    const int room = label->contentsRect().width() - 2;
    if (metrics.horizontalAdvance(text) <= room) {
        label->setText(text);
        // Clears the tooltip an earlier, longer value may have left.
        label->setToolTip(QString());
    } else {
        label->setText(metrics.elidedText(text, Qt::ElideRight, room));
        label->setToolTip(text);
    }
}

ScreenGrowth FillScreen(QWidget* window, int designWidth, int designHeight)
{
    const QSize screen = FillScreenWithFrame(window);
    // Either figure is negative on a screen smaller than the design.
    return {screen.width() - designWidth, screen.height() - designHeight};
}

void MoveAll(std::initializer_list<QWidget*> controls, int dx, int dy)
{
    for (QWidget* w : controls)
        ShiftTwips(w, dx, dy);
}

void RunPrintMenu(QWidget* parent, std::initializer_list<PrintMenuEntry> entries)
{
    PopupMenuRequest menu;
    menu.menuName = QStringLiteral("Print_menu");
    for (const PrintMenuEntry& e : entries) {
        PopupEntry entry{QString::fromLatin1(e.caption)};
        entry.enabled = e.enabled;
        menu.entries.push_back(entry);
    }
    const int chosen = ShowPopupMenu(menu, parent);
    // Entries were added in the caller's order, so the chosen index finds its action. An index
    // outside the list or a disabled entry runs nothing.
    if (chosen >= 0 && chosen < int(entries.size()) && (entries.begin() + chosen)->enabled)
        (entries.begin() + chosen)->action();
}
