// The information panel below the lane panel (date, length, laps, record, clock,
// heat, class, status), the resets of the panels before a session, and the class
// lap record read from "record.txt".
#include "core/names_numbers.h"
#include "core/shared.h"
#include "files/text_items.h"
#include "platform/grid.h"
#include "platform/picture_panel.h"
#include "platform/wall_clock.h"
#include "race/engine/race_engine_state.h"
#include "race/race.h"
#include "race/screen/race_screen_shared.h"
#include "race/screen/screen_rules.h"

#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

namespace {
// These blanks do two jobs in this file: ten of them overwrite a whole information row, and ten or
// nine indent the record's time and driver in their cells.
const QString kTenBlanks(10, ' ');
const QString kNineBlanks(9, ' ');

// DateOrder 1 puts the month first and every other value puts the day first, so 3 April reads
// 04/03 or 03/04.
QString SessionDateText()
{
    return WallClockNow().toString(DateOrder == 1 ? "MM/dd/yyyy hh:mm" : "dd/MM/yyyy hh:mm");
}

QString PlainNumber(double value)
{
    return ShortestNumber(value);
}
}  // namespace

QString Race::RaceTypeName() const
{
    // The leading :: is needed: inside the class the plain name would find this method, not the
    // free function that takes the two race settings.
    return ::RaceTypeName(DriverHandicapRace, LaneHandicapsEnabled);
}

// Works in two passes. The grid cells are written first, then the grid is refreshed and the
// changing values are drawn over it with DrawInfoLine. Drawing before the refresh would lose those
// values.
void Race::ShowRaceInformation()
{
    // 1-3
    WriteGridCell(Racegrid, 0, 1, SessionDateText());
    // The countdown restarts from the full length here, because the draw of row 3 further down
    // reads LapsToFinish in a race by laps.
    LapsToFinish = RaceLengthLaps;
    for (int row : {3, 2, 4, 5})
        DrawInfoLine(kTenBlanks, row);
    // 4
    if (SessionType == 0) {
        if (RaceByTime) {
            WriteGridCell(Racegrid, 1, 0, "Race Length (Mins)");
            WriteGridCell(Racegrid, 1, 1, PlainNumber(RaceTimeMinutes) + " ");
            WriteGridCell(Racegrid, 3, 0, "Time Left");
        } else {
            WriteGridCell(Racegrid, 1, 0, "Race Length (Laps)");
            WriteGridCell(Racegrid, 1, 1, PlainNumber(RaceLengthLaps) + " ");
            WriteGridCell(Racegrid, 3, 0, "Laps To Finish");
        }
        WriteGridCell(Racegrid, 2, 0, "Laps Complete");
    } else if (SessionType == 1) {
        WriteGridCell(Racegrid, 1, 0, "Practice Time (Mins)");
        WriteGridCell(Racegrid, 1, 1, PlainNumber(PracticeTimeMinutes) + " ");
        WriteGridCell(Racegrid, 2, 0, "Laps Complete");
        WriteGridCell(Racegrid, 3, 0, "Time Left (Mins)");
    } else {
        // A session that is neither race nor practice has no length or countdown, so captions and
        // values of the last session are blanked.
        for (int row = 1; row <= 3; ++row) {
            WriteGridCell(Racegrid, row, 0, " ");
            WriteGridCell(Racegrid, row, 1, " ");
        }
    }
    // 5-7
    WriteGridCell(Racegrid, 4, 1, QString());
    WriteGridCell(Racegrid, 5, 1, QString());
    // The heat caption stays while the sequence controls show a sequence.
    if (seqcontrols->isHidden())
        WriteGridCell(Racegrid, 7, 0, " ");
    WriteGridCell(Racegrid, 7, 1, " ");
    WriteGridCell(Racegrid, 8, 1, CurrentClassName + " ");
    // The refreshed grid covers what was drawn over it.
    Picture2->ForgetAll();
    Racegrid->viewport()->update();
    // 8-9
    DrawInfoLine(SessionStateText, 9);
    DrawInfoLine("00:00:00", 6);
    if (SessionType == 0) {
        // Row 3 starts at the full amount: a race of 20 laps shows 20 here, and a race of 5
        // minutes shows 5.
        DrawInfoLine(PlainNumber(RaceByTime ? RaceTimeMinutes : LapsToFinish), 3);
        DrawInfoLine(PlainNumber(LeaderLapCount), 2);
    } else if (SessionType == 1) {
        DrawInfoLine(PlainNumber(PracticeTimeMinutes), 3);
    }
}

// Shows the record already held in st and reads no file, so ShowLapRecord has to have filled those
// fields. Without a known record (-1 means known) only the two values are emptied and the caption
// in column 0 stays as it was.
void Race::ShowRecordRows(const QString& caption)
{
    if (st.ClassRecordKnown == -1) {
        WriteGridCell(Racegrid, 4, 0, caption);
        WriteGridCell(Racegrid, 4, 1, kTenBlanks + st.ClassRecordTime);
        WriteGridCell(Racegrid, 5, 1, kNineBlanks + st.ClassRecordDriver);
    } else {
        WriteGridCell(Racegrid, 4, 1, QString());
        WriteGridCell(Racegrid, 5, 1, QString());
    }
}

void Race::TakeSessionStamp()
{
    // The stamp is kept as well as shown, with the leading blank included.
    RecordStamp = " " + SessionDateText();
    WriteGridCell(Racegrid, 0, 1, RecordStamp);
    speedav->setText(MetricUnits ? "Lap Speed (KPH)" : "Lap Speed (MPH)");
    Lap_Lable->setText("Last Lap Time");
    Lap_Lable->repaint();
    // The refreshed grid covers what was drawn over it.
    Picture1->ForgetAll();
    disp_box->viewport()->update();
}

// Clears row 2 and the rows from 4 down to the last results row for each lane found; rows 0, 1 and
// 3 keep their text.
void Race::ResetSessionHeadings()
{
    // 1-3
    Scores->setEnabled(false);
    // The last row depends on the session type and on fuel management, so it is worked out again
    // for each session before the loop uses it.
    st.LaneGridLastRow = int16_t(LastResultsRow(SessionType, FuelManagementEnabled != 0));
    for (int col = 0; col < LanesFound; ++col) {
        for (int row = 4; row <= st.LaneGridLastRow; ++row)
            WriteGridCell(disp_box, row, col, " ");
        WriteGridCell(disp_box, 2, col, " ");
    }
    // 4-5
    TakeSessionStamp();
    // 6
    ShowRecordRows("Fastest Lap");
    // 7
    DrawInfoLine("00:00:00", 6);
    // Lets the pending repaints happen before returning. Other waiting events run here too, so
    // their handlers can change state before the caller goes on.
    QCoreApplication::processEvents();
}

void Race::ResetCompactHeadings()
{
    // Every cell of the big-screen grid, so no heading of the last session is left.
    for (int row = 0; row <= 2; ++row)
        for (int col = 0; col <= 2; ++col)
            WriteGridCell(disp_box, row, col, " ");
    DrawInfoLine("00:00:00", 6);
    TakeSessionStamp();
    // Without lane colours the big screen marks alerts and finished lanes by red and green text
    // instead of italic and struck-out text.
    if (LaneColoursBigScreen == 0)
        LaneColourBigFont = kFalse;
}

void Race::ShowLapRecord()
{
    // 1: a record of another class is never shown as this class's.
    st.ClassRecordKnown = 0;
    st.ClassRecordTime.clear();
    st.ClassRecordDriver.clear();
    Racegrid->SetRow(4);
    Racegrid->SetCol(0);
    // 2-4: a missing file counts as a file without the class.
    ItemReader in;
    // The three lists are emptied only once the file is open. If it can't be opened they keep
    // their contents, but the record fields are already cleared.
    if (in.Open(LapRecordsPath)) {
        RowClasses.clear();
        st.RecordDriverNames.clear();
        ClassRecordTimes.clear();
        size_t k = 0;
        // Grows a list up to index k on demand. If one record lacks a line, the next record's
        // resize fills the gap with an empty string, so the same index still means the same record
        // in all three lists.
        const auto slot = [&k](std::vector<QString>& list) -> QString& {
            if (list.size() <= k)
                list.resize(k + 1);
            return list[k];
        };
        // The size test makes this false until the record's class line has been read, so a driver
        // or time that comes before its class is not taken. Letter case is ignored.
        const auto isCurrent = [&]() {
            return k < RowClasses.size() &&
                   RowClasses[k].compare(CurrentClassName, Qt::CaseInsensitive) == 0;
        };
        // A file of more records than any class list holds is read only so far.
        constexpr size_t kMaxRecords = 10000;
        while (!in.AtEnd() && k < kMaxRecords) {
            const QString item = in.Read();
            if (item.left(5) == "Class") {
                slot(RowClasses) = FromColumn(item, 7);
                if (isCurrent())
                    st.ClassRecordKnown = -1;
            } else if (item.left(3) == "DRV") {
                slot(st.RecordDriverNames) = FromColumn(item, 4);
                if (isCurrent())
                    st.ClassRecordDriver = st.RecordDriverNames[k];
            } else if (item.left(4) == "Time") {
                slot(ClassRecordTimes) = FromColumn(item, 5);
                if (isCurrent())
                    st.ClassRecordTime = ClassRecordTimes[k];
                // The time line closes a record, so class and driver must come before it. If a
                // class occurs twice, the later record's values replace the earlier ones.
                ++k;
            }
        }
    }
    // 5: the record carried over from the sequence under way.
    if (!seqcontrols->isHidden() && TempRaceFileExists != 0 &&
        ParseNumber(SessionRecordTime) < 1000) {
        // Takes the place of whatever the file gave, without comparing the two times. A session
        // time of 1000 or more does not get this far.
        st.ClassRecordTime = SessionRecordTime;
        st.ClassRecordDriver = SessionRecordDriver;
        st.ClassRecordKnown = -1;
    }
    // 6-7
    ShowRecordRows("Lap Record");
    // Copied after the sequence's record may have replaced the file's, so the saved pair matches
    // what was just shown. Both are empty when there is no record.
    st.SavedRecordTime = st.ClassRecordTime;
    st.SavedRecordDriver = st.ClassRecordDriver;
}
