// Part of the install: places the settings file and the empty class names file in
// the program folder where none is there yet (setup/default_files.h), never over one.
// Usage: place_default_files <folder to write into> <program folder>
// The two differ only for a staged install (DESTDIR): the files go into the staging
// folder and name the program folder the program will run from.
#include "setup/default_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdio>

namespace {

QString CleanFolder(const char* arg)
{
    return QDir::cleanPath(QFileInfo(QFile::decodeName(arg)).absoluteFilePath());
}

void Report(NewFile result, const QString& path)
{
    const char* what = result == NewFile::Written ? "Installing" : "Kept";
    std::printf("-- %s: %s\n", what, QFile::encodeName(path).constData());
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <folder to write into> <program folder>\n", argv[0]);
        return 2;
    }
    const QString writeInto = CleanFolder(argv[1]);
    if (!QFileInfo(writeInto).isDir()) {
        std::fprintf(stderr, "%s: no such folder\n", argv[1]);
        return 1;
    }
    // The folder as the program will see its own: applicationDirPath() gives it with
    // every link resolved. A staging folder's final place need not exist here.
    QString programFolder = CleanFolder(argv[2]);
    if (programFolder == writeInto)
        programFolder = QFileInfo(writeInto).canonicalFilePath();
    const DefaultFilesPlaced placed = PlaceDefaultFiles(writeInto, programFolder);
    if (placed.settings == NewFile::Failed || placed.classNames == NewFile::Failed) {
        std::fprintf(stderr, "cannot write %s\n", QFile::encodeName(placed.error).constData());
        return 1;
    }
    Report(placed.settings, placed.settingsPath);
    Report(placed.classNames, placed.classNamesPath);
    return 0;
}
