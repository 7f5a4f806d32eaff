// The end of a session on the race harness, and the confirmations of the session
// controls.
#include "core/menu_state.h"
#include "core/result_rows.h"
#include "core/shared.h"
#include "platform/grid.h"
#include "race/engine/race_engine_state.h"
#include "sequences/sequence_model.h"
#include "setup/onsetup.h"
#include "support/file_size_limit.h"
#include "support/fixed_wall_clock.h"
#include "support/modal_script.h"
#include "support/race_harness.h"

#include "files/text_items.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>
#include <optional>

namespace {

// Runs races on the harness with scripted car passes, then ends or leaves the session through the
// window's own handlers and checks globals, widgets, messages and files.
class EndSessionTest : public ::testing::Test {
protected:
    void SetUp() override { Reset(); }
    void TearDown() override { Reset(); }
    // These globals outlive each harness, so they are put back both before and after a test; a
    // test that stops half way then leaves no pending sequence or lap-time storage behind.
    static void Reset()
    {
        SequencePending = kFalse;
        HeatCount = 0;
        IdleBetweenHeatsSeconds = 0;
        StoreWarnings = kTrue;
        LapTimeStorage = kFalse;
    }
    static RaceHarnessOptions Lanes(int n)
    {
        RaceHarnessOptions o;
        o.lanes = n;
        return o;
    }
    // Three lanes, three laps; lane 3 never crosses.
    static void RunRace(RaceHarness& h)
    {
        // The first pass only opens a lane's count, so four passes make three laps. Lane indexes
        // start at 0 and times are milliseconds from the start.
        RaceLengthLaps = 3;
        for (int64_t t : {1000, 5000, 9000, 13000})
            h.CarPasses(0, t);
        for (int64_t t : {1500, 6000, 10500, 15000})
            h.CarPasses(1, t);
        // The pause comes after lane 2's last pass at 15 s, so both lanes have their three laps by
        // then.
        h.At(20000, [&h] { h.race().RequestPause(); });
        h.SetSafetyLimitMs(60'000);
        h.Start(0);
    }
    // Six laps on two lanes with their lap times kept: lane 1 laps in 4 s, lane 2 in 4.5 s.
    static void RunSixLapRace(RaceHarness& h)
    {
        // Must be on before the start for the lap times to be kept. It stays on afterwards, until
        // the test or Reset turns it off.
        LapTimeStorage = kTrue;
        RaceLengthLaps = 6;
        for (int64_t t : {1000, 5000, 9000, 13000, 17000, 21000, 25000})
            h.CarPasses(0, t);
        for (int64_t t : {1500, 6000, 10500, 15000, 19500, 24000, 28500})
            h.CarPasses(1, t);
        h.SetSafetyLimitMs(60'000);
        h.Start(0);
    }
};

// What stops the lap-times file from being written: a file size limit standing in for a full disk,
// or a plain file that has taken the folder's name.
enum class Cause { DiskFull, FileAtTheFolder };
// The occasion on which the kept lap times get their next chance to be written.
enum class Retry { Store, NextSessionEnd, Leave };

// Hidden files are listed too, so a leftover temporary file would show up in the checks.
QStringList Entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

// The whole file of that race: its header, then one row per lap of both lanes.
void ExpectTheRacesLapTimes(const QString& path)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    // Splitting at the line feed leaves the carriage return on each row and gives one empty piece
    // after the last row: 15 header rows, 6 laps and that piece make 22.
    const QList<QByteArray> rows = file.readAll().split('\n');
    ASSERT_EQ(rows.size(), 15 + 6 + 1) << path.toStdString();  // and the end after the last
    EXPECT_EQ(rows[0], "\"ALLTIMES\"\r");
    EXPECT_EQ(rows[6], "\"Lap Total \",6\r");
    // Lap 1 stands in row 15, so lap 2 is row 16. Lap 2 of the first lane runs from 5000 to 9000
    // ms, which is 4.000; the second lane's runs from 6000 to 10500, which is 4.500. Lap 1's own
    // row is covered by the row count only.
    for (int lap = 2; lap <= 6; ++lap)
        EXPECT_EQ(rows[14 + lap], QByteArray::number(lap) + ",\"4.000\",\"4.500\"\r") << lap;
}

}  // namespace

TEST_F(EndSessionTest, SingleRaceShowsAveragesAndBlanksALaneWithoutLaps)
{
    RaceHarness h(Lanes(3));
    // The third lane drives no lap, so without a reset at the session's end this value would pass
    // for its average.
    RowAverageTimes[2] = 7.5;  // left from an earlier session
    RunRace(h);
    ASSERT_FALSE(h.SafetyLimitHit());
    Race& r = h.race();
    r.frame_exit_Click();
    EXPECT_TRUE(r.RaceFrame->isHidden());
    EXPECT_FALSE(r.racecontrol->isHidden());
    EXPECT_EQ(r.Lap_Lable->text(), "Av Lap Time");
    EXPECT_EQ(r.speedav->text(), "Av Speed (MPH)");
    // Outside a sequence the heat number is set to 100.
    EXPECT_EQ(HeatNumber, 100);
    EXPECT_EQ(r.disp_box->TextMatrix(5, 0), "4.333");  // 13 s / 3 laps
    // Time counts from the start, not from the first pass at 1 s, so the average is 4.333 although
    // each lap from pass to pass takes 4 s.
    EXPECT_DOUBLE_EQ(RowAverageTimes[0], 13.0 / 3);
    EXPECT_EQ(r.disp_box->TextMatrix(2, 0), " FIRST");
    EXPECT_EQ(r.disp_box->TextMatrix(2, 1), " Second");
    for (int row : {2, 4, 5, 6, 9, 11})
        EXPECT_EQ(r.disp_box->TextMatrix(row, 2), "         ") << row;
    EXPECT_EQ(RacePositions[2], 0);
    EXPECT_EQ(RowAverageTimes[2], 1000.0);  // no laps: the no-value
    EXPECT_EQ(r.st.LaneGapTexts[2], " ");
    // The second lane finishes its third lap at 15 s and the first at 13 s, a gap of 2.000.
    EXPECT_EQ(r.disp_box->TextMatrix(11, 1), QString::fromUtf8("2.000"));
}

TEST_F(EndSessionTest, HeatsOfASequenceAdvanceAndTheLastCompletes)
{
    RaceHarness h(Lanes(2));
    Race& r = h.race();
    SequencePending = kTrue;
    HeatCount = 6;
    IdleBetweenHeatsSeconds = 30;
    RunRace(h);
    // Set after the run, so the session's end sees heat 3 of 6 and moves on to 4.
    HeatNumber = 3;
    r.frame_exit_Click();
    EXPECT_EQ(HeatNumber, 4);
    EXPECT_EQ(r.runbox->text(), "Continue");
    EXPECT_EQ(r.st.HeatResultsStored, kFalse);
    EXPECT_TRUE(r.abortbox->isEnabled());
    EXPECT_FALSE(r.seqcontrols->isHidden());
    // The idle time of 30 s becomes the countdown to the next heat, driven by Timer4.
    EXPECT_EQ(r.st.CountdownMode, 1);
    EXPECT_EQ(r.st.CountdownSeconds, 30);
    EXPECT_TRUE(r.Timer4->isActive());
    EXPECT_EQ(r.Racegrid->TextMatrix(9, 0), "Time Interval");
    r.Timer4->stop();

    // The last heat: the pointer stays, Store All is offered.
    SessionStored = kFalse;
    // The number now equals HeatCount, so there is no heat to move on to. Timer4 was stopped
    // above, so finding it idle below shows that the last heat starts no new countdown.
    HeatNumber = 6;
    r.frame_exit_Click();
    EXPECT_EQ(HeatNumber, 6);
    EXPECT_EQ(SequenceComplete, kTrue);
    EXPECT_EQ(r.runbox->text(), "Complete");
    EXPECT_FALSE(r.runbox->isEnabled());
    EXPECT_TRUE(r.storeallbox->isEnabled());
    EXPECT_FALSE(r.Timer4->isActive());
}

TEST_F(EndSessionTest, AStoredOrAbandonedHeatMovesNothing)
{
    RaceHarness h(Lanes(2));
    Race& r = h.race();
    SequencePending = kTrue;
    HeatCount = 6;
    RunRace(h);
    // Aborted at the start lights: the engine set SessionStored -1 first.
    HeatNumber = 2;
    // A session already marked as stored must not advance the sequence; the planted "Run" text
    // would turn into "Continue" if it did.
    SessionStored = kTrue;
    r.runbox->setText("Run");
    r.EndSession();
    EXPECT_EQ(HeatNumber, 2);
    EXPECT_EQ(r.runbox->text(), "Run");
    EXPECT_FALSE(r.seqcontrols->isHidden());

    // A loaded next heat abandoned before its start: no results computed.
    SessionStored = kFalse;
    // Sequence mode together with the "Next Heat" title is the state of a heat that is loaded but
    // not started. The planted "kept" reveals whether results were worked out over the table.
    r.st.SequenceMode = kTrue;
    r.RaceFrame->setTitle("Next Heat");
    r.disp_box->SetTextMatrix(5, 0, "kept");
    r.EndSession();
    EXPECT_EQ(HeatNumber, 2);
    EXPECT_EQ(r.disp_box->TextMatrix(5, 0), "kept");
    EXPECT_FALSE(r.Homebox->isHidden());
}

TEST_F(EndSessionTest, ConfirmDiscardAsksOnceAndRemembersYes)
{
    RaceHarness h(Lanes(2));
    Race& r = h.race();
    StoreWarnings = kTrue;
    // The pending flag alone picks the wording: a single session speaks of saving, a sequence of
    // completion.
    struct Case { Flag pending; const char* text; const char* title; };
    const Case cases[] = {
        {kFalse, "Do you want to continue without save ?", "Last Session Not Stored"},
        {kTrue, "Do you want to continue without completion ?", "Sequence Not Completed"},
    };
    for (const Case& c : cases) {
        SequencePending = c.pending;
        SessionStored = kFalse;
        h.messages.boxes.clear();
        // The answer is set before the call because the box is answered within it. No cancels the
        // start and leaves SessionStored off, which is why the next call asks again.
        h.messages.Answer(MsgResult::No);
        r.ConfirmDiscard();
        EXPECT_EQ(r.st.StartCancelled, kTrue);
        ASSERT_EQ(h.messages.boxes.size(), 1);
        EXPECT_EQ(h.messages.boxes[0].text, c.text);
        EXPECT_EQ(h.messages.boxes[0].title, c.title);
        // Yes clears the cancel flag and marks the session as stored. That mark silences the third
        // call, so the count stays at two: one box for No and one for Yes.
        h.messages.Answer(MsgResult::Yes);
        r.ConfirmDiscard();
        EXPECT_EQ(r.st.StartCancelled, kFalse);
        EXPECT_EQ(SessionStored, kTrue);
        r.ConfirmDiscard();  // given up: not asked again
        EXPECT_EQ(h.messages.boxes.size(), 2);
    }
    // No race has run on this harness, so with warnings off an unstored session is let go without
    // a box; the count of two is left from the last case.
    StoreWarnings = kFalse;
    SessionStored = kFalse;
    r.ConfirmDiscard();
    EXPECT_EQ(h.messages.boxes.size(), 2);
    EXPECT_EQ(r.st.StartCancelled, kFalse);
}

TEST_F(EndSessionTest, CloseBoxAnsweredNoKeepsTheWindowAndTheSequenceFiles)
{
    RaceHarness h(Lanes(2));
    Race& r = h.race();
    r.show();
    StoreWarnings = kTrue;
    SessionStored = kFalse;
    // Together with the file written below, this stands for a sequence whose results were not
    // stored, without running one.
    r.st.UnstoredResults = kTrue;
    h.folder().write(QFileInfo(TempRacePath).fileName(), "REC x\r\n");
    h.messages.Answer(MsgResult::No);
    // QWidget::close returns false when the window refuses the close event, which is how the No
    // shows here.
    EXPECT_FALSE(r.close());
    EXPECT_TRUE(r.isVisible());
    EXPECT_TRUE(h.folder().exists(QFileInfo(TempRacePath).fileName()));

    // Yes in this exit gives the files up.
    h.messages.Answer(MsgResult::Yes);
    // Only the confirmed exit deletes the file; it also sets the class name to a single blank, not
    // to an empty string.
    r.Exitbox_Click();
    EXPECT_FALSE(r.isVisible());
    EXPECT_FALSE(h.folder().exists(QFileInfo(TempRacePath).fileName()));
    EXPECT_EQ(CurrentClassName, " ");
}

TEST_F(EndSessionTest, ExitWithoutAQuestionKeepsTheSequenceFilesForRecovery)
{
    RaceHarness h(Lanes(2));
    Race& r = h.race();
    StoreWarnings = kFalse;
    // Cleared first, so that kTrue at the end can only come from the exit finding the file. No one
    // agreed to give the results up, so the file has to survive.
    TempRaceFileExists = kFalse;
    r.st.UnstoredResults = kTrue;
    h.folder().write(QFileInfo(TempRacePath).fileName(), "REC x\r\n");
    r.Exitbox_Click();
    EXPECT_TRUE(h.folder().exists(QFileInfo(TempRacePath).fileName()));
    EXPECT_EQ(TempRaceFileExists, kTrue);
    EXPECT_EQ(r.st.UnstoredResults, kFalse);
}

// A race that ran and was never stored goes only on the director's word, whatever the
// warnings setting, by Exit and by the close box alike: No keeps the window open with
// the results. A practice goes without a question.
TEST_F(EndSessionTest, LeavingAnUnstoredRaceAsksWhateverTheWarningsAndAPracticeDoesNot)
{
    // Type 0 is the race and type 1 the practice; each is left once by the Exit button and once by
    // the close box, on a fresh harness.
    for (const int type : {0, 1}) {
        for (const bool closeBox : {false, true}) {
            SCOPED_TRACE(testing::Message() << "session type " << type << (closeBox ? ", close box" : ", Exit"));
            RaceHarness h(Lanes(2));
            Race& r = h.race();
            r.show();
            // With warnings off, a question can only come from the race having run unstored.
            StoreWarnings = kFalse;
            RaceLengthLaps = 3;
            PracticeTimeMinutes = 1;
            for (int64_t t : {1000, 5000, 9000, 13000})
                h.CarPasses(0, t);
            h.At(20000, [&h] { h.race().RequestPause(); });
            // The limit lies beyond the one-minute practice time, so the harness does not cut the
            // session short.
            h.SetSafetyLimitMs(80'000);
            h.Start(type);
            r.frame_exit_Click();
            ASSERT_EQ(SessionStored, kFalse);
            const auto leave = [&] {
                if (closeBox)
                    r.close();
                else
                    r.Exitbox_Click();
            };
            // No is set for the practice as well: if a question did come up, the window would stay
            // open and the check below would fail.
            h.messages.Answer(MsgResult::No);
            leave();
            if (type != 0) {
                EXPECT_TRUE(h.messages.Texts().isEmpty());
                EXPECT_FALSE(r.isVisible());
                continue;
            }
            EXPECT_EQ(h.messages.Texts(), QStringList{"Do you want to continue without save ?"});
            EXPECT_EQ(h.messages.boxes.value(0).title, "Last Session Not Stored");
            EXPECT_TRUE(r.isVisible());
            EXPECT_EQ(SessionStored, kFalse);
            // The results are still unstored after No, so the second attempt asks once more and
            // makes two boxes in all.
            h.messages.Answer(MsgResult::Yes);
            leave();
            EXPECT_EQ(h.messages.boxes.size(), 2);
            EXPECT_FALSE(r.isVisible());
        }
    }
}

TEST_F(EndSessionTest, ASixLapRaceLeavesItsLapTimesFile)
{
    RaceHarness h(Lanes(2));
    Race& r = h.race();
    QDir(h.folder().path()).mkpath("Lap_Times");
    RunSixLapRace(h);
    ASSERT_FALSE(h.SafetyLimitHit());
    r.frame_exit_Click();
    LapTimeStorage = kFalse;
    ASSERT_EQ(LapTimesFileWritten, kTrue);
    ASSERT_TRUE(LastLapTimesPath.startsWith(h.folder().path() + "/Lap_Times/ltimes_"));
    EXPECT_EQ(ExportFileName, LastLapTimesPath);
    EXPECT_TRUE(r.Show_all_laps->isVisible());
    EXPECT_EQ(r.Editcom->text(), "Optio&ns");
    ItemReader reader;
    ASSERT_TRUE(reader.Open(LastLapTimesPath));
    EXPECT_EQ(reader.Read(), "ALLTIMES");
    QList<TextItem> line;
    for (int row = 2; row <= 7; ++row)
        line = reader.ReadLineItems();
    ASSERT_EQ(line.size(), 2);
    // Line items are given as positions in the raw text, so the quotes are still there and are
    // taken off before comparing.
    EXPECT_EQ(reader.Decode(line[0].start, line[0].end).remove('"'), "Lap Total ");
    EXPECT_EQ(reader.Decode(line[1].start, line[1].end), "6");
}

TEST_F(EndSessionTest, FourLapsLeaveNoLapTimesFile)
{
    RaceHarness h(Lanes(2));
    Race& r = h.race();
    LastLapTimesPath = "old";
    // The counts are set by hand and no race is run; with a best of four laps no file is made. The
    // planted old path must become a single blank, so that a former session's file is not offered
    // as this one's.
    LapCounts = {4, 3};
    LanesInUse = 2;
    r.WriteLapTimesFile();
    EXPECT_EQ(LastLapTimesPath, " ");
    EXPECT_EQ(LapTimesFileWritten, kFalse);
    EXPECT_TRUE(QDir(h.folder().path() + "/Lap_Times").entryList(QDir::Files).isEmpty());
}

// A lap-times file that cannot be written at the session's end (a full disk, a file
// standing where the folder "Lap_Times" belongs): the message names the file, the lap
// table is kept, and the file is written once the cause is fixed: at the store, at
// the next session's end or when the window is left, never lost without a word.
TEST_F(EndSessionTest, UnwrittenLapTimesAreKeptAndWrittenOnceTheCauseIsFixed)
{
    // Each cause is paired with each occasion, six runs in all, every one with its own harness and
    // folder.
    for (Cause cause : {Cause::DiskFull, Cause::FileAtTheFolder}) {
        for (Retry retry : {Retry::Store, Retry::NextSessionEnd, Retry::Leave}) {
            SCOPED_TRACE(testing::Message() << "cause " << int(cause) << ", retry " << int(retry));
            // The clock is held still and later moved from 20:12 to 20:31, so the times at which
            // files are named are known to the test.
            FixedWallClock wall(2026, 12, 15, 20, 12);
            RaceHarness h(Lanes(2));
            Race& r = h.race();
            StoreWarnings = kTrue;  // leaving asks before unstored results go
            RunSixLapRace(h);
            ASSERT_FALSE(h.SafetyLimitHit());
            const QString lapFolder = h.folder().file("Lap_Times");
            if (cause == Cause::FileAtTheFolder) {
                // The folder has to go first, as a file cannot take its name while it stands.
                ASSERT_TRUE(QDir(lapFolder).removeRecursively());
                h.folder().write("Lap_Times", "not a folder");
            } else {
                ASSERT_TRUE(QDir().mkpath(lapFolder));
            }
            // Kept in an optional outside the if, so the limit lasts through the failing part and
            // can be lifted in the middle of the run. The 64 bytes are less than the lap rows
            // alone need.
            std::optional<FileSizeLimit> full;
            if (cause == Cause::DiskFull)
                full.emplace(64);

            // The session's end: one message, naming the file on its second line.
            r.frame_exit_Click();
            ASSERT_EQ(h.messages.boxes.size(), 1);
            const QStringList lines = h.messages.boxes[0].text.split('\n');
            ASSERT_EQ(lines.size(), 2);
            EXPECT_EQ(lines[0], "Unable to Create File");
            // The path is taken from the message itself, so the later checks prove that the very
            // file named to the user gets written.
            const QString path = lines[1];
            EXPECT_TRUE(path.startsWith(lapFolder + "/ltimes_") && path.endsWith(".csv"))
                << path.toStdString();
            EXPECT_EQ(h.messages.boxes[0].title, "Error Detected");
            EXPECT_FALSE(QFileInfo::exists(path));
            EXPECT_EQ(LapTimesFileWritten, kFalse);
            EXPECT_FALSE(r.Show_all_laps->isVisible());
            // Under the size limit the folder exists, so a cut-off or temporary file could have
            // been left in it.
            if (cause == Cause::DiskFull) {
                EXPECT_TRUE(Entries(lapFolder).isEmpty()) << Entries(lapFolder).join(' ').toStdString();
            }

            // Still failing: the next session's end names both files and keeps both;
            // leaving asks, and No keeps the window open with the lap times.
            wall.Set(QDateTime(QDate(2026, 12, 15), QTime(20, 31)));
            if (retry == Retry::NextSessionEnd) {
                // No new race is run, so the same lap table is queued a second time under another
                // name. The message lists the older path first.
                r.WriteLapTimesFile();
                ASSERT_EQ(h.messages.boxes.size(), 2);
                const QStringList both = h.messages.boxes[1].text.split('\n');
                ASSERT_EQ(both.size(), 3);
                EXPECT_EQ(both[0], "Unable to Create File");
                EXPECT_EQ(both[1], path);
                EXPECT_NE(both[2], path);
                EXPECT_EQ(LapTimesFileWritten, kFalse);
            }
            if (retry == Retry::Leave) {
                // Leaving tries the write again and, as it still fails, asks about the lap times
                // before the unstored results. After No the table is still held and leaving is not
                // confirmed.
                h.messages.Answer(MsgResult::No);
                r.Exitbox_Click();
                ASSERT_EQ(h.messages.boxes.size(), 2);
                EXPECT_EQ(h.messages.boxes[1].title, "Lap Times Not Stored");
                EXPECT_EQ(h.messages.boxes[1].text,
                          "Unable to Create File\n" + path + "\nDo you want to continue without save ?");
                // No is the default button, so a hasty key press does not throw the lap times
                // away.
                EXPECT_EQ(h.messages.boxes[1].buttons, MsgButtons::YesNoDefaultNo);
                EXPECT_FALSE(r.st.LeavingConfirmed);
                EXPECT_EQ(r.st.UnwrittenLapTimes.size(), 1u);
                EXPECT_EQ(SessionStored, kFalse);
            }

            // The cause fixed: the next chance writes it, without a message of its own.
            full.reset();
            // Only the blocking file is removed. The test does not make the folder again, so the
            // program has to create it when it writes.
            if (cause == Cause::FileAtTheFolder) {
                ASSERT_TRUE(QFile::remove(lapFolder));
            }
            // One box has been shown for the store and two for the other occasions, so new boxes
            // are counted from here.
            const qsizetype shown = h.messages.boxes.size();
            switch (retry) {
            case Retry::Store:
                r.storebox_Click();
                EXPECT_EQ(SessionStored, kTrue);
                EXPECT_EQ(h.messages.boxes.size(), shown);
                break;
            case Retry::NextSessionEnd:
                // The third call writes the two tables still held and its own one, all without a
                // message.
                r.WriteLapTimesFile();
                EXPECT_EQ(h.messages.boxes.size(), shown);
                break;
            case Retry::Leave:
                h.messages.Answer(MsgResult::Yes);  // the unstored results given up
                r.Exitbox_Click();
                // The lap times are written by now, so their question is gone and the one about
                // the unstored session remains.
                ASSERT_EQ(h.messages.boxes.size(), shown + 1);
                EXPECT_EQ(h.messages.boxes.back().title, "Last Session Not Stored");
                EXPECT_TRUE(r.st.LeavingConfirmed);
                break;
            }
            ExpectTheRacesLapTimes(path);
            EXPECT_TRUE(r.st.UnwrittenLapTimes.empty());
            const QStringList written = Entries(lapFolder);
            if (retry == Retry::NextSessionEnd) {
                // Both sessions' files, each under its own name; the newer one offered.
                ASSERT_EQ(written.size(), 3) << written.join(' ').toStdString();
                // Three session ends make three files, all holding the same race. The clock is not
                // moved between the second and third, so their names must differ even at the same
                // time of day.
                for (const QString& name : written) {
                    ExpectTheRacesLapTimes(lapFolder + "/" + name);
                }
                EXPECT_NE(LastLapTimesPath, path);
                EXPECT_TRUE(written.contains(QFileInfo(LastLapTimesPath).fileName()));
            } else {
                EXPECT_EQ(written, QStringList{QFileInfo(path).fileName()});
            }
            // A late write at the store has the same effect as one at the session's end: the file
            // becomes the last one and its button appears.
            if (retry == Retry::Store) {
                EXPECT_EQ(LastLapTimesPath, path);
                EXPECT_EQ(LapTimesFileWritten, kTrue);
                EXPECT_TRUE(r.Show_all_laps->isVisible());
            }
        }
    }
}

TEST_F(EndSessionTest, RaceButtonPreparesTheWindowAndAbortEndsThePausedSession)
{
    RaceHarnessOptions o = Lanes(2);
    // Without power control a lane cannot be held back by its supply, so the false start penalty
    // of 3 is taken as laps.
    o.powerControl = false;
    RaceHarness h(o);
    Race& r = h.race();
    StoreWarnings = kTrue;
    SessionStored = kTrue;
    FalseStartPenalty = 3;
    RaceLengthLaps = 3;
    RaceByTime = kFalse;
    bool running = false;
    // The click below returns only once the session has paused, so the look of the running window
    // is captured from inside the run, at 500 ms.
    h.At(500, [&] {
        running = r.racecontrol->isHidden() && r.Exitbox->isHidden() && r.Printbox->isHidden() &&
                  r.Editcom->isHidden() && !r.RaceFrame->isHidden() &&
                  r.RaceFrame->title() == "Session Running" && !r.st.KeyPreview;
    });
    h.CarPasses(0, 1000);
    h.CarPasses(0, 5000);
    // By 8 s the first lane has one lap of three, so the session is paused and not finished.
    h.At(8000, [&] { r.RequestPause(); });
    h.SetSafetyLimitMs(60'000);
    r.racebox_Click();
    ASSERT_FALSE(h.SafetyLimitHit());
    EXPECT_TRUE(running);
    EXPECT_EQ(FalseStartPenaltyLaps, 3);  // no power control: laps instead
    EXPECT_EQ(r.Racegrid->TextMatrix(1, 0), "Race Length (Laps)");
    EXPECT_EQ(r.Racegrid->TextMatrix(1, 1), "3 ");
    EXPECT_EQ(r.Racegrid->TextMatrix(2, 0), "Laps Completed ");
    EXPECT_EQ(r.Racegrid->TextMatrix(3, 0), "Laps To Finish");
    ASSERT_EQ(r.st.SessionPaused, kTrue);

    // A new session now asks first; No leaves the paused session alone.
    h.messages.Answer(MsgResult::No);
    // The paused race is not stored, so starting another kind of session asks first. SessionType
    // staying 0 shows that the new one did not begin to take over.
    r.timedbox_Click();
    EXPECT_EQ(r.st.StartCancelled, kTrue);
    EXPECT_EQ(r.st.SessionPaused, kTrue);
    EXPECT_EQ(SessionType, 0);

    // Abort ends the paused session as a normal end does: the controls return, the averages are
    // shown and the Continue button has its own text again.
    r.Frame_Abort_Click();
    EXPECT_EQ(SessionStateText, "Stopped");
    EXPECT_EQ(r.Continue->text(), "&Continue");
    EXPECT_TRUE(r.RaceFrame->isHidden());
    EXPECT_FALSE(r.racecontrol->isHidden());
    EXPECT_TRUE(r.st.KeyPreview);
    EXPECT_EQ(r.Lap_Lable->text(), "Av Lap Time");
}

TEST_F(EndSessionTest, SetupOpensTheOnlineSetupAndMarksTheSessionGivenUp)
{
    RaceHarness h(Lanes(2));
    Race& r = h.race();
    StoreWarnings = kFalse;
    SessionStored = kFalse;
    ModalScript script;
    bool opened = false;
    // The step is queued before the click, because the click does not return while the setup
    // window is open; reject closes it.
    script.Then<ONSETUP>([&opened](ONSETUP* w) {
        opened = true;
        w->reject();
    });
    script.Start();
    r.setupbox_Click();
    EXPECT_TRUE(opened);
    EXPECT_TRUE(script.Done());
    // Opening the setup already gives the session up: the mark is set with warnings off, without a
    // question, and although the setup window was rejected.
    EXPECT_EQ(SessionStored, kTrue);
}
