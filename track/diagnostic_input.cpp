/*
 * One digit parser turns operator text into a number, and thin wrappers around it set the base,
 * the longest accepted text and what an empty box means. HexText goes the other way, for display.
 */
#include "track/diagnostic_input.h"

namespace {
// Digits of the given base, at most maxDigits of them; empty gives emptyValue.
std::optional<long> ParseDigits(const QString& raw, int base, int maxDigits,
                                std::optional<long> emptyValue)
{
    const QString text = raw.trimmed();
    if (text.isEmpty())
        return emptyValue;
    // The limit counts leading zeros too, so 00012 is refused as an address. It also keeps the sum
    // below within a long: FFFF or 99999 at most.
    if (text.size() > maxDigits)
        return std::nullopt;
    long value = 0;
    for (QChar ch : text) {
        int digit;
        const char16_t c = ch.unicode();
        if (c >= u'0' && c <= u'9')
            digit = c - u'0';
        else if (base == 16 && c >= u'a' && c <= u'f')
            digit = c - u'a' + 10;
        else if (base == 16 && c >= u'A' && c <= u'F')
            digit = c - u'A' + 10;
        else
            return std::nullopt;
        // With base 16, 1F gives 1, then 1 * 16 + 15 = 31.
        value = value * base + digit;
    }
    return value;
}
}  // namespace

std::optional<int> ParseHexAddress(const QString& text)
{
    const auto v = ParseDigits(text, 16, 4, 0);
    return v ? std::optional<int>(int(*v)) : std::nullopt;
}

std::optional<int> ParseHexByte(const QString& text)
{
    const auto v = ParseDigits(text, 16, 2, 0);
    return v ? std::optional<int>(int(*v)) : std::nullopt;
}

std::optional<int> ParseTimerInterval(const QString& text)
{
    const auto v = ParseDigits(text, 10, 5, std::nullopt);
    if (!v || *v < 1 || *v > 65535)
        return std::nullopt;
    return int(*v);
}

QString HexText(long long value)
{
    return QString::number(value, 16).toUpper();
}
