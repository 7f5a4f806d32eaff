/*
 * Checks storing and loading of the driver names file against exact bytes in a temporary program
 * folder. A store takes names and class as arguments but lane count, final flag and path from
 * globals; a load goes through an ItemReader and fills the Entry globals. Because those globals
 * outlive a test, the fixture sets them anew before each one. Refusals are judged by the recorded
 * message boxes and by what is left in the folder.
 */
#include "core/shared.h"
#include "files/text_items.h"
#include "sequences/driver_names_file.h"
#include "sequences/sequence_model.h"
#include "support/file_size_limit.h"
#include "support/message_recorder.h"
#include "support/temp_program_folder.h"

#include <gtest/gtest.h>

namespace {

class DriverNamesFile : public ::testing::Test {
protected:
    // The folder member is constructed before SetUp runs, so the default path taken here leads
    // into it. One test points the path at the class names file, hence the reset.
    void SetUp() override
    {
        DriverNamesPath = DefaultDriverNamesPath();
        EntryLaneCount = 0;
        EntryDrivers.fill(QString());
        EntryCars.fill(QString());
        EntryClass.clear();
        FinalSequence = kFalse;
    }
    // Writes to the fixed name but opens through DriverNamesPath, so it needs the path to be the
    // default one.
    bool Load(const QByteArray& bytes)
    {
        folder_.write("drvfile1.txt", bytes);
        ItemReader in;
        EXPECT_TRUE(in.Open(DriverNamesPath));
        return ReadDriverNames(in);
    }
    TempProgramFolder folder_;
    MessageRecorder messages_;
};

TEST_F(DriverNamesFile, StoresThreeLanesWithClassAndFinalByteExact)
{
    // Shows the clean-up on storing: "BOB SMITHERSON" is recased and cut to ten characters, "Cat,
    // Jr" loses its comma, and "blue" gains a capital while the three-letter "ann" and "red" stay
    // as typed. The empty car still gets its CAR line, which keeps the pairs in step.
    EntryNames drivers{"ann", "BOB SMITHERSON", "Cat, Jr"};
    EntryNames cars{"red", "", "blue"};
    EntryLaneCount = 3;
    FinalSequence = kTrue;
    ASSERT_TRUE(WriteDriverNamesFile(drivers, cars, "open"));
    EXPECT_EQ(folder_.read("drvfile1.txt"),
              "TRK 3 \r\nCLS Open\r\nFIN  1 \r\nDRV ann\r\nCAR red\r\nDRV Bob Smithe\r\n"
              "CAR \r\nDRV Cat Jr\r\nCAR Blue\r\n");
    EXPECT_TRUE(messages_.boxes.isEmpty());
}

TEST_F(DriverNamesFile, LaneOneBlankIsReportedBeforeTheClassAndLeavesTheFile)
{
    folder_.write("drvfile1.txt", "old");
    EntryLaneCount = 2;
    // Driver and class are both missing here, yet only the driver message comes; a class of blanks
    // alone counts as missing in the next call.
    EXPECT_FALSE(WriteDriverNamesFile({"", "Bob"}, {}, ""));
    EXPECT_FALSE(WriteDriverNamesFile({"Ann"}, {}, "  "));
    ASSERT_EQ(messages_.boxes.size(), 2);
    EXPECT_EQ(messages_.boxes[0].text, "No Driver's Specified");
    EXPECT_EQ(messages_.boxes[1].text, "Class Name not Specified");
    EXPECT_EQ(messages_.boxes[1].title, "Error Detected");
    EXPECT_EQ(folder_.read("drvfile1.txt"), "old");
}

TEST_F(DriverNamesFile, StoreRefusesDataFilesAndReportsAFailedWrite)
{
    EntryLaneCount = 1;
    DriverNamesPath = ClassNamesPath;
    EXPECT_FALSE(WriteDriverNamesFile({"Ann"}, {}, "Open"));
    EXPECT_FALSE(folder_.exists("Classnam.txt"));
    DriverNamesPath = DefaultDriverNamesPath();
    {
        // Four bytes cannot hold even the TRK line, so the write fails part way. The block lifts
        // the limit again before the checks, which also want no partial file left.
        FileSizeLimit limit(4);
        EXPECT_FALSE(WriteDriverNamesFile({"Ann"}, {}, "Open"));
    }
    ASSERT_EQ(messages_.boxes.size(), 2);
    EXPECT_EQ(messages_.boxes[0].text, "Unable to Create File");
    EXPECT_EQ(messages_.boxes[1].text, "Unable to Create File");
    EXPECT_FALSE(folder_.exists("drvfile1.txt"));
}

TEST_F(DriverNamesFile, LoadsTheHeaderOnlyInTheOrderTrkClsFin)
{
    ASSERT_TRUE(Load("TRK 2 \r\nCLS Gt\r\nFIN  1 \r\nDRV Ann\r\nCAR A\r\nDRV Bob\r\nCAR B\r\n"));
    EXPECT_EQ(EntryLaneCount, 2);
    EXPECT_EQ(EntryClass, "Gt");
    EXPECT_EQ(FinalSequence, kTrue);
    EXPECT_EQ(EntryDrivers[1], "Bob");
    EXPECT_EQ(EntryCars[1], "B");

    // Cleared because the load above set it. With FIN ahead of CLS the load still succeeds, but
    // the flag is not taken.
    FinalSequence = kFalse;
    ASSERT_TRUE(Load("TRK 2 \r\nFIN  1 \r\nCLS Gt\r\nDRV Ann\r\nCAR A\r\n"));
    EXPECT_EQ(FinalSequence, kFalse);
}

TEST_F(DriverNamesFile, ReadsNamesUpToACommaAndAtMostEightPairs)
{
    // The SIZE line is passed over, and nine pairs follow a count of eight: the last one kept must
    // be D8, not D9.
    QByteArray bytes = "TRK 8 \r\nCLS Gt\r\nFIN  0 \r\nSIZE 1\r\nDRV Ann, Jr\r\nCAR A\r\n";
    for (int i = 2; i <= 9; ++i)
        bytes += "DRV D" + QByteArray::number(i) + "\r\nCAR C" + QByteArray::number(i) + "\r\n";
    ASSERT_TRUE(Load(bytes));
    EXPECT_EQ(EntryDrivers[0], "Ann");
    EXPECT_EQ(EntryCars[0], "A");  // " Jr" is an item of its own and passed over
    EXPECT_EQ(EntryDrivers[7], "D8");
}

TEST_F(DriverNamesFile, LaneCountIsKeptWithinEightAndZeroFindsNoDrivers)
{
    ASSERT_TRUE(Load("TRK 12 \r\nCLS Gt\r\nFIN  0 \r\n"));
    EXPECT_EQ(EntryLaneCount, 8);
    EntryDrivers[0] = "Kept";
    // A count of zero or below fails before any name is stored, even though a DRV line follows;
    // "Kept" would otherwise become "Ann".
    EXPECT_FALSE(Load("TRK 0 \r\nCLS Gt\r\nFIN  0 \r\nDRV Ann\r\nCAR A\r\n"));
    EXPECT_FALSE(Load("TRK-3 \r\nCLS Gt\r\nFIN  0 \r\nDRV Ann\r\nCAR A\r\n"));
    EXPECT_EQ(EntryDrivers[0], "Kept");
    ASSERT_EQ(messages_.boxes.size(), 2);
    EXPECT_EQ(messages_.boxes[0].text, "No Driver's Found");
    EXPECT_EQ(messages_.boxes[0].title, "Error Detected");
}

}  // namespace
