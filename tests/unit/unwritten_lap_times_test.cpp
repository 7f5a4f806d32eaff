// A session's lap-times file that cannot be written at its end (a full disk, a file
// standing where the folder "Lap_Times" belongs): the message names the file, the
// lap table is kept, and the file is written once the cause is fixed: at the store,
// at the next session's end or when the window is left, never lost without a word.
#include "core/menu_state.h"
#include "core/shared.h"
#include "race/engine/race_engine_state.h"
#include "sequences/sequence_model.h"
#include "support/file_size_limit.h"
#include "support/fixed_wall_clock.h"
#include "support/race_harness.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QPushButton>
#include <gtest/gtest.h>
#include <optional>

namespace {

enum class Cause { DiskFull, FileAtTheFolder };
enum class Retry { Store, NextSessionEnd, Leave };

class UnwrittenLapTimes : public ::testing::Test {
protected:
    void SetUp() override { Reset(); }
    void TearDown() override { Reset(); }
    static void Reset()
    {
        SequencePending = kFalse;
        HeatCount = 0;
        IdleBetweenHeatsSeconds = 0;
        StoreWarnings = kTrue;
        LapTimeStorage = kFalse;
    }
};

RaceHarnessOptions TwoLanes()
{
    RaceHarnessOptions o;
    o.lanes = 2;
    return o;
}

// Six laps on two lanes: lane 1 laps in 4 s, lane 2 in 4.5 s.
void RunSixLapRace(RaceHarness& h)
{
    LapTimeStorage = kTrue;
    RaceLengthLaps = 6;
    for (int64_t t : {1000, 5000, 9000, 13000, 17000, 21000, 25000})
        h.CarPasses(0, t);
    for (int64_t t : {1500, 6000, 10500, 15000, 19500, 24000, 28500})
        h.CarPasses(1, t);
    h.SetSafetyLimitMs(60'000);
    h.Start(0);
}

QStringList Entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

// The whole file of that race: its header, then one row per lap of both lanes.
void ExpectTheRacesLapTimes(const QString& path)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    const QList<QByteArray> rows = file.readAll().split('\n');
    ASSERT_EQ(rows.size(), 15 + 6 + 1) << path.toStdString();  // and the end after the last
    EXPECT_EQ(rows[0], "\"ALLTIMES\"\r");
    EXPECT_EQ(rows[6], "\"Lap Total \",6\r");
    for (int lap = 2; lap <= 6; ++lap)
        EXPECT_EQ(rows[14 + lap], QByteArray::number(lap) + ",\"4.000\",\"4.500\"\r") << lap;
}

}  // namespace

TEST_F(UnwrittenLapTimes, AreKeptAndWrittenOnceTheCauseIsFixed)
{
    for (Cause cause : {Cause::DiskFull, Cause::FileAtTheFolder}) {
        for (Retry retry : {Retry::Store, Retry::NextSessionEnd, Retry::Leave}) {
            SCOPED_TRACE(testing::Message() << "cause " << int(cause) << ", retry " << int(retry));
            FixedWallClock wall(2026, 12, 15, 20, 12);
            RaceHarness h(TwoLanes());
            Race& r = h.race();
            StoreWarnings = kTrue;  // leaving asks before unstored results go
            RunSixLapRace(h);
            ASSERT_FALSE(h.SafetyLimitHit());
            const QString lapFolder = h.folder().file("Lap_Times");
            if (cause == Cause::FileAtTheFolder) {
                ASSERT_TRUE(QDir(lapFolder).removeRecursively());
                h.folder().write("Lap_Times", "not a folder");
            } else {
                ASSERT_TRUE(QDir().mkpath(lapFolder));
            }
            std::optional<FileSizeLimit> full;
            if (cause == Cause::DiskFull)
                full.emplace(64);

            // The session's end: one message, naming the file on its second line.
            r.frame_exit_Click();
            ASSERT_EQ(h.messages.boxes.size(), 1);
            const QStringList lines = h.messages.boxes[0].text.split('\n');
            ASSERT_EQ(lines.size(), 2);
            EXPECT_EQ(lines[0], "Unable to Create File");
            const QString path = lines[1];
            EXPECT_TRUE(path.startsWith(lapFolder + "/ltimes_") && path.endsWith(".csv"))
                << path.toStdString();
            EXPECT_EQ(h.messages.boxes[0].title, "Error Detected");
            EXPECT_FALSE(QFileInfo::exists(path));
            EXPECT_EQ(LapTimesFileWritten, kFalse);
            EXPECT_FALSE(r.Show_all_laps->isVisible());
            if (cause == Cause::DiskFull) {
                EXPECT_TRUE(Entries(lapFolder).isEmpty()) << Entries(lapFolder).join(' ').toStdString();
            }

            // Still failing: the next session's end names both files and keeps both;
            // leaving asks, and No keeps the window open with the lap times.
            wall.Set(QDateTime(QDate(2026, 12, 15), QTime(20, 31)));
            if (retry == Retry::NextSessionEnd) {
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
                h.messages.Answer(MsgResult::No);
                r.Exitbox_Click();
                ASSERT_EQ(h.messages.boxes.size(), 2);
                EXPECT_EQ(h.messages.boxes[1].title, "Lap Times Not Stored");
                EXPECT_EQ(h.messages.boxes[1].text,
                          "Unable to Create File\n" + path + "\nDo you want to continue without save ?");
                EXPECT_EQ(h.messages.boxes[1].buttons, MsgButtons::YesNo);
                EXPECT_FALSE(r.st.LeavingConfirmed);
                EXPECT_EQ(r.st.UnwrittenLapTimes.size(), 1u);
                EXPECT_EQ(SessionStored, kFalse);
            }

            // The cause fixed: the next chance writes it, without a message of its own.
            full.reset();
            if (cause == Cause::FileAtTheFolder) {
                ASSERT_TRUE(QFile::remove(lapFolder));
            }
            const qsizetype shown = h.messages.boxes.size();
            switch (retry) {
            case Retry::Store:
                r.storebox_Click();
                EXPECT_EQ(SessionStored, kTrue);
                EXPECT_EQ(h.messages.boxes.size(), shown);
                break;
            case Retry::NextSessionEnd:
                r.WriteLapTimesFile();
                EXPECT_EQ(h.messages.boxes.size(), shown);
                break;
            case Retry::Leave:
                h.messages.Answer(MsgResult::Yes);  // the unstored results given up
                r.Exitbox_Click();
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
                for (const QString& name : written) {
                    ExpectTheRacesLapTimes(lapFolder + "/" + name);
                }
                EXPECT_NE(LastLapTimesPath, path);
                EXPECT_TRUE(written.contains(QFileInfo(LastLapTimesPath).fileName()));
            } else {
                EXPECT_EQ(written, QStringList{QFileInfo(path).fileName()});
            }
            if (retry == Retry::Store) {
                EXPECT_EQ(LastLapTimesPath, path);
                EXPECT_EQ(LapTimesFileWritten, kTrue);
                EXPECT_TRUE(r.Show_all_laps->isVisible());
            }
        }
    }
}
