#include "files/text_writer.h"

#include "files/file_access.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Permissions of a file the program creates: read and write for its owner, read for
// everyone else.
constexpr mode_t kNewFileMode = 0644;

std::atomic<int> g_faultStep{-1};
std::atomic<WriteStepHook> g_stepHook{nullptr};

// True, with errno set as a failing system call sets it, when the test seam makes
// this step fail. The test hook sees every step first.
bool FaultAt(WriteStep step, const QString& target)
{
    if (const WriteStepHook hook = g_stepHook.load(std::memory_order_relaxed))
        hook(step, target);
    if (g_faultStep.load(std::memory_order_relaxed) != static_cast<int>(step))
        return false;
    errno = EIO;
    return true;
}

void SetError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

QString SystemError(const QString& path)
{
    return path + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno));
}

// The file a write of path lands on: a chain of symbolic links is followed to the
// file it names (which need not exist yet), so the links themselves stay.
QString WriteTarget(const QString& path)
{
    QFileInfo info(path);
    for (int depth = 0; info.isSymLink() && depth < 40; ++depth)
        info = QFileInfo(info.symLinkTarget());
    return info.absoluteFilePath();
}

// Flushes the folder entry of a renamed file. A folder that cannot be synced (some
// file systems refuse) is passed over: the rename has already taken place.
void SyncFolder(const QString& folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// Removes what killed writes of the file name left in folder.
void RemoveStaleTemporaries(const QString& folder, const QString& name)
{
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        it.next();
        if (IsWriteTemporaryOf(it.fileName(), name))
            ::unlink(QFile::encodeName(it.filePath()).constData());
    }
}

// Looks at what stands at target: nothing (mode stays as given) or a regular file
// (mode becomes its permissions) are fine; anything else is refused.
bool WritableTarget(const QString& target, mode_t& mode, QString* error)
{
    struct stat info {};
    if (::stat(QFile::encodeName(target).constData(), &info) != 0) {
        if (errno == ENOENT)
            return true;
        SetError(error, SystemError(target));
        return false;
    }
    if (!S_ISREG(info.st_mode)) {
        SetError(error, target + QStringLiteral(" is not a file"));
        return false;
    }
    mode = info.st_mode & 07777;
    return true;
}

// Gives the temporary file the target's name: over whatever is there, or with onlyNew
// only while the name is free (errno EEXIST when it is not). 0 when it took the name.
int PlaceTemporary(const QByteArray& temp, const QByteArray& target, bool onlyNew)
{
    if (!onlyNew)
        return ::rename(temp.constData(), target.constData());
    if (::renameat2(AT_FDCWD, temp.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return -1;
    // A file system without the no-replace rename: a second name for the file (which
    // fails for a name that is taken), then the temporary name goes.
    if (::link(temp.constData(), target.constData()) != 0)
        return -1;
    ::unlink(temp.constData());
    return 0;
}

// Writes the rest of the file open at source (none when -1), then bytes, into a new
// temporary file beside target, syncs it and renames it over target, then syncs the
// folder. The temporary file is removed on any failure. With taken given, the file
// takes the target's name only while that is free: *taken tells whether it was not.
bool WriteThroughTemporary(const QString& target, int source, const QByteArray& bytes,
                           mode_t mode, QString* error, bool* taken = nullptr)
{
    const QFileInfo info(target);
    const QString folder = info.absolutePath();
    RemoveStaleTemporaries(folder, info.fileName());

    const QByteArray suffix(kWriteTemporarySuffix);
    QByteArray tempName =
        QFile::encodeName(folder + QStringLiteral("/.") + info.fileName() + QStringLiteral(".XXXXXX"))
        + suffix;
    const int fd = FaultAt(WriteStep::Open, target)
        ? -1
        : ::mkostemps(tempName.data(), static_cast<int>(suffix.size()), O_CLOEXEC);
    if (fd < 0) {
        SetError(error, SystemError(target));
        return false;
    }
    const auto fail = [&](FILE* stream) {
        SetError(error, SystemError(target));
        if (stream)
            std::fclose(stream);
        else
            ::close(fd);
        ::unlink(tempName.constData());
        return false;
    };

    if (FaultAt(WriteStep::Write, target) || (source >= 0 && !CopyRestOfFile(source, fd)))
        return fail(nullptr);
    FILE* stream = ::fdopen(fd, "wb");
    if (!stream)
        return fail(nullptr);
    const size_t size = static_cast<size_t>(bytes.size());
    if (std::fwrite(bytes.constData(), 1, size, stream) != size)
        return fail(stream);
    if (FaultAt(WriteStep::Flush, target) || std::fflush(stream) != 0)
        return fail(stream);
    if (::fchmod(fd, mode) != 0)
        return fail(stream);
    if (FaultAt(WriteStep::Sync, target) || ::fsync(fd) != 0)
        return fail(stream);
    if (std::fclose(stream) != 0) {  // the descriptor is released whatever it returns
        SetError(error, SystemError(target));
        ::unlink(tempName.constData());
        return false;
    }
    if (FaultAt(WriteStep::Rename, target)
        || PlaceTemporary(tempName, QFile::encodeName(target), taken != nullptr) != 0) {
        if (taken)
            *taken = errno == EEXIST;
        SetError(error, SystemError(target));
        ::unlink(tempName.constData());
        return false;
    }
    SyncFolder(folder);
    return true;
}

}  // namespace

void SetWriteFaultForTests(std::optional<WriteStep> step)
{
    g_faultStep.store(step ? static_cast<int>(*step) : -1, std::memory_order_relaxed);
}

void SetWriteStepHookForTests(WriteStepHook hook)
{
    g_stepHook.store(hook, std::memory_order_relaxed);
}

bool ReplaceFile(const QString& path, const QByteArray& bytes, QString* error)
{
    const QString target = WriteTarget(path);
    mode_t mode = kNewFileMode;
    if (!WritableTarget(target, mode, error))
        return false;
    return WriteThroughTemporary(target, -1, bytes, mode, error);
}

NewFile CreateNewFile(const QString& path, const QByteArray& bytes, QString* error)
{
    // The path itself, not what a link there names.
    const QString target = QFileInfo(path).absoluteFilePath();
    struct stat info {};
    if (::lstat(QFile::encodeName(target).constData(), &info) == 0)
        return NewFile::AlreadyThere;
    if (errno != ENOENT) {
        SetError(error, SystemError(target));
        return NewFile::Failed;
    }
    bool taken = false;
    if (WriteThroughTemporary(target, -1, bytes, kNewFileMode, error, &taken))
        return NewFile::Written;
    return taken ? NewFile::AlreadyThere : NewFile::Failed;
}

bool AppendToFile(const QString& path, const QByteArray& bytes, QString* error)
{
    const QString target = WriteTarget(path);
    mode_t mode = kNewFileMode;
    if (!WritableTarget(target, mode, error))
        return false;
    // The old contents go from file to file; only the new bytes pass through here.
    int old = -1;
    const FileRead opened = OpenRegularFile(target, old, error);
    if (opened != FileRead::Read && opened != FileRead::Missing)
        return false;
    const bool written = WriteThroughTemporary(target, old, bytes, mode, error);
    if (old >= 0)
        ::close(old);
    return written;
}

QString NumberForm(int64_t value)
{
    const QString digits = QString::number(value < 0 ? -static_cast<uint64_t>(value)
                                                     : static_cast<uint64_t>(value));
    return (value < 0 ? QStringLiteral("-") : QStringLiteral(" ")) + digits + QLatin1Char(' ');
}

QString FlagText(int64_t flag)
{
    return flag != 0 ? QStringLiteral("1") : QStringLiteral("0");
}

QString SafeFileText(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        if (c != QLatin1Char('"') && c != QLatin1Char(',') && c != QLatin1Char('\r')
            && c != QLatin1Char('\n'))
            out.append(c);
    }
    return out;
}

QString QuotedItem(const QString& text)
{
    QString out;
    out.reserve(text.size() + 2);
    out.append(QLatin1Char('"'));
    for (QChar c : text) {
        if (c != QLatin1Char('"') && c != QLatin1Char('\r') && c != QLatin1Char('\n'))
            out.append(c);
    }
    out.append(QLatin1Char('"'));
    return out;
}

void KeyedLineWriter::AddLine(const QString& line)
{
    QString clean = line;
    clean.remove(QLatin1Char('\r'));
    clean.remove(QLatin1Char('\n'));
    bytes_.append(clean.toUtf8());
    bytes_.append("\r\n");
    ++lines_;
}

void KeyedLineWriter::AddNumber(const QString& key, int64_t value)
{
    AddLine(key + NumberForm(value));
}

void KeyedLineWriter::AddFlag(const QString& key, int64_t flag)
{
    AddLine(key + FlagText(flag));
}

void KeyedLineWriter::AddText(const QString& key, const QString& text)
{
    AddLine(key + SafeFileText(text));
}

bool KeyedLineWriter::WriteTo(const QString& path, QString* error) const
{
    return ReplaceFile(path, bytes_, error);
}

bool KeyedLineWriter::AppendTo(const QString& path, QString* error) const
{
    return AppendToFile(path, bytes_, error);
}
