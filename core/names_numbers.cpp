/*
 * Turns text into dates and numbers and back, tidies names, and works out speeds and points.
 * DetectRegionalFormats sets the shared DateOrder and DecimalPoint from the regional locale;
 * CompareDates and ParseNumber follow those two, so a change made through SetRegionalLocale
 * reaches them only once it has run again. ReadNumber is the common base for numbers: it knows
 * only the point as decimal sign, and ParseNumber converts a comma before calling it.
 * FormatDecimal also writes with a point, whereas FormatPattern and ShortestNumber use the
 * regional sign.
 */
#include "core/names_numbers.h"

#include "core/rounding.h"
#include "core/shared.h"

#include <QStringList>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <tuple>

// The lap length that SpeedFromLapTime divides by the lap time; until it is set, that speed comes
// out as 0.
double SpeedLapLength = 0.0;
int16_t DateCompareResult = 0;

namespace {

// Held inside a function so that it is built on first use, even when code that runs before main
// asks for the locale.
std::optional<QLocale>& RegionalOverride()
{
    static std::optional<QLocale> locale;
    return locale;
}

bool IsBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

// Accepts ASCII digits only. QChar::isDigit also takes digits of other scripts, which ReadNumber
// could not pass on as single chars.
bool IsDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// Trims spaces only, as names are trimmed everywhere.
QString TrimSpaces(const QString& text)
{
    // Tabs and other white space stay, unlike with QString::trimmed. In a text of blanks alone
    // first reaches last, and the result is empty.
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && text[first] == QLatin1Char(' '))
        ++first;
    while (last > first && text[last - 1] == QLatin1Char(' '))
        --last;
    return text.mid(first, last - first);
}

enum class DateOrderKind { DayFirst, MonthFirst, YearFirst };

// The order of day, month and year in the regional short date format.
DateOrderKind RegionalDateOrder()
{
    // Upper-case "M" is the month in Qt's format letters. "M/d/yy" has M at 0, d at 2 and y at 5,
    // which gives month first.
    const QString format = RegionalLocale().dateFormat(QLocale::ShortFormat);
    const qsizetype d = format.indexOf(QLatin1Char('d'));
    const qsizetype m = format.indexOf(QLatin1Char('M'));
    const qsizetype y = format.indexOf(QLatin1Char('y'));
    if (d < 0 || m < 0 || y < 0)
        return DateOrderKind::YearFirst;  // "neither"
    if (y < d && y < m)
        return DateOrderKind::YearFirst;
    return d < m ? DateOrderKind::DayFirst : DateOrderKind::MonthFirst;
}

// Goes by the number of digits typed, not the value: "05" is 2005, but "0005" stays year 5.
// Two-digit years turn at 30, so 29 gives 2029 and 30 gives 1930.
int FullYear(int year, qsizetype digits)
{
    if (digits <= 2)
        return year < 30 ? 2000 + year : 1900 + year;
    return year;
}

}  // namespace

const QLocale& RegionalLocale()
{
    // The system's locale is taken once, at the first call; later changes in the system settings
    // are not seen while the program runs.
    static const QLocale system = QLocale::system();
    const auto& override = RegionalOverride();
    return override ? *override : system;
}

void SetRegionalLocale(const QLocale& locale)
{
    RegionalOverride() = locale;
}

bool DecimalSeparatorIsPoint()
{
    return DecimalPoint.isEmpty() || DecimalPoint == QLatin1String(".");
}

void DetectRegionalFormats()
{
    // "12/05/1998" read in the regional order: 12 May 1998 means day first,
    // 5 December 1998 month first; a year-first or other format is neither.
    switch (RegionalDateOrder()) {
    case DateOrderKind::DayFirst:
        DateOrder = 0;
        break;
    case DateOrderKind::MonthFirst:
        DateOrder = 1;
        break;
    default:
        // With this value CompareDates reads the parts from fixed positions, and the date lists in
        // core/lists.cpp treat it as day first.
        DateOrder = 2;
        break;
    }

    QLocale regional = RegionalLocale();
    regional.setNumberOptions(QLocale::OmitGroupSeparator);
    // Tests the separator by writing a number and reading it back. "5,999" reads as 5 because
    // ReadNumber stops at the comma, so the regional sign is stored instead of the point.
    const QString sample = regional.toString(5.999, 'f', 3);
    if (ReadNumber(sample) == 5.999)
        DecimalPoint = QStringLiteral(".");
    else
        DecimalPoint = regional.decimalPoint();
}

// Changes its argument as well: name is left cut to ten characters and trimmed but with its case
// as typed, while the result carries the new case. Names under four characters come back without a
// change of case.
QString ProperName(QString& name)
{
    // The cut comes before the trim, so leading blanks use up some of the ten characters.
    name = TrimSpaces(name.left(10));
    if (name.size() < 4)
        return name;
    QString result = name.toLower();
    result[0] = result[0].toUpper();
    for (qsizetype i = 0; i < result.size(); ++i) {
        const QChar c = result[i];
        if (c == QLatin1Char(' ') || c == QLatin1Char('.') || c == QLatin1Char('_')
            || c == QLatin1Char('-')) {
            // A separator may be the last character, with nothing after it to raise. Only the
            // first separator counts: "anna m lee" becomes "Anna M lee".
            if (i + 1 < result.size())
                result[i + 1] = result[i + 1].toUpper();
            break;
        }
    }
    return result;
}

QString FileSafeName(const QString& text)
{
    // Only these two characters are replaced: "12/05 10:30" becomes "12_05 10_30".
    QString result = TrimSpaces(text);
    result.replace(QLatin1Char(':'), QLatin1Char('_'));
    result.replace(QLatin1Char('/'), QLatin1Char('_'));
    return result;
}

// Trims the caller's text too, but puts the underscore only in the result: "a b c" gives "a_b c".
QString FirstSpaceToUnderscore(QString& text)
{
    text = TrimSpaces(text);
    QString result = text;
    const qsizetype blank = result.indexOf(QLatin1Char(' '));
    if (blank >= 0)
        result[blank] = QLatin1Char('_');
    return result;
}

// Takes three groups of one to four digits, parted by "/", "-" or ".", with blanks allowed in
// front. Anything else, and a date that does not exist, gives nullopt.
std::optional<QDate> ReadDate(QStringView text, bool monthFirst)
{
    qsizetype i = 0;
    while (i < text.size() && IsBlank(text[i]))
        ++i;
    int parts[3] = {0, 0, 0};
    qsizetype digits[3] = {0, 0, 0};
    for (int p = 0; p < 3; ++p) {
        if (p > 0) {
            if (i >= text.size())
                return std::nullopt;
            const QChar sep = text[i];
            if (sep != QLatin1Char('/') && sep != QLatin1Char('-') && sep != QLatin1Char('.'))
                return std::nullopt;
            ++i;
        }
        while (i < text.size() && IsDigit(text[i]) && digits[p] < 4) {
            parts[p] = parts[p] * 10 + text[i].digitValue();
            ++digits[p];
            ++i;
        }
        // A digit still waiting here is the fifth of its group; without this check a longer number
        // would be split or cut short.
        if (digits[p] == 0 || (i < text.size() && IsDigit(text[i])))
            return std::nullopt;
    }
    // Only a time (or nothing) may follow the date.
    if (i < text.size() && !IsBlank(text[i]))
        return std::nullopt;

    // More than two digits in front can only be a year, so monthFirst plays no part: "1998-05-12"
    // is 12 May in either order.
    if (digits[0] > 2) {  // year, month, day
        const QDate date(parts[0], parts[1], parts[2]);
        return date.isValid() ? std::optional<QDate>(date) : std::nullopt;
    }
    const int year = FullYear(parts[2], digits[2]);
    const int day = monthFirst ? parts[1] : parts[0];
    const int month = monthFirst ? parts[0] : parts[1];
    // Day first, "12/25/2003" asks for month 25 and fails; the swap then reads it as 25 December.
    // "31/02/2003" fails both ways.
    QDate date(year, month, day);
    if (!date.isValid())
        date = QDate(year, day, month);  // the other order, as the system's reading does
    return date.isValid() ? std::optional<QDate>(date) : std::nullopt;
}

// Gives 1 when first is the later date, 2 when second is, 0 when they are equal and kNotADate when
// either cannot be read. The result is only returned, not stored in DateCompareResult.
int16_t CompareDates(const QString& first, const QString& second)
{
    if (DateOrder == 0 || DateOrder == 1) {
        const auto a = ReadDate(first, DateOrder == 1);
        const auto b = ReadDate(second, DateOrder == 1);
        if (!a || !b)
            return kNotADate;
        return *a > *b ? 1 : (*a < *b ? 2 : 0);
    }
    // Each part read as a number from its characters; a part beyond what its
    // characters can hold as digits (an exponent form such as "9e99") is no date.
    const auto part = [](const QString& text, qsizetype from, qsizetype length,
                         double limit) -> std::optional<int64_t> {
        const double value = ReadNumber(QStringView(text).mid(from, length));
        // The limit also keeps the cast below within range, since infinity and huge values do not
        // fit an int64_t.
        if (!(std::fabs(value) <= limit))
            return std::nullopt;
        return static_cast<int64_t>(value);
    };
    const auto key = [&part](const QString& text) -> std::optional<std::tuple<int64_t, int64_t, int64_t>> {
        // Expects "dd?mm?yyyy" with any single character between the parts. ReadNumber gives 0 for
        // a part without digits, so such a text still gets a key and is not refused.
        const auto year = part(text, 6, 4, 9999.0);
        const auto month = part(text, 3, 2, 99.0);
        const auto day = part(text, 0, 2, 99.0);
        if (!year || !month || !day)
            return std::nullopt;
        // Tuples compare from left to right, so the year must come first and the day last.
        return std::tuple(*year, *month, *day);
    };
    const auto a = key(first);
    const auto b = key(second);
    if (!a || !b)
        return kNotADate;
    return *a > *b ? 1 : (*a < *b ? 2 : 0);
}

// Reads the number at the start of the text and ignores what follows: " -12.5 km" gives -12.5. A
// text without a number gives 0, so callers that must tell the two apart check with IsNumberText.
double ReadNumber(QStringView text)
{
    qsizetype i = 0;
    while (i < text.size() && IsBlank(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+'))) {
        negative = text[i] == QLatin1Char('-');
        ++i;
    }
    std::string number;
    bool anyDigit = false;
    while (i < text.size() && IsDigit(text[i])) {
        number += char(text[i].unicode());
        anyDigit = true;
        ++i;
    }
    if (i < text.size() && text[i] == QLatin1Char('.')) {
        // The fraction is collected apart so that a point without digits after it is dropped: "5."
        // is read as "5".
        std::string fraction;
        ++i;
        while (i < text.size() && IsDigit(text[i])) {
            fraction += char(text[i].unicode());
            anyDigit = true;
            ++i;
        }
        if (!fraction.empty())
            number += "." + fraction;
    }
    if (!anyDigit)
        return 0.0;
    if (number.empty() || number[0] == '.')
        number.insert(number.begin(), '0');
    if (i < text.size() && (text[i] == QLatin1Char('e') || text[i] == QLatin1Char('E'))) {
        // Looks ahead with a second index, because an "e" without digits after it is not an
        // exponent: "2e" and "2e+" both give 2.
        qsizetype j = i + 1;
        std::string exponent = "e";
        if (j < text.size() && (text[j] == QLatin1Char('-') || text[j] == QLatin1Char('+'))) {
            exponent += char(text[j].unicode());
            ++j;
        }
        bool expDigits = false;
        while (j < text.size() && IsDigit(text[j])) {
            exponent += char(text[j].unicode());
            expDigits = true;
            ++j;
        }
        if (expDigits)
            number += exponent;
    }
    double value = 0.0;
    const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), value);
    (void)end;
    if (ec == std::errc::result_out_of_range) {
        // from_chars leaves value unchanged: tell overflow from underflow by the exponent.
        const auto ePos = number.find('e');
        // "1e-999" is too small and gives 0, while "1e999" gives infinity. The sign is applied
        // only at the return, so "-1e999" gives minus infinity.
        const bool tiny = ePos != std::string::npos && number[ePos + 1] == '-';
        value = tiny ? 0.0 : std::numeric_limits<double>::infinity();
    }
    return negative ? -value : value;
}

// With another separator than the point, the first comma is turned into a point: "1,5" gives 1.5.
// A text that already has a point still reads the same.
double ParseNumber(const QString& text)
{
    if (DecimalSeparatorIsPoint())
        return ReadNumber(text);
    QString local = text.trimmed();
    const qsizetype comma = local.indexOf(QLatin1Char(','));
    if (comma >= 0)
        local[comma] = QLatin1Char('.');
    return ReadNumber(local);
}

// Demands that the whole text is one number, with blanks allowed around it. It is stricter than
// ReadNumber: "12 km" and "2e" are refused here but read there as 12 and 2.
bool IsNumberText(QStringView text)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    auto skipBlanks = [&] {
        while (i < n && IsBlank(text[i]))
            ++i;
    };
    auto digits = [&] {
        const qsizetype from = i;
        while (i < n && IsDigit(text[i]))
            ++i;
        return i > from;
    };
    skipBlanks();
    if (i < n && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+')))
        ++i;
    bool anyDigit = digits();
    if (i < n && text[i] == QLatin1Char('.')) {
        ++i;
        // digits() has to stand first: it moves i past the fraction, and after "5" in "5.25" the
        // other order would skip the call.
        anyDigit = digits() || anyDigit;
    }
    if (!anyDigit)
        return false;
    if (i < n && (text[i] == QLatin1Char('e') || text[i] == QLatin1Char('E'))) {
        ++i;
        if (i < n && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+')))
            ++i;
        if (!digits())
            return false;
    }
    skipBlanks();
    return i == n;
}

// Must convert the text exactly as ParseNumber does, or a text could pass here and be read as
// another value there.
bool IsParsedNumberText(const QString& text)
{
    if (DecimalSeparatorIsPoint())
        return IsNumberText(text);
    QString local = text.trimmed();
    const qsizetype comma = local.indexOf(QLatin1Char(','));
    if (comma >= 0)
        local[comma] = QLatin1Char('.');
    return IsNumberText(local);
}

// Reads with ReadNumber whatever DecimalPoint says, so a comma ends the number. Values outside 16
// bits are held at the limits: "40000" gives 32767.
int16_t BoxNumber(const QString& text)
{
    const double v = ReadNumber(text);
    if (!std::isfinite(v))
        return v > 0 ? INT16_MAX : INT16_MIN;
    const double r = RoundHalfEven(v);
    return static_cast<int16_t>(std::clamp(r, double(INT16_MIN), double(INT16_MAX)));
}

// Here 0 decimals does not mean a whole number but up to 15 significant digits: 2.5 gives "2.5".
// From 1 to 5 the count is fixed, and other counts give an empty text.
QString FormatDecimal(double value, int16_t decimals)
{
    if (decimals == 0) {
        if (value == 0.0)
            return QStringLiteral("0");
        const QString text = QString::number(value, 'g', 15);
        // Within a few units of the 15th digit of the largest double, 15 digits round
        // beyond it: the text would read back as infinity. All 17 digits read back.
        if (std::isfinite(value) && !std::isfinite(ReadNumber(text)))
            return QString::number(value, 'g', 17);
        return text;
    }
    if (decimals < 1 || decimals > 5)
        return {};
    // With 2 decimals -0.004 comes out as "-0.00": five characters, three of them zeros. Only the
    // sign and the point are left over, so the sign goes.
    QString text = QString::number(value, 'f', decimals);
    // A small negative value rounds to zero: written without a sign, as zero itself
    // is, so that it reads back and writes again the same.
    if (text.startsWith(QLatin1Char('-')) && text.count(QLatin1Char('0')) == text.size() - 2)
        text.remove(0, 1);
    return text;
}

QString FormatPattern(double value, QStringView pattern)
{
    const qsizetype point = pattern.indexOf(QLatin1Char('.'));
    // Only the number of characters after the point counts, whatever they are: "0.00" gives two
    // decimals, "0" none.
    const int decimals = point < 0 ? 0 : int(pattern.size() - point - 1);
    QLocale regional = RegionalLocale();
    regional.setNumberOptions(QLocale::OmitGroupSeparator);
    return regional.toString(value, 'f', decimals);
}

QString ShortestNumber(double value)
{
    QLocale regional = RegionalLocale();
    regional.setNumberOptions(QLocale::OmitGroupSeparator);
    // Catches minus zero as well, which compares equal to 0 and would otherwise keep its sign.
    if (value == 0.0)
        return QStringLiteral("0");
    return regional.toString(value, 'g', 15);
}

// Puts a blank where the minus sign would stand: 5 gives " 5" and -5 gives "-5".
QString NumberWithSignBlank(double value)
{
    const QString text = FormatDecimal(value, 0);
    return text.startsWith(QLatin1Char('-')) ? text : QLatin1Char(' ') + text;
}

double ToScaleSpeed(double miles)
{
    if (ScaleDistances != 0)
        return MetricUnits != 0 ? miles * 1.6087 : miles;
    // ScaleFactor is used only on this path and must not be 0. With a factor of 32 and metric
    // units off, 2 gives 3520 / 32 = 110.
    return (MetricUnits != 0 ? miles * 1608.7 : miles * 1760.0) / ScaleFactor;
}

double SpeedFromLapTime(double lapSeconds)
{
    // Also keeps zero and negative times out of the division. A length of 50 and a lap of 10
    // seconds give 50 / 10 x 3.6 = 18.
    if (lapSeconds > 0.5)
        return SpeedLapLength / lapSeconds * 3600.0 / 1000.0;
    return 0.0;
}

int16_t PointsFromValue(const QString& lapCount)
{
    if (LapPointsDivisor < 1)
        return 0;
    // Part laps do not count, and neither does an unfinished group of laps: 25 laps with a divisor
    // of 10 and 3 points a group give 2 x 3 = 6.
    const double laps = std::trunc(ParseNumber(lapCount));
    if (!std::isfinite(laps))
        return 0;
    // Any quotient beyond the 16-bit range gives points beyond it too (or 0 points),
    // so holding it there keeps the product well inside 64 bits.
    constexpr int64_t kQuotientLimit = int64_t(1) << 16;
    // A finite number can still be too large for int64_t, so it is limited before the cast.
    const int64_t whole = static_cast<int64_t>(std::clamp(laps, -1e15, 1e15));
    const int64_t quotient =
        std::clamp<int64_t>(whole / LapPointsDivisor, -kQuotientLimit, kQuotientLimit);
    const int64_t points = quotient * LapPoints;
    return static_cast<int16_t>(std::clamp<int64_t>(points, INT16_MIN, INT16_MAX));
}

QString HandicapModeName(int selection)
{
    // The position in this table is the selection number, so a new name in the middle would shift
    // the meaning of the later ones.
    static const char* const names[] = {"Select All",   "No Handicaps", "Plus Track",
                                        "Plus Drivers", "Only Track",   "Only Drivers",
                                        "Only Handicaps"};
    if (selection < 0 || selection > 6)
        return {};
    return QString::fromLatin1(names[selection]);
}
