// Damaged data files: any file the director can pick or hand-edit is read without a
// crash, and nothing read from it leaves a count or cell outside the tables that
// later code indexes with it. Each file starts as one the program wrote itself and
// is then damaged in many seeded ways: bytes changed, dropped or doubled, lines cut,
// separators and quotes inserted.
#include "core/lists.h"
#include "core/settings_file.h"
#include "core/shared.h"
#include "race/session/recovery_files.h"
#include "sequences/heat_generation.h"
#include "sequences/sequence_file.h"
#include "sequences/sequence_model.h"
#include "setup/lane_handicaps.h"
#include "setup/settings_writer.h"
#include "support/file_size_limit.h"
#include "support/message_recorder.h"
#include "support/sequence_fixture.h"
#include "support/temp_program_folder.h"
#include "track/usb_link.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <optional>
#include <random>
#include <unistd.h>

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

// The set-aside copy of stored records, whatever a hand, a cut disk write or an older
// program left at its end: each record kept starts on a line of its own and ends its
// line, and a record kept once is found again (a recovery repeated after a kill keeps
// it once), while a line that only begins like the record's last one is no match.
TEST(DamagedFiles, SetAsideCopyKeepsEachRecordOnALineOfItsOwnOnce)
{
    const QByteArray record = "REC 15/12/2026 20:12\r\nSCH  1 \r\nHT  3 \r\nQTY  1 \r\nDRV Ann\r\nPIT 0\r\n";
    const QByteArray cutRecord = record.left(record.size() - 2);  // its last line cut before the line end
    struct Case {
        const char* name;
        std::optional<QByteArray> leftover;  // the copy before (nullopt: none)
        QByteArray kept;
        QByteArray copy;  // the copy after keeping `kept` twice
    };
    const QByteArray old = "REC 14/12/2026 19:00\r\nSCH  1 \r\nHT  2 \r\nQTY  1 \r\nDRV Bob\r\nPIT 0";
    const QByteArray later = "REC 15/12/2026 20:30\r\nSCH  1 \r\nHT  4 \r\nQTY  1 \r\nDRV Cat\r\nPIT 0\r\n";
    const Case cases[] = {
        {"no copy yet", std::nullopt, record, record},
        {"an empty copy", QByteArray(), record, record},
        {"a copy whose last line ends", old + "\r\n", record, old + "\r\n" + record},
        {"a copy whose last line has no line end", old, record, old + "\r\n" + record},
        {"a copy whose last line ends in a carriage return", old + "\r", record, old + "\r\n" + record},
        {"a copy whose last line ends in a line feed alone", old + "\n", record, old + "\n" + record},
        {"a record cut in its last line", old, cutRecord, old + "\r\n" + cutRecord + "\r\n"},
        {"a record ending in a carriage return", old, record.left(record.size() - 1),
         old + "\r\n" + record},
        {"a record already kept", old + "\r\n" + record, record, old + "\r\n" + record},
        {"a record whose last line only begins another's", "REC 15/12/2026 20:12\r\nSCH  1 \r\nHT  3 \r\n"
                                                           "QTY  1 \r\nDRV Ann\r\nPIT 05\r\n",
         cutRecord,
         "REC 15/12/2026 20:12\r\nSCH  1 \r\nHT  3 \r\nQTY  1 \r\nDRV Ann\r\nPIT 05\r\n" + cutRecord + "\r\n"},
        {"blanks only", old, "\r\n  \r\n", old},
        // A blank or junk line before the first record belongs to no record: the
        // records a recovery kept already (from their first line) are not kept again.
        {"a blank line before records already kept", record, "\r\n" + record, record},
        {"a junk line before records already kept", record, "x,y\r\n" + record, record + "x,y\r\n"},
        // A copy that ends with the records less their last line end holds them.
        {"records kept less their line end", old + "\r\n" + record.chopped(2), record,
         old + "\r\n" + record.chopped(2)},
        {"records kept less their line feed", old + "\r\n" + record.chopped(1), record,
         old + "\r\n" + record.chopped(1)},
        {"records kept less their line end, then a later one", old + "\r\n" + record.chopped(2), record + later,
         old + "\r\n" + record.chopped(2) + "\r\n" + later},
        // Each record is kept once, whichever of them the copy holds already.
        {"the later of two records kept already", later, record + later, later + record},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempProgramFolder folder;
        const QString slot = folder.file("slot_tp.txt");
        if (c.leftover)
            folder.write(kSetAsideRecordsName, *c.leftover);
        for (int time = 0; time < 2; ++time)
            EXPECT_EQ(KeepInSetAsideCopy(slot, c.kept), QString());
        if (!c.leftover && c.copy.isEmpty()) {
            EXPECT_FALSE(folder.exists(kSetAsideRecordsName));
            continue;
        }
        const QByteArray copy = folder.read(kSetAsideRecordsName);
        EXPECT_EQ(copy, c.copy);
        for (const StoredRecord& r : SplitStoredRecords(c.kept))
            EXPECT_TRUE(CopyHoldsRecords(copy, c.kept.mid(r.start, r.end - r.start)));
        // Every record of the copy starts a line: none runs on after another's line.
        for (const QByteArray& line : copy.split('\n'))
            EXPECT_LE(line.count("REC "), 1) << line.constData();
    }
}

// A copy that cannot be written (a folder at its name, a full disk) keeps nothing and
// says so; what stood there is unchanged. The whole sequence results file is kept the
// same way before it is started afresh.
TEST(DamagedFiles, SetAsideCopyThatCannotBeWrittenReportsItAndChangesNothing)
{
    const QByteArray record = "REC 15/12/2026 20:12\r\nHT  3 \r\nQTY  0 \r\n";
    {
        TempProgramFolder folder;
        ASSERT_TRUE(QDir(folder.path()).mkdir(kSetAsideRecordsName));
        folder.write("slot_tp.txt", record);
        const QString unable = "Unable to Create File\n" + folder.file(kSetAsideRecordsName);
        EXPECT_EQ(KeepInSetAsideCopy(folder.file("slot_tp.txt"), record), unable);
        EXPECT_EQ(KeepSequenceResultsInSetAsideCopy(folder.file("slot_tp.txt")), unable);
        EXPECT_TRUE(QFileInfo(folder.file(kSetAsideRecordsName)).isDir());
    }
    {
        TempProgramFolder folder;
        folder.write(kSetAsideRecordsName, "REC 14/12/2026 19:00\r\n");
        folder.write("slot_tp.txt", record);
        {
            FileSizeLimit full(30);
            EXPECT_EQ(KeepInSetAsideCopy(folder.file("slot_tp.txt"), record),
                      "Unable to Create File\n" + folder.file(kSetAsideRecordsName));
            EXPECT_FALSE(KeepSequenceResultsInSetAsideCopy(folder.file("slot_tp.txt")).isEmpty());
        }
        EXPECT_EQ(folder.read(kSetAsideRecordsName), "REC 14/12/2026 19:00\r\n");
        EXPECT_EQ(KeepSequenceResultsInSetAsideCopy(folder.file("slot_tp.txt")), QString());
        EXPECT_EQ(folder.read(kSetAsideRecordsName), "REC 14/12/2026 19:00\r\n" + record);
    }
    {
        // No sequence results file: nothing to keep. One that cannot be read is named.
        TempProgramFolder folder;
        EXPECT_EQ(KeepSequenceResultsInSetAsideCopy(folder.file("slot_tp.txt")), QString());
        EXPECT_FALSE(folder.exists(kSetAsideRecordsName));
        ASSERT_TRUE(QDir(folder.path()).mkdir("slot_tp.txt"));
        EXPECT_EQ(KeepSequenceResultsInSetAsideCopy(folder.file("slot_tp.txt")),
                  "Unable to Create File\n" + folder.file("slot_tp.txt"));
    }
}

// A set-aside copy that is the stored file itself (a link either way, relative or
// absolute, or a second name of it) would hold the records only while that file
// does: the copy is refused, naming both files, and nothing is written.
TEST(DamagedFiles, SetAsideCopyThatIsTheStoredFileIsRefused)
{
    const QByteArray records = "REC 15/12/2026 20:12\r\nHT  3 \r\nQTY  0 \r\n";
    enum class Link { CopyToSlot, SlotToCopy, Hard };
    struct Case {
        const char* name;
        Link link;
        bool absolute;
    };
    const Case cases[] = {
        {"the copy a relative link to the stored file", Link::CopyToSlot, false},
        {"the copy an absolute link to the stored file", Link::CopyToSlot, true},
        {"the stored file a relative link to the copy", Link::SlotToCopy, false},
        {"the stored file an absolute link to the copy", Link::SlotToCopy, true},
        {"the copy a hard link of the stored file", Link::Hard, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempProgramFolder folder;
        const QString slot = folder.file("slot_tp.txt");
        const QString copy = folder.file(kSetAsideRecordsName);
        const bool slotIsLink = c.link == Link::SlotToCopy;
        const QString file = slotIsLink ? copy : slot;
        const QString link = slotIsLink ? slot : copy;
        folder.write(QFileInfo(file).fileName(), records);
        const QByteArray target = QFile::encodeName(c.absolute ? file : QFileInfo(file).fileName());
        if (c.link == Link::Hard)
            ASSERT_EQ(::link(QFile::encodeName(file).constData(), QFile::encodeName(link).constData()), 0);
        else
            ASSERT_EQ(::symlink(target.constData(), QFile::encodeName(link).constData()), 0);
        const QString refused = "Unable to Create File\n" + copy + "\nis the same file as\n" + slot;
        EXPECT_EQ(KeepSequenceResultsInSetAsideCopy(slot), refused);
        EXPECT_EQ(KeepInSetAsideCopy(slot, records + "REC 16/12/2026 10:00\r\n"), refused);
        EXPECT_EQ(folder.read("slot_tp.txt"), records);
        EXPECT_EQ(QFileInfo(link).isSymLink(), c.link != Link::Hard);
    }
}
