// Control factories and small behaviours the setup windows share: controls named as
// their windows name them and placed in twips, the window frame, and the focus rules
// (a text box selects its whole text when it loses the focus; a list box drops its
// selection and keeps its text).
#pragma once

#include "core/shared.h"

#include <QApplication>
#include <QString>

class Grid;
class QCheckBox;
class QComboBox;
class QDialog;
class QGroupBox;
class QLineEdit;
class QRadioButton;
class QWidget;

// Names, captions, sizes (twips) and font a setup window; without minimise and
// maximise buttons unless resizable is set.
void PrepareSetupWindow(QDialog* window, const char* name, const QString& caption, int widthTwips,
                        int heightTwips, double fontPoints, bool minMaxButtons = false);
// Centres the window on the screen.
void CentreSetupWindow(QWidget* window);

QGroupBox* MakeFrame(QWidget* parent, const char* name, const QString& caption, int left, int top,
                     int width, int height);
// An editable list box (the operator may pick an item or type).
QComboBox* MakeListBox(QWidget* parent, const char* name, const QString& tip, int left, int top,
                       int width, int height);
// A single-line text box that selects its whole text when it loses the focus.
QLineEdit* MakeTextBox(QWidget* parent, const char* name, const QString& tip, int left, int top,
                       int width, int height);
QCheckBox* MakeCheckBox(QWidget* parent, const char* name, const QString& caption,
                        const QString& tip, int left, int top, int width, int height);
QRadioButton* MakeOption(QWidget* parent, const char* name, const QString& caption,
                         const QString& tip, int left, int top, int width, int height);

// Makes a text box select its whole text whenever it loses the focus.
void SelectAllOnFocusOut(QLineEdit* box);

// The text shown in a list box (what OK and the writers read).
QString ListText(const QComboBox* list);
void SetListText(QComboBox* list, const QString& text);

// A grid that shows all its columns without scrolling: no scroll bars, its first
// scrolling row and column in view, and as wide as its columns (at least minTwips).
// Returns its width in twips.
int FitGridToColumns(Grid* grid, int minTwips = 0);

// Ticks a check box from a flag: ticked for -1, unticked for any other value.
void ShowFlag(QCheckBox* box, int flag);

// A check box's working value after a click: -1 and 0 swap.
inline Flag Flipped(Flag flag)
{
    return flag == kTrue ? kFalse : kTrue;
}

// The hourglass pointer while an operation walks a file or prints; the normal pointer
// comes back when it ends, also when it stops early.
class WaitCursor {
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};
