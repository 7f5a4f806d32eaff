// The two writers of the settings file "online.txt" (Offline Parameter Setup's
// "Store S&etup" and Online Setup's "&Store Setup"). Both write every key of
// SettingKeys() in its order, one line each, then "END", with CRLF line ends in
// UTF-8, through a temporary file renamed over the old one.
//
// A window hands the values it holds itself (typed texts, working copies) as
// overrides by key; every other key is written from its committed variable.
//   - a text override (QString) is written in the key's form: quoted for a text
//     form, else read as a number first ("12" typed into a points box);
//   - a number override (double) is written in the key's form (a flag as 1 or 0).
// A text is written between double quotes and loses only its double quotes and
// line breaks, so no value can break a line; its commas stay, as the item reader
// takes a comma inside quotes as text (a results path "club, night.txt" and a typed
// number "40,5" come back as they were typed). A data file's path (FI, FT, FS, FR)
// inside the program folder is written relative to it ("results.txt"), any other
// path as it stands (core/data_paths.h).
#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <variant>

enum class SettingsWriter { OfflineSetup, OnlineSetup };

using SettingValue = std::variant<QString, double>;
using SettingOverrides = QHash<QString, SettingValue>;

// The whole file as the writer writes it: 116 key lines and "END", 117 lines.
QByteArray SettingsFileBytes(SettingsWriter writer, const SettingOverrides& fromWindow = {});

// Writes the file at SettingsPath. On failure the old file stays whole, the alert
// sound plays and "Unable to Create File" / "Error Detected" is shown; false.
bool WriteSettingsFile(SettingsWriter writer, const SettingOverrides& fromWindow = {});
