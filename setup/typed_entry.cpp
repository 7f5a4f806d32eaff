#include "setup/typed_entry.h"

#include "core/alert.h"
#include "core/names_numbers.h"
#include "core/rounding.h"
#include "platform/messagebox.h"

#include <cmath>

std::optional<int64_t> WholeInRange(double value, int64_t min, int64_t max)
{
    const double rounded = RoundHalfEven(value);
    if (!std::isfinite(rounded) || rounded < double(min) || rounded > double(max))
        return std::nullopt;
    return static_cast<int64_t>(rounded);
}

double PlainWhole(const QString& text)
{
    return RoundHalfEven(ReadNumber(text));
}

double TypedNumber(const QString& text)
{
    if (text.trimmed().isEmpty())
        return 0.0;
    return IsNumberText(text) ? ReadNumber(text) : std::nan("");
}

double TypedParsedNumber(const QString& text)
{
    if (text.trimmed().isEmpty())
        return 0.0;
    return IsParsedNumberText(text) ? ParseNumber(text) : std::nan("");
}

QString EntryLabel(const QString& shown)
{
    QString label = shown;
    label.remove(QLatin1Char('&'));
    return label.trimmed();
}

void ReportSetupError(const QString& text, QWidget* parent)
{
    PlayAlertSound();
    ShowMessage(text, QStringLiteral("Error Detected"), MsgButtons::Ok, MsgIcon::Information,
                parent);
}

void ReportOutOfRange(const QString& label, int64_t min, int64_t max, QWidget* parent)
{
    ReportSetupError(
        QStringLiteral("%1 out of Range (%2 to %3)").arg(EntryLabel(label)).arg(min).arg(max),
        parent);
}

void ReportNotANumber(const QString& label, QWidget* parent)
{
    ReportSetupError(QStringLiteral("%1 is not a number").arg(EntryLabel(label)), parent);
}

bool CheckTypedWholes(std::initializer_list<TypedWhole> entries, QWidget* parent)
{
    for (const TypedWhole& e : entries) {
        if (!WholeInRange(e.value, e.min, e.max)) {
            ReportOutOfRange(e.label, e.min, e.max, parent);
            return false;
        }
    }
    return true;
}
