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

QString SystemError(const QString& path)
{
    return path + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno));
}

}  // namespace

FileRead ReadRegularFile(const QString& path, QByteArray& bytes, QString* error, mode_t* mode)
{
    bytes.clear();
    if (IsWriteTemporaryName(QFileInfo(path).fileName())) {
        SetError(error, path + QStringLiteral(" is an unfinished write"));
        return FileRead::NotAFile;
    }
    // O_NONBLOCK: opening a FIFO with no writer returns at once instead of waiting.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        SetError(error, SystemError(path));
        return errno == ENOENT || errno == ENOTDIR ? FileRead::Missing : FileRead::Failed;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        SetError(error, SystemError(path));
        ::close(fd);
        return FileRead::Failed;
    }
    if (!S_ISREG(info.st_mode)) {
        SetError(error, path + QStringLiteral(" is not a file"));
        ::close(fd);
        return FileRead::NotAFile;
    }
    if (mode)
        *mode = info.st_mode & 07777;

    // The size is only a hint: the file may grow or shrink while it is read.
    if (info.st_size > 0 && info.st_size < (qint64(1) << 40))
        bytes.reserve(static_cast<qsizetype>(info.st_size));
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

bool IsWriteTemporaryName(const QString& fileName)
{
    const QLatin1String suffix(kWriteTemporarySuffix);
    // "." + at least one character + "." + the random part + the suffix.
    if (!fileName.startsWith(QLatin1Char('.')) || !fileName.endsWith(suffix))
        return false;
    const qsizetype dot = fileName.size() - suffix.size() - kRandomPartLength - 1;
    return dot >= 2 && fileName[dot] == QLatin1Char('.');
}

bool IsWriteTemporaryOf(const QString& fileName, const QString& targetName)
{
    const QLatin1String suffix(kWriteTemporarySuffix);
    return fileName.size() == 1 + targetName.size() + 1 + kRandomPartLength + suffix.size()
        && fileName.startsWith(QLatin1Char('.'))
        && QStringView(fileName).mid(1, targetName.size()) == targetName
        && fileName[1 + targetName.size()] == QLatin1Char('.') && fileName.endsWith(suffix);
}
