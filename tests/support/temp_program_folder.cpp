/*
 * Gives a test its own folder on disk, which QTemporaryDir deletes with the object; the helpers
 * resolve names against it.
 */
#include "support/temp_program_folder.h"

#include "core/shared.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <stdexcept>

TempProgramFolder::TempProgramFolder(bool applyDefaults)
{
    if (!dir_.isValid())
        throw std::runtime_error("cannot create a temporary program folder");
    if (applyDefaults) {
        BuildDataPaths(dir_.path());
        SetBuiltInDefaults();
    }
}

void TempProgramFolder::write(const QString& name, const QByteArray& bytes) const
{
    const QString target = file(name);
    QDir().mkpath(QFileInfo(target).path());
    QFile f(target);
    // A short write throws like a failed open, so no test goes on with a truncated fixture.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        throw std::runtime_error("cannot write fixture " + name.toStdString());
}

QByteArray TempProgramFolder::read(const QString& name) const
{
    QFile f(file(name));
    // A file that cannot be opened reads the same as an empty one; exists() tells a missing file
    // apart.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

bool TempProgramFolder::exists(const QString& name) const
{
    return QFileInfo::exists(file(name));
}
