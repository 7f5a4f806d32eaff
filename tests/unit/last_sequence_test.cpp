// The name lists filled from the newer last sequence file.
#include "core/names_numbers.h"
#include "core/shared.h"
#include "sequences/last_sequence.h"
#include "support/message_recorder.h"
#include "support/results_generator.h"
#include "support/temp_program_folder.h"

#include <gtest/gtest.h>

#include <QComboBox>

namespace {

QStringList Items(const QComboBox& box)
{
    QStringList out;
    for (int i = 0; i < box.count(); ++i)
        out << box.itemText(i);
    return out;
}

class LastSequenceTest : public ::testing::Test {
protected:
    void SetUp() override { DateOrder = 0; }
    TempProgramFolder folder_;
    MessageRecorder messages_;
};

TEST_F(LastSequenceTest, NeitherFileReportsOnceAndLeavesTheBox)
{
    QComboBox box;
    box.addItem("Kept");
    EXPECT_FALSE(FillNamesFromLastSequence(box, -1));
    ASSERT_EQ(messages_.boxes.size(), 1);
    EXPECT_EQ(messages_.boxes[0].text, "No Last Sequence File Found");
    EXPECT_EQ(messages_.boxes[0].title, "Retrive Error");
    EXPECT_EQ(Items(box), QStringList{"Kept"});
}

TEST_F(LastSequenceTest, TheNewerFileGivesTheNamesOnce)
{
    folder_.write("seqback.txt", "REC 01/03/2024 10:00\r\nDRV1 Ann\r\nCAR1 Red\r\nDRV2 Bob\r\nCAR2 Red\r\n");
    folder_.write("manback.txt", "REC 02/03/2024 10:00\r\nDRV1 Cy\r\nCAR1 Blue\r\nDRV2 Cy\r\nCAR2 Gold\r\n");
    QComboBox drivers, cars;
    EXPECT_TRUE(FillNamesFromLastSequence(drivers, -1));
    EXPECT_TRUE(FillNamesFromLastSequence(cars, 0));
    EXPECT_EQ(Items(drivers), QStringList{"Cy"});
    EXPECT_EQ(Items(cars), (QStringList{"Blue", "Gold"}));
    // An older manual file leaves the automatic one in use.
    folder_.write("manback.txt", "REC 28/02/2024 10:00\r\nDRV1 Cy\r\nCAR1 Blue\r\n");
    QComboBox again;
    FillNamesFromLastSequence(again, -1);
    EXPECT_EQ(Items(again), (QStringList{"Ann", "Bob"}));
    EXPECT_TRUE(messages_.boxes.isEmpty());
}

TEST_F(LastSequenceTest, NamesBeyondNinetyNineAreReadFromTheirColumn)
{
    QByteArray bytes = "REC 01/03/2024 10:00\r\n";
    for (int k = 1; k <= 101; ++k)
        bytes += "CAR" + QByteArray::number(k) + " T" + QByteArray::number(k) + "\r\n";
    folder_.write("manback.txt", bytes);
    QComboBox cars;
    EXPECT_TRUE(FillNamesFromLastSequence(cars, 0));
    ASSERT_EQ(cars.count(), 101);
    EXPECT_EQ(cars.itemText(8), "T9");
    EXPECT_EQ(cars.itemText(9), "T10");
    EXPECT_EQ(cars.itemText(100), "T101");
}

TEST(ResultsGenerator, SameBytesEveryRun)
{
    ResultsGeneratorOptions small;
    small.sessions = 300;
    const QByteArray a = GenerateResultsFile(small);
    const QByteArray b = GenerateResultsFile(small);
    EXPECT_EQ(ResultsChecksum(a), ResultsChecksum(b));
    EXPECT_EQ(a.count("REC "), 300);
    EXPECT_TRUE(a.contains("SIZE 1\r\n"));
    EXPECT_TRUE(a.contains("TYPE TP\r\n"));
    EXPECT_TRUE(a.contains("TYPE UP\r\n"));
    EXPECT_TRUE(a.contains("\r\nMIN\r\n"));
    EXPECT_TRUE(a.contains("\r\nLPS\r\n"));
    small.seed = 7;
    EXPECT_NE(ResultsChecksum(GenerateResultsFile(small)), ResultsChecksum(a));
}

}  // namespace
