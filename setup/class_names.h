// The class names file "Classnam.txt" as the class names window stores it, and the
// class names collected from a results file.
#pragma once

#include "setup/name_lists.h"

#include <QByteArray>
#include <QString>

// The file as Store writes it: "REC " and the date and time, "TYPE Class Names", then
// "CLS1 " .. "CLS46 " each followed by its slot's name as stored.
QByteArray ClassNamesFileBytes();
// Writes the file at ClassNamesPath through a temporary file; false when it failed.
bool WriteClassNamesFile();

// Appends the classes ("CLAS" items) of the results file at path that are not listed
// yet, after closing the gaps of the list; the 46th name in, or a new class for a full
// list, stops with Overflow. NoneFound when the list is still empty at the end.
NamesRead ExtractClassNames(const QString& path);
