/*
 * Reduces a chosen path and each of the program's data paths to comparable absolute forms, so that
 * a different spelling of the same file still matches. It also reports a failed store.
 */
#include "sequences/store_guard.h"

#include "core/alert.h"
#include "core/shared.h"
#include "platform/messagebox.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

namespace {

QStringList Forms(const QString& path)
{
    QStringList forms;
    // A blank path yields no forms, so a data path that is not set matches nothing.
    if (path.trimmed().isEmpty())
        return forms;
    const QFileInfo info(path);
    forms << QDir::cleanPath(info.absoluteFilePath());
    const QString canonical = info.canonicalFilePath();
    // canonicalFilePath() resolves links but is empty for a file that does not exist; the cleaned
    // absolute path then stands alone.
    if (!canonical.isEmpty())
        forms << canonical;
    return forms;
}

}  // namespace

bool IsProgramDataFile(const QString& path)
{
    const QStringList data = {SettingsPath,
                              MasterResultsPath,
                              TempResultsPath,
                              TempRacePath,
                              AppFolder + QStringLiteral("totals.txt"),
                              EliminationStatePath,
                              ClassNamesPath};
    const QStringList target = Forms(path);
    for (const QString& d : data)
        for (const QString& form : Forms(d))
            if (target.contains(form))
                return true;
    return false;
}

void ReportUnableToCreateFile()
{
    PlayAlertSound();
    ShowMessage(QStringLiteral("Unable to Create File"), QStringLiteral("Error Detected"),
                MsgButtons::Ok, MsgIcon::Information);
}
