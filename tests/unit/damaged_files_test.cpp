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
#include "setup/lane_handicaps.h"
#include "setup/settings_writer.h"
#include "support/message_recorder.h"
#include "support/sequence_fixture.h"
#include "support/temp_program_folder.h"
#include "track/usb_link.h"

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

// A lane handicap file with huge advantages, for races of any length: each file is read
// as Loaded with whole 32-bit values or refused as Invalid, never wrapped.
TEST(DamagedFiles, LaneHandicapFileIsLoadedOrRefusedWhateverItsNumbers)
{
    TempProgramFolder folder;
    const QByteArray good = "TrackFile 5000\r\nQTY 4 \r\nRed 100\r\nBlue -250\r\nGreen 999999999999999\r\n"
                            "Yellow 0\r\n";
    const LaneTable<QString> lanes{"Red", "Blue", "Green", "Yellow"};
    const int32_t lapCounts[] = {0, 1, 20, 9224, 3892263, 2147483647};
    std::mt19937 rng(28180);
    int loaded = 0;
    for (int i = 0; i < kDamagedCopies; ++i) {
        folder.write("gt.txt", i == 0 ? good : Damage(good, rng));
        const LaneHandicapRace race{rng() % 3 == 0, lapCounts[rng() % std::size(lapCounts)],
                                    int32_t(rng() % 100000), rng() % 2 == 0};
        const LaneHandicapLoad load = ReadLaneHandicapFile(folder.file("gt.txt"), lanes, race);
        SCOPED_TRACE(i);
        EXPECT_NE(load.status, LaneHandicapLoad::NotFound);
        if (load.status == LaneHandicapLoad::Loaded) {
            ++loaded;
            EXPECT_GE(load.lanes, 1);
            EXPECT_LE(load.lanes, 8);
        }
    }
    EXPECT_GT(loaded, 0);
}

// Report descriptors of random and damaged bytes: the lengths read are never negative
// and never beyond one past the limit that makes the module unusable.
TEST(DamagedFiles, UsbReportDescriptorsNeverGiveANegativeLength)
{
    const std::vector<uint8_t> good{0x06, 0x00, 0xFF, 0x09, 0x01, 0xA1, 0x01, 0x15, 0x00, 0x26, 0xFF, 0x00,
                                    0x75, 0x08, 0x95, 0x07, 0x09, 0x01, 0x81, 0x02, 0x95, 0x07, 0x09, 0x01,
                                    0x91, 0x02, 0xC0};
    std::mt19937 rng(28181);
    for (int i = 0; i < 20 * kDamagedCopies; ++i) {
        std::vector<uint8_t> d = good;
        const int edits = 1 + int(rng() % 8);
        for (int e = 0; e < edits; ++e) {
            const size_t at = d.empty() ? 0 : rng() % d.size();
            switch (rng() % 4) {
            case 0: if (!d.empty()) d[at] = uint8_t(rng()); break;
            case 1: d.insert(d.begin() + long(at), {0x77, 0xFF, 0xFF, 0xFF, 0xFF}); break;  // size 2^32 - 1
            case 2: d.insert(d.begin() + long(at), {0x97, 0xFF, 0xFF, 0xFF, 0xFF}); break;  // count 2^32 - 1
            default: d.insert(d.begin() + long(at), {uint8_t(0x81 + 0x10 * (rng() % 2)), 0x02}); break;
            }
        }
        const UsbReportLengths l = ReportLengthsFromDescriptor(d);
        SCOPED_TRACE(i);
        EXPECT_GE(l.input, 0);
        EXPECT_LE(l.input, kUsbReportBytesLimit + 1);
        EXPECT_GE(l.output, 0);
        EXPECT_LE(l.output, kUsbReportBytesLimit + 1);
    }
}
