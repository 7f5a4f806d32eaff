// Damaged data files: any file the director can pick or hand-edit is read without a
// crash, and nothing read from it leaves a count or cell outside the tables that
// later code indexes with it. Each file starts as one the program wrote itself and
// is then damaged in many seeded ways: bytes changed, dropped or doubled, lines cut,
// separators and quotes inserted.
#include "core/lists.h"
#include "core/settings_file.h"
#include "core/shared.h"
#include "sequences/heat_generation.h"
#include "sequences/sequence_file.h"
#include "sequences/sequence_model.h"
#include "setup/settings_writer.h"
#include "support/message_recorder.h"
#include "support/sequence_fixture.h"
#include "support/temp_program_folder.h"

#include <QFile>
#include <gtest/gtest.h>
#include <random>

namespace {

QByteArray Damage(QByteArray bytes, std::mt19937& rng)
{
    static const QByteArray kInserts[] = {",", "\"", "\r\n", "\n", "-", "99999", "1e999",
                                          "\xE9", "\xC3", "END", " ", "", "7.5,"};
    const int edits = 1 + int(rng() % 6);
    for (int e = 0; e < edits && !bytes.isEmpty(); ++e) {
        const int at = int(rng() % bytes.size());
        switch (rng() % 5) {
        case 0: bytes[at] = char(rng() % 256); break;
        case 1: bytes.remove(at, 1 + int(rng() % 8)); break;
        case 2: bytes.insert(at, bytes.mid(at, 1 + int(rng() % 16))); break;
        case 3: bytes.truncate(at); break;
        default: bytes.insert(at, kInserts[rng() % std::size(kInserts)]); break;
        }
    }
    return bytes;
}

constexpr int kDamagedCopies = 300;

}  // namespace

TEST(DamagedFiles, SettingsFileKeepsEverySettingUsable)
{
    TempProgramFolder folder;
    MessageRecorder messages;
    const QByteArray good = SettingsFileBytes(SettingsWriter::OnlineSetup);
    std::mt19937 rng(20101);
    for (int i = 0; i < kDamagedCopies; ++i) {
        SetBuiltInDefaults();
        folder.write("online.txt", Damage(good, rng));
        ReadOnlineSettings();
        SCOPED_TRACE(i);
        EXPECT_TRUE(ScaleFactor == 24 || ScaleFactor == 32 || ScaleFactor == 64);
        EXPECT_GE(LapPointsDivisor, 1);
        EXPECT_GE(FuelTankSize, 1);
        EXPECT_GE(CaptureMaxLapSeconds, 1);
        EXPECT_LE(CaptureMaxLapSeconds, 20);
        EXPECT_GE(FuelFlashRate, 1);
        EXPECT_LE(FuelFlashRate, 5);
        EXPECT_GE(PenaltyFlashRate, 1);
        EXPECT_LE(PenaltyFlashRate, 5);
        EXPECT_DOUBLE_EQ(HoldoffSeconds, HoldoffTenths / 10.0);
        for (int lane = 0; lane < 8; ++lane)
            EXPECT_LE(LaneNames[lane].size(), 10);
    }
}

TEST(DamagedFiles, SequenceFilesNeverLeaveACountOrCellOutsideTheTables)
{
    TempProgramFolder folder;
    MessageRecorder messages;
    ResetSequenceModel();
    SetUpEntrants(9, 4);
    ASSERT_TRUE(CheckScheme(1));
    BuildSequencePositions();
    GenerateHeats();
    ASSERT_TRUE(WriteSequenceWithHeats(folder.file("auto.txt")));
    ASSERT_TRUE(WriteManualSequenceFile(0, 0, folder.file("manual.txt")));
    const QByteArray files[] = {folder.read("auto.txt"), folder.read("manual.txt")};

    std::mt19937 rng(60102);
    for (int i = 0; i < kDamagedCopies; ++i) {
        for (const QByteArray& good : files) {
            ResetSequenceModel();
            folder.write("damaged.txt", Damage(good, rng));
            ReadSequenceFile(folder.file("damaged.txt"));
            SCOPED_TRACE(i);
            EXPECT_GE(HeatCount, 0);
            EXPECT_LE(HeatCount, kHeatTableHeats);
            EXPECT_GE(PositionsPerHeat, 0);
            EXPECT_LE(PositionsPerHeat, kHeatTablePlaces);
            EXPECT_GE(SequenceLanes, 0);
            EXPECT_LE(SequenceLanes, 8);
            EXPECT_GE(ManualTrackCount, 0);
            EXPECT_LE(ManualTrackCount, 8);
            EXPECT_LE(ManualTrackCount + ManualMarshalCount, kHeatTablePlaces);
            for (const auto& place : HeatTable)
                for (int16_t cell : place)
                    ASSERT_TRUE(cell >= 0 && cell < kNameEntries) << cell;
            // The model read must still be writable without a failure or crash.
            WriteSequenceWithHeats(folder.file("rewrite.txt"));
        }
    }
}

TEST(DamagedFiles, ClassNamesFileNeverOverrunsTheTable)
{
    TempProgramFolder folder;
    QByteArray good;
    for (int i = 1; i <= 46; ++i)
        good += "\"CLS" + QByteArray::number(i) + " Class " + QByteArray::number(i) + "\"\r\n";
    std::mt19937 rng(10701);
    for (int i = 0; i < kDamagedCopies; ++i) {
        folder.write("Classnam.txt", Damage(good, rng));
        ReadClassNames(folder.file("Classnam.txt"));
    }
    SUCCEED();
}
