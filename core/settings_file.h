// The settings file "online.txt": the table of its keys (in the order the writers
// write them), the conversion of each value into its variable, and the start-up
// reader. The writers are in setup/settings_writer.h.
//
// Each line holds a quoted key, a comma and the value; the key "END" ends the file.
// Keys are compared exactly (capitals included); a key that stands twice takes its
// last value; unknown keys are passed over with their value.
#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <variant>
#include <vector>

// How a value is converted when read.
enum class SettingRead {
    Name,     // ProperName of the text
    Text,     // the text as read
    Path,     // a data file's path: DataPathFromSetting (core/data_paths.h); the writers
              // record a file inside the program folder relative to it
    Int16,    // leading number rounded half to even into a 16-bit variable
    Int32,    // the same into a 32-bit variable
    Tenths,   // Int32 into HoldoffTenths, then HoldoffSeconds = HoldoffTenths / 10
    Flag,     // read as Int16: non-zero -1, zero 0
    Decimal,  // ParseNumber (a decimal comma too in a comma locale)
    Percent,  // leading number / 100
};

// How a value is written: its line form after the key and the comma.
enum class SettingWrite {
    Text,    // between double quotes
    Whole,   // a whole number, no blanks
    Flag,    // 1 or 0
    Number,  // the shortest number text with a point
    Fixed1,  // "0.0" between double quotes (FormatDecimal)
    Fixed2,
    Fixed4,
    Percent,  // the fraction x 100 as a number
};

struct SettingKey {
    const char* key;
    SettingRead read;
    SettingWrite offlineForm;  // form of the Offline Parameter Setup writer
    SettingWrite onlineForm;   // form of the Online Setup writer
    std::variant<QString*, int16_t*, int32_t*, double*> variable;
};

// The 116 keys, in the order the writers write them ("END" follows them).
const std::vector<SettingKey>& SettingKeys();
// The key's entry (exact, case-sensitive); nullptr for a key of no class.
const SettingKey* FindSettingKey(const QString& key);

// Converts value by the key's read form and stores it into the key's variable (a
// copy of an entry may point at another variable of any setting type, as the setup
// window's reader does with its working copies).
// False, and the variable unchanged, when the number does not fit the variable or
// lies outside what the setting can safely hold (SF not 24, 32 or 64; SX below 1;
// CT outside 1-20; XR or PR outside 1-5; TS below 1; WT outside 0-10; AM outside
// 0-100; EX outside 1-5). A path (FI, FT, FS, FR) is taken against the program
// folder AppFolder and formerFolder, the folder the file was written in where known
// (DataPathFromSetting).
bool StoreSettingValue(const SettingKey& key, const QString& value,
                       const QString& formerFolder = QString());

// Reads key and value pairs from the settings file at path up to "END" or the end
// of the file, handing each pair to apply. False when the file cannot be opened.
bool ForEachSetting(const QString& path,
                    const std::function<void(const QString& key, const QString& value)>& apply);

struct SettingPair {
    QString key;
    QString value;
};

// Every key and value pair of the settings file at path, in file order, as
// ForEachSetting hands them on; nullopt when the file cannot be opened.
std::optional<std::vector<SettingPair>> ReadSettingPairs(const QString& path);

// The folder the program ran from when the file of these pairs was written, as its
// last FS and FR values show it (FormerProgramFolder of core/data_paths.h); empty
// when they do not show it.
QString FormerProgramFolder(const std::vector<SettingPair>& pairs);

// The start date of the results range as the built-in default has it, by DateOrder.
QString DefaultRangeStartDate();

// The steps after a read: ActiveResultsPath from UseMasterResults, and
// RangeStartDate re-formatted in this machine's date order ("mm/dd/yyyy" month
// first, else "dd/mm/yyyy"); a start date that is no date gets the built-in one.
void FinishSettingsRead();

// The start-up reader: fills the committed settings from SettingsPath, then sets
// ActiveResultsPath and re-formats RangeStartDate in this machine's date order. A
// missing file gives the alert sound and "Setup File not found" / "Error Detected",
// and every setting keeps its default. Needs DateOrder and DecimalPoint detected.
void ReadOnlineSettings();
