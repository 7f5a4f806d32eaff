/*
 * Creates the setup windows' controls and gives them their shared behaviour. Each factory makes
 * its control a child of the given parent, so Qt deletes it along with that parent, then sets its
 * name and its place in twips. Text boxes also get an event filter that reselects their text, and
 * the filter belongs to its box in the same way. The list and flag helpers keep the windows to one
 * way of reading and showing values.
 */
#include "setup/setup_controls.h"

#include "platform/grid.h"
#include "platform/twips.h"
#include "track/window_place.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QEvent>
#include <QGroupBox>
#include <QLineEdit>
#include <QRadioButton>

namespace {

// Selects a text box's whole text after the box's own focus-out handling, which
// drops the selection.
class SelectAllFilter : public QObject {
public:
    using QObject::QObject;

protected:
    // An event filter runs before the box sees the event, so selecting at once would be undone by
    // the box's own handling. The queued call runs from the event loop afterwards, and Qt drops it
    // if the box has been deleted by then.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::FocusOut) {
            if (auto* box = qobject_cast<QLineEdit*>(watched))
                QMetaObject::invokeMethod(box, &QLineEdit::selectAll, Qt::QueuedConnection);
        }
        // False lets the event go on to the box, which still has to do its own focus-out work.
        return false;
    }
};

}  // namespace

void PrepareSetupWindow(QDialog* window, const char* name, const QString& caption, int widthTwips,
                        int heightTwips, double fontPoints, bool minMaxButtons)
{
    window->setObjectName(name);
    window->setWindowTitle(caption);
    Qt::WindowFlags flags = Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
        | Qt::WindowCloseButtonHint;
    if (minMaxButtons)
        flags |= Qt::WindowMinMaxButtonsHint;
    // Setting the flags hides a window that is already visible, so this belongs before the window
    // is shown.
    window->setWindowFlags(flags);
    window->setFixedSize(TwipsToPixels(widthTwips), TwipsToPixels(heightTwips));
    QFont font(QStringLiteral("Times New Roman"));
    SetFontPoints(font, fontPoints);
    // Child controls without a font of their own inherit this one.
    window->setFont(font);
}

void CentreSetupWindow(QWidget* window)
{
    CentreOnScreen(window);
}

QGroupBox* MakeFrame(QWidget* parent, const char* name, const QString& caption, int left, int top,
                     int width, int height)
{
    auto* frame = new QGroupBox(caption, parent);
    frame->setObjectName(name);
    PlaceTwips(frame, left, top, width, height);
    return frame;
}

QComboBox* MakeListBox(QWidget* parent, const char* name, const QString& tip, int left, int top,
                       int width, int height)
{
    auto* list = new QComboBox(parent);
    list->setObjectName(name);
    list->setEditable(true);
    // Without this, pressing Enter on a typed text would add it to the list as a new item.
    list->setInsertPolicy(QComboBox::NoInsert);
    list->setToolTip(tip);
    PlaceTwips(list, left, top, width, height);
    return list;
}

QLineEdit* MakeTextBox(QWidget* parent, const char* name, const QString& tip, int left, int top,
                       int width, int height)
{
    auto* box = new QLineEdit(parent);
    box->setObjectName(name);
    box->setToolTip(tip);
    PlaceTwips(box, left, top, width, height);
    SelectAllOnFocusOut(box);
    return box;
}

QCheckBox* MakeCheckBox(QWidget* parent, const char* name, const QString& caption,
                        const QString& tip, int left, int top, int width, int height)
{
    auto* box = new QCheckBox(caption, parent);
    box->setObjectName(name);
    box->setToolTip(tip);
    PlaceTwips(box, left, top, width, height);
    return box;
}

QRadioButton* MakeOption(QWidget* parent, const char* name, const QString& caption,
                         const QString& tip, int left, int top, int width, int height)
{
    auto* option = new QRadioButton(caption, parent);
    option->setObjectName(name);
    option->setToolTip(tip);
    PlaceTwips(option, left, top, width, height);
    return option;
}

void SelectAllOnFocusOut(QLineEdit* box)
{
    box->installEventFilter(new SelectAllFilter(box));
}

QString ListText(const QComboBox* list)
{
    // In an editable list this is the text in the edit field, which need not match any item.
    return list->currentText();
}

void SetListText(QComboBox* list, const QString& text)
{
    list->setEditText(text);
}

void ShowFlag(QCheckBox* box, int flag)
{
    // setChecked emits toggled but not clicked, so handlers tied to clicks do not run while a
    // window fills its boxes.
    box->setChecked(flag == -1);
}

int FitGridToColumns(Grid* grid, int minTwips)
{
    grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // With both scroll bars off the user has none to drag, so the view is first put back to its
    // start.
    grid->SetTopRow(grid->FixedRows());
    grid->SetLeftCol(grid->FixedCols());
    // The frame takes its width on both sides, in addition to the columns.
    int pixels = 2 * grid->frameWidth();
    for (int c = 0; c < grid->Cols(); ++c)
        pixels += TwipsToPixels(grid->ColWidth(c));
    // The minimum is applied in twips, and the result is converted back for the resize; the height
    // stays as it was.
    const int twips = std::max(PixelsToTwips(pixels), minTwips);
    grid->resize(TwipsToPixels(twips), grid->height());
    return twips;
}
