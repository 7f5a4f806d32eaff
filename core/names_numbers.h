// Small shared helpers every window uses: name normalising, date comparison,
// numbers read and written without regard to the regional number format, and
// conversions of stored lengths and lap times into distances, speeds and points.
//
// Numbers in files always use a point: read them with ReadNumber (a point only) or
// ParseNumber (also a decimal comma where the regional separator is a comma), and
// write decimals with FormatDecimal. Display texts use the regional separator:
// FormatPattern. Nothing here goes through the C library's locale.
#pragma once

#include <QDate>
#include <QLocale>
#include <QString>
#include <QStringView>
#include <cstdint>
#include <optional>

// Lap length for speeds, in thousandths of a mile or of a kilometre; set by the race
// window and the records viewer before they ask for speeds.
extern double SpeedLapLength;
// Callers keep the last result of CompareDates here; CompareDates does not write it.
extern int16_t DateCompareResult;

// ---- Regional formats ----

// The locale whose regional rules the program follows: the system locale unless a
// test has put another in its place.
const QLocale& RegionalLocale();
void SetRegionalLocale(const QLocale& locale);

// Sets DateOrder (0 day first, 1 month first, 2 neither) from the regional short
// date format, and DecimalPoint (the regional decimal separator, "." when the
// regional "0.000" text of 5.999 reads back as 5.999 with a point).
void DetectRegionalFormats();

// True when the regional decimal separator is a point (or not detected yet).
bool DecimalSeparatorIsPoint();

// ---- Names ----

// Cuts name itself to its first 10 characters and trims its blanks (the caller's
// variable keeps that). Returns it unchanged below 4 characters; otherwise lower
// case except the first character and the one after the first " ", ".", "_" or "-".
// 'JOHN SMITH JUNIOR' gives 'John Smith', 'o.brien' 'O.Brien', 'al' stays 'al'.
QString ProperName(QString& name);

// Trims text, then turns every ":" and "/" into "_": '12/17/2001 10:30' gives
// '12_17_2001 10_30'.
QString FileSafeName(const QString& text);

// Trims text itself, then returns it with its first blank turned into "_":
// 'Open Wheel GT' gives 'Open_Wheel GT'.
QString FirstSpaceToUnderscore(QString& text);

// ---- Dates ----

inline constexpr int16_t kNotADate = -1;

// Reads a date text ("17/12/2001", "17/12/2001 10:30", "17-12-01") in the regional
// order: day first unless monthFirst. A date that is impossible in that order is
// tried with day and month exchanged, as the system's date reading does; a leading
// four-digit year reads year, month, day. Two-digit years 00-29 are 2000-2029,
// 30-99 are 1930-1999. No date: nullopt.
std::optional<QDate> ReadDate(QStringView text, bool monthFirst);

// 1 when the first date is later, 2 when it is earlier, 0 on the same day (times
// after the dates are ignored). With DateOrder 0 or 1 the texts are read as dates
// in that order, and kNotADate is returned when either text is not a date; the
// caller skips that record or shows its own error. With DateOrder 2 both texts are
// taken as "dd/mm/yyyy" by character position; unreadable parts count as 0, and a
// part whose number lies beyond what its characters hold as digits ("9e99") makes
// the text not a date. A date part of many digits never overflows.
int16_t CompareDates(const QString& first, const QString& second);

// ---- Numbers ----

// The locale-independent number reading: leading blanks skipped, then an optional
// sign, digits, at most one "." and an optional exponent; the reading stops at the
// first character that cannot continue the number. No number in front gives 0. A
// comma never counts as a decimal separator. Too large a number gives +-infinity.
double ReadNumber(QStringView text);

// ReadNumber, except that where the regional separator is not a point the text is
// trimmed and its first comma read as the decimal point: '12,345' is 12.345 in a
// comma locale and 12 in a point locale; '12.345' is 12.345 in both.
double ParseNumber(const QString& text);

// Whether the whole text, blanks around it aside, is one number as ReadNumber reads
// it (so "12abc", "abc" and the empty text are not); IsParsedNumberText the same
// for ParseNumber's reading.
bool IsNumberText(QStringView text);
bool IsParsedNumberText(const QString& text);
// The number in a box's text: its leading number to the nearest whole number (halves
// to even), held within 16 bits; no number gives 0.
int16_t BoxNumber(const QString& text);

// A number for a file, always with a point: 0 decimals gives the shortest text of
// up to 15 significant digits (2.5 gives "2.5", not rounded; 17 where 15 would read
// back beyond the largest double); 1 to 5 decimals the value rounded with at least
// one digit before the point ("2.500"; a negative value that rounds to zero has no
// sign); any other count the empty text. Never a thousands separator.
QString FormatDecimal(double value, int16_t decimals);

// A number for display with the regional separator, by the patterns "0", "0.0",
// "0.00", "0.000" (the count of zeros after the point gives the decimals); no
// thousands separator.
QString FormatPattern(double value, QStringView pattern);
// The shortest display text of a number, with the regional separator.
QString ShortestNumber(double value);
// The shortest text with a point and one leading blank before a value that is not
// negative (" 3", "-1.5"): the plain number form of edit boxes and lap differences.
QString NumberWithSignBlank(double value);

// ---- Distances, speeds, points ----

// A distance in miles at model scale into the display unit: at scale kilometres or
// miles; actual metres or yards divided by ScaleFactor otherwise.
double ToScaleSpeed(double miles);

// SpeedLapLength / lap time x 3600 / 1000 for a lap time above 0.5 s, else 0.
double SpeedFromLapTime(double lapSeconds);

// League points for a lap count text: whole laps / LapPointsDivisor (whole numbers)
// x LapPoints. A divisor below 1 gives 0 points; a result beyond the 16-bit range is
// held at its limit, however many digits the count has.
int16_t PointsFromValue(const QString& lapCount);

// 0 "Select All", 1 "No Handicaps", 2 "Plus Track", 3 "Plus Drivers", 4 "Only Track",
// 5 "Only Drivers", 6 "Only Handicaps"; any other value the empty text.
QString HandicapModeName(int selection);
