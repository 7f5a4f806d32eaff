/*
 * Builds the settings file's text in memory, then puts it on disk in one replacement. For each
 * key, a value handed over by the window takes precedence over the committed variable, path keys
 * are shortened, and the form the key has for the given writer decides how the value is spelled.
 * Values travel as either text or double, so each form first converts to the kind it needs.
 */
#include "setup/settings_writer.h"

#include "core/alert.h"
#include "core/data_paths.h"
#include "core/names_numbers.h"
#include "core/rounding.h"
#include "core/settings_file.h"
#include "core/shared.h"
#include "files/text_writer.h"
#include "platform/messagebox.h"

namespace {

// The committed value of a key: its text, or its number.
SettingValue CommittedValue(const SettingKey& key)
{
    // The variable's type picks the side of SettingValue: a QString is copied as text, any other
    // type widens to double, which holds 16-bit and 32-bit whole numbers exactly.
    return std::visit(
        [](auto* variable) -> SettingValue {
            using T = std::remove_pointer_t<decltype(variable)>;
            if constexpr (std::is_same_v<T, QString>)
                return *variable;
            else
                return static_cast<double>(*variable);
        },
        key.variable);
}

double AsNumber(const SettingValue& value)
{
    if (const auto* number = std::get_if<double>(&value))
        return *number;
    return ReadNumber(std::get<QString>(value));
}

QString AsText(const SettingValue& value)
{
    if (const auto* text = std::get_if<QString>(&value))
        return *text;
    return FormatDecimal(std::get<double>(value), 0);
}

QString WholeText(double value)
{
    return QString::number(RoundToInt(value));
}

QString ValueText(SettingWrite form, const SettingValue& value)
{
    switch (form) {
    case SettingWrite::Text:
        return QuotedItem(AsText(value));
    case SettingWrite::Whole:
        return WholeText(AsNumber(value));
    case SettingWrite::Flag:
        // kTrue is -1, so the value is tested against zero rather than passed on: -1 and 1 both
        // reach FlagText as 1.
        return FlagText(AsNumber(value) != 0.0 ? 1 : 0);
    case SettingWrite::Number:
        return FormatDecimal(AsNumber(value), 0);
    case SettingWrite::Fixed1:
        // The three fixed forms are quoted although they hold numbers; Whole, Number and Percent
        // stand without quotes.
        return QuotedItem(FormatDecimal(AsNumber(value), 1));
    case SettingWrite::Fixed2:
        return QuotedItem(FormatDecimal(AsNumber(value), 2));
    case SettingWrite::Fixed4:
        return QuotedItem(FormatDecimal(AsNumber(value), 4));
    case SettingWrite::Percent:
        // The variable holds a fraction and the file a percentage: 0.25 is written as 25.
        return FormatDecimal(AsNumber(value) * 100.0, 0);
    }
    return {};
}

}  // namespace

QByteArray SettingsFileBytes(SettingsWriter writer, const SettingOverrides& fromWindow)
{
    KeyedLineWriter out;
    for (const SettingKey& key : SettingKeys()) {
        const QString name = QString::fromLatin1(key.key);
        const auto found = fromWindow.constFind(name);
        // Overrides are only looked up by the table's keys, so one under a key the table lacks is
        // left out without notice.
        SettingValue value = found != fromWindow.constEnd() ? *found : CommittedValue(key);
        // A data file inside the program folder is recorded relative to it, so that it
        // follows the folder when the folder is moved or copied.
        if (key.read == SettingRead::Path)
            value = SettingTextForDataPath(AsText(value), AppFolder);
        const SettingWrite form =
            writer == SettingsWriter::OfflineSetup ? key.offlineForm : key.onlineForm;
        out.AddLine(QuotedItem(name) + QLatin1Char(',') + ValueText(form, value));
    }
    out.AddLine(QStringLiteral("\"END\""));
    return out.Bytes();
}

bool WriteSettingsFile(SettingsWriter writer, const SettingOverrides& fromWindow)
{
    if (ReplaceFile(SettingsPath, SettingsFileBytes(writer, fromWindow)))
        return true;
    PlayAlertSound();
    ShowMessage(QStringLiteral("Unable to Create File"), QStringLiteral("Error Detected"),
                MsgButtons::Ok, MsgIcon::Information);
    return false;
}
