// The name lists filled from the newer last sequence file.
#include "core/names_numbers.h"
#include "core/shared.h"
#include "sequences/last_sequence.h"
#include "support/message_recorder.h"
#include "support/results_generator.h"
#include "support/temp_program_folder.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QFile>
#include <QStandardItemModel>

namespace {

QStringList Items(const QComboBox& box)
{
    QStringList out;
    for (int i = 0; i < box.count(); ++i)
        out << box.itemText(i);
    return out;
}

// A box model that counts how often the names it holds are looked at.
class CountingModel : public QStandardItemModel {
public:
    using QStandardItemModel::QStandardItemModel;
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role == Qt::DisplayRole)
            ++reads;
        return QStandardItemModel::data(index, role);
    }
    mutable long long reads = 0;
};

void SetFileTime(const QString& path, const QDateTime& when)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.setFileTime(when, QFileDevice::FileModificationTime));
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

TEST_F(LastSequenceTest, ManyNamesAreEachLookedAtAFewTimesOnly)
{
    // A damaged copy with thousands of names, every one twice: each name is added
    // once, in file order, after what the box held, and the box keeps its text. The
    // names are looked at a bounded number of times each, not once per name listed.
    constexpr int kNames = 3000;
    QByteArray bytes = "REC 01/03/2024 10:00\r\n";
    // The name stands from the column the key's number leaves (three digits from the
    // hundredth name on).
    for (int i = 0; i < 2 * kNames; ++i) {
        const int key = i < 99 ? i + 1 : 100 + i % 900;
        bytes += "DRV" + QByteArray::number(key) + " N" + QByteArray::number(i % kNames) + "\r\n";
    }
    folder_.write("seqback.txt", bytes);
    QComboBox box;
    box.setEditable(true);
    auto* model = new CountingModel(&box);
    box.setModel(model);
    box.addItem("N5");
    box.addItem("Kept");
    box.setEditText("typed");
    model->reads = 0;
    EXPECT_TRUE(FillNamesFromLastSequence(box, -1));
    ASSERT_EQ(box.count(), kNames + 1);
    EXPECT_EQ(box.itemText(0), "N5");
    EXPECT_EQ(box.itemText(1), "Kept");
    EXPECT_EQ(box.itemText(2), "N0");
    EXPECT_EQ(box.itemText(6), "N4");
    EXPECT_EQ(box.itemText(7), "N6");
    EXPECT_EQ(box.itemText(kNames), "N" + QString::number(kNames - 1));
    EXPECT_EQ(box.currentText(), "typed");
    EXPECT_LT(model->reads, 10LL * kNames);
    EXPECT_TRUE(messages_.boxes.isEmpty());
}

TEST_F(LastSequenceTest, OnTheSameDayTheLaterCopyGivesTheNames)
{
    // Both copies carry the same REC day: the later time of day wins; with equal
    // times (or no readable time) the copy written last wins.
    struct Case {
        const char* automaticRec;
        const char* manualRec;
        int manualWrittenLaterBySeconds;
        const char* names;
    };
    const Case cases[] = {
        {"01/03/2024 10:00", "01/03/2024 18:30", -60, "Man"},
        {"01/03/2024 18:30", "01/03/2024 10:00", 60, "Auto"},
        {"01/03/2024 09:05", "01/03/2024 10:00", 0, "Man"},
        {"01/03/2024 10:00", "01/03/2024 10:00", 60, "Man"},
        {"01/03/2024 10:00", "01/03/2024 10:00", -60, "Auto"},
        {"01/03/2024", "01/03/2024 ", 60, "Man"},
        {"01/03/2024 10.00", "01/03/2024 9.59", 60, "Auto"},
        {"02/03/2024 10:00", "01/03/2024 23:59", 60, "Auto"},
    };
    const QDateTime base(QDate(2024, 3, 1), QTime(12, 0));
    for (const Case& c : cases) {
        folder_.write("seqback.txt", QByteArray("REC ") + c.automaticRec + "\r\nDRV1 Auto\r\n");
        folder_.write("manback.txt", QByteArray("REC ") + c.manualRec + "\r\nDRV1 Man\r\n");
        SetFileTime(folder_.file("seqback.txt"), base);
        SetFileTime(folder_.file("manback.txt"), base.addSecs(c.manualWrittenLaterBySeconds));
        QComboBox box;
        EXPECT_TRUE(FillNamesFromLastSequence(box, -1));
        EXPECT_EQ(Items(box), QStringList{c.names}) << c.automaticRec << " / " << c.manualRec;
    }
    EXPECT_TRUE(messages_.boxes.isEmpty());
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
