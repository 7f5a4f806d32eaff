// The lap-times file after a session and the throttle report.
#include "core/alert.h"
#include "core/menu_state.h"
#include "core/result_rows.h"
#include "core/shared.h"
#include "files/text_writer.h"
#include "platform/messagebox.h"
#include "platform/wall_clock.h"
#include "race/engine/race_engine_state.h"
#include "race/race.h"
#include "race/screen/race_screen_shared.h"
#include "race/session/lap_times_file.h"
#include "race/session/results_record.h"

#include <QAction>
#include <QGroupBox>
#include <QPushButton>
#include <algorithm>

namespace {

void Report(const QString& text)
{
    PlayAlertSound();
    ShowMessage(text, "Error Detected", MsgButtons::Ok, MsgIcon::Information);
}

}  // namespace

// The text is built from the session's shared values, queued in st.UnwrittenLapTimes and then
// written through RetryUnwrittenLapTimes. A file that cannot be written therefore stays in memory
// and is tried again on the next call.
void Race::WriteLapTimesFile()
{
    // 1: a heat set up and not run has no laps of its own.
    if (RaceFrame->title() == "Next Heat")
        return;
    // 2-5
    const int lanes = std::clamp<int>(LanesInUse, 0, 8);
    st.LapTableRows = static_cast<int16_t>(LapTableRowsFor(LapCounts, lanes));
    // Both are cleared before the early return below, so a session that gets no file does not go
    // on pointing at the previous one. OfferLapTimes sets them again once a file is in place.
    LastLapTimesPath = " ";
    LapTimesFileWritten = kFalse;
    for (UnwrittenLapTimesFile& file : st.UnwrittenLapTimes)
        file.latest = false;  // an earlier session's: no longer the one shown
    // A highest count of 4 laps stops here, 5 goes on. Files still waiting from earlier sessions
    // are tried all the same, but with `latest` cleared they are not offered when they succeed.
    if (st.LapTableRows < 5) {
        RetryUnwrittenLapTimes();
        return;
    }

    // 9: the whole file in memory.
    st.ReactionTimesUsed = ReactionTimesUsedFor(StartAfterSensors, SessionType) ? kTrue : kFalse;
    LapTimesInput in;
    in.recordStamp = RecordStamp;
    in.lanes = lanes;
    // Unless the run box reads "Complete", HeatNumber already stands at the next heat: with 4 in
    // it, the file names heat 3.
    if (HeatNumber == 100)
        in.heatNumber = "N/A";
    else
        in.heatNumber = QString::number(runbox->text() == "Complete" ? HeatNumber : HeatNumber - 1);
    in.sessionType = SessionType;
    in.className = CurrentClassName;
    in.rows = st.LapTableRows;
    for (int i = 0; i < lanes; ++i) {
        in.laneNames.push_back(LaneNames[i]);
        in.drivers.push_back(RowDrivers[i]);
    }
    in.reactionTimesUsed = st.ReactionTimesUsed == kTrue;
    in.reactions = st.SessionReactionTimes;
    in.best = BestLapTimes;
    in.bestLapNumbers = BestLapNumbers;
    in.worst = st.WorstLapTimes;
    in.averages = RowAverageTimes;
    in.lapSpeeds = StoreLapSpeed == kTrue;
    in.metric = MetricUnits == kTrue;
    // The two tables are passed by address and not copied, so they must stay unchanged until
    // BuildLapTimesFile has returned.
    in.table = &st.LapTimeTable;
    in.unsure = &st.LapUnsureTable;

    // 6: a new name each minute, numbered when that minute's name is taken. The file
    // joins any earlier one still unwritten, and all are written in their order.
    st.UnwrittenLapTimes.push_back({AppFolder + "Lap_Times",
                                    LapTimesFileName(WallClockNow(), DateOrder),
                                    BuildLapTimesFile(in), true});
    RetryUnwrittenLapTimes();
}

// Tries every waiting file in queue order and returns the paths that failed. The failed entries
// are gathered in `kept`, which then replaces the queue, so written files drop out and the others
// keep their order. No message is shown here; that is left to the caller.
QStringList Race::WriteUnwrittenLapTimes()
{
    QStringList failed;
    std::vector<UnwrittenLapTimesFile> kept;
    for (UnwrittenLapTimesFile& file : st.UnwrittenLapTimes) {
        const PlacedLapTimes placed = PlaceNewLapTimesFile(file.folder, file.name, file.bytes);
        if (!placed.written) {
            failed.append(placed.path);
            // The entry is moved from here, so nothing later in the loop pass may read `file`.
            kept.push_back(std::move(file));
        } else if (file.latest) {
            OfferLapTimes(placed.path);
        }
    }
    st.UnwrittenLapTimes = std::move(kept);
    return failed;
}

void Race::RetryUnwrittenLapTimes()
{
    const QStringList failed = WriteUnwrittenLapTimes();
    if (!failed.isEmpty())
        Report("Unable to Create File\n" + failed.join('\n'));
}

void Race::OfferLapTimes(const QString& path)
{
    // 7, 8: only a file that is there is offered.
    ExportFileName = path;
    LastLapTimesPath = path;
    LapTimesFileWritten = kTrue;
    Show_all_laps->setVisible(true);
    SetEditCaption(true);
}

// Chooses a capture buffer for each lane, lets BuildThrottleReport make the text and replaces the
// file at `path` with it. Returns false, after a message, when there is nothing to report or the
// file cannot be written.
bool Race::WriteThrottleReport(const QString& path)
{
    const int lanes = std::clamp<int>(LanesInUse, 0, 8);
    ThrottleInput in;
    in.recordStamp = RecordStamp;
    in.lanes = lanes;
    in.scanRate = ThrottleScanRate;
    for (int i = 0; i < lanes; ++i) {
        in.laneNames.push_back(LaneNames[i]);
        in.drivers.push_back(RowDrivers[i]);
        // Element 0 of a lane's buffer is its count and not a sample. A lane without a buffer, or
        // with an empty one, counts as 0.
        const auto first = [i](const std::vector<std::vector<int16_t>>& buffer) -> int16_t {
            return i < int(buffer.size()) && !buffer[i].empty() ? buffer[i][0] : 0;
        };
        int16_t count = 0;
        std::vector<int16_t> samples;
        // Buffer A is preferred and B is read only when A's count is 0. A count other than 0 also
        // proves that the lane's buffer exists, so the indexing below stays in range. With both at
        // 0 the lane keeps its former CaptureBufferSelect.
        if (first(CaptureSamplesA) != 0) {
            count = first(CaptureSamplesA);
            CaptureBufferSelect[i] = kFalse;
            samples = CaptureSamplesA[i];
        } else if (first(CaptureSamplesB) != 0) {
            count = first(CaptureSamplesB);
            CaptureBufferSelect[i] = kTrue;
            samples = CaptureSamplesB[i];
        }
        // Pushed for a lane without samples too, so that index i means the same lane in every
        // vector.
        in.counts.push_back(count);
        in.samples.push_back(std::move(samples));
    }
    const QByteArray bytes = BuildThrottleReport(in);
    if (bytes.isEmpty()) {
        Report("No records created");
        return false;
    }
    if (!ReplaceFile(path, bytes)) {
        Report("Unable to Create File\n" + path);
        return false;
    }
    return true;
}
