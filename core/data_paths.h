// How the settings file names the data files it holds paths for (FI, FT, FS, FR), so
// that they follow the program folder wherever it is moved or copied.
//
// The file records a data file inside the program folder by its path relative to the
// folder ("results.txt"), and a file anywhere else by its absolute path. A reader
// takes a value as follows:
//   - a relative path: in the program folder the program runs from;
//   - a Windows path (a drive letter or backslashes): its file name, in the program
//     folder (a file carried over from the Windows program);
//   - an absolute path inside the folder the program ran from when the file was
//     written (its former folder, see FormerProgramFolder): the same place inside
//     the program folder the program runs from now;
//   - any other absolute path: as it stands (a place chosen outside on purpose);
//   - an empty value: empty.
#pragma once

#include <QString>
#include <optional>

// The path a settings value names. programFolder is the folder the program runs from
// (with or without a trailing "/"); formerFolder the folder the file was written in
// when known, else empty. Nullopt for a Windows path without a file name ("C:\"):
// the setting then keeps its value.
std::optional<QString> DataPathFromSetting(const QString& text, const QString& programFolder,
                                           const QString& formerFolder);

// The value the settings file records for path: relative to programFolder when the
// file lies inside it (also through a link to it), else path as it stands.
QString SettingTextForDataPath(const QString& path, const QString& programFolder);

// The folder a settings file was written in, as its FS and FR values show it: every
// writer up to now recorded them as "setup.txt" and "sort.txt" in the program folder,
// and no window lets them be changed. An absolute FS ending in "/setup.txt" and an
// absolute FR ending in "/sort.txt" give their folder; where both are absolute they
// must name the same folder. Empty (nothing recognised) when neither is absolute,
// when one names another file, when they disagree, or when the folder would be the
// root folder.
QString FormerProgramFolder(const QString& setupFileText, const QString& sortFileText);
