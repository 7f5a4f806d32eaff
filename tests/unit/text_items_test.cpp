#include "files/file_access.h"
#include "files/text_items.h"
#include "support/temp_program_folder.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

QStringList AllItems(const QByteArray& bytes)
{
    ItemReader in(bytes);
    QStringList items;
    while (!in.AtEnd())
        items << in.Read();
    return items;
}

}  // namespace

TEST(ItemReader, SplitsItemsByTheRules)
{
    const struct {
        const char* bytes;
        QStringList items;
    } table[] = {
        {"\"N1\",\"Lane 1\"\r\n\"TL\",303\r\n\"END\"\r\n", {"N1", "Lane 1", "TL", "303", "END"}},
        {"\"N1\",\"Lane 1\"\n\"TL\",303\n", {"N1", "Lane 1", "TL", "303"}},
        {"\"SK\",\"0,50\"\r\n", {"SK", "0,50"}},                 // a quoted comma stays
        {"\"SK\",0,50\r\n", {"SK", "0", "50"}},                  // an unquoted one splits
        {"   TRK 4 \r\n  DRV1 Ann  \r\n", {"TRK 4", "DRV1 Ann"}},  // outer blanks dropped
        {"a,,b\r\n", {"a", "", "b"}},
        {"a,\r\nb", {"a", "", "b"}},                               // comma before a line end
        {"a\r\n\r\n   \r\nb\r\n\r\n", {"a", "b"}},                 // empty lines hold no item
        {"\"open quote, and more\r\nnext", {"open quote, and more", "next"}},
        {"\"x\" junk ,y\r\n", {"x", "y"}},                          // text after a closing quote
        {"\"\",1", {"", "1"}},
        {"a\rb", {"a", "b"}},
        {"\xEF\xBB\xBF\"N1\",x", {"N1", "x"}},                      // byte order mark
        {"", {}},
    };
    for (const auto& row : table)
        EXPECT_EQ(AllItems(QByteArray(row.bytes)), row.items) << row.bytes;
}

TEST(ItemReader, DecodesEachLineAsUtf8OrWindows1252)
{
    // Line 1 is UTF-8 (é as two bytes); line 2 holds lone Windows-1252 bytes
    // (0xE9 é, 0x80 euro sign, 0x92 right quote); line 3 UTF-8 again.
    const QByteArray bytes = "Ren\xC3\xA9\r\nRen\xE9 \x80\x92\r\n\xE2\x82\xAC";
    EXPECT_EQ(AllItems(bytes),
              (QStringList{QString::fromUtf8("René"), QString::fromUtf8("René €’"),
                           QString::fromUtf8("€")}));
    EXPECT_FALSE(IsValidUtf8("\xC0\xAF", 2));      // overlong form
    EXPECT_FALSE(IsValidUtf8("\xED\xA0\x80", 3));  // surrogate
    EXPECT_FALSE(IsValidUtf8("\xE2\x82", 2));      // cut short
}

TEST(ItemReader, ItemsKnowTheirByteOffsets)
{
    // é is two bytes, so character and byte positions differ on line 2.
    const QByteArray bytes = "\"K\",12\r\nDRV1 R\xC3\xA9mi, \"q,x\" \nEND";
    ItemReader in(bytes);
    TextItem item;
    const struct {
        const char* text;
        int64_t start, end, lineStart;
        bool quoted, endsLine;
    } expected[] = {
        {"K", 0, 3, 0, true, false},
        {"12", 4, 6, 0, false, true},
        {"DRV1 Rémi", 8, 18, 8, false, false},
        {"q,x", 20, 25, 8, true, true},
        {"END", 27, 30, 27, false, true},
    };
    for (const auto& e : expected) {
        ASSERT_TRUE(in.Read(item));
        EXPECT_EQ(item.text, QString::fromUtf8(e.text));
        EXPECT_EQ(item.start, e.start) << e.text;
        EXPECT_EQ(item.end, e.end) << e.text;
        EXPECT_EQ(item.lineStart, e.lineStart) << e.text;
        EXPECT_EQ(item.quoted, e.quoted) << e.text;
        EXPECT_EQ(item.endsLine, e.endsLine) << e.text;
    }
    EXPECT_TRUE(in.AtEnd());
    EXPECT_FALSE(in.Read(item));

    // A seek back to an item's start reads it again.
    in.Seek(20);
    EXPECT_EQ(in.Read(), "q,x");
}

TEST(ItemReader, SkimmingFindsWhatReadingFinds)
{
    // Quoted and plain items, commas, blanks, a lone CR, UTF-8 and Windows-1252 lines.
    const QByteArray bytes = "\xEF\xBB\xBF\"K\",12\r\nDRV1 R\xC3\xA9mi, \"q,x\" \n\r\nRen\xE9 x,,\"open\rEND ";
    ItemReader reading(bytes);
    ItemReader skimming(bytes);
    TextItem item;
    ItemPlace place;
    for (;;) {
        const bool read = reading.Read(item);
        ASSERT_EQ(skimming.Skim(place), read);
        EXPECT_EQ(skimming.Offset(), reading.Offset());
        EXPECT_EQ(place.start, item.start);
        EXPECT_EQ(place.end, item.end);
        EXPECT_EQ(place.lineStart, item.lineStart);
        EXPECT_EQ(place.quoted, item.quoted);
        EXPECT_EQ(place.endsLine, item.endsLine);
        if (!read)
            break;
        EXPECT_EQ(skimming.Text(place), item.text);
    }

    // The text from a byte on, decoded by the rule of its line.
    ItemReader in(bytes);
    ASSERT_TRUE(in.Skim(place) && in.Skim(place) && in.Skim(place));
    EXPECT_EQ(in.Text(place, 5), QString::fromUtf8("R\xC3\xA9mi"));
    ASSERT_TRUE(in.Skim(place) && in.Skim(place));
    EXPECT_EQ(in.Text(place, 3), QString::fromUtf8("\xC3\xA9 x"));
    EXPECT_EQ(in.Text(place, 99), QString());
}

TEST(ItemReader, LinesAndColumns)
{
    ItemReader in(QByteArray("DRV12 Ann,Fast car\r\n\r\nHT  3 \r\nrest, of line\r\n"));
    const QList<TextItem> row = in.ReadLineItems();
    ASSERT_EQ(row.size(), 2);
    EXPECT_EQ(FromColumn(row[0].text, 7), "Ann");
    EXPECT_EQ(row[1].text, "Fast car");
    EXPECT_EQ(FromColumn(in.Read(), 4), " 3");
    QString line;
    ASSERT_TRUE(in.ReadLine(line));
    EXPECT_EQ(line, "rest, of line");
    EXPECT_FALSE(in.ReadLine(line));
    EXPECT_EQ(FromColumn("abc", 9), "");
    EXPECT_EQ(FromColumn("abc", 0), "abc");
}

TEST(ItemReader, MissingFileCannotBeOpened)
{
    TempProgramFolder folder(false);
    ItemReader in;
    EXPECT_FALSE(in.Open(folder.file("nothing.txt")));
    EXPECT_TRUE(in.AtEnd());
    folder.write("x.txt", "a,b");
    ASSERT_TRUE(in.Open(folder.file("x.txt")));
    EXPECT_EQ(in.Read(), "a");
}

// A folder, a FIFO (which would block a plain open for ever) and a device are not
// files: Open refuses them at once, as missing.
TEST(ItemReader, WhatIsNotAFileCannotBeOpened)
{
    TempProgramFolder folder(false);
    QDir().mkpath(folder.file("folder.txt"));
    const QString fifo = folder.file("fifo.txt");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    for (const QString& path : {folder.file("folder.txt"), fifo, QString("/dev/zero"),
                                QString("/dev/null")}) {
        ItemReader in(QByteArray("left,over"));
        EXPECT_FALSE(in.Open(path)) << path.toStdString();
        EXPECT_TRUE(in.AtEnd());
        QByteArray bytes = "x";
        EXPECT_EQ(ReadRegularFile(path, bytes), FileRead::NotAFile) << path.toStdString();
        EXPECT_TRUE(bytes.isEmpty());
    }
    QByteArray bytes;
    EXPECT_EQ(ReadRegularFile(folder.file("none.txt"), bytes), FileRead::Missing);
}

// The line start is kept as the reader goes: items of a long line know it, and a
// seek finds it again.
TEST(ItemReader, LongLinesKeepTheirStart)
{
    QByteArray bytes = "first\r\n";
    for (int i = 0; i < 20000; ++i)
        bytes += "ab,";
    bytes += "\xE9\r\nlast";  // a lone Windows-1252 byte decodes the whole line so
    ItemReader in(bytes);
    EXPECT_EQ(in.Read(), "first");
    TextItem item;
    for (int i = 0; i < 20000; ++i) {
        ASSERT_TRUE(in.Read(item));
        ASSERT_EQ(item.lineStart, 7);
    }
    ASSERT_TRUE(in.Read(item));
    EXPECT_EQ(item.text, QString::fromUtf8("é"));
    EXPECT_EQ(in.Read(), "last");
    in.Seek(item.start);
    ASSERT_TRUE(in.Read(item));
    EXPECT_EQ(item.lineStart, 7);
}
