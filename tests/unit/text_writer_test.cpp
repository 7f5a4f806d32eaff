#include "files/text_items.h"
#include "files/text_writer.h"
#include "support/file_size_limit.h"
#include "support/temp_program_folder.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

QStringList FolderEntries(const TempProgramFolder& folder)
{
    return QDir(folder.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
}

}  // namespace

TEST(KeyedLineWriter, WritesTheKeyedLineForms)
{
    KeyedLineWriter out;
    out.AddNumber("TRK", 4);
    out.AddNumber("TYPE ", 0);
    out.AddNumber("HT ", -3);
    out.AddFlag("FIN ", -1);
    out.AddFlag("SIZE ", 0);
    out.AddText("DRV1 ", QString::fromUtf8("Ré\"my, \"Jr\"\r\n"));
    out.AddLine("TIME 2.500");
    EXPECT_EQ(out.LineCount(), 7);
    EXPECT_EQ(out.Bytes(), QByteArray("TRK 4 \r\nTYPE  0 \r\nHT -3 \r\nFIN 1\r\nSIZE 0\r\n"
                                      "DRV1 R\xC3\xA9my Jr\r\nTIME 2.500\r\n"));
    EXPECT_EQ(QuotedItem("a,\"b\"\nc"), "\"abc\"");
}

TEST(KeyedLineWriter, ReplacesAndAppendsWholeFiles)
{
    TempProgramFolder folder(false);
    const QString path = folder.file("seq.txt");
    folder.write("seq.txt", "old contents\r\n");
    KeyedLineWriter out;
    out.AddNumber("TRK", 8);
    QString error;
    ASSERT_TRUE(out.WriteTo(path, &error)) << error.toStdString();
    EXPECT_EQ(folder.read("seq.txt"), "TRK 8 \r\n");
    ASSERT_TRUE(out.AppendTo(path, &error)) << error.toStdString();
    EXPECT_EQ(folder.read("seq.txt"), "TRK 8 \r\nTRK 8 \r\n");
    EXPECT_EQ(FolderEntries(folder), QStringList{"seq.txt"});  // no temporary left behind
}

TEST(KeyedLineWriter, AFailedWriteLeavesTheOldFileWhole)
{
    TempProgramFolder folder(false);
    const QByteArray old = "\"TL\",303\r\n\"END\"\r\n";
    folder.write("online.txt", old);
    const QByteArray big(64 * 1024, 'x');
    QString error;
    {
        FileSizeLimit limit(4096);
        EXPECT_FALSE(ReplaceFile(folder.file("online.txt"), big, &error));
        EXPECT_FALSE(error.isEmpty());
        EXPECT_FALSE(AppendToFile(folder.file("online.txt"), big, &error));
    }
    EXPECT_EQ(folder.read("online.txt"), old);
    EXPECT_EQ(FolderEntries(folder), QStringList{"online.txt"});

    // A folder that does not exist: reported, nothing created.
    EXPECT_FALSE(ReplaceFile(folder.file("missing/online.txt"), "x", &error));
    EXPECT_FALSE(AppendToFile(folder.file("missing/online.txt"), "x", &error));
}
