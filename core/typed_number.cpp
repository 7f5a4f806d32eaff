/*
 * Typed text goes from ReadTypedNumber through TypedText, which parses it, to CheckTypedValue,
 * which rounds it and checks the range; a value or a refusal comes back in a TypedReading.
 * TakeTypedNumber and CheckTypedEntries add the sound and the message box, while ReadTypedCell
 * only blanks some refusals and leaves the reporting to its caller.
 */
#include "core/typed_number.h"

#include "core/alert.h"
#include "core/names_numbers.h"
#include "core/rounding.h"
#include "platform/messagebox.h"

#include <cmath>

std::optional<double> TypedText(const QString& text)
{
    QString local = text.trimmed();
    const qsizetype comma = local.indexOf(QLatin1Char(','));
    // Only a lone comma becomes a point: "1,2,3" is rejected here, before parsing.
    if (comma >= 0) {
        if (local.indexOf(QLatin1Char('.')) >= 0 || local.indexOf(QLatin1Char(','), comma + 1) >= 0)
            return std::nullopt;
        local[comma] = QLatin1Char('.');
    }
    if (!IsNumberText(local))
        return std::nullopt;
    const double value = ReadNumber(local);
    // A text of valid form can still exceed what a double holds; it then counts as no number, not
    // as out of range.
    if (!std::isfinite(value))
        return std::nullopt;
    return value;
}

namespace {

QString MessageLabel(const QString& shown)
{
    QString label = shown;
    label.remove(QLatin1Char('&'));
    return label.trimmed();
}

QString Limit(double value, TypedForm form)
{
    return form == TypedForm::Whole ? QString::number(static_cast<long long>(value))
                                     : ShortestNumber(value);
}

TypedReading Refused(const NumberBox& box, const QString& reason)
{
    return {std::nullopt, box.ownMessage.isEmpty() ? reason : box.ownMessage};
}

}  // namespace

TypedReading ReadTypedNumber(const QString& text, const NumberBox& box)
{
    const QString label = MessageLabel(box.label);
    if (text.trimmed().isEmpty()) {
        // whenEmpty is returned as it stands, neither rounded nor checked against min and max.
        if (box.whenEmpty)
            return {box.whenEmpty, {}};
        return Refused(box, QStringLiteral("%1 is empty").arg(label));
    }
    const std::optional<double> value = TypedText(text);
    if (!value)
        return Refused(box, QStringLiteral("%1 is not a number").arg(label));
    return CheckTypedValue(*value, box);
}

TypedReading CheckTypedValue(double value, const NumberBox& box)
{
    // With max 10, a typed 10.5 becomes 10 and passes, while 10.6 becomes 11 and is refused.
    if (box.form == TypedForm::Whole)
        value = RoundHalfEven(value);
    // The negated form also refuses NaN, for which both comparisons are false.
    if (!(value >= box.min && value <= box.max))
        return Refused(box, QStringLiteral("%1 out of Range (%2 to %3)")
                                .arg(MessageLabel(box.label), Limit(box.min, box.form),
                                     Limit(box.max, box.form)));
    return {value == 0.0 ? 0.0 : value, {}};  // no "-0"
}

TypedReading ReadTypedCell(const QString& text, const NumberBox& box)
{
    TypedReading reading = ReadTypedNumber(text, box);
    // A number out of range keeps its message, because TypedText can parse it.
    if (!reading.value && !text.trimmed().isEmpty() && !TypedText(text) && CouldBecomeNumber(text))
        reading.refusal.clear();
    return reading;
}

void ReportTypedRefusal(const QString& text, QWidget* parent)
{
    PlayAlertSound();
    ShowMessage(text, QStringLiteral("Error Detected"), MsgButtons::Ok, MsgIcon::Information, parent);
}

std::optional<double> TakeTypedNumber(const QString& text, const NumberBox& box, QWidget* parent)
{
    const TypedReading reading = ReadTypedNumber(text, box);
    if (!reading.value)
        ReportTypedRefusal(reading.refusal, parent);
    return reading.value;
}

bool CheckTypedEntries(std::initializer_list<TypedEntry> entries, QWidget* parent)
{
    for (const TypedEntry& e : entries) {
        if (!TakeTypedNumber(e.text, e.box, parent))
            return false;
    }
    return true;
}

bool CouldBecomeNumber(const QString& text)
{
    // The order of the characters is not checked, so "5-5" passes too, and an empty text passes
    // because the loop never runs.
    for (const QChar c : text) {
        if (!((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('+') || c == QLatin1Char('-') || c == QLatin1Char('.')
              || c == QLatin1Char(',') || c == QLatin1Char('e') || c == QLatin1Char('E')
              || c == QLatin1Char(' ')))
            return false;
    }
    return true;
}
