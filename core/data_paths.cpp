#include "core/data_paths.h"

#include <QDir>
#include <QFileInfo>

namespace {

bool HasDriveLetter(const QString& text)
{
    return text.size() >= 2 && text[1] == QLatin1Char(':') && text[0].isLetter();
}

bool IsWindowsPath(const QString& text)
{
    return HasDriveLetter(text) || text.contains(QLatin1Char('\\'));
}

// The folder without a trailing "/" (the root folder stays "/").
QString CleanFolder(const QString& folder)
{
    return QDir::cleanPath(folder);
}

// The part of path below folder ("a/b.txt"), or nullopt when path is not inside it.
std::optional<QString> Below(const QString& path, const QString& folder)
{
    if (folder.isEmpty())
        return std::nullopt;
    const QString prefix = folder == QLatin1String("/") ? folder : folder + QLatin1Char('/');
    if (!path.startsWith(prefix) || path.size() == prefix.size())
        return std::nullopt;
    return path.mid(prefix.size());
}

QString Join(const QString& folder, const QString& relative)
{
    if (folder.isEmpty())
        return relative;  // no program folder known (nothing built the data paths)
    return QDir::cleanPath(CleanFolder(folder) + QLatin1Char('/') + relative);
}

// The folder of an absolute, non-Windows value whose file name is name; empty otherwise.
std::optional<QString> FolderIfNamed(const QString& text, const QString& name)
{
    if (text.isEmpty() || IsWindowsPath(text) || !QDir::isAbsolutePath(text))
        return std::nullopt;  // says nothing of the folder
    const QFileInfo info(QDir::cleanPath(text));
    if (info.fileName() != name)
        return QString();
    return info.path();
}

}  // namespace

std::optional<QString> DataPathFromSetting(const QString& text, const QString& programFolder,
                                           const QString& formerFolder)
{
    if (text.isEmpty())
        return text;
    if (IsWindowsPath(text)) {
        QString name = text.mid(HasDriveLetter(text) ? 2 : 0);
        name = name.mid(name.lastIndexOf(QLatin1Char('\\')) + 1);
        name = name.mid(name.lastIndexOf(QLatin1Char('/')) + 1).trimmed();
        if (name.isEmpty())
            return std::nullopt;
        return Join(programFolder, name);
    }
    if (!QDir::isAbsolutePath(text))
        return Join(programFolder, text);
    if (!formerFolder.isEmpty()) {
        if (const auto inside = Below(QDir::cleanPath(text), CleanFolder(formerFolder)))
            return Join(programFolder, *inside);
    }
    return text;
}

QString SettingTextForDataPath(const QString& path, const QString& programFolder)
{
    if (path.isEmpty() || !QDir::isAbsolutePath(path) || IsWindowsPath(path))
        return path;
    const QString folder = CleanFolder(programFolder);
    if (const auto inside = Below(QDir::cleanPath(path), folder))
        return *inside;
    // The same folder reached through a link (the file dialog may give the linked
    // name, while the program knows its folder with every link resolved).
    const QString canonicalFolder = QFileInfo(folder).canonicalFilePath();
    const QFileInfo file(path);
    const QString canonicalParent = QFileInfo(file.path()).canonicalFilePath();
    if (!canonicalFolder.isEmpty() && !canonicalParent.isEmpty()) {
        const QString resolved = canonicalParent + QLatin1Char('/') + file.fileName();
        if (const auto inside = Below(QDir::cleanPath(resolved), canonicalFolder))
            return *inside;
    }
    return path;
}

QString FormerProgramFolder(const QString& setupFileText, const QString& sortFileText)
{
    const auto setupFolder = FolderIfNamed(setupFileText, QStringLiteral("setup.txt"));
    const auto sortFolder = FolderIfNamed(sortFileText, QStringLiteral("sort.txt"));
    if (!setupFolder && !sortFolder)
        return {};
    if ((setupFolder && setupFolder->isEmpty()) || (sortFolder && sortFolder->isEmpty()))
        return {};
    if (setupFolder && sortFolder && *setupFolder != *sortFolder)
        return {};
    const QString folder = setupFolder ? *setupFolder : *sortFolder;
    return folder == QLatin1String("/") ? QString() : folder;
}
