// The one reading of a number typed into a window's box, and the refusal when the
// text is not what the box takes. Every number box reads its text here, so the same
// text means the same number in every window whatever the regional format:
//   - blanks around the text aside, an optional sign, digits with at most one decimal
//     separator, a point or a comma alike ("2,5" and "2.5" are both 2.5), and an
//     optional exponent; anything else ("abc", "12abc", "1,2.5") is not a number;
//   - a whole-number box rounds what is typed to the nearest whole number, halves to
//     even, before its range is checked;
//   - an empty box stands for the value the box names for it, or is refused where a
//     value is needed.
// A refusal says what is wrong: "<label> is not a number", "<label> is empty" or
// "<label> out of Range (<min> to <max>)" with the range the box really takes; a box
// whose window has its own message for a wrong entry gives that message instead.
#pragma once

#include <QString>
#include <initializer_list>
#include <optional>
#include <utility>

class QWidget;

// The number a typed text holds as a whole (see above); nullopt for any other text,
// the empty text included.
std::optional<double> TypedText(const QString& text);

enum class TypedForm { Whole, Decimal };

// The limits of a 16-bit whole number, for boxes whose setting holds one.
inline constexpr double kTypedInt16Min = -32768;
inline constexpr double kTypedInt16Max = 32767;

struct NumberBox {
    NumberBox(QString label, double min, double max, TypedForm form = TypedForm::Whole,
              std::optional<double> whenEmpty = std::nullopt, QString ownMessage = {})
        : label(std::move(label)), min(min), max(max), form(form), whenEmpty(whenEmpty),
          ownMessage(std::move(ownMessage))
    {
    }
    QString label;  // as the messages name the box (access-key '&' and outer blanks go)
    double min;
    double max;
    TypedForm form;
    std::optional<double> whenEmpty;  // what an empty box stands for; none: a value is needed
    QString ownMessage;               // the window's own refusal for this box, if it has one
};

struct TypedReading {
    std::optional<double> value;  // the number taken (rounded in a whole-number box)
    QString refusal;              // why not, when no value
};

TypedReading ReadTypedNumber(const QString& text, const NumberBox& box);
// The range step alone, for a number worked out from boxes (a converted track length).
TypedReading CheckTypedValue(double value, const NumberBox& box);

// ReadTypedNumber, and on a refusal the alert sound and the message titled "Error
// Detected" (information icon). The value taken, or nullopt after the message.
std::optional<double> TakeTypedNumber(const QString& text, const NumberBox& box,
                                      QWidget* parent = nullptr);

// One box of a window and its text, for checking a window's boxes in order.
struct TypedEntry {
    QString text;
    NumberBox box;
};

// Reads the entries in order; the first refused is reported as TakeTypedNumber
// reports it, and false returned.
bool CheckTypedEntries(std::initializer_list<TypedEntry> entries, QWidget* parent = nullptr);

// A cell that takes each keystroke (a grid's edit box): ReadTypedNumber, except that
// a text that may still become a number ("-", "2,") is refused without a message
// (refusal empty): the cell waits for more typing.
TypedReading ReadTypedCell(const QString& text, const NumberBox& box);

// The alert sound, then text titled "Error Detected" with the information icon.
void ReportTypedRefusal(const QString& text, QWidget* parent = nullptr);

// Whether a text may still become a number as more is typed ("", "-", "2,", "1e"):
// only signs, digits, separators, exponent letters and blanks. A cell that takes each
// keystroke at once refuses such a text silently and names only what cannot be a number.
bool CouldBecomeNumber(const QString& text);
