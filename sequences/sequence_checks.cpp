/*
 * Checks the typed class, scheme and holdoff and the chosen start slots, and stores the results in
 * the shared sequence state. Both sequence checks begin with one common step that clears
 * SequenceCheckFailed and sets class and holdoff. The full check then packs lane and marshal slots
 * into StartList, tests slots and names, and derives the heat and lane counts last. Callers learn
 * the outcome from SequenceCheckFailed, since these checks return nothing.
 */
#include "sequences/sequence_checks.h"

#include "core/alert.h"
#include "core/names_numbers.h"
#include "core/rounding.h"
#include "platform/messagebox.h"
#include "sequences/heat_generation.h"
#include "sequences/sequence_model.h"

#include <QLocale>
#include <algorithm>
#include <limits>

namespace {

// Returns void so that a check can report and leave in one statement, return Fail(...).
void Fail(const char* message)
{
    SequenceCheckFailed = kTrue;
    PlayAlertSound();
    ShowMessage(QString::fromLatin1(message), QString::fromLatin1(kCheckErrorTitle),
                MsgButtons::Ok, MsgIcon::Information);
}

// Both bounds are tested before the cast, because converting an out-of-range double to an integer
// is undefined. For int16_t, 70000 gives 32767 and a value that is not a number gives -32768.
template <typename T>
T ClampTo(double value)
{
    if (!(value >= std::numeric_limits<T>::min()))  // also a value that is not a number
        return value > 0 ? std::numeric_limits<T>::max() : std::numeric_limits<T>::min();
    if (value > std::numeric_limits<T>::max())
        return std::numeric_limits<T>::max();
    return static_cast<T>(value);
}

// Steps shared by both checks: the class is normalised into SequenceClass and the
// holdoff override, when one is typed, sets the sequence's holdoff. The holdoff
// setting of the program is left as it is.
QString ClassAndHoldoff(QString& classText, const QString& holdoffText, bool withScheme,
                        const QString& schemeText)
{
    SequenceCheckFailed = kFalse;
    const QString normalised = ProperName(classText);
    SequenceClass = normalised;
    if (withScheme)
        SequenceScheme = ClampTo<int16_t>(RoundHalfEven(ParseNumber(schemeText)));
    const QString h = holdoffText.trimmed();
    // An empty override takes the program's HoldoffTenths; text that yields no number counts as 0
    // seconds.
    if (!h.isEmpty())
        SequenceHoldoffTenths = HoldoffTenthsFromSeconds(TypedText(h).value_or(0.0));
    else
        SequenceHoldoffTenths = HoldoffTenths;
    return normalised;
}

QString EntrantName(int oneBased)
{
    // A slot outside the name table gives an empty name, which the full check reports as a blank
    // driver name.
    if (oneBased < 1 || oneBased > kNameEntries)
        return {};
    return SequenceDriverNames[oneBased - 1].trimmed();
}

}  // namespace

int32_t HoldoffTenthsFromSeconds(double seconds)
{
    // Ten times the seconds as its shortest decimal text shows it (0.35 x 10 is
    // 3.4999999999999996 in binary but 3.5 to 15 digits), then halves to even.
    const double tenths = QLocale::c().toDouble(QLocale::c().toString(seconds * 10, 'g', 15));
    // 0.25 seconds gives 2.5 and so 2 tenths, while 0.35 gives 3.5 and so 4.
    return ClampTo<int32_t>(RoundHalfEven(tenths));
}

NumberBox HoldoffBox(const QString& label, std::optional<double> whenEmpty)
{
    return {label, 0, 100, TypedForm::Decimal, whenEmpty};
}

// A pass leaves SequenceCheckFailed untouched, so a failure recorded earlier is not cleared here.
bool CheckHoldoffOverride(const QString& holdoffText)
{
    if (holdoffText.trimmed().isEmpty())
        return true;
    if (TakeTypedNumber(holdoffText, HoldoffBox(QStringLiteral("Holdoff"))))
        return true;
    SequenceCheckFailed = kTrue;
    return false;
}

void ValidateSequenceDefinition(QString classText, const QString& schemeText,
                                const QString& holdoffText)
{
    const QString cls = ClassAndHoldoff(classText, holdoffText, true, schemeText);
    if (cls.isEmpty())
        return Fail("Class not Specified");

    const int lanesAvailable = std::clamp<int>(LanesAvailable, 0, kLaneSlots);
    for (int i = 0; i < lanesAvailable; ++i) {
        if (LaneStartSlots[i] != 0) {
            StartList[i] = LaneStartSlots[i];
            ++StartDriverCount;
        }
    }
    if (StartDriverCount < 2)
        return Fail("Insufficent Driver's Specified");
    // Scheme 5 splits the lanes into two groups below; four or more leave each group at least two.
    if (StartDriverCount <= 3 && SequenceScheme == 5)
        return Fail("Insufficent Driver's Specified");
    const int lanes = std::min<int>(StartDriverCount, kLaneSlots);
    // Filled slots must come first. Slots 4, 0, 7 count as two, and the empty second one fails
    // here; passing means the start of StartList has no gap.
    for (int i = 0; i < lanes; ++i)
        if (LaneStartSlots[i] == 0)
            return Fail("Holes in Driver's Definitions");

    int j = 0;
    // Marshals follow directly after the lanes in StartList, so the later loops treat both alike.
    for (int k = 0; k <= 44; ++k) {
        if (MarshalStartSlots[k] != 0)
            StartList[lanes + j++] = MarshalStartSlots[k];
    }
    for (int k = 0; k < j; ++k)
        if (MarshalStartSlots[k] == 0)
            return Fail("Holes in Marshall's Definitons");

    const int n = lanes + j;
    // One heat per entrant is the starting value; schemes 5 and 6 replace it below.
    HeatCount = static_cast<int16_t>(n);
    if (n > 55 && SequenceScheme < 5)
        return Fail("Maximum Heats > 55");
    for (int a = 0; a < n; ++a)
        for (int b = a + 1; b < n; ++b)
            if (StartList[a] == StartList[b])
                return Fail("Duplicate Driver Position");
    if (FinalFromManual == 0 && SequenceScheme > 6)
        return Fail("Invalid Scheme Number");

    bool blank = false;
    for (int a = 0; a < n; ++a)
        if (EntrantName(StartList[a]).isEmpty())
            blank = true;
    // Blanks are reported before duplicates, because two blank names would compare equal.
    if (blank)
        return Fail("Driver's Name Blank");
    bool duplicate = false;
    // Different slots can still hold the same name; names are compared trimmed, with case
    // significant.
    for (int a = 0; a < n; ++a)
        for (int b = a + 1; b < n; ++b)
            if (EntrantName(StartList[a]) == EntrantName(StartList[b]))
                duplicate = true;
    if (duplicate)
        return Fail("Duplicate Driver's Name Found");
    if (SequencePending == 0 && StartDriverCount > LanesFound)
        return Fail("Lanes used > then Available");

    PositionsPerHeat = static_cast<int16_t>(n);
    if (SequenceScheme == 5) {
        // With 9 entrants on 6 lanes, the second group gets 4 entrants, HeatCount becomes 5 and
        // the lanes split 3 and 3. SecondGroupLanes must be taken before StartDriverCount is
        // reduced; their sum restores the full 6.
        SecondGroupSize = static_cast<int16_t>(n / 2);
        HeatCount = static_cast<int16_t>(n - n / 2);
        SecondGroupLanes = static_cast<int16_t>(RoundToInt(StartDriverCount / 2.0));
        StartDriverCount = static_cast<int16_t>(StartDriverCount - SecondGroupLanes);
        SequenceLanes = static_cast<int16_t>(StartDriverCount + SecondGroupLanes);
        std::fill(SecondGroupStartList.begin(), SecondGroupStartList.begin() + 40, 0);
    } else {
        SequenceLanes = StartDriverCount;
    }
    if (SequenceScheme == 6) {
        // Rounds up: 10 entrants on 4 lanes need 3 heats, 8 need 2. The divisor is at least 2
        // after the checks above.
        HeatCount = static_cast<int16_t>(n / StartDriverCount + (n % StartDriverCount ? 1 : 0));
        SequenceDriverNames[kNoDriverEntry] = QString::fromLatin1(kNoDriverName);
        SequenceCarNames[kNoDriverEntry] = QString::fromLatin1(kNoCarName);
    }
}

// Leaves SequenceScheme alone, so the empty scheme text passed on is never parsed.
void CheckClassAndHandicap(QString classText, const QString& holdoffText)
{
    const QString cls = ClassAndHoldoff(classText, holdoffText, false, QString());
    if (cls.isEmpty())
        return Fail("Class not Specified");
    if (ManualTrackCount < 2)
        return Fail("Insufficent Driver's Specified");
}

void LimitLanesToDrivers(int driverCount)
{
    SequenceCheckFailed = kFalse;
    // The count is only ever lowered: 6 lanes with 4 drivers become 4, while 1 driver fails and
    // leaves it at 6.
    if (driverCount < StartDriverCount) {
        if (driverCount >= 2)
            StartDriverCount = static_cast<int16_t>(driverCount);
        else
            Fail("Insufficent Driver's Specified");
    }
}
