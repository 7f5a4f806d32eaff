// The settings file "online.txt" and the class names file "Classnam.txt" that a new
// program folder starts with, so that the first start finds both: the settings as the
// Offline Parameter Setup's store writes the built-in defaults, and the class names
// file as the class names window's store writes an empty list. The install places
// them (scripts/place_default_files.cpp); the program itself never calls this.
#pragma once

#include "files/text_writer.h"

#include <QString>

struct DefaultFilesPlaced {
    NewFile settings = NewFile::Failed;
    NewFile classNames = NewFile::Failed;
    QString settingsPath;    // where each was placed (in writeInto)
    QString classNamesPath;
    QString error;           // the reason of a failure
};

// Sets the data paths for programFolder (the folder the program runs from) and every
// built-in default as the start-up does, then writes each file into the folder
// writeInto, only where nothing stands at its name; whatever is there is never
// written over. writeInto is programFolder itself, or where an install stages it.
DefaultFilesPlaced PlaceDefaultFiles(const QString& writeInto, const QString& programFolder);
