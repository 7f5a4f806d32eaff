// Storing sessions from the race window on the race harness: a race and St&ore, the
// failure rules at every step of the safe write, Store All and its retry, and the end
// of a session.
#include "core/menu_state.h"
#include "core/shared.h"
#include "files/file_access.h"
#include "files/text_items.h"
#include "files/text_writer.h"
#include "platform/grid.h"
#include "race/engine/race_engine_state.h"
#include "race/engine/race_rules.h"
#include "race/screen/race_screen_shared.h"
#include "race/session/recovery_files.h"
#include "race/session/results_record.h"
#include "sequences/sequence_model.h"
#include "support/file_size_limit.h"
#include "support/race_harness.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <chrono>
#include <optional>
#include <csignal>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

QStringList FolderEntries(const TempProgramFolder& folder)
{
    return QDir(folder.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
}

// Two lanes, five laps: lane 1 wins, lane 2 one lap down.
void RunFiveLapRace(RaceHarness& h)
{
    RaceLengthLaps = 5;
    for (int64_t t : {1000, 5000, 9000, 13000, 17000, 21000})
        h.CarPasses(0, t);
    for (int64_t t : {1500, 6000, 10500, 15000, 19500, 24000})
        h.CarPasses(1, t);
    h.SetSafetyLimitMs(60'000);
    RowDrivers[0] = "Ann";
    RowDrivers[1] = "A,HT 99";
    RowCars[0] = "Red";
    RowCars[1] = "Car \"7\"\r\nX";
    h.Start(0);
}

// The keyed lines of a file, as the readers see them: item by item.
QStringList ItemsOf(const QByteArray& bytes)
{
    QStringList items;
    ItemReader reader(bytes);
    TextItem item;
    while (reader.Read(item))
        items.append(reader.Decode(item.start, item.end));
    return items;
}

// A Store refused: one message naming the file, the session unstored, Store and
// Edit offered again.
void ExpectStoreRefused(RaceHarness& h)
{
    ASSERT_EQ(h.messages.boxes.size(), 1);
    EXPECT_EQ(h.messages.boxes[0].text, "Unable to Create File\n" + TempResultsPath);
    EXPECT_EQ(h.messages.boxes[0].title, "Error Detected");
    EXPECT_EQ(SessionStored, kFalse);
    EXPECT_TRUE(h.race().storebox->isEnabled());
    EXPECT_TRUE(h.race().Editcom->isEnabled());
}

// The sequence state the window reads, back to no sequence before and after a test.
class SessionStore : public ::testing::Test {
protected:
    void SetUp() override { Reset(); }
    void TearDown() override { Reset(); }
    static void Reset()
    {
        SequencePending = kFalse;
        FinalSequence = kFalse;
        HeatCount = 0;
        PositionsPerHeat = 0;
        FuelInGallons = kFalse;
    }
};

RaceHarnessOptions TwoLanes()
{
    RaceHarnessOptions o;
    o.lanes = 2;
    return o;
}

}  // namespace

TEST_F(SessionStore, ARaceAndStoreWriteExactlyOneRecord)
{
    RaceHarness h(TwoLanes());
    RunFiveLapRace(h);
    ASSERT_FALSE(h.SafetyLimitHit());
    h.race().frame_exit_Click();
    EXPECT_EQ(SessionStored, kFalse);
    h.race().storebox_Click();
    EXPECT_EQ(SessionStored, kTrue);
    EXPECT_FALSE(h.race().storebox->isEnabled());

    const QByteArray bytes = h.folder().read(QFileInfo(TempResultsPath).fileName());
    EXPECT_EQ(bytes.count("REC "), 1);
    const QStringList items = ItemsOf(bytes);
    EXPECT_TRUE(items.startsWith("REC " + RecordStamp.trimmed()));
    EXPECT_TRUE(items.contains("TYPE RACE"));
    // Items as the readers see them: leading and trailing blanks dropped.
    EXPECT_TRUE(items.contains("RL  5"));
    EXPECT_TRUE(items.contains("QTY  2"));
    EXPECT_TRUE(items.contains("DRV Ann"));
    EXPECT_TRUE(items.contains("DRV AHT 99"));  // one item, the comma dropped
    EXPECT_TRUE(items.contains("CAR Car 7X"));
    EXPECT_TRUE(items.contains("POS  1"));
    EXPECT_TRUE(items.contains("POS  2"));
    EXPECT_EQ(items.count("LAPS 5"), 2);
    EXPECT_EQ(items.count("AT 4.200"), 1);  // average: last crossing / laps
    EXPECT_TRUE(items.contains("FUEL 0.0"));

    // A second Store finds the session stored and writes nothing.
    h.race().storebox->setEnabled(true);
    h.race().storebox_Click();
    EXPECT_EQ(h.folder().read(QFileInfo(TempResultsPath).fileName()), bytes);
}

TEST_F(SessionStore, AFailureAtAnyStepChangesNothingAndAllowsAnotherStore)
{
    RaceHarness h(TwoLanes());
    RunFiveLapRace(h);
    h.race().frame_exit_Click();
    const QString name = QFileInfo(TempResultsPath).fileName();
    const QByteArray old = "REC 01/01/2026 10:00\r\nQTY  0 \r\n";
    h.folder().write(name, old);
    for (WriteStep step : {WriteStep::Open, WriteStep::Write, WriteStep::Flush,
                           WriteStep::Sync, WriteStep::Rename}) {
        h.messages.boxes.clear();
        SetWriteFaultForTests(step);
        h.race().storebox_Click();
        SetWriteFaultForTests(std::nullopt);
        EXPECT_EQ(h.folder().read(name), old) << static_cast<int>(step);
        ExpectStoreRefused(h);
        for (const QString& entry : FolderEntries(h.folder()))
            EXPECT_FALSE(IsWriteTemporaryName(entry)) << entry.toStdString();
    }
    h.race().storebox_Click();
    const QByteArray now = h.folder().read(name);
    EXPECT_TRUE(now.startsWith(old));
    EXPECT_EQ(now.count("REC "), 2);
    EXPECT_EQ(SessionStored, kTrue);
}

// A Store that cannot write, for each cause a director meets: the chosen folder is
// gone (a stick not plugged in), the disk is full, a folder stands at the file's
// name. The message names the file; the heat stays in the window with Store and Edit
// offered; once the cause is fixed, Store stores it exactly once.
TEST_F(SessionStore, AStoreThatCannotWriteKeepsTheHeatUntilTheCauseIsFixed)
{
    enum class Cause { FolderGone, DiskFull, FolderInTheWay };
    for (Cause cause : {Cause::FolderGone, Cause::DiskFull, Cause::FolderInTheWay}) {
        SCOPED_TRACE(static_cast<int>(cause));
        RaceHarness h(TwoLanes());
        RunFiveLapRace(h);
        h.race().frame_exit_Click();
        const QString chosen = h.folder().file("usb");
        TempResultsPath = chosen + "/Club Results.txt";
        const QByteArray old = "REC 01/01/2026 10:00\r\nQTY  0 \r\n";
        if (cause != Cause::FolderGone) {
            ASSERT_TRUE(QDir().mkpath(chosen));
            h.folder().write("usb/Club Results.txt", old);
        }
        if (cause == Cause::FolderInTheWay) {
            QFile::remove(TempResultsPath);
            ASSERT_TRUE(QDir().mkpath(TempResultsPath));
        }
        const LaneTable<double> laps = LapCounts;
        {
            std::optional<FileSizeLimit> full;
            if (cause == Cause::DiskFull)
                full.emplace(old.size() + 10);
            h.race().storebox_Click();
        }
        ExpectStoreRefused(h);
        EXPECT_EQ(LapCounts, laps);
        if (cause == Cause::DiskFull) {
            EXPECT_EQ(h.folder().read("usb/Club Results.txt"), old);
        }

        // The cause fixed: one Store stores the heat, a second one nothing more.
        if (cause == Cause::FolderGone) {
            ASSERT_TRUE(QDir().mkpath(chosen));
        } else if (cause == Cause::FolderInTheWay) {
            ASSERT_TRUE(QDir().rmdir(TempResultsPath));
        }
        h.race().storebox_Click();
        h.race().storebox->setEnabled(true);
        h.race().storebox_Click();
        EXPECT_EQ(h.messages.boxes.size(), 1);
        EXPECT_EQ(SessionStored, kTrue);
        const QByteArray stored = h.folder().read("usb/Club Results.txt");
        EXPECT_EQ(stored.count("REC "), cause == Cause::DiskFull ? 2 : 1);
        EXPECT_EQ(ItemsOf(stored).count("DRV Ann"), 1);
        EXPECT_TRUE(stored.startsWith(cause == Cause::DiskFull ? old : QByteArray("REC ")));
    }
}

TEST_F(SessionStore, GallonsAreConvertedInTheRecordOnly)
{
    RaceHarness h(TwoLanes());
    RunFiveLapRace(h);
    h.race().frame_exit_Click();
    h.st().FuelEnabled = kTrue;
    FuelInGallons = kTrue;
    LaneFuelLevels[0] = 10;
    h.st().FuelUsed[0] = 2;
    ASSERT_TRUE(h.race().StoreSessionResults());
    const QStringList items = ItemsOf(h.folder().read(QFileInfo(TempResultsPath).fileName()));
    EXPECT_TRUE(items.contains("FUEL 38"));
    EXPECT_TRUE(items.contains("USED 8"));
    EXPECT_TRUE(items.contains("FL 1"));
    EXPECT_EQ(LaneFuelLevels[0], 10);
    EXPECT_EQ(h.st().FuelUsed[0], 2);
}

TEST_F(SessionStore, SequenceHeatsTotalsAndStoreAllWithARetry)
{
    RaceHarness h(TwoLanes());
    RunFiveLapRace(h);
    h.race().frame_exit_Click();
    SequencePending = kTrue;
    HeatCount = 2;
    PositionsPerHeat = 2;
    const QString slot = QFileInfo(TempRacePath).fileName();
    h.folder().write(slot, "stale\r\n");

    // Heat 1 stored by Run while the pointer names heat 2: the file starts anew.
    HeatNumber = 2;
    ASSERT_TRUE(h.race().StoreSessionResults());
    const QByteArray heat1 = h.folder().read(slot);
    EXPECT_TRUE(heat1.startsWith("REC "));
    EXPECT_TRUE(heat1.contains("\r\nHT  1 \r\nHQ  2 \r\n"));
    EXPECT_EQ(h.folder().read("totals.txt").count("TLAPS "), 2);

    // The last heat ended; Store All's append fails (the target is no file): nothing is
    // deleted, the heat is in "slot_tp.txt" once and Store All can be pressed again.
    h.st().HeatResultsStored = kFalse;
    h.st().UnstoredResults = kTrue;
    SessionStored = kFalse;
    const QString results = QFileInfo(TempResultsPath).fileName();
    QDir(h.folder().path()).mkdir(results);
    h.race().storeallbox->setEnabled(true);
    h.race().storeallbox_Click();
    EXPECT_EQ(h.messages.boxes.size(), 1);
    EXPECT_TRUE(h.race().storeallbox->isEnabled());
    EXPECT_TRUE(h.folder().exists(slot));
    EXPECT_TRUE(h.folder().exists("totals.txt"));
    EXPECT_EQ(h.folder().read(slot).count("REC "), 2);

    QDir(h.folder().path()).rmdir(results);
    h.race().storeallbox_Click();
    EXPECT_EQ(h.messages.boxes.size(), 1);
    const QByteArray stored = h.folder().read(results);
    EXPECT_EQ(stored.count("REC "), 2);  // heat 1 and the last heat, once each
    EXPECT_TRUE(stored.contains("\r\nHT  2 \r\n"));
    EXPECT_FALSE(h.folder().exists(slot));
    EXPECT_FALSE(h.folder().exists("totals.txt"));
    EXPECT_FALSE(h.race().storeallbox->isEnabled());
    EXPECT_EQ(h.race().runbox->text(), "Run");
    EXPECT_EQ(h.race().Label25->text(), "Run Sequence");
    EXPECT_EQ(SessionStored, kTrue);
    EXPECT_EQ(h.st().UnstoredResults, kFalse);
}

TEST_F(SessionStore, SingleFinalClearsTheFinalMark)
{
    RaceHarness h(TwoLanes());
    RunFiveLapRace(h);
    h.race().frame_exit_Click();
    FinalSequence = kTrue;
    h.race().WriteGridCell(h.race().Racegrid, 7, 0, " Final");
    ASSERT_TRUE(h.race().StoreSessionResults());
    EXPECT_EQ(FinalSequence, kFalse);
    EXPECT_EQ(h.race().Racegrid->TextMatrix(7, 0), "");
    EXPECT_TRUE(h.folder().read(QFileInfo(TempResultsPath).fileName()).contains("\r\nHT  50 \r\n"));
}

// A child process stores records without end and is killed at random moments: the
// results file read back is always the old contents and whole records.
TEST_F(SessionStore, KillsWhileStoringLeaveWholeRecords)
{
    TempProgramFolder folder(false);
    const QString path = folder.file("results.txt");
    const QByteArray old = "REC 01/01/2026 10:00\r\nQTY  0 \r\n";
    folder.write("results.txt", old);
    RecordInput in;
    in.className = "Gt";
    in.elapsedTimeText = "00:01:00";
    for (int i = 0; i < 8; ++i)
        in.lanes.push_back(RecordLane{"Driver", 1, "Car", 20});
    const auto record = [&in](int n) {
        in.recordStamp = QString("01/01/2026 %1").arg(n);
        return BuildResultsRecord(in).bytes;
    };
    const qsizetype recordSize = record(0).size();
    QRandomGenerator random(15);
    for (int kill = 0; kill < 200; ++kill) {
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(ready[0]);
            for (int n = 0;; n = (n + 1) % 10) {
                if (!AppendToFile(path, record(n)))
                    ::_exit(3);
                if (n == 0)
                    (void)!::write(ready[1], "r", 1);
            }
        }
        ::close(ready[1]);
        char signal = 0;
        const bool stored = ::read(ready[0], &signal, 1) == 1;
        ::close(ready[0]);
        std::this_thread::sleep_for(std::chrono::microseconds(random.bounded(3000)));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(stored);
        const QByteArray bytes = folder.read("results.txt");
        ASSERT_TRUE(bytes.startsWith(old)) << "after kill " << kill;
        const QByteArray added = bytes.mid(old.size());
        ASSERT_EQ(added.size() % recordSize, 0) << "half a record after kill " << kill;
        for (qsizetype at = 0; at < added.size(); at += recordSize) {
            ASSERT_TRUE(added.mid(at, recordSize).startsWith("REC 01/01/2026 "));
        }
        if (bytes.size() > 100000) {
            ASSERT_TRUE(ReplaceFile(path, old));
        }
    }
    // Only temporaries of the killed writes may lie beside it; the next write removes them.
    ASSERT_TRUE(AppendToFile(path, record(0)));
    EXPECT_EQ(FolderEntries(folder), QStringList{"results.txt"});
}

TEST_F(SessionStore, EliminationBackupAfterAnEliminatingHeat)
{
    RaceHarness h(TwoLanes());
    const QString name = QFileInfo(EliminationStatePath).fileName();
    LanesInUse = 3;
    RowDrivers[0] = "Ann";
    RowDrivers[1] = "Bob";
    RowDrivers[2] = "Cy";
    LaneOverallPositions = {2, 3, 1};
    RecordStamp = " 01/02/2026 10:00";
    EliminationSequence = kFalse;
    HeatNumber = 4;
    EliminationHeats.fill(kFalse);  // no marks of an earlier sequence
    EliminationHeats[3] = kTrue;
    h.race().WriteEliminationBackup();
    EXPECT_FALSE(h.folder().exists(name));  // no eliminating sequence
    EliminationSequence = kTrue;
    h.race().WriteEliminationBackup();
    // The step of heat 3 (HeatNumber has moved on), then the step before it: none yet.
    EXPECT_TRUE(h.folder().read(name).startsWith(
        "REC 01/02/2026 10:00\r\nDRV Cy\r\nDRV Ann\r\nDRV Bob\r\nHEAT  3 \r\nBEFORE\r\n"));
    const std::optional<EliminationBackup> backup = ReadEliminationBackup(h.folder().file(name));
    ASSERT_TRUE(backup && backup->before);
    EXPECT_EQ(backup->before->step.heat, 0);
    EXPECT_EQ(backup->before->names, 3);
    EXPECT_EQ(backup->before->step.order[0], QString());
    EXPECT_EQ(h.st().EliminationOrder[0], "Cy");
    // The heat run again, only Ann with a place: the order starts again from the one
    // before the heat, so nobody of the first run stays in it.
    LaneOverallPositions = {1, 0, 0};
    h.race().WriteEliminationBackup();
    EXPECT_EQ(h.st().EliminationOrder[0], "Ann");
    EXPECT_EQ(h.st().EliminationOrder[1], QString());
    EXPECT_EQ(h.st().EliminationOrder[2], QString());
    const std::optional<EliminationBackup> written = ReadEliminationBackup(h.folder().file(name));
    ASSERT_TRUE(written);
    h.st().EliminationBefore.order = written->latest.step.order;
    EXPECT_EQ(h.st().EliminationBefore.order[0], "Ann");
    h.st().EliminationBefore = {};
    // A heat that is no elimination step writes nothing.
    h.folder().write(name, "kept");
    HeatNumber = 3;
    h.race().WriteEliminationBackup();
    EXPECT_EQ(h.folder().read(name), "kept");
    EliminationSequence = kFalse;
    EliminationHeats.fill(kFalse);
}

// A sequence results file whose last record was cut (a damaged disk): the heat stored
// next starts on a line of its own after the whole records, and the cut record, no
// stored heat, is gone, so Store All never copies a torn record.
TEST_F(SessionStore, AHeatStoredAfterACutRecordFollowsTheWholeRecords)
{
    RaceHarness h(TwoLanes());
    RunFiveLapRace(h);
    h.race().frame_exit_Click();
    SequencePending = kTrue;
    HeatCount = 3;
    PositionsPerHeat = 2;
    const QString slot = QFileInfo(TempRacePath).fileName();
    HeatNumber = 2;
    ASSERT_TRUE(h.race().StoreSessionResults());
    const QByteArray heat1 = h.folder().read(slot);
    HeatNumber = 3;
    ASSERT_TRUE(h.race().StoreSessionResults());
    const QByteArray heat2 = h.folder().read(slot).mid(heat1.size());
    for (const qsizetype cut : {qsizetype(10), heat2.size() / 2, heat2.size() - 1}) {
        SCOPED_TRACE(cut);
        h.folder().write(slot, heat1 + heat2.left(cut));
        HeatNumber = 3;
        ASSERT_TRUE(h.race().StoreSessionResults());
        EXPECT_EQ(h.folder().read(slot), heat1 + heat2);
    }
}
