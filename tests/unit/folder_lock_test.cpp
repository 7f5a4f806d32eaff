// One program per program folder: the folder's lock, taken over from a program that
// is gone, whatever the folder holds, however it is named, moved or copied, and the
// start that finds it held.
#include "app/single_start.h"
#include "platform/folder_lock.h"
#include "support/dies_with_test.h"
#include "support/message_recorder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <csignal>
#include <functional>
#include <memory>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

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
        pid_ = ForkDyingWithTest();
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

TEST(FolderLock, OneHolderAtATimeAndNothingIsWrittenInTheFolder)
{
    QTemporaryDir folder;
    ProgramFolderLock first;
    ProgramFolderLock second;
    ASSERT_EQ(first.Take(folder.path()), FolderLockResult::Taken);
    EXPECT_EQ(second.Take(folder.path()), FolderLockResult::HeldElsewhere);
    EXPECT_FALSE(second.Held());
    EXPECT_TRUE(QDir(folder.path()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot));

    // Let go (as at the program's end), the next start takes it.
    first.Release();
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

namespace {

// A running program's folder and, beside it, where a start must be refused (the same
// folder) and where it must go on (another folder).
struct LockLayout {
    QString held;   // where the running program took the lock
    QString same;   // the same folder, as a start names it now
    QString other;  // another folder
};

struct LockCase {
    const char* name;
    // Lays out the folders under base, starts the running program (into program) and
    // does what is done while it runs.
    std::function<LockLayout(const QString& base, std::unique_ptr<OtherProgram>& program)> lay;
};

QString MakeFolder(const QString& base, const QString& name)
{
    QDir(base).mkpath(name);
    return base + "/" + name;
}

bool Symlink(const QString& target, const QString& link)
{
    return ::symlink(QFile::encodeName(target).constData(), QFile::encodeName(link).constData()) == 0;
}

bool Chmod(const QString& path, mode_t mode)
{
    return ::chmod(QFile::encodeName(path).constData(), mode) == 0;
}

// A lock file from an earlier version of the program, whatever it is.
QString OldLockFile(const QString& folder)
{
    return folder + "/.kestrun.lock";
}

// An empty file of the given mode.
void EmptyFile(const QString& path, mode_t mode)
{
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.close();
    Chmod(path, mode);
}

LockLayout TwoFolders(const QString& base, std::unique_ptr<OtherProgram>& program,
                      const std::function<void(const QString&)>& prepare)
{
    LockLayout l{MakeFolder(base, "Track"), {}, MakeFolder(base, "Other")};
    l.same = l.held;
    prepare(l.held);
    prepare(l.other);
    program = std::make_unique<OtherProgram>(l.held);
    return l;
}

const LockCase kLockCases[] = {
    {"a plain folder",
     [](const QString& base, auto& program) { return TwoFolders(base, program, [](const QString&) {}); }},
    {"a lock file that is a dangling link",
     [](const QString& base, auto& program) {
         return TwoFolders(base, program, [](const QString& f) { Symlink(f + "/gone", OldLockFile(f)); });
     }},
    {"a lock file of mode 0000",
     [](const QString& base, auto& program) {
         return TwoFolders(base, program, [](const QString& f) { EmptyFile(OldLockFile(f), 0); });
     }},
    {"a read-only folder without a lock file",
     [](const QString& base, auto& program) {
         return TwoFolders(base, program, [](const QString& f) { Chmod(f, 0555); });
     }},
    {"a read-only folder with a read-only lock file",
     [](const QString& base, auto& program) {
         return TwoFolders(base, program, [](const QString& f) {
             EmptyFile(OldLockFile(f), 0444);
             Chmod(f, 0555);
         });
     }},
    {"two folders whose lock files link to one file",
     [](const QString& base, auto& program) {
         const QString shared = base + "/shared.lock";
         EmptyFile(shared, 0644);
         return TwoFolders(base, program, [&](const QString& f) { Symlink(shared, OldLockFile(f)); });
     }},
    {"a folder named through a link",
     [](const QString& base, auto& program) {
         LockLayout l = TwoFolders(base, program, [](const QString&) {});
         Symlink(l.held, base + "/Linked");
         l.same = base + "/Linked";
         return l;
     }},
    {"a folder moved while its program runs, and a new folder in its place",
     [](const QString& base, auto& program) {
         LockLayout l{MakeFolder(base, "Track"), base + "/Moved", {}};
         program = std::make_unique<OtherProgram>(l.held);
         QDir(base).rename("Track", "Moved");
         l.other = MakeFolder(base, "Track");
         return l;
     }},
    {"a folder copied while its program runs",
     [](const QString& base, auto& program) {
         LockLayout l{MakeFolder(base, "Track"), {}, MakeFolder(base, "Copy")};
         l.same = l.held;
         QFile results(l.held + "/results.txt");
         results.open(QIODevice::WriteOnly);
         results.write("REC 01/01/2026 10:00\r\n");
         results.close();
         program = std::make_unique<OtherProgram>(l.held);
         for (const QFileInfo& f : QDir(l.held).entryInfoList(QDir::Files | QDir::Hidden))
             QFile::copy(f.filePath(), l.other + "/" + f.fileName());
         return l;
     }},
};

// Gives a folder and everything in it its owner's rights back.
void OpenUp(const QString& folder)
{
    Chmod(folder, 0755);
    for (const QFileInfo& entry :
         QDir(folder).entryInfoList(QDir::Dirs | QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot)) {
        if (entry.isSymLink())
            continue;
        if (entry.isDir())
            OpenUp(entry.filePath());
        else
            Chmod(entry.filePath(), 0644);
    }
}

// A folder for the folders of a case, opened up at its end so that it can be removed.
struct CaseFolder {
    QTemporaryDir dir;
    QString path() const { return dir.path(); }
    ~CaseFolder() { OpenUp(path()); }
};

}  // namespace

// Whatever the folder holds, and however it is named, moved or copied, a start is
// refused in the folder of a running program and goes on in any other folder.
TEST(FolderLock, OneProgramPerFolderWhateverItHolds)
{
    for (const LockCase& c : kLockCases) {
        SCOPED_TRACE(c.name);
        CaseFolder base;
        std::unique_ptr<OtherProgram> program;
        const LockLayout l = c.lay(base.path(), program);
        ASSERT_TRUE(program && program->holds());
        const QStringList before = Snapshot(l.same);

        MessageRecorder messages;
        ProgramFolderLock second;
        EXPECT_FALSE(StartsAloneIn(l.same, second));
        EXPECT_EQ(messages.Texts(),
                  QStringList("Race Management Software is already running from this folder:\n" + l.same));
        EXPECT_EQ(Snapshot(l.same), before);
        ProgramFolderLock elsewhere;
        EXPECT_EQ(elsewhere.Take(l.other), FolderLockResult::Taken);
        // Once the program is gone, its folder starts too.
        program->Kill();
        EXPECT_EQ(second.Take(l.same), FolderLockResult::Taken);
    }
}

// A folder that cannot be opened at all gives no lock; the program starts without one,
// changing nothing.
TEST(FolderLock, AFolderThatCannotBeOpenedStartsWithoutALock)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "root opens a folder without read rights";
    CaseFolder base;
    const QString folder = MakeFolder(base.path(), "Track");
    ASSERT_TRUE(Chmod(folder, 0311));
    ProgramFolderLock lock;
    EXPECT_EQ(lock.Take(folder), FolderLockResult::Unavailable);
    MessageRecorder messages;
    EXPECT_TRUE(StartsAloneIn(folder, lock));
    EXPECT_TRUE(messages.boxes.isEmpty());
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
