// The parts the race position, total race time, driver laps and summary windows build
// alike: the window itself, its grid, its "Input Sort Settings" frame with caption and
// value labels, the full-screen move of its controls and its print menu.
#pragma once

#include <QString>
#include <functional>
#include <initializer_list>
#include <vector>

class Grid;
class QDialog;
class QGroupBox;
class QLabel;
class QWidget;

// Name, caption, a title bar with only the close box, "Times New Roman" 12, the
// designed size in twips.
void SetUpDisplayWindow(QDialog* window, const char* name, const QString& caption, int width, int height);

// The grid "disp_box" with its one-pixel border, placed in twips.
Grid* MakeDisplayGrid(QWidget* window, int left, int top, int width, int height);

// The frame "Input Sort Settings" in "Times New Roman" 9.75, placed in twips.
QGroupBox* MakeSettingsFrame(QWidget* window, int left, int top, int width, int height);

// A fixed caption at (captionX, y) and its value label at (valueX, y) in a frame; the
// caption is handed back through captionLabel when asked for.
QLabel* AddSettingPair(QGroupBox* frame, int captionX, int y, const QString& caption, int valueX,
                       int valueWidth, const char* valueName, const QString& text,
                       QLabel** captionLabel = nullptr);

// A setting's value shown whole: the label widens to its text as far as its frame's
// inside and the controls on its right on the same line leave room; a text still too
// long is cut with an ellipsis and shows whole under the pointer.
void ShowSettingValue(QLabel* label, const QString& text);

// A setting's value its frame still shortens: the frame widens to its left, into the
// blank between it and the window's controls there (a gap kept), by what the value
// lacks, the frames given beside it widening with it, and the value is shown again.
void WidenFrameForValue(QLabel* label, const QString& text, const std::vector<QWidget*>& alongside = {});

// The text whole where the label holds it at its font; else cut with an ellipsis, the
// whole text under the pointer.
void ShowWholeOrElided(QLabel* label, const QString& text);

// The full-screen layout's first step: the window takes the whole screen at the top
// left. Returns the screen's growth over the designed size in twips.
struct ScreenGrowth {
    int width = 0;
    int height = 0;
};
ScreenGrowth FillScreen(QWidget* window, int designWidth, int designHeight);

// Moves each control by (dx, dy) twips.
void MoveAll(std::initializer_list<QWidget*> controls, int dx, int dy);

// The "Print Menu" at the mouse; runs the action of the entry chosen.
struct PrintMenuEntry {
    const char* caption;
    std::function<void()> action;
    bool enabled = true;  // greyed out when false (a certificate with nothing to certify)
};
void RunPrintMenu(QWidget* parent, std::initializer_list<PrintMenuEntry> entries);

// Where a display's grid stands: its top and height in twips, and its rows' height.
struct GridPlace {
    int top = 0;
    int height = 0;
    int rowHeight = 0;
};
