/*
 * Opens, reads and copies regular files through POSIX calls, and recognises the temporary names of
 * unfinished writes so that they are refused as data. ReadRegularFile leaves the name and type
 * checks to OpenRegularFile and then owns the descriptor it receives. Failures come back as a
 * FileRead value with an optional message, while CopyRestOfFile leaves its reason in errno.
 */
#include "files/file_access.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kRandomPartLength = 6;

void SetError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

// Turns errno into text, so it has to run before another call can change errno; the failure paths
// below build the message first and close the descriptor afterwards.
QString SystemError(const QString& path)
{
    return path + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno));
}

}  // namespace

QString NamingFile(const QString& text, const QString& path)
{
    if (path.isEmpty())
        return text;
    return text + QStringLiteral("\n") + QFileInfo(path).absoluteFilePath();
}

FileRead OpenRegularFile(const QString& path, int& fd, QString* error, mode_t* mode,
                         int64_t* size)
{
    fd = -1;
    if (IsWriteTemporaryName(QFileInfo(path).fileName())) {
        SetError(error, path + QStringLiteral(" is an unfinished write"));
        return FileRead::NotAFile;
    }
    // O_NONBLOCK: opening a FIFO with no writer returns at once instead of waiting.
    const int opened = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (opened < 0) {
        SetError(error, SystemError(path));
        return errno == ENOENT || errno == ENOTDIR ? FileRead::Missing : FileRead::Failed;
    }
    struct stat info {};
    // Asks the open descriptor, not the path, so the answer describes the very file that will be
    // read even if the path is replaced meanwhile.
    if (::fstat(opened, &info) != 0) {
        SetError(error, SystemError(path));
        ::close(opened);
        return FileRead::Failed;
    }
    if (!S_ISREG(info.st_mode)) {
        SetError(error, path + QStringLiteral(" is not a file"));
        ::close(opened);
        return FileRead::NotAFile;
    }
    // Drops the file type bits: 0100644 becomes 0644.
    if (mode)
        *mode = info.st_mode & 07777;
    if (size)
        *size = info.st_size;
    fd = opened;
    return FileRead::Read;
}

FileRead ReadRegularFile(const QString& path, QByteArray& bytes, QString* error, mode_t* mode)
{
    bytes.clear();
    int fd = -1;
    int64_t size = 0;
    const FileRead opened = OpenRegularFile(path, fd, error, mode, &size);
    if (opened != FileRead::Read)
        return opened;

    // The size is only a hint: the file may grow or shrink while it is read.
    if (size > 0 && size < (int64_t(1) << 40))
        bytes.reserve(static_cast<qsizetype>(size));
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0) {
            bytes.append(buffer, n);
            continue;
        }
        if (n == 0)
            break;
        if (errno == EINTR)
            continue;
        SetError(error, SystemError(path));
        ::close(fd);
        bytes.clear();
        return FileRead::Failed;
    }
    ::close(fd);
    return FileRead::Read;
}

bool CopyRestOfFile(int source, int destination)
{
    bool kernelCopy = true;
    char buffer[65536];
    for (;;) {
        if (kernelCopy) {
            // Null offsets make the kernel use and advance both descriptors' own positions, so the
            // buffer loop can take over at the exact byte where this stopped.
            const ssize_t n = ::copy_file_range(source, nullptr, destination, nullptr,
                                                size_t(1) << 30, 0);
            if (n > 0)
                continue;
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0 && errno != ENOSYS && errno != EXDEV && errno != EINVAL
                && errno != EOPNOTSUPP && errno != EBADF)
                return false;
            // A refused call copied nothing: go on from here through the buffer. The
            // end a kernel copy reports is confirmed by a plain read, as some file
            // systems report it before the end.
            kernelCopy = false;
        }
        const ssize_t n = ::read(source, buffer, sizeof buffer);
        if (n == 0)
            return true;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        // A write may take fewer bytes than offered: if 40000 of 65536 are taken, the next turn
        // offers the remaining 25536.
        for (ssize_t done = 0; done < n;) {
            const ssize_t written = ::write(destination, buffer + done, static_cast<size_t>(n - done));
            if (written < 0 && errno == EINTR)
                continue;
            if (written <= 0) {
                // A write that returns 0 does not set errno, so a value is given here for the
                // caller to report.
                if (written == 0)
                    errno = EIO;
                return false;
            }
            done += written;
        }
    }
}

bool IsWriteTemporaryName(const QString& fileName)
{
    const QLatin1String suffix(kWriteTemporarySuffix);
    // "." + at least one character + "." + the random part + the suffix.
    if (!fileName.startsWith(QLatin1Char('.')) || !fileName.endsWith(suffix))
        return false;
    // Index of the dot before the random part, counted from the end. For ".a.XXXXXX.kestrun-tmp"
    // it is 21 - 12 - 6 - 1 = 2, the smallest accepted, as a character must stand between the two
    // dots. A shorter name gives a smaller or negative index, which dot >= 2 stops before it is
    // used.
    const qsizetype dot = fileName.size() - suffix.size() - kRandomPartLength - 1;
    return dot >= 2 && fileName[dot] == QLatin1Char('.');
}

bool IsWriteTemporaryOf(const QString& fileName, const QString& targetName)
{
    const QLatin1String suffix(kWriteTemporarySuffix);
    // The length is compared first, which keeps the index of the second dot inside the name.
    return fileName.size() == 1 + targetName.size() + 1 + kRandomPartLength + suffix.size()
        && fileName.startsWith(QLatin1Char('.'))
        && QStringView(fileName).mid(1, targetName.size()) == targetName
        && fileName[1 + targetName.size()] == QLatin1Char('.') && fileName.endsWith(suffix);
}
