/*
 * Runs tables of inputs and expected results through the helpers that tidy names, read and write
 * numbers, compare dates and convert units, speeds and lap points. Many of these helpers take
 * their settings from global variables rather than arguments, so a test sets the globals before
 * the call. Regional settings are mostly put in place by a RegionalLocaleScope that lives for one
 * block, one loop pass or one test. Where a test assigns the date order, scale or lap points
 * itself, it saves the old values first and puts them back at its end. Most table checks print
 * their input on failure, which identifies the row.
 */
#include "core/names_numbers.h"
#include "core/shared.h"
#include "support/regional_locale.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

TEST(ProperName, NormalisesNamesAndCutsTheCallersText)
{
    // ProperName both returns a text and changes its argument, so each row expects two results.
    // The argument is cut to 10 characters and then trimmed, keeping its case: "JOHN SMITH JUNIOR"
    // leaves "JOHN SMITH". The returned text is recased as well, but only when more than 3
    // characters remain, so "ABC" stays as it is while "BLUE" becomes "Blue".
    const struct {
        const char* in;
        const char* result;
        const char* callerKeeps;
    } table[] = {
        {"JOHN SMITH JUNIOR", "John Smith", "JOHN SMITH"},
        {"mary-jane", "Mary-Jane", "mary-jane"},
        {"o.brien", "O.Brien", "o.brien"},
        {"al", "al", "al"},
        {"ABC", "ABC", "ABC"},
        {" aBc ", "aBc", "aBc"},                       // 3 characters after trimming
        {"  abcd  ", "Abcd", "abcd"},
        {"  Alexander Smith", "Alexande", "Alexande"},  // cut before trimming
        {"-abc", "-Abc", "-abc"},
        {"ann_lee smith", "Ann_Lee sm", "ann_lee sm"},  // only the first separator counts
        {"abcd.", "Abcd.", "abcd."},                    // separator last: nothing follows
        {"BLUE", "Blue", "BLUE"},
        {"élodie", "Élodie", "élodie"},
        {"", "", ""},
        {"     ", "", ""},
    };
    for (const auto& row : table) {
        // The call writes to its argument, so it needs a named string that can be looked at
        // afterwards. Decoding as UTF-8 makes the accented first letter one character, which can
        // then be capitalised.
        QString name = QString::fromUtf8(row.in);
        EXPECT_EQ(ProperName(name), QString::fromUtf8(row.result)) << row.in;
        EXPECT_EQ(name, QString::fromUtf8(row.callerKeeps)) << row.in;
    }
}

TEST(Numbers, ReadNumberIgnoresTheRegionAndStopsAtTheFirstStranger)
{
    RegionalLocaleScope comma(CommaLocale());  // must make no difference
    // The longest start of the text that forms a number counts, after leading blanks. An exponent
    // without digits is dropped, so "3e+" gives 3, and a text with no number at its start gives 0.
    // A value too small for a double, as 1e-400, also gives 0.
    const struct {
        const char* text;
        double value;
    } table[] = {
        {"303", 303},       {"  -12.5xyz", -12.5}, {"+7", 7},       {"7,5", 7},
        {"12,345", 12},     {".5", 0.5},           {"5.", 5},       {"-.25", -0.25},
        {"1.5e3", 1500},    {"2E-2", 0.02},        {"3e", 3},       {"3e+", 3},
        {"1.2.3", 1.2},     {"", 0},               {"abc", 0},      {"-", 0},
        {".", 0},           {"\t 42 7", 42},       {"0.30000", 0.3}, {"1e-400", 0},
    };
    for (const auto& row : table)
        EXPECT_DOUBLE_EQ(ReadNumber(QString::fromLatin1(row.text)), row.value) << row.text;
    // Too large a number becomes infinity and keeps its sign. isinf holds for either sign, so the
    // negative case needs the comparison with 0 too.
    EXPECT_TRUE(std::isinf(ReadNumber(u"1e400")));
    EXPECT_TRUE(std::isinf(ReadNumber(u"-1e400")) && ReadNumber(u"-1e400") < 0);
}

TEST(Numbers, ParseNumberAcceptsADecimalCommaOnlyInACommaLocale)
{
    // A comma ends the number in a point locale, so "12,345" gives 12 there and 12.345 in a comma
    // locale. A point is taken in both. Only one separator counts: "1,5,7" gives 1.5 in the comma
    // locale, the second comma ending the number.
    const struct {
        const char* text;
        double pointLocale;
        double commaLocale;
    } table[] = {
        {"12,345", 12, 12.345},
        {"12.345", 12.345, 12.345},
        {" 7,25 ", 7, 7.25},
        {"", 0, 0},
        {"0,50", 0, 0.5},
        {"1,5,7", 1, 1.5},
        {"-3,5", -3, -3.5},
        {"75.5", 75.5, 75.5},
    };
    {
        RegionalLocaleScope point(DayFirstLocale());
        // Confirms that the locale took effect before the rows rely on it; otherwise each comma
        // row would fail without showing the cause.
        EXPECT_EQ(DecimalPoint, ".");
        for (const auto& row : table)
            EXPECT_DOUBLE_EQ(ParseNumber(row.text), row.pointLocale) << row.text;
    }
    {
        RegionalLocaleScope comma(CommaLocale());
        EXPECT_EQ(DecimalPoint, ",");
        for (const auto& row : table)
            EXPECT_DOUBLE_EQ(ParseNumber(row.text), row.commaLocale) << row.text;
    }
}

TEST(Numbers, NumberTextIsTheWholeTextAsOneNumber)
{
    // Blanks around the number are allowed, blanks inside it are not. The whole text must be used
    // up, so "1e" is refused here although ReadNumber takes the 3 out of "3e". The row "12,5" is
    // the one where the two locales differ.
    const struct {
        const char* text;
        bool read;        // IsNumberText
        bool pointParse;  // IsParsedNumberText, point locale
        bool commaParse;  // IsParsedNumberText, comma locale
    } table[] = {
        {"12", true, true, true},       {" -7.5 ", true, true, true},  {".5", true, true, true},
        {"3.", true, true, true},       {"1e3", true, true, true},     {"+2E-1", true, true, true},
        {"abc", false, false, false},   {"12abc", false, false, false}, {"", false, false, false},
        {" ", false, false, false},     {"-", false, false, false},    {".", false, false, false},
        {"1e", false, false, false},    {"1.2.3", false, false, false}, {"12,5", false, false, true},
        {"1,5,7", false, false, false}, {"1 2", false, false, false},  {"inf", false, false, false},
    };
    {
        RegionalLocaleScope point(DayFirstLocale());
        for (const auto& row : table) {
            EXPECT_EQ(IsNumberText(QString(row.text)), row.read) << row.text;
            EXPECT_EQ(IsParsedNumberText(row.text), row.pointParse) << row.text;
        }
    }
    RegionalLocaleScope comma(CommaLocale());
    for (const auto& row : table)
        EXPECT_EQ(IsParsedNumberText(row.text), row.commaParse) << row.text;
}

TEST(Numbers, FormatDecimalAlwaysWritesAPoint)
{
    // With 0 decimals the shortest text of up to 15 significant digits is expected, which turns
    // 0.1 + 0.2 into "0.3". The rows with 1 to 5 decimals have exactly that many digits after the
    // point, and rounding may add a digit in front: 9.99999 with 4 gives "10.0000". The counts -1
    // and 6 give an empty text.
    const struct {
        double value;
        int16_t decimals;
        const char* text;
    } table[] = {
        {2.5, 0, "2.5"},       {2.5, 3, "2.500"},        {2.5, 6, ""},
        {2.5, -1, ""},         {25, 0, "25"},            {0, 0, "0"},
        {-0.0, 0, "0"},        {1.0 / 3, 0, "0.333333333333333"},
        {0.1 + 0.2, 0, "0.3"}, {12345.678, 1, "12345.7"}, {0.04, 1, "0.0"},
        {-1.25, 2, "-1.25"},   {9.99999, 4, "10.0000"},  {75, 4, "75.0000"},
        {1.1, 1, "1.1"},       {123456.5, 5, "123456.50000"},
        // Fifteen digits of the largest doubles would read back as infinity.
        {1e308, 0, "1e+308"},  {std::numeric_limits<double>::max(), 0, "1.7976931348623157e+308"},
        {-std::numeric_limits<double>::max(), 0, "-1.7976931348623157e+308"},
        // A negative value that rounds to zero is written as zero is.
        {-0.00001, 1, "0.0"},  {-0.0004, 3, "0.000"},    {-0.0, 3, "0.000"}, {-0.04, 3, "-0.040"},
    };
    // The same texts are expected under each locale, two of which have a decimal comma, so a
    // regional separator slipping into the output fails here.
    for (const QLocale& locale : {DayFirstLocale(), CommaLocale(), QLocale(QLocale::Swedish)}) {
        RegionalLocaleScope scope(locale);
        for (const auto& row : table) {
            EXPECT_EQ(FormatDecimal(row.value, row.decimals), row.text)
                << locale.name().toStdString() << " " << row.value << " " << row.decimals;
            // An empty text would read back as 0 and could not match a value such as 2.5, so
            // refused decimal counts are left out.
            if (row.text[0] != '\0') {  // what is written reads back in any locale
                // The tolerance covers what rounding to one decimal can lose: 0.04 is written
                // "0.0" and comes back 0.04 off. Neighbouring doubles near 1e308 lie far more than
                // 0.05 apart, so those rows must read back exactly.
                EXPECT_NEAR(ParseNumber(FormatDecimal(row.value, row.decimals)), row.value, 0.05);
            }
        }
    }
}

TEST(Numbers, DisplayPatternsUseTheRegionalSeparator)
{
    {
        RegionalLocaleScope comma(CommaLocale());
        EXPECT_EQ(FormatPattern(5.999, u"0.000"), "5,999");
        EXPECT_EQ(FormatPattern(12345.67, u"0.0"), "12345,7");  // no thousands separator
        EXPECT_EQ(FormatPattern(2.4, u"0"), "2");
        EXPECT_EQ(ShortestNumber(2.5), "2,5");
        // A number that is not negative gets a blank where the minus sign would stand. Unlike the
        // texts above, this one keeps its point in a comma locale.
        EXPECT_EQ(NumberWithSignBlank(1.5), " 1.5");
        EXPECT_EQ(NumberWithSignBlank(-3), "-3");
    }
    RegionalLocaleScope point(MonthFirstLocale());
    EXPECT_EQ(FormatPattern(5.999, u"0.000"), "5.999");
    EXPECT_EQ(FormatPattern(12345.678, u"0.00"), "12345.68");
}

TEST(RegionalFormats, DetectedFromTheLocale)
{
    // The date order is 0 for day first, 1 for month first and 2 for year first. Creating the
    // scope must set both globals from the locale alone.
    const struct {
        QLocale locale;
        int16_t dateOrder;
        const char* decimalPoint;
    } table[] = {
        {DayFirstLocale(), 0, "."},
        {MonthFirstLocale(), 1, "."},
        {CommaLocale(), 0, ","},
        {QLocale(QLocale::Swedish, QLocale::Sweden), 2, ","},  // year first
    };
    for (const auto& row : table) {
        RegionalLocaleScope scope(row.locale);
        EXPECT_EQ(DateOrder, row.dateOrder) << row.locale.name().toStdString();
        EXPECT_EQ(DecimalPoint, row.decimalPoint) << row.locale.name().toStdString();
    }
}

TEST(Dates, CompareDatesByRegionalOrder)
{
    // The result is 1 when the first date is later, 2 when the second is later and 0 for the same
    // day. With order 0 or 1, one unreadable date is enough for kNotADate. With order 2 the texts
    // here still have the year last, and "garbage" compares as zeros.
    const struct {
        int16_t order;
        const char* first;
        const char* second;
        int16_t result;
    } table[] = {
        {0, "17/12/2001", "16/12/2001", 1},
        {0, "01/02/2002", "02/01/2002", 1},                 // day first: 1 Feb after 2 Jan
        {1, "01/02/2002", "02/01/2002", 2},                 // month first: 2 Jan before 1 Feb
        {0, "17/12/2001 10:30", "17/12/2001 23:59", 0},     // times ignored
        {0, "17/12/2001", "12/17/2001", 0},                 // impossible order exchanged
        {0, "31/12/99", "01/01/00", 2},                     // 1999 before 2000
        {0, "not a date", "17/12/2001", kNotADate},
        {1, "12/17/2001", "", kNotADate},
        {0, "32/13/2001", "17/12/2001", kNotADate},
        {2, "17/12/2001", "18/12/2001", 2},
        {2, "01/01/2002", "31/12/2001", 1},
        {2, "17/12/2001", "17/12/2001 10:00", 0},
        {2, "garbage", "", 0},                              // unreadable parts count as 0
        // Date parts of many digits are no date, and never overflow.
        {0, "111111111111111111111111111111", "17/12/2001", kNotADate},
        {1, "12/17/999999999999999999999999999999", "12/17/2001", kNotADate},
        {0, "17/12/2001", "17/999999999999999999999999999999/2001", kNotADate},
        {2, "17/12/999999999999999999999999999999", "17/12/2001", 1},  // years by 4 characters
        {2, "17/12/9e99", "17/12/2001", kNotADate},
        {2, "17/12/2001", "17/12/-9e9", kNotADate},
        {2, "9e/9e/9999", "01/01/9999", 1},                 // "9e" is 9
    };
    // The order is assigned directly here, without a scope, so it has to be put back by hand.
    // EXPECT checks let the loop run on after a failure and reach that step.
    const int16_t oldOrder = DateOrder;
    for (const auto& row : table) {
        DateOrder = row.order;
        EXPECT_EQ(CompareDates(row.first, row.second), row.result)
            << row.order << " " << row.first << " " << row.second;
    }
    DateOrder = oldOrder;
}

TEST(NamesAndUnits, SmallConversions)
{
    EXPECT_EQ(FileSafeName(" 12/17/2001 10:30 "), "12_17_2001 10_30");
    EXPECT_EQ(FileSafeName("a:b/c"), "a_b_c");
    // The caller's text is trimmed too, but keeps its space; only the returned text gets the
    // underscore, and only for the first inner space.
    QString className = "  Open Wheel GT ";
    EXPECT_EQ(FirstSpaceToUnderscore(className), "Open_Wheel GT");
    EXPECT_EQ(className, "Open Wheel GT");
    QString single = " GT ";
    EXPECT_EQ(FirstSpaceToUnderscore(single), "GT");

    EXPECT_EQ(HandicapModeName(0), "Select All");
    EXPECT_EQ(HandicapModeName(6), "Only Handicaps");
    // 7 and -1 lie just outside the modes 0 to 6 and must give an empty text.
    EXPECT_EQ(HandicapModeName(7), "");
    EXPECT_EQ(HandicapModeName(-1), "");

    SpeedLapLength = 303;
    // A lap of 0.5 s or less gives 0, and the next line shows that the limit itself is included.
    // Above it the speed is length / time * 3.6: 303 / 3.03 * 3.6 = 360.
    EXPECT_EQ(SpeedFromLapTime(0.5), 0.0);
    EXPECT_DOUBLE_EQ(SpeedFromLapTime(0.5001), 303 / 0.5001 * 3.6);
    EXPECT_DOUBLE_EQ(SpeedFromLapTime(3.03), 360.0);

    const Flag oldScale = ScaleDistances, oldMetric = MetricUnits;
    const int16_t oldFactor = ScaleFactor;
    ScaleFactor = 32;
    const struct {
        Flag scale, metric;
        // For a speed of 10 the scale rows expect 10 * 1.6087 in metric units and 10 unchanged
        // otherwise. The other two divide by ScaleFactor: 16087 / 32 and 17600 / 32.
        double result;
    } units[] = {
        {kTrue, kTrue, 16.087}, {kTrue, kFalse, 10}, {kFalse, kTrue, 16087.0 / 32},
        {kFalse, kFalse, 17600.0 / 32},
    };
    for (const auto& u : units) {
        ScaleDistances = u.scale;
        MetricUnits = u.metric;
        EXPECT_DOUBLE_EQ(ToScaleSpeed(10), u.result);
    }
    ScaleDistances = oldScale;
    MetricUnits = oldMetric;
    ScaleFactor = oldFactor;
}

TEST(NamesAndUnits, PointsFromLapCounts)
{
    const int16_t oldPoints = LapPoints, oldDivisor = LapPointsDivisor;
    const struct {
        int16_t points, divisor;
        const char* laps;
        // The quotient is cut to a whole number before it is multiplied: "57.9" with 2 points per
        // 10 laps gives 5 * 2 = 10, not 11. A divisor of 0 or less gives 0. Results outside 16
        // bits stop at the limit of their sign, so 100 * 5000 gives 32767.
        int16_t result;
    } table[] = {
        {0, 1, "57", 0},      {2, 10, "57.9", 10}, {3, 1, "12", 36}, {1, 5, "4.99", 0},
        {1, 0, "50", 0},      {1, -2, "50", 0},    {2, 1, "junk", 0},
        {100, 1, "5000", INT16_MAX},
        // Counts of 30 digits hold at the limit instead of overflowing.
        {INT16_MAX, 1, "999999999999999999999999999999", INT16_MAX},
        {INT16_MAX, 1, "-999999999999999999999999999999", INT16_MIN},
        {INT16_MIN, 1, "999999999999999999999999999999", INT16_MIN},
        {1, INT16_MAX, "999999999999999999999999999999", INT16_MAX},
        {0, 1, "999999999999999999999999999999", 0},
        {INT16_MAX, 1, "1e308", INT16_MAX},
    };
    for (const auto& row : table) {
        LapPoints = row.points;
        LapPointsDivisor = row.divisor;
        EXPECT_EQ(PointsFromValue(row.laps), row.result) << row.laps;
    }
    LapPoints = oldPoints;
    LapPointsDivisor = oldDivisor;
}
