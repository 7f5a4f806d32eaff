// The race screen's rules that need no window: screen classes and their layout
// tables, units, fixed-width texts, clock and countdown texts, captions and words.
#pragma once

#include <QString>
#include <cstdint>
#include <functional>

// ---- Screen classes ----
// The 1280 flag is tested before the 1152 flag, so 1440 pixels and more (1280 flag
// off again) count as 1152. This is the class by the screen's width; the window's
// height may lower it (FitResultsRows).
enum class ScreenClass { Normal, C1024, C1152, C1280 };
ScreenClass RaceScreenClass();

// Step between the row headings, and how far "Driver" moves down from 360.
int HeadingStep(ScreenClass c);
int FirstHeadingDrop(ScreenClass c);

// Height of the lane panel for a session type (0 race, 1 and 2 practice).
int LanePanelHeight(int sessionType, bool fuelRows, ScreenClass c);
// The large classes' row height (twips), column pitch (twips) and text row pitch
// (pixels); the normal class gives 294, 0, 0.
struct LargeGrid {
    int rowHeight;
    int pitch;
    int textPitch;
};
LargeGrid LargeGridFor(ScreenClass c);
// The results grid's last row: 11 practice, 14 race, 17 race with fuel management.
int LastResultsRow(int sessionType, bool fuelManagement);

// The marshals grids' height constant per row and Marsh_box1's drop below row 4.
int MarshalRowExtra(ScreenClass c, bool eightLanes);
int MarshalBox1Drop(ScreenClass c);
// ---- The results grid on the window ----
// The most rows the results grid shows: the lane names and 17 fields of a race with
// fuel management. The layout leaves room for them whatever the session, so the row
// headings stay put.
inline constexpr int kMostResultsRows = 18;
// The rows of the results grid as a window lays them out: the class its fonts and
// columns come from, and the pitch of its rows in pixels (row and grid line) when the
// window is too low for the class's own rows (0: the class's own rows).
struct ResultsRows {
    ScreenClass cls = ScreenClass::Normal;
    int narrowedPitch = 0;
    bool operator==(const ResultsRows&) const = default;
};
// The widest class up to `widest` whose most rows fit above the window's lower panels
// (roomTwips from the window's top): at the class's own row height, else narrowed to
// fit but no lower than the least pitch its texts need. None fits: the normal class.
ResultsRows FitResultsRows(ScreenClass widest, int roomTwips,
                           const std::function<int(ScreenClass)>& leastPitch);
// The class's own rows, or the narrowed rows with the headings stepping by the rows'
// pitch and centred on them.
int HeadingStep(const ResultsRows& rows);
int FirstHeadingTop(const ResultsRows& rows);
int LanePanelHeight(int sessionType, bool fuelRows, const ResultsRows& rows);
LargeGrid LargeGridFor(const ResultsRows& rows);
// The pitch of the lane columns in pixels (column and grid line): the class's own,
// narrowed in proportion where that many lanes would run past the room (twips) the
// window gives them.
int LaneColumnPitch(int ownPitch, int roomTwips, int lanes);

// Marshal positions that fit: 9 in a race and 6 in practice with eight lanes, 16
// with fewer.
int MarshalCap(int lanesFound, int sessionType);

// ---- Units ----
struct LaneUnits {
    double lapLength;        // track length in the display unit (x 1.6087 when metric)
    double lapLengthFactor;  // distance shown = laps x factor / 1000
    double speedLapLength;
    QString speedUnit;       // "KPH" or "MPH"
};
// A scale factor below 1 counts as 1.
LaneUnits ComputeLaneUnits(int trackLength, int scaleFactor, bool metric, bool scaleDistances);
QString DistanceCaption(bool metric, bool scaleDistances);

// ---- Big screen ----
// The window caption naming the fields chosen for the big screen.
QString BigScreenCaption(int primaryView, int primaryMultiplex, int secondaryView,
                         int secondaryMultiplex, int lanesInUse, bool raceWithFuel);

// ---- Fixed-width texts ----
// Text followed by blanks up to width characters; never cut.
QString PadBlanks(const QString& text, int width);
// "0", "0.0", "0.00", "0.000" for 0 to 3 decimals, "0" for any other count.
QString DecimalsPattern(int decimals);
// A value by the decimals' pattern in the regional format.
QString FormatDecimals(double value, int decimals);
// y of information row (row x 17.1 + 1, halves to even).
int InfoLineY(int row);
// x of the large clock's i-th character (1-based) for a text of n characters.
int ClockCharacterX(int i, int n);
// Countdown minutes and two-digit seconds, "2:05"; padded with blanks to 6
// characters so a shorter text covers a longer one drawn before.
QString CountdownText(int seconds);

// ---- Words ----
QString RaceTypeName(int16_t driverHandicapRace, int16_t laneHandicaps);
// The finish word of a position on the big screen (" FIRST ", "Second " ...) and in
// the results grid (" FIRST", "Second" ...); empty for positions outside 1 to 8.
QString BigFinishWord(int position);
QString GridFinishWord(int position);
