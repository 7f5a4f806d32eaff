/*
 * Works out the race screen's sizes, units and texts. A screen class selects fixed sizes from
 * tables, and FitResultsRows may replace its row pitch with a narrower one so that the results fit
 * the room. The overloads taking ResultsRows return the class's value while narrowedPitch is 0 and
 * otherwise compute from the pitch, so related sizes need the same ResultsRows.
 */
#include "race/screen/screen_rules.h"

#include "core/names_numbers.h"
#include "core/rounding.h"
#include "core/shared.h"
#include "platform/twips.h"

#include <algorithm>

ScreenClass RaceScreenClass()
{
    if (ScreenAtLeast1280)
        return ScreenClass::C1280;
    if (ScreenAtLeast1152)
        return ScreenClass::C1152;
    if (ScreenAtLeast1024)
        return ScreenClass::C1024;
    return ScreenClass::Normal;
}

int HeadingStep(ScreenClass c)
{
    switch (c) {
    case ScreenClass::C1024: return 420;
    case ScreenClass::C1152: return 480;
    case ScreenClass::C1280: return 530;
    default: return 312;
    }
}

int FirstHeadingDrop(ScreenClass c)
{
    switch (c) {
    case ScreenClass::C1024: return 130;
    case ScreenClass::C1152: return 220;
    case ScreenClass::C1280: return 250;
    default: return 0;
    }
}

// Any nonzero session type uses the practice row. The class value is the column index, so its
// enumerators must follow the column order from 0.
int LanePanelHeight(int sessionType, bool fuelRows, ScreenClass c)
{
    static const int kHeights[3][4] = {
        {3810, 5070, 5790, 6330},  // practice
        {4760, 6330, 7230, 7900},  // race
        {5700, 7580, 8670, 9480},  // race with fuel management
    };
    const int kind = sessionType != 0 ? 0 : (fuelRows ? 2 : 1);
    return kHeights[kind][static_cast<int>(c)];
}

LargeGrid LargeGridFor(ScreenClass c)
{
    switch (c) {
    case ScreenClass::C1024: return {410, 1663, 28};
    case ScreenClass::C1152: return {458, 1888, 32};
    case ScreenClass::C1280: return {510, 2113, 35};
    default: return {294, 0, 0};
    }
}

// Rows count from 0: a race without fuel management ends at row 14 and so has 15 rows.
int LastResultsRow(int sessionType, bool fuelManagement)
{
    if (sessionType == 1 || sessionType == 2)
        return 11;
    return fuelManagement ? 17 : 14;
}

namespace {
constexpr int kHeadingHeight = 255;
// The panel's height beyond its rows.
constexpr int kPanelExtra = 30;

// The class's own pitch of the results grid's rows in pixels.
int OwnRowPitch(ScreenClass c)
{
    // LargeGridFor gives Normal a textPitch of 0, so its pitch has to be stated here.
    return c == ScreenClass::Normal ? 21 : LargeGridFor(c).textPitch;
}
}  // namespace

// Goes from the widest class down, trying each at its own row height and then squeezed, so a
// squeezed wide class wins over an unsqueezed smaller one. If nothing fits, the result is a
// default ResultsRows.
ResultsRows FitResultsRows(ScreenClass widest, int roomTwips,
                           const std::function<int(ScreenClass)>& leastPitch)
{
    for (int k = static_cast<int>(widest); k > 0; --k) {
        const auto c = static_cast<ScreenClass>(k);
        // Measured with fuel rows, the tallest panel of each class, so the choice also holds for
        // the other kinds of session.
        if (LanePanelHeight(0, true, c) <= roomTwips)
            return {c, 0};
        const int pitch = (roomTwips - kPanelExtra) / (kTwipsPerPixel * kMostResultsRows);
        // A pitch that is not below the class's own would narrow nothing. leastPitch must return
        // more than 0, because a pitch of 0 reads as not narrowed.
        if (pitch < OwnRowPitch(c) && pitch >= leastPitch(c))
            return {c, pitch};
    }
    return {};
}

int HeadingStep(const ResultsRows& rows)
{
    if (rows.narrowedPitch == 0)
        return HeadingStep(rows.cls);
    return rows.narrowedPitch * kTwipsPerPixel;
}

int FirstHeadingTop(const ResultsRows& rows)
{
    if (rows.narrowedPitch == 0)
        return 360 + FirstHeadingDrop(rows.cls);
    // Row 1 "Driver", the heading in the middle of it.
    const int pitch = rows.narrowedPitch * kTwipsPerPixel;
    // With a pitch of 300 twips the top is 300 + (300 - 255) / 2 = 322, the half twip being
    // dropped.
    return pitch + (pitch - kHeadingHeight) / 2;
}

int LanePanelHeight(int sessionType, bool fuelRows, const ResultsRows& rows)
{
    if (rows.narrowedPitch == 0)
        return LanePanelHeight(sessionType, fuelRows, rows.cls);
    const int count = LastResultsRow(sessionType, fuelRows) + 1;
    return count * rows.narrowedPitch * kTwipsPerPixel + kPanelExtra;
}

LargeGrid LargeGridFor(const ResultsRows& rows)
{
    LargeGrid g = LargeGridFor(rows.cls);
    if (rows.narrowedPitch != 0) {
        g.rowHeight = (rows.narrowedPitch - 1) * kTwipsPerPixel;
        g.textPitch = rows.narrowedPitch;
    }
    return g;
}

// ownPitch is in pixels, roomTwips in twips. The division rounds down, so the lanes together stay
// within the room left after kPanelExtra; fewer than one lane returns early, before the count is
// used as a divisor.
int LaneColumnPitch(int ownPitch, int roomTwips, int lanes)
{
    if (lanes < 1)
        return ownPitch;
    return std::min(ownPitch, (roomTwips - kPanelExtra) / (kTwipsPerPixel * lanes));
}

int MarshalRowExtra(ScreenClass c, bool eightLanes)
{
    switch (c) {
    case ScreenClass::C1024: return eightLanes ? 12 : 11;
    case ScreenClass::C1152: return 23;
    case ScreenClass::C1280: return 16;
    default: return 22;
    }
}

int MarshalBox1Drop(ScreenClass c)
{
    switch (c) {
    case ScreenClass::C1024: return 40;
    case ScreenClass::C1152: return 90;
    case ScreenClass::C1280: return 60;
    default: return 80;
    }
}

int MarshalCap(int lanesFound, int sessionType)
{
    if (lanesFound > 7)
        return sessionType == 0 ? 9 : 6;
    return 16;
}

LaneUnits ComputeLaneUnits(int trackLength, int scaleFactor, bool metric, bool scaleDistances)
{
    LaneUnits u{};
    const double scale = scaleFactor < 1 ? 1.0 : double(scaleFactor);
    u.lapLength = trackLength;
    u.speedUnit = metric ? "KPH" : "MPH";
    if (metric)
        u.lapLength *= 1.6087;
    if (scaleDistances) {
        u.lapLengthFactor = u.lapLength;
        u.speedLapLength = u.lapLength;
    } else {
        u.speedLapLength = u.lapLength / scale;
        u.lapLengthFactor = u.lapLength * (metric ? 1000.0 : 1760.0) / scale;
    }
    return u;
}

// The unit named is that of lapLengthFactor in ComputeLaneUnits, so both need the same two flags.
QString DistanceCaption(bool metric, bool scaleDistances)
{
    if (metric)
        return scaleDistances ? "Distance (KMtrs)" : "Distance (Mtrs)";
    return scaleDistances ? "Distance (Miles)" : "Distance (Yards)";
}

namespace {
QString MultiplexText(int field)
{
    switch (field) {
    case 1: return " Multiplexed with Last Time";
    case 2: return " Multiplexed with Best Time";
    case 3: return " Multiplexed with Lap Count";
    case 4: return " Multiplexed with Position";
    default: return QString();
    }
}
}  // namespace

// The secondary views have their own numbering: 3 is Position there but Lag Time in the primary
// list, and fuel or speed is 4 instead of 5. With four or more lanes the secondary arguments are
// ignored.
QString BigScreenCaption(int primaryView, int primaryMultiplex, int secondaryView,
                         int secondaryMultiplex, int lanesInUse, bool raceWithFuel)
{
    QString caption;
    switch (primaryView) {
    case 0: caption = "Last Time"; break;
    case 1: caption = "Best Time"; break;
    case 2: caption = "Lap Count"; break;
    case 3: caption = "Lag Time"; break;
    case 4: caption = "Position"; break;
    case 5: caption = raceWithFuel ? "Fuel Level" : "Speed"; break;
    case 6: caption = "Total Laps"; break;
    default: break;
    }
    caption += MultiplexText(primaryMultiplex);
    if (lanesInUse < 4) {
        switch (secondaryView) {
        case 0: caption += "  Secondary Last Time"; break;
        case 1: caption += "  Secondary Best Time"; break;
        case 2: caption += "  Secondary Lap Count"; break;
        case 3: caption += "  Secondary Position"; break;
        case 4: caption += raceWithFuel ? "  Secondary Fuel Level" : "  Secondary Speed"; break;
        default: break;
        }
        caption += MultiplexText(secondaryMultiplex);
    }
    return caption;
}

QString PadBlanks(const QString& text, int width)
{
    const int blanks = width - int(text.size());
    return blanks > 0 ? text + QString(blanks, ' ') : text;
}

QString DecimalsPattern(int decimals)
{
    switch (decimals) {
    case 1: return "0.0";
    case 2: return "0.00";
    case 3: return "0.000";
    default: return "0";
    }
}

QString FormatDecimals(double value, int decimals)
{
    return FormatPattern(value, DecimalsPattern(decimals));
}

int InfoLineY(int row)
{
    // Rounding each row from the fractional pitch keeps errors from adding up: row 3 gives 52.3
    // and lands on 52.
    return int(RoundToInt(row * 17.1 + 1));
}

int ClockCharacterX(int i, int n)
{
    static const int kX[] = {30, 55, 80, 100, 125, 155, 170, 197, 223, 248};
    if (i >= 1 && i <= 10)
        return kX[i - 1];
    return n;
}

// 125 seconds become "2:05" and two blanks; a text longer than six characters is not cut.
QString CountdownText(int seconds)
{
    const int minutes = seconds / 60;
    const int rest = seconds % 60;
    const QString secondsText = FormatPattern(rest, u"0");
    return PadBlanks(FormatPattern(minutes, u"0") + ":" +
                         (secondsText.size() < 2 ? "0" + secondsText : secondsText),
                     6);
}

// The flags count as on only at -1; a value such as 1 matches no case and gives an empty string.
QString RaceTypeName(int16_t driverHandicapRace, int16_t laneHandicaps)
{
    if (driverHandicapRace == 0 && laneHandicaps == 0)
        return "Race           ";
    if (driverHandicapRace == 0 && laneHandicaps == -1)
        return "Lane H/C Race ";
    if (driverHandicapRace == -1 && laneHandicaps == 0)
        return "Drv's H/C Race ";
    if (driverHandicapRace == -1 && laneHandicaps == -1)
        return "Handicap Race  ";
    return QString();
}

// Each word fills seven characters, hence "Sev'th"; a position outside 1 to 8 gives an empty
// string.
QString BigFinishWord(int position)
{
    static const char* const kWords[] = {" FIRST ", "Second ", " Third ", "Fourth ",
                                         " Fifth ", " Sixth ", "Sev'th ", "Eighth "};
    return position >= 1 && position <= 8 ? QString(kWords[position - 1]) : QString();
}

QString GridFinishWord(int position)
{
    static const char* const kWords[] = {" FIRST", "Second", "Third",   "Fourth",
                                         "Fifth",  "Sixth",  "Seventh", "Eighth"};
    return position >= 1 && position <= 8 ? QString(kWords[position - 1]) : QString();
}
