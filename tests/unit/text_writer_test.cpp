/*
 * Checks the bytes a KeyedLineWriter builds from its calls, and that replacing or appending to a
 * file either takes full effect or leaves the old contents as they were. The tests work in a
 * temporary folder of their own, make writes fail by a size limit, a fault set at a chosen step or
 * a kill, then read the file back and list the folder for leftovers. The fault is set through a
 * global function, so it is held in a scope that ends before writes are expected to work again.
 * The kill test numbers its records, which lets the file's own contents show whether a record is
 * cut, missing or repeated.
 */
#include "files/text_items.h"
#include "files/text_writer.h"
#include "support/file_size_limit.h"
#include "support/temp_program_folder.h"

#include "files/file_access.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

QStringList FolderEntries(const TempProgramFolder& folder)
{
    // Hidden entries are listed because the temporaries' names begin with a dot; without that flag
    // the checks for leftovers would pass whatever was left. QDir sorts by name by default, so the
    // lists can be compared in order.
    return QDir(folder.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
}

}  // namespace

TEST(KeyedLineWriter, WritesTheKeyedLineForms)
{
    KeyedLineWriter out;
    // A number that is not negative gets a blank where a minus sign would stand, and a blank
    // follows every number here: "TRK" with 4 gives "TRK 4 ", "TYPE " with 0 gives two blanks
    // before the 0, and "HT " with -3 gives "HT -3 ".
    out.AddNumber("TRK", 4);
    out.AddNumber("TYPE ", 0);
    out.AddNumber("HT ", -3);
    // A flag is written as 1 or 0 with no blank around it, so -1 comes out as 1.
    out.AddFlag("FIN ", -1);
    out.AddFlag("SIZE ", 0);
    // Quotes, commas and line ends are dropped from the text, which keeps one call to one line and
    // one item when it is read back unquoted.
    out.AddText("DRV1 ", QString::fromUtf8("Ré\"my, \"Jr\"\r\n"));
    out.AddLine("TIME 2.500");
    EXPECT_EQ(out.LineCount(), 7);
    EXPECT_EQ(out.Bytes(), QByteArray("TRK 4 \r\nTYPE  0 \r\nHT -3 \r\nFIN 1\r\nSIZE 0\r\n"
                                      "DRV1 R\xC3\xA9my Jr\r\nTIME 2.500\r\n"));
    EXPECT_EQ(QuotedItem("a,\"b\"\nc"), "\"a,bc\"");  // a comma inside quotes is text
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
    // The writer still holds its line after WriteTo, so the append adds the same bytes a second
    // time.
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
        // The 64 KiB payload is far over this limit, so both writes fail. The limit ends with the
        // block, before the file is read back.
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

// ---- Safe writes: every step can fail, a kill never leaves half a record ----

namespace {

// Keeps a chosen write step failing for as long as the object lives. The fault outlasts a single
// write, since several calls in one scope must all fail. Copying is barred because the destructor
// of a copy would clear the fault while the first object still stood.
class WriteFault {
public:
    explicit WriteFault(WriteStep step) { SetWriteFaultForTests(step); }
    ~WriteFault() { SetWriteFaultForTests(std::nullopt); }
    WriteFault(const WriteFault&) = delete;
    WriteFault& operator=(const WriteFault&) = delete;
};

// One record of the kill loop: its number repeated over a few kilobytes, so a cut
// anywhere inside it shows.
QByteArray KillLoopRecord(int n)
{
    const QByteArray head = "REC " + QByteArray::number(n) + " ";
    QByteArray record;
    // Whole heads are added until 3000 bytes are reached, so the length depends on the number:
    // record 0 has 500 heads of 6 bytes and the 5-byte ending, 3005 in all, while record 10 has
    // 429 heads of 7 bytes, 3008 in all.
    while (record.size() < 3000)
        record += head;
    return record + "END\r\n";
}

// True when bytes are the old contents followed by whole records 0, 1, 2, ...
bool OldContentsPlusWholeRecords(const QByteArray& bytes, const QByteArray& old, int* records)
{
    if (!bytes.startsWith(old))
        return false;
    qsizetype at = old.size();
    int n = 0;
    while (at < bytes.size()) {
        // The expected number comes from the position in the file, so a skipped or repeated record
        // fails as a cut one does. At a cut tail mid() returns fewer bytes than the record has,
        // which also compares unequal. The count is handed back only on success.
        const QByteArray record = KillLoopRecord(n);
        if (bytes.mid(at, record.size()) != record)
            return false;
        at += record.size();
        ++n;
    }
    *records = n;
    return true;
}

}  // namespace

TEST(SafeWrite, AFailureAtAnyStepLeavesTheOldFileAndNoTemporary)
{
    TempProgramFolder folder(false);
    const QByteArray old = "REC 1\r\nEND\r\n";
    for (WriteStep step : {WriteStep::Open, WriteStep::Write, WriteStep::Flush, WriteStep::Sync,
                           WriteStep::Rename}) {
        folder.write("results.txt", old);
        QString error;
        {
            WriteFault fault(step);
            EXPECT_FALSE(AppendToFile(folder.file("results.txt"), "REC 2\r\n", &error));
            EXPECT_FALSE(error.isEmpty());
            EXPECT_FALSE(ReplaceFile(folder.file("results.txt"), "new\r\n", &error));
            // Here there is no old file to keep, so the folder listing below must not show
            // created.txt either.
            EXPECT_FALSE(ReplaceFile(folder.file("created.txt"), "new\r\n", &error));
        }
        EXPECT_EQ(folder.read("results.txt"), old) << int(step);
        EXPECT_EQ(FolderEntries(folder), QStringList{"results.txt"}) << int(step);
    }
    ASSERT_TRUE(AppendToFile(folder.file("results.txt"), "REC 2\r\n"));
    EXPECT_EQ(folder.read("results.txt"), old + "REC 2\r\n");
    // The append put a new file in the old one's place, so its owner must still be able to read
    // and write it.
    QFile::Permissions perms = QFile::permissions(folder.file("results.txt"));
    EXPECT_TRUE(perms & QFile::ReadOwner && perms & QFile::WriteOwner);
}

TEST(SafeWrite, AStaleTemporaryIsNeverReadAndTheNextWriteRemovesIt)
{
    TempProgramFolder folder(false);
    folder.write("results.txt", "REC 1\r\n");
    folder.write(".results.txt.a1B2c3.kestrun-tmp", "REC 1\r\nREC 2 half");
    folder.write(".other.txt.a1B2c3.kestrun-tmp", "x");  // another file's: left alone
    ItemReader in;
    // The file exists and is readable, yet the reader must refuse it for its name.
    EXPECT_FALSE(in.Open(folder.file(".results.txt.a1B2c3.kestrun-tmp")));
    ASSERT_TRUE(AppendToFile(folder.file("results.txt"), "REC 2\r\n"));
    EXPECT_EQ(folder.read("results.txt"), "REC 1\r\nREC 2\r\n");
    EXPECT_EQ(FolderEntries(folder),
              (QStringList{".other.txt.a1B2c3.kestrun-tmp", "results.txt"}));
    EXPECT_TRUE(IsWriteTemporaryName(".results.txt.a1B2c3.kestrun-tmp"));
    EXPECT_FALSE(IsWriteTemporaryName("results.txt"));
    EXPECT_FALSE(IsWriteTemporaryName(".kestrun-tmp"));
}

TEST(SafeWrite, WritingOverALinkReplacesTheFileItNamesAndKeepsTheLink)
{
    TempProgramFolder folder(false);
    QDir().mkpath(folder.file("store"));
    folder.write("store/results.txt", "REC 1\r\n");
    ASSERT_TRUE(QFile::link(folder.file("store/results.txt"), folder.file("results.txt")));
    ASSERT_TRUE(AppendToFile(folder.file("results.txt"), "REC 2\r\n"));
    ASSERT_TRUE(QFile::link(folder.file("results.txt"), folder.file("chain.txt")));
    // An empty writer adds no bytes, so this append through two links must leave both links and
    // the contents as they were.
    ASSERT_TRUE(KeyedLineWriter().AppendTo(folder.file("chain.txt")));
    EXPECT_TRUE(QFileInfo(folder.file("results.txt")).isSymLink());
    EXPECT_TRUE(QFileInfo(folder.file("chain.txt")).isSymLink());
    EXPECT_EQ(folder.read("store/results.txt"), "REC 1\r\nREC 2\r\n");
    ASSERT_TRUE(ReplaceFile(folder.file("chain.txt"), "new\r\n"));
    EXPECT_TRUE(QFileInfo(folder.file("chain.txt")).isSymLink());
    EXPECT_EQ(folder.read("store/results.txt"), "new\r\n");
    // A link to a file not there yet creates that file.
    ASSERT_TRUE(QFile::link(folder.file("store/later.txt"), folder.file("later.txt")));
    ASSERT_TRUE(AppendToFile(folder.file("later.txt"), "x"));
    EXPECT_EQ(folder.read("store/later.txt"), "x");
    EXPECT_TRUE(QFileInfo(folder.file("later.txt")).isSymLink());
}

TEST(SafeWrite, WhatIsNotAFileIsRefused)
{
    TempProgramFolder folder(false);
    QDir().mkpath(folder.file("folder.txt"));
    // No process has the FIFO open for reading, so a plain blocking open for writing would hang
    // the test instead of failing.
    ASSERT_EQ(::mkfifo(QFile::encodeName(folder.file("fifo.txt")).constData(), 0600), 0);
    for (const char* name : {"folder.txt", "fifo.txt"}) {
        QString error;
        EXPECT_FALSE(AppendToFile(folder.file(name), "x", &error)) << name;
        EXPECT_FALSE(error.isEmpty());
        EXPECT_FALSE(ReplaceFile(folder.file(name), "x")) << name;
    }
    EXPECT_FALSE(AppendToFile("/dev/null", "x"));
    EXPECT_TRUE(QFileInfo(folder.file("fifo.txt")).exists());
}

// The old contents are copied file to file: a copy that fails halfway (here the file
// size limit) fails the append and leaves the old file whole; a whole one keeps every
// byte of an old file many copy buffers long.
TEST(SafeWrite, AnAppendCopiesTheOldContentsWholeOrNotAtAll)
{
    TempProgramFolder folder(false);
    QByteArray old;
    for (int n = 0; old.size() < 300000; ++n)
        old += KillLoopRecord(n);
    folder.write("results.txt", old);
    QString error;
    {
        // The old file is 100 records, 300,770 bytes, so the limit is reached within the copy of
        // the old contents, before the new record's turn.
        FileSizeLimit limit(65536);
        EXPECT_FALSE(AppendToFile(folder.file("results.txt"), "REC new\r\n", &error));
        EXPECT_FALSE(error.isEmpty());
    }
    EXPECT_EQ(folder.read("results.txt"), old);
    EXPECT_EQ(FolderEntries(folder), QStringList{"results.txt"});
    ASSERT_TRUE(AppendToFile(folder.file("results.txt"), "REC new\r\n"));
    EXPECT_EQ(folder.read("results.txt"), old + "REC new\r\n");
}

// The copy goes on from where the source stands and adds to what the destination
// holds, from a file (the kernel copies) as from a pipe (the kernel cannot: the bytes
// go through the buffer, more than one buffer full).
TEST(SafeWrite, CopyRestOfFileCopiesFromFilesAndFromWhatTheKernelCannotCopy)
{
    TempProgramFolder folder(false);
    QByteArray data;
    for (int n = 0; data.size() < 150000; ++n)
        data += KillLoopRecord(n);
    folder.write("source.txt", "skipped" + data);
    for (const bool fromPipe : {false, true}) {
        folder.write("copy.txt", "head");
        // Opened without O_TRUNC, so "head" stays; the seek to offset 4 then makes the copy start
        // behind it.
        const int destination =
            ::open(QFile::encodeName(folder.file("copy.txt")).constData(), O_WRONLY);
        ASSERT_GE(destination, 0);
        ASSERT_EQ(::lseek(destination, 0, SEEK_END), 4);
        int source = -1;
        if (fromPipe) {
            int ends[2];
            ASSERT_EQ(::pipe(ends), 0);
            // The pipe must hold all 150,370 bytes at once, because nothing reads from it until
            // the write has returned; with too little room the write would block for ever. Closing
            // the write end afterwards gives the copy an end of file to stop at.
            ASSERT_GE(::fcntl(ends[1], F_SETPIPE_SZ, 1 << 18), data.size());
            ASSERT_EQ(::write(ends[1], data.constData(), data.size()), data.size());
            ::close(ends[1]);
            source = ends[0];
        } else {
            source = ::open(QFile::encodeName(folder.file("source.txt")).constData(), O_RDONLY);
            ASSERT_GE(source, 0);
            // Skips the 7 bytes of "skipped", which must not turn up in the copy.
            ASSERT_EQ(::lseek(source, 7, SEEK_SET), 7);
        }
        EXPECT_TRUE(CopyRestOfFile(source, destination)) << fromPipe;
        ::close(source);
        ::close(destination);
        EXPECT_EQ(folder.read("copy.txt"), "head" + data) << fromPipe;
    }
}

// A child process appends records without end and is killed at random moments; the
// file read back is always the old contents and whole records.
TEST(SafeWrite, KillsInTheMiddleOfAppendsLeaveWholeRecords)
{
    TempProgramFolder folder(false);
    const QString path = folder.file("results.txt");
    const QByteArray old = "\"TL\",303\r\nREC old\r\n";
    folder.write("results.txt", old);
    // A fixed seed gives the same series of delays on each run, though where a kill lands still
    // depends on scheduling.
    QRandomGenerator random(24);
    int records = 0;
    int kills = 0;
    for (; kills < 200; ++kills) {
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(ready[0]);
            // Numbering goes on from the whole records already in the file, as the check after the
            // kill expects.
            for (int n = records;; ++n) {
                // A failed append ends the child with _exit, which skips the exit handlers and
                // stdio flushing it inherited from the parent.
                if (!AppendToFile(path, KillLoopRecord(n)))
                    ::_exit(3);
                if (n == records)
                    (void)!::write(ready[1], "r", 1);  // one whole append done
            }
        }
        ::close(ready[1]);
        char signal = 0;
        // The parent has closed its own write end, so a child that dies before its first append
        // makes this read return 0 rather than wait for ever.
        const bool appended = ::read(ready[0], &signal, 1) == 1;
        ::close(ready[0]);
        // The child goes on appending during this wait of under 3 ms, so the kill can land at any
        // point of a write.
        std::this_thread::sleep_for(std::chrono::microseconds(random.bounded(3000)));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        // These checks come after waitpid because a failed ASSERT leaves the test at once, which
        // would otherwise leave the child running.
        ASSERT_TRUE(appended) << "the child could not append";
        ASSERT_TRUE(WIFSIGNALED(status)) << "the child ended by itself";

        const QByteArray bytes = folder.read("results.txt");
        int n = 0;
        ASSERT_TRUE(OldContentsPlusWholeRecords(bytes, old, &n)) << "after kill " << kills;
        // The child reported one finished append before the kill, so the count must have grown; an
        // append that succeeded may not be lost.
        ASSERT_GT(n, records);
        records = n;
        // Keep each append short: start again from the old contents now and then.
        if (bytes.size() > 200000) {
            // An append copies all the old contents, so its cost grows with the file. The count
            // goes back to 0 with the file, or the next child would start at the wrong number.
            ASSERT_TRUE(ReplaceFile(path, old));
            records = 0;
        }
    }
    EXPECT_EQ(kills, 200);
    // The last kill may have left a temporary behind; this append must remove it and also carry on
    // the numbering.
    ASSERT_TRUE(AppendToFile(path, KillLoopRecord(records)));
    int n = 0;
    EXPECT_TRUE(OldContentsPlusWholeRecords(folder.read("results.txt"), old, &n));
    EXPECT_EQ(FolderEntries(folder), QStringList{"results.txt"});  // stale temporaries gone
}
