// The race window's variables kept by the layouts and the drawing.
#pragma once

#include "race/screen/screen_rules.h"

#include <QString>
#include <array>
#include <cstdint>
#include <vector>

struct RaceScreenWindowState {
    // ---- Set up when the window opens ----
    double LapLength = 0;          // track length in the display unit
    double LapLengthFactor = 0;    // distance shown = laps x LapLengthFactor / 1000
    QString SpeedUnitText;         // "KPH" or "MPH"
    int32_t TotalLapsView = 0;     // -1: rows 8 and 9 show relative position and total laps
    int16_t ClassRecordKnown = 0;  // -1: the current class's lap record is shown
    int16_t EditMode = 0;
    int16_t LapLimitRowFlag = 0;   // -1: the next results fill shows no "Timeout" for the leader
    int16_t LapTableRows = 0;
    int16_t AllPowerOn = 0;
    // Fuel management, the over-run at finish and at pause as the window found them
    // when it had to turn them off for an interface without the function; each is put
    // back at close when it still holds the forced 0.
    int16_t FoundFuelManagement = 0;
    int16_t FoundOverrunAtFinish = 0;
    int16_t FoundOverrunAtPause = 0;
    bool FuelManagementForcedOff = false;
    bool OverrunsForcedOff = false;

    // ---- Lane panel geometry (pixels; signed 16-bit arithmetic) ----
    // The results grid's class and rows for this window's screen (chosen at load).
    ResultsRows Rows;
    int16_t LaneGridLastRow = 14;  // 11 practice, 14 race, 17 race with fuel management
    int16_t LaneCellWidth = 0;
    int16_t LaneCellHeight = 0;
    int16_t LaneOriginX = 0;
    int16_t LaneOriginY = 0;
    // The x of the values drawn on the information panel: just inside its value column.
    int16_t InfoValueX = 115;

    // ---- Big-screen cell geometry (ShowRaceInfo) ----
    int16_t BigHeadingFontSize = 16;
    int16_t SmallFieldFontSize = 12;
    int16_t LaneFontSize = 42;
    int16_t LaneSecondaryFontSize = 32;
    int16_t PrimaryLineOffset = 22;
    int16_t HeadingLineStep = 95;
    int16_t SmallFieldLineY = 0;
    int16_t PrimaryFieldLineY = 0;
    int16_t PositionFieldOffsetX = 40;
    int16_t LapFieldOffsetX = 160;
    int16_t LastLapFieldOffsetX = 60;
    int16_t DistanceLineY = 0;
    int16_t DistanceFieldOffsetX = 160;
    // The large field's height: the height of a line in the lane font, so a text in a
    // smaller size covers all of a larger one before it.
    int16_t PrimaryFieldHeight = 0;
    // The small field being drawn (BeginSmallField): its offset inside the lane's cell
    // and its width, 0 for one that reaches the cell's end.
    int16_t SmallFieldOffsetX = 0;
    int16_t SmallFieldWidth = 0;

    // ---- Lap record ----
    QString ClassRecordTime;
    QString ClassRecordDriver;
    QString SavedRecordTime;
    QString SavedRecordDriver;
    std::vector<QString> RecordDriverNames;
};
