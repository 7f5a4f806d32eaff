#include "files/text_writer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

void SetError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

QString SystemError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

// Flushes the folder entry of a renamed file; a folder that refuses is passed over.
void SyncFolder(const QString& folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

}  // namespace

bool ReplaceFile(const QString& path, const QByteArray& bytes, QString* error)
{
    const QFileInfo target(path);
    const QString folder = target.absolutePath();
    if (target.isDir()) {
        SetError(error, path + " is a folder");
        return false;
    }

    QTemporaryFile temp(folder + "/." + target.fileName() + ".XXXXXX");
    temp.setAutoRemove(true);
    if (!temp.open()) {
        SetError(error, temp.errorString());
        return false;
    }
    if (temp.write(bytes) != bytes.size() || !temp.flush()) {
        SetError(error, temp.errorString());
        return false;
    }
    if (::fsync(temp.handle()) != 0) {
        SetError(error, SystemError());
        return false;
    }
    const QFileDevice::Permissions perms = target.exists()
        ? QFile::permissions(path)
        : (QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
           | QFileDevice::ReadOther);
    temp.setPermissions(perms);
    const QString tempName = temp.fileName();
    temp.close();
    if (::rename(QFile::encodeName(tempName).constData(), QFile::encodeName(path).constData()) != 0) {
        SetError(error, SystemError());
        return false;  // the temporary file is removed with temp
    }
    temp.setAutoRemove(false);  // it has become the target
    SyncFolder(folder);
    return true;
}

bool AppendToFile(const QString& path, const QByteArray& bytes, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) {
        SetError(error, file.errorString());
        return false;
    }
    const qint64 oldSize = file.size();
    const bool written = file.write(bytes) == bytes.size() && file.flush()
        && ::fsync(file.handle()) == 0;
    if (!written) {
        SetError(error, file.errorString());
        file.resize(oldSize);
        return false;
    }
    return true;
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
    return QLatin1Char('"') + SafeFileText(text) + QLatin1Char('"');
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
