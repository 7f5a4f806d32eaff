// What the result display windows share: the filter summary texts of screen and
// paper, the blanks that right-align numbers in their grids and printouts, the date of
// a printout, the export through the Export window, and the full-screen layout of the
// league family.
#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

class Grid;
class QFont;
class QWidget;

// The present date and time as printouts and certificates give it: "mm/dd/yyyy hh:mm"
// when DateOrder is 1 (month first), else "dd/mm/yyyy hh:mm".
QString PrintDateNow();

// The lane filter's summary: codes 1 to 8 the lane's name, 9 and 10 "Even Tracks" and
// "Odd Tracks" on screen but "Even Lanes" and "Odd Lanes" on paper, 11 to 14 "1 and
// 2" to "7 and 8"; any other code the empty text (the screen keeps "All").
QString LaneFilterText(int16_t laneCode, bool onPaper);

// The heat selection: "All", "Finals" ("Finals Only" where the caller says so) or
// "No Finals" for 0, 1, 2; any other value the empty text.
QString HeatSelectText(int16_t heatSelect, bool finalsOnly = false);

// A number of the filter summary: its digits when above 0, else "All".
QString NumberOrAll(int32_t number);

// Points in a grid cell, right-aligned by leading blanks: six below 10 (negative
// values included), four from 10 to 99, two from 100 to 999, none from 1000.
QString PaddedPoints(int32_t points);
// The X where a printout's points start: 6200, 6100, 6000 or 5900 by the same steps.
int PointsX(int32_t points);

// The width of a template text in a font plus two screen pixels, in twips.
int TemplateWidth(const QFont& font, const QString& text);

// A text item of a comma-separated export: between double quotes, its own double
// quotes and line breaks dropped (QuotedItem).
QString CsvText(const QString& text);

// An export: ExportFileName := the program folder + fileName; the Export window;
// unless cancelled the file at ExportFileName is replaced by contents(). A file that
// cannot be written gets the alert and "Unable to Create File" ("Error Detected")
// and stays as it was. True when a file was written.
bool RunExport(const QString& fileName, const std::function<QByteArray()>& contents,
               QWidget* parent);

// The alert, then "Unable to Create File" titled "Error Detected".
void ReportFileNotCreated(QWidget* parent);

// The full-screen or centred layout of the league family (points, class and
// constructors displays). Full screen: the window fills the screen at the top left;
// movedRight go right by the width gained, movedDown go down by twice the rounded half
// of the height gained less exitHeight; the grid goes to top 100 and left 5000 (on a
// screen at least 1024 pixels wide) or 4000 and shows 30 or 24 rows. Else the window
// is centred and shows 14. Returns the rows shown.
int LayoutLeagueDisplay(QWidget* window, int designWidth, int designHeight,
                        const std::vector<QWidget*>& movedRight,
                        const std::vector<QWidget*>& movedDown, int exitHeight, Grid* grid);

// The league family's grid height for n rows when `shown` rows are visible: moved
// down by half the rows missing, 330 twips a row plus 360.
void FitLeagueGrid(Grid* grid, int rows, int shown);

// The grid's border one pixel wide (30 twips round it), as the heights allow for.
void SetGridBorder(Grid* grid);

// Where the grid's columns miss fitting by shortfall pixels and the columns wider than
// their texts have that much to spare between them, each gives up a share of its spare
// room in proportion to it, so every text still shows whole; with less to spare,
// nothing changes.
void NarrowColumnsToTexts(Grid* grid, int shortfall);

// Widens each of the grid's columns to its texts (headings included), then the grid
// to hold every column beside its vertical scroll bar as far as its window allows
// with a margin of marginTwips either side: it grows to the right, and moves left only
// where the window's edge stops it (with keepRightEdge it grows to the left, the
// controls at its right staying clear). A grid still too narrow scrolls sideways.
void FitGridToTexts(Grid* grid, int marginTwips = 120, bool keepRightEdge = false);

// A grid that still scrolls sideways and shows all its rows grows by its scroll bar's
// height, half of it upwards, so the bar lies below its last row, not over it.
void KeepRowsAboveScrollBar(Grid* grid);

// Moves a control by an offset in twips.
void ShiftTwips(QWidget* widget, int dx, int dy);
