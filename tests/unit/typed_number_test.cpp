// The one reading of a typed number: a table of texts over the kinds of box, the same
// in every regional format.
#include "core/typed_number.h"
#include "support/message_recorder.h"
#include "support/recording_wave_player.h"
#include "support/regional_locale.h"

#include <gtest/gtest.h>
#include <optional>

namespace {

// With no value given for an empty text, a blank entry is refused. The label's trailing space does
// not appear in the refusals.
const NumberBox kPlace{QStringLiteral("First Place "), 0, 32767};
// The last field is the value an empty text stands for, here 0.
const NumberBox kHoldoff{QStringLiteral("Holdoff Time in Seconds"), 0, 100, TypedForm::Decimal, 0.0};
// The closing text replaces the usual refusals: letters, a blank and a value out of range all give
// this one message.
const NumberBox kTank{QString(), 1, 1000, TypedForm::Decimal, std::nullopt,
                      QStringLiteral("Tank Size Incorrectly Specified")};
// The & marks a shortcut key in a Qt label and is left out of the refusal, as is the trailing
// space.
const NumberBox kWait{QStringLiteral("&Set Next Heat Wait Time "), -32768, 32767, TypedForm::Whole, 0.0};

struct Case {
    const char* text;
    const NumberBox* box;
    // Empty where the text is refused; the refusal then holds the message, and otherwise it is an
    // empty string.
    std::optional<double> value;
    const char* refusal;
};

// Comma and point both serve as the decimal sign, but only one may occur, so "1,2.5" is no number.
// Halves go to the even neighbour: 2.5 gives 2 and 3,5 gives 4. "1e999" is too large for a double
// and counts as not a number rather than out of range.
const Case kCases[] = {
    {"12", &kPlace, 12, ""},
    {" 12 ", &kPlace, 12, ""},
    {"2.5", &kPlace, 2, ""},  // whole boxes round halves to even
    {"3,5", &kPlace, 4, ""},
    {"abc", &kPlace, std::nullopt, "First Place is not a number"},
    {"12abc", &kPlace, std::nullopt, "First Place is not a number"},
    {"1,2.5", &kPlace, std::nullopt, "First Place is not a number"},
    {"1,2,5", &kPlace, std::nullopt, "First Place is not a number"},
    {"-5", &kPlace, std::nullopt, "First Place out of Range (0 to 32767)"},
    {"40000", &kPlace, std::nullopt, "First Place out of Range (0 to 32767)"},
    {"", &kPlace, std::nullopt, "First Place is empty"},
    {"  ", &kPlace, std::nullopt, "First Place is empty"},
    {"1e999", &kPlace, std::nullopt, "First Place is not a number"},
    {"2,5", &kHoldoff, 2.5, ""},
    {"2.5", &kHoldoff, 2.5, ""},
    {" ,5", &kHoldoff, 0.5, ""},
    {"", &kHoldoff, 0, ""},
    {"-0", &kHoldoff, 0, ""},
    {"xyz", &kHoldoff, std::nullopt, "Holdoff Time in Seconds is not a number"},
    {"100.5", &kHoldoff, std::nullopt, "Holdoff Time in Seconds out of Range (0 to 100)"},
    {"200,5", &kTank, 200.5, ""},
    {"abc", &kTank, std::nullopt, "Tank Size Incorrectly Specified"},
    {"", &kTank, std::nullopt, "Tank Size Incorrectly Specified"},
    {"0.5", &kTank, std::nullopt, "Tank Size Incorrectly Specified"},
    {"-3", &kWait, -3, ""},
    {"abc", &kWait, std::nullopt, "Set Next Heat Wait Time is not a number"},
};

}  // namespace

TEST(TypedNumber, EveryTextReadsTheSameInEveryRegion)
{
    for (const QLocale& locale : {DayFirstLocale(), MonthFirstLocale(), CommaLocale()}) {
        // The locale is set for this pass of the loop only, and the whole table is read under it.
        RegionalLocaleScope scope(locale);
        for (const Case& c : kCases) {
            SCOPED_TRACE(locale.name().toStdString() + " \"" + c.text + "\"");
            const TypedReading reading = ReadTypedNumber(QString::fromLatin1(c.text), *c.box);
            EXPECT_EQ(reading.value, c.value);
            EXPECT_EQ(reading.refusal, QString::fromLatin1(c.refusal));
        }
    }
}

TEST(TypedNumber, ARefusalIsShownAfterTheAlertAndStopsTheCheck)
{
    MessageRecorder messages;
    RecordingWavePlayer player;
    EXPECT_EQ(TakeTypedNumber("7", kPlace), 7.0);
    EXPECT_TRUE(messages.boxes.isEmpty());
    // The first entry passes and the second is refused. The third is wrong as well, but the check
    // has stopped by then, so only one message is recorded.
    EXPECT_FALSE(CheckTypedEntries({{"3", kPlace}, {"x", kHoldoff}, {"abc", kTank}}));
    ASSERT_EQ(messages.Texts(), QStringList{"Holdoff Time in Seconds is not a number"});
    EXPECT_EQ(messages.boxes[0].title, "Error Detected");
}

TEST(TypedNumber, ACellWaitsForATextThatMayStillBecomeANumber)
{
    // Neither a value nor a refusal is the third outcome, meaning that typing may go on. "abc" can
    // no longer become a number and is refused at once.
    for (const char* partial : {"-", ",", ".", "1e", "+"}) {
        const TypedReading reading = ReadTypedCell(partial, kPlace);
        EXPECT_FALSE(reading.value) << partial;
        EXPECT_TRUE(reading.refusal.isEmpty()) << partial;
    }
    EXPECT_EQ(ReadTypedCell("abc", kPlace).refusal, "First Place is not a number");
    EXPECT_EQ(ReadTypedCell("4", kPlace).value, 4.0);
}
