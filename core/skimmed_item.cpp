#include "core/skimmed_item.h"

#include "core/names_numbers.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace {

bool IsNumberByte(char c)
{
    return (c >= '0' && c <= '9') || c == ' ' || c == '\t' || c == '+' || c == '-' || c == '.' || c == 'e' || c == 'E';
}

}  // namespace

// The leading number of a text (ReadNumber's reading) given as single-byte
// characters. The common forms ("12", " 4.913 ", "-0.5": at most 15 digits, no
// exponent) are read directly: the digits as a whole number below 2^53 divided by
// a power of ten up to 10^15, both exact, gives the correctly rounded value that
// ReadNumber's conversion gives. Any other form goes to ReadNumber itself, which
// looks at nothing past the first character that cannot be part of a number, so
// only that run is widened (on the stack when it is short).
double ReadNumberBytes(const char* data, qsizetype size)
{
    static constexpr double kPowersOfTen[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                              1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    qsizetype i = 0;
    while (i < size && (data[i] == ' ' || data[i] == '\t'))
        ++i;
    const bool negative = i < size && data[i] == '-';
    if (i < size && (data[i] == '-' || data[i] == '+'))
        ++i;
    int64_t whole = 0;
    int digits = 0;
    int fraction = 0;
    for (; i < size && data[i] >= '0' && data[i] <= '9'; ++i, ++digits)
        whole = digits < 18 ? whole * 10 + (data[i] - '0') : whole;
    if (i < size && data[i] == '.') {
        for (++i; i < size && data[i] >= '0' && data[i] <= '9'; ++i, ++digits, ++fraction)
            whole = digits < 18 ? whole * 10 + (data[i] - '0') : whole;
    }
    if (digits == 0)
        return 0.0;  // no digit: ReadNumber gives 0, whatever the sign
    if (digits <= 15 && !(i < size && (data[i] == 'e' || data[i] == 'E'))) {
        const double value = double(whole) / kPowersOfTen[fraction];
        return negative ? -value : value;
    }
    qsizetype n = 0;
    while (n < size && IsNumberByte(data[n]))
        ++n;
    char16_t wide[64];
    if (n > qsizetype(std::size(wide)))
        return ReadNumber(QString::fromLatin1(data, n));
    for (qsizetype k = 0; k < n; ++k)
        wide[k] = char16_t(static_cast<unsigned char>(data[k]));
    return ReadNumber(QStringView(wide, n));
}


std::string_view SkimmedItem::DecodedKeyText()
{
    if (!StartsWithByteOrderMark(0))
        return {};  // empty, or its first character is not ASCII
    // A UTF-8 byte order mark in front: the key is that of the decoded text.
    const QString& t = Whole();
    const qsizetype n = std::min<qsizetype>(t.size(), qsizetype(sizeof head_));
    for (qsizetype i = 0; i < n; ++i)
        head_[i] = t[i].unicode() < 0x80 ? char(t[i].unicode()) : '\xff';
    return std::string_view(head_, size_t(n));
}

double SkimmedItem::DecodedVal(qsizetype skip)
{
    const QString& t = Whole();
    return skip >= 0 && skip < t.size() ? ReadNumber(QStringView(t).mid(skip)) : 0.0;
}

double SkimmedItem::Number(int column)
{
    if (DecimalSeparatorIsPoint())
        return Val(column);
    return ParseNumber(From(column));
}

const QString& SkimmedItem::Whole()
{
    if (!decoded_) {
        whole_ = in_.Text(place_);
        decoded_ = true;
    }
    return whole_;
}
