// STAND-INS for the race screen's drawing routines until race/screen lands them:
// they draw nothing but keep the sensor reads the engine relies on (one after each
// lane text, one after an information line while the clock runs, one after the
// large clock). Delete this file and its block in race.h when the screen lands.
#include "race/engine/race_engine_state.h"
#include "platform/picture_panel.h"
#include "race/race.h"

void Race::DrawLaneText(const QString& text, int column, int row)
{
    Picture1->DrawText(column, row, text);
    ReadLaneSensors();
}

void Race::DrawInfoLine(const QString& text, int row)
{
    Picture2->DrawText(115, row, text);
    if (ClockRunning == kTrue)
        ReadLaneSensors();
}

void Race::DrawLaneNumber(double value, int column, int row, int, int)
{
    DrawLaneText(QString::number(value), column, row);
}

void Race::DrawLaneInteger(int value, int column, int row)
{
    DrawLaneText(QString::number(value), column, row);
}

void Race::DrawClockLarge(const QString& text)
{
    ReadLaneSensors();
    st.ShownElapsedText = text;
}

void Race::DrawElapsedTimeCaption() {}
void Race::PrepareClockPanel() {}
void Race::ResetSessionHeadings() {}
void Race::ResetCompactHeadings() {}
void Race::ShowRaceInfo() {}
QString Race::RaceTypeName()
{
    return SessionType == 0 ? "Race" : "Practice";
}
void Race::DrawStartingDistances() {}
void Race::FillResultsGrid(int) {}
void Race::ShowFinishPosition(int) {}
void Race::ShowFinishMark(int)
{
    ChequeredFlagShown = kTrue;
}
void Race::ShowPoleMark() {}
void Race::SetUnitCaptions() {}
void Race::LayoutLanePanel() {}
void Race::RedrawLaneColumn(int) {}
void Race::SetPenaltyStyle(int) {}
void Race::SetAlertStyle(int) {}
void Race::SetNormalStyle(int) {}
void Race::ShowLaneField(int) {}
void Race::DrawLaneLastLapLarge(int) {}
void Race::ShowPrimaryField(int, int, int) {}
void Race::ShowSecondaryField(int, int, int) {}
void Race::SetFinishedStyle(int) {}
void Race::ClearStrikeStyle(int) {}
