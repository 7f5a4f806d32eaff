/*
 * Checks the alert sound and the timed pause through the globals that drive them. The sound tests
 * set SoundMode and NextCommentaryClip, call PlayAlertSound and compare the commands that a
 * recording player logged. The pause tests run real timers and look at the shared pause timer
 * afterwards, so they depend on Qt events being processed while Pause waits.
 */
#include "core/alert.h"
#include "core/shared.h"
#include "support/recording_wave_player.h"
#include "support/temp_program_folder.h"

#include <QTimer>
#include <gtest/gtest.h>

namespace {
// The whole command log for one clip, in order; it is compared exactly, so the odd casing of the
// last command counts too.
QStringList StartOf(const QString& file)
{
    return {"stop", "close", "file:" + file, "open", "pLAY"};
}
}  // namespace

TEST(AlertSound, EachModeGivesItsCommands)
{
    TempProgramFolder folder;
    const QString app = AppFolder;
    const struct {
        int mode;
        QStringList log;
        int beeps;
    } table[] = {
        {0, {}, 0},
        {3, {}, 1},
        {1, StartOf(app + "stop.wav"), 0},
        {2, StartOf(app + "vexil2.wav"), 0},
        {7, StartOf(app + "vexil2.wav"), 0},  // any other mode plays the commentary
    };
    for (const auto& row : table) {
        RecordingWavePlayer player;
        SoundMode = int16_t(row.mode);
        // Each commentary play advances this index, so without the reset the mode 7 row would log
        // vexil3 instead of vexil2.
        NextCommentaryClip = 0;
        PlayAlertSound();
        EXPECT_EQ(player.log, row.log) << "mode " << row.mode;
        EXPECT_EQ(player.beeps, row.beeps) << "mode " << row.mode;
    }
}

TEST(AlertSound, CommentaryClipsRotateThroughTheTable)
{
    TempProgramFolder folder;
    RecordingWavePlayer player;
    SoundMode = 2;
    // Nine clips and ten plays: the tenth wraps round to vexil2 and leaves the index at 1.
    for (int i = 0; i < 10; ++i)
        PlayAlertSound();
    QStringList expected;
    for (const char* clip : {"vexil2", "vexil3", "vexil4", "vexil6", "vexil8", "vexil9",
                             "vexil13", "vexil10", "vexil11", "vexil2"})
        expected.append(AppFolder + clip + ".wav");
    EXPECT_EQ(player.Played(), expected);
    EXPECT_EQ(NextCommentaryClip, 1);
}

TEST(AlertSound, ClipIndexOutsideTheTablePlaysTheLastFileAndStillAdvances)
{
    TempProgramFolder folder;
    RecordingWavePlayer player;
    SoundMode = 2;
    player.SetFileName(AppFolder + "race_cue.wav");
    // Drops what naming the file logged, so the log below shows that an index of 12 sets no new
    // file.
    player.log.clear();
    NextCommentaryClip = 12;
    PlayAlertSound();
    EXPECT_EQ(player.log, QStringList({"stop", "close", "open", "pLAY"}));
    EXPECT_EQ(NextCommentaryClip, 0);
    NextCommentaryClip = -2;
    PlayAlertSound();
    EXPECT_EQ(NextCommentaryClip, -1);
}

TEST(Pause, PumpsEventsUntilTheTimerTicksThenStopsIt)
{
    bool handlerRan = false;
    // A zero timer fires only when events are processed, which proves that Pause does not block
    // them.
    QTimer::singleShot(0, [&] { handlerRan = true; });
    Pause(20);
    EXPECT_TRUE(handlerRan);
    EXPECT_EQ(PauseTimerFired, -1);
    ASSERT_NE(PauseTimer(), nullptr);
    EXPECT_FALSE(PauseTimer()->isActive());
    EXPECT_EQ(PauseTimer()->interval(), 20);
}

TEST(Pause, AnInnerPauseEndsTheOuterOneWithIt)
{
    int innerPauses = 0;
    // The inner call restarts the one shared timer at 5 ms, and its single tick ends both waits.
    QTimer::singleShot(0, [&] {
        ++innerPauses;
        Pause(5);
    });
    Pause(60000);  // returns with the inner pause, not after a minute
    EXPECT_EQ(innerPauses, 1);
    EXPECT_FALSE(PauseTimer()->isActive());
    EXPECT_EQ(PauseTimer()->interval(), 5);
}

TEST(Pause, UsesTheRegisteredTimer)
{
    QTimer mainTimer;
    QObject::connect(&mainTimer, &QTimer::timeout, [] { PauseTimerFired = -1; });
    SetPauseTimer(&mainTimer);
    Pause(10);
    EXPECT_EQ(mainTimer.interval(), 10);
    EXPECT_FALSE(mainTimer.isActive());
    // mainTimer is local, so it is unregistered before it goes out of scope.
    SetPauseTimer(nullptr);
}
