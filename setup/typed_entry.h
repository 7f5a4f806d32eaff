// Numbers typed into the setup windows, checked before a window commits them to a
// setting or writes them to the settings file, so that every stored value fits its
// variable and reads back whole.
#pragma once

#include <QString>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <optional>

class QWidget;

inline constexpr int64_t kInt16Min = std::numeric_limits<int16_t>::min();
inline constexpr int64_t kInt16Max = std::numeric_limits<int16_t>::max();
inline constexpr int64_t kInt32Min = std::numeric_limits<int32_t>::min();
inline constexpr int64_t kInt32Max = std::numeric_limits<int32_t>::max();

// The value rounded half to even when it lies within min..max; nullopt for a value
// outside, and for infinity or a value that is no number.
std::optional<int64_t> WholeInRange(double value, int64_t min, int64_t max);

// The leading number of a typed text (a point as decimal separator, 0 when the text
// does not begin with a number), rounded half to even.
double PlainWhole(const QString& text);

// A typed box's number for its range check: ReadNumber's (TypedParsedNumber:
// ParseNumber's) value when the text is one number, 0 for a box left blank, and
// NaN, which no range holds, for a text that is not a number ("abc", "12abc").
double TypedNumber(const QString& text);
double TypedParsedNumber(const QString& text);

// The alert sound, then "<label> is not a number" titled "Error Detected".
void ReportNotANumber(const QString& label, QWidget* parent = nullptr);

// One typed entry: its label as the window shows it, the number read from it, and
// the whole numbers its variable and setting accept.
struct TypedWhole {
    QString label;
    double value;
    int64_t min;
    int64_t max;
};

// The label as a message names it: trimmed, without access-key ampersands.
QString EntryLabel(const QString& shown);

// The alert sound, then "<label> out of Range (<min> to <max>)" titled "Error Detected".
void ReportOutOfRange(const QString& label, int64_t min, int64_t max, QWidget* parent = nullptr);

// Checks the entries in order; the first outside its range is reported and false
// is returned.
bool CheckTypedWholes(std::initializer_list<TypedWhole> entries, QWidget* parent = nullptr);

// The alert sound, then text titled "Error Detected" with the information icon.
void ReportSetupError(const QString& text, QWidget* parent = nullptr);
