#include "setup/default_files.h"

#include "core/lists.h"
#include "core/names_numbers.h"
#include "core/shared.h"
#include "setup/class_names.h"
#include "setup/settings_writer.h"

#include <QFileInfo>

namespace {

// The file's name as the data paths give it, in the folder writeInto.
QString Beside(const QString& writeInto, const QString& dataPath)
{
    return writeInto + QLatin1Char('/') + QFileInfo(dataPath).fileName();
}

}  // namespace

DefaultFilesPlaced PlaceDefaultFiles(const QString& writeInto, const QString& programFolder)
{
    // The start-up's values before it reads any file: the paths, the defaults, and the
    // regional date order that the start date and the class file's stamp follow.
    BuildDataPaths(programFolder);
    SetBuiltInDefaults();
    DetectRegionalFormats();
    SetDateDefaults();
    ActiveResultsPath = MasterResultsPath;
    ClearClassNames();

    DefaultFilesPlaced placed;
    placed.settingsPath = Beside(writeInto, SettingsPath);
    placed.classNamesPath = Beside(writeInto, ClassNamesPath);
    placed.settings = CreateNewFile(placed.settingsPath,
                                    SettingsFileBytes(SettingsWriter::OfflineSetup), &placed.error);
    placed.classNames =
        CreateNewFile(placed.classNamesPath, ClassNamesFileBytes(),
                      placed.settings == NewFile::Failed ? nullptr : &placed.error);
    return placed;
}
