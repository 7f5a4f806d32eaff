// Finds captions that a window cuts short: a label, button, check box, option or
// frame caption wider or higher than the room its control gives it at its own font,
// and a label's text that runs into a control beside it. Each finding names the
// control and says what is wrong, so a test prints them all at once.
#pragma once

#include <QSize>
#include <QStringList>

class QGroupBox;
class QWidget;

struct CaptionFitOptions {
    // Command buttons whose caption turns bold under the pointer must hold it bold too.
    bool boldButtons = false;
};

QStringList ClippedCaptions(QWidget* window, CaptionFitOptions options = {});

// Grid cells whose text the cell cuts: every heading cell of each visible grid, and
// with bodyRows the visible body cells too. The grid's text padding counts; blanks
// on the side a cell's alignment leaves open are allowed to fall outside.
QStringList ClippedGridCells(QWidget* window, bool bodyRows = false);

// Grid cells (shown or scrolled away) too low for their text: the letters, their
// descenders and accents included, run past the cell's top or its line below.
QStringList GridCellsCutBelowOrAbove(QWidget* window);

// Grid rows that the grid's sideways scroll bar covers where scrolling down cannot
// bring them whole into view: with no scrolling down, a row the grid would show whole
// without the bar; with it, the last row, which must fit below the fixed rows.
QStringList GridRowsUnderScrollBar(QWidget* window);

// Controls that get in each other's way: a control that crosses its frame's line or
// lies under the frame's caption, two controls beside each other that overlap (a
// label's text, not its box, counts; pictures and frames may lie under others), and
// a combo box or edit box too narrow or too low for the text it shows.
QStringList CrowdedControls(QWidget* window);

// The labels of the frame whose line of text (its letters with the font's room above
// them) starts above the inside of the frame's line, or ends below it.
QStringList LabelsOverFrameLine(QGroupBox* frame);

// The labels of every visible frame of the window whose text starts above the inside
// of its frame's line, or ends below it.
QStringList LabelsOverFrameLines(QWidget* window);

// The window with its title bar and frame off the screen, and controls that stick out
// of their window or of the frame that holds them.
QStringList OffTheScreen(QWidget* window, QSize screen);
