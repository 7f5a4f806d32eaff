// One program per program folder: the folder's lock, taken over from a program that
// is gone and from a copied folder, and the start that finds it held.
#include "app/single_start.h"
#include "platform/folder_lock.h"
#include "support/message_recorder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

QString LockFileOf(const QTemporaryDir& folder)
{
    return folder.path() + "/" + kFolderLockName;
}

// Every name in the folder with its bytes and times: what a start may not change.
QStringList Snapshot(const QString& folder)
{
    QStringList entries;
    const QFileInfoList infos = QDir(folder).entryInfoList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& info : infos) {
        QFile file(info.filePath());
        const QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : "?";
        entries << info.fileName() + " " + QString::number(info.lastModified().toMSecsSinceEpoch()) +
                       " " + QString::fromLatin1(bytes.toHex());
    }
    return entries;
}

// Another program holding the folder: a child process that takes the lock, says so
// through a pipe and waits to be killed.
class OtherProgram {
public:
    explicit OtherProgram(const QString& folder)
    {
        int ready[2];
        if (::pipe(ready) != 0)
            return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(ready[0]);
            ProgramFolderLock lock;
            const char taken = lock.Take(folder) == FolderLockResult::Taken ? 't' : 'n';
            (void)!::write(ready[1], &taken, 1);
            for (;;)
                ::pause();
        }
        ::close(ready[1]);
        char taken = 0;
        holds_ = pid_ > 0 && ::read(ready[0], &taken, 1) == 1 && taken == 't';
        ::close(ready[0]);
    }
    ~OtherProgram() { Kill(); }
    OtherProgram(const OtherProgram&) = delete;
    OtherProgram& operator=(const OtherProgram&) = delete;

    bool holds() const { return holds_; }
    // As kill -9 does: no clean-up of its own runs.
    void Kill()
    {
        if (pid_ <= 0)
            return;
        ::kill(pid_, SIGKILL);
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
    }

private:
    pid_t pid_ = -1;
    bool holds_ = false;
};

}  // namespace

TEST(FolderLock, OneHolderAtATimeAndTheFileStaysEmptyAndHidden)
{
    QTemporaryDir folder;
    ProgramFolderLock first;
    ProgramFolderLock second;
    ASSERT_EQ(first.Take(folder.path()), FolderLockResult::Taken);
    EXPECT_EQ(second.Take(folder.path()), FolderLockResult::HeldElsewhere);
    EXPECT_FALSE(second.Held());
    const QFileInfo file(LockFileOf(folder));
    EXPECT_TRUE(file.isFile());
    EXPECT_TRUE(file.isHidden());
    EXPECT_EQ(file.size(), 0);
    EXPECT_FALSE(file.fileName().endsWith(".txt"));

    // Let go (as at the program's end), the file stays and the next start takes it.
    first.Release();
    EXPECT_TRUE(file.exists());
    EXPECT_EQ(second.Take(folder.path()), FolderLockResult::Taken);
}

TEST(FolderLock, ALockLeftByAKilledProgramIsTakenOver)
{
    QTemporaryDir folder;
    OtherProgram other(folder.path());
    ASSERT_TRUE(other.holds());
    ProgramFolderLock lock;
    EXPECT_EQ(lock.Take(folder.path()), FolderLockResult::HeldElsewhere);
    other.Kill();
    EXPECT_EQ(lock.Take(folder.path()), FolderLockResult::Taken);
}

TEST(FolderLock, ACopyOfTheFolderMadeWhileTheProgramRunsStartsOnItsOwn)
{
    QTemporaryDir original;
    QTemporaryDir copy;
    OtherProgram other(original.path());
    ASSERT_TRUE(other.holds());
    ASSERT_TRUE(QFile::copy(LockFileOf(original), LockFileOf(copy)));
    ProgramFolderLock lock;
    EXPECT_EQ(lock.Take(copy.path()), FolderLockResult::Taken);
    // And the copy's program does not block the original's.
    EXPECT_EQ(ProgramFolderLock().Take(original.path()), FolderLockResult::HeldElsewhere);
}

TEST(FolderLock, AReadOnlyFolderStartsWithTheLockItHasOrWithout)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "root writes into a read-only folder";
    QTemporaryDir withFile;
    QTemporaryDir withoutFile;
    { ProgramFolderLock earlier; ASSERT_EQ(earlier.Take(withFile.path()), FolderLockResult::Taken); }
    for (const QTemporaryDir* dir : {&withFile, &withoutFile})
        ASSERT_EQ(::chmod(QFile::encodeName(dir->path()).constData(), 0555), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(LockFileOf(withFile)).constData(), 0444), 0);

    // A lock file from an earlier run is locked read-only, as well as ever.
    ProgramFolderLock first;
    EXPECT_EQ(first.Take(withFile.path()), FolderLockResult::Taken);
    EXPECT_EQ(ProgramFolderLock().Take(withFile.path()), FolderLockResult::HeldElsewhere);
    // None, and none to be made: the program starts without one, changing nothing.
    ProgramFolderLock second;
    EXPECT_EQ(second.Take(withoutFile.path()), FolderLockResult::Unavailable);
    EXPECT_TRUE(StartsAloneIn(withoutFile.path(), second));
    EXPECT_TRUE(QDir(withoutFile.path()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));

    for (const QTemporaryDir* dir : {&withFile, &withoutFile})
        ::chmod(QFile::encodeName(dir->path()).constData(), 0755);
}

TEST(FolderLock, ASecondStartSaysSoNamingTheFolderAndChangesNothing)
{
    QTemporaryDir folder;
    OtherProgram other(folder.path());
    ASSERT_TRUE(other.holds());
    // A program folder as the running program keeps it.
    for (const char* name : {"online.txt", "results.txt", "slot_tp.txt"}) {
        QFile file(folder.path() + "/" + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("REC 01/01/2026 10:00\r\n");
    }
    const QStringList before = Snapshot(folder.path());

    MessageRecorder messages;
    ProgramFolderLock lock;
    EXPECT_FALSE(StartsAloneIn(folder.path(), lock));
    ASSERT_EQ(messages.boxes.size(), 1);
    EXPECT_EQ(messages.boxes[0].title, "Program Already Running");
    EXPECT_EQ(messages.boxes[0].text,
              "Race Management Software is already running from this folder:\n" + folder.path());
    EXPECT_EQ(messages.boxes[0].buttons, MsgButtons::Ok);
    EXPECT_EQ(Snapshot(folder.path()), before);

    // Once that program is gone, the start goes on without a word.
    other.Kill();
    EXPECT_TRUE(StartsAloneIn(folder.path(), lock));
    EXPECT_EQ(messages.boxes.size(), 1);
    EXPECT_TRUE(lock.Held());
}
