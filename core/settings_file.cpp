/*
 * Turns the stored settings, a run of key and value texts, into the program's global variables. A
 * table ties each key to a reading kind and to the address of its variable; texts are looked up in
 * it, converted, checked and written through that address. A value that fails a check leaves its
 * variable as it was, and the load goes on with the next pair. The load collects the pairs first,
 * because the former program folder that stored paths are converted with comes from the pairs
 * themselves. Values that depend on several settings are worked out last, once the pairs are in.
 */
#include "core/settings_file.h"

#include "core/alert.h"
#include "core/data_paths.h"
#include "core/names_numbers.h"
#include "core/rounding.h"
#include "core/shared.h"
#include "files/text_items.h"
#include "platform/messagebox.h"

#include <QHash>
#include <cmath>
#include <limits>
#include <optional>

namespace {

using R = SettingRead;
using W = SettingWrite;

// Each row holds the address of a global, so storing through a row changes the setting itself. The
// read kind must suit the variable's type: a text kind on a number, or a number kind on a text,
// makes Assign refuse every value for that key.
std::vector<SettingKey> BuildKeys()
{
    std::vector<SettingKey> keys;
    static const char* const laneKeys[] = {"N1", "N2", "N3", "N4", "N5", "N6", "N7", "N8"};
    static const char* const pointKeys[] = {"P1", "P2", "P3", "P4", "P5", "P6", "P7", "P8"};
    // Keys count from 1 and the arrays from 0: N3 fills LaneNames[2], and P3 below fills
    // PositionPoints[2].
    for (int i = 0; i < 8; ++i)
        keys.push_back({laneKeys[i], R::Name, W::Text, W::Text, &LaneNames[i]});
    for (int i = 0; i < 8; ++i)
        keys.push_back({pointKeys[i], R::Int16, W::Text, W::Whole, &PositionPoints[i]});

    // A new setting needs a row here and, if only part of its type's range is usable, a rule in
    // WholeValueAllowed or DecimalValueAllowed. Loading uses the key, the read kind and the
    // variable; the two write kinds between them play no part in it.
    const std::vector<SettingKey> rest = {
        {"PB", R::Int16, W::Text, W::Whole, &BestLapBonus},
        {"PX", R::Int16, W::Text, W::Whole, &BestReactionBonus},
        {"TL", R::Int16, W::Text, W::Whole, &TrackLength},
        {"SF", R::Int16, W::Whole, W::Whole, &ScaleFactor},
        {"SS", R::Int16, W::Whole, W::Whole, &SoundMode},
        {"IN", R::Flag, W::Flag, W::Flag, &ShowIntroduction},
        {"MT", R::Flag, W::Flag, W::Flag, &MetricUnits},
        {"SR", R::Flag, W::Flag, W::Flag, &UseMasterResults},
        {"SD", R::Text, W::Text, W::Text, &RangeStartDate},
        {"FI", R::Path, W::Text, W::Text, &MasterResultsPath},
        {"FT", R::Path, W::Text, W::Text, &TempResultsPath},
        {"FS", R::Path, W::Text, W::Text, &SetupFilePath},
        {"FR", R::Path, W::Text, W::Text, &SortFilePath},
        {"BA", R::Int16, W::Whole, W::Whole, &PortAddress},
        {"RL", R::Int32, W::Whole, W::Number, &RaceLengthLaps},
        {"RT", R::Int32, W::Whole, W::Number, &RaceTimeMinutes},
        {"PT", R::Int32, W::Whole, W::Number, &PracticeTimeMinutes},
        {"TT", R::Int16, W::Whole, W::Number, &LaneTimeoutMinutes},
        {"HT", R::Tenths, W::Whole, W::Number, &HoldoffTenths},
        {"FA", R::Int16, W::Whole, W::Number, &FalseStartPenalty},
        {"RR", R::Flag, W::Flag, W::Flag, &RaceByTime},
        {"PC", R::Flag, W::Flag, W::Flag, &RemovePowerAtFinish},
        {"TR", R::Flag, W::Flag, W::Flag, &OptionTR},
        {"WR", R::Flag, W::Flag, W::Flag, &StoreWarnings},
        {"FF", R::Flag, W::Flag, W::Flag, &FormulaOneFinish},
        {"LD", R::Flag, W::Flag, W::Flag, &InvertLeaderOnLastLap},
        {"LT", R::Int16, W::Whole, W::Whole, &LeaderBoardMode},
        {"BF", R::Flag, W::Flag, W::Flag, &BigScreen},
        {"BS", R::Int16, W::Whole, W::Whole, &PrimaryViewField},
        {"BM", R::Int16, W::Whole, W::Whole, &PrimaryMultiplexField},
        {"MP", R::Int16, W::Whole, W::Whole, &MultiplexSeconds},
        {"SW", R::Flag, W::Flag, W::Flag, &ColourSwitchEnabled},
        {"ST", R::Int16, W::Whole, W::Whole, &ColourSwitchSeconds},
        {"SE", R::Int16, W::Whole, W::Whole, &SecondaryViewField},
        {"SM", R::Int16, W::Whole, W::Whole, &SecondaryMultiplexField},
        {"PS", R::Flag, W::Flag, W::Flag, &RemovePowerAtStart},
        {"PP", R::Flag, W::Flag, W::Flag, &RemovePowerAtPause},
        {"CM", R::Flag, W::Flag, W::Flag, &LaneColoursBigScreen},
        {"PF", R::Flag, W::Flag, W::Flag, &LapTimeStorage},
        {"SP", R::Flag, W::Flag, W::Flag, &StoreLapSpeed},
        {"SA", R::Flag, W::Flag, W::Flag, &StartAfterSensors},
        {"ES", R::Flag, W::Flag, W::Flag, &PartialLapEstimate},
        {"SK", R::Decimal, W::Fixed2, W::Fixed2, &SkidSeconds},
        {"RA", R::Flag, W::Flag, W::Flag, &RandomRedDelay},
        {"FL", R::Flag, W::Flag, W::Flag, &ScaleDistances},
        {"MF", R::Flag, W::Flag, W::Flag, &DisplayMarshals},
        {"MS", R::Int16, W::Whole, W::Number, &MarshalPositionsUsed},
        {"SC", R::Flag, W::Flag, W::Flag, &LaneColoursNormalScreen},
        {"SG", R::Int16, W::Number, W::Number, &StopGoSeconds},
        {"SO", R::Flag, W::Flag, W::Flag, &StopOnNextTrigger},
        {"BT", R::Flag, W::Flag, W::Flag, &BoldTextEnabled},
        {"CB", R::Int16, W::Whole, W::Number, &CrashAndBurnLagLaps},
        {"EB", R::Flag, W::Flag, W::Flag, &BigElapsedTimeEnabled},
        {"SB", R::Int16, W::Whole, W::Whole, &BestDriverBasis},
        {"TS", R::Int32, W::Whole, W::Whole, &FuelTankSize},
        {"TD", R::Int32, W::Whole, W::Whole, &StartFuelLoad},
        {"BR", R::Decimal, W::Fixed4, W::Fixed4, &FuelBurnRate},
        {"FU", R::Int32, W::Whole, W::Whole, &FuelFillRate},
        {"SL", R::Int32, W::Whole, W::Whole, &PitSampleMs},
        {"YE", R::Percent, W::Percent, W::Percent, &YellowFuelLevel},
        {"RE", R::Percent, W::Percent, W::Percent, &RedFuelLevel},
        {"FE", R::Flag, W::Flag, W::Flag, &FuelManagementEnabled},
        {"YF", R::Flag, W::Flag, W::Flag, &FlashAtYellowLevel},
        {"RF", R::Flag, W::Flag, W::Flag, &FlashAtRedLevel},
        {"AM", R::Int16, W::Whole, W::Whole, &BurnRateAddition},
        {"CP", R::Flag, W::Flag, W::Flag, &ThrottleCaptureEnabled},
        {"CT", R::Int16, W::Whole, W::Whole, &CaptureMaxLapSeconds},
        {"XR", R::Int16, W::Whole, W::Whole, &FuelFlashRate},
        {"IV", R::Int16, W::Whole, W::Whole, &ThrottleScanRate},
        {"EX", R::Decimal, W::Fixed1, W::Fixed1, &VoltageExponent},
        {"CR", R::Flag, W::Flag, W::Flag, &CrashStopAtSensor},
        {"LH", R::Flag, W::Flag, W::Flag, &FirstLapHoldoff},
        {"EG", R::Flag, W::Flag, W::Flag, &RemoteStopEnabled},
        {"LP", R::Flag, W::Flag, W::Flag, &LeavePowerOffAtCompletion},
        {"PL", R::Int16, W::Text, W::Whole, &LapPoints},
        {"GA", R::Flag, W::Flag, W::Flag, &FuelInGallons},
        {"LL", R::Int16, W::Text, W::Whole, &LeadLapPoints},
        {"ML", R::Int16, W::Text, W::Whole, &MostLeadLapsBonus},
        {"RS", R::Flag, W::Flag, W::Flag, &ResyncAfterPause},
        {"PH", R::Int32, W::Number, W::Number, &PitHoldoffMs},
        {"SX", R::Int16, W::Whole, W::Whole, &LapPointsDivisor},
        {"EP", R::Flag, W::Flag, W::Flag, &PenaltyFlashEnabled},
        {"PR", R::Int16, W::Whole, W::Whole, &PenaltyFlashRate},
        {"WT", R::Int16, W::Whole, W::Whole, &PenaltyWarningSeconds},
        {"EC", R::Flag, W::Flag, W::Flag, &RemoteContinueEnabled},
        {"WN", R::Int16, W::Whole, W::Whole, &NextHeatWaitSeconds},
        {"WI", R::Int16, W::Whole, W::Whole, &IdleBetweenHeatsSeconds},
        {"WC", R::Int16, W::Whole, W::Whole, &ResultsWaitSeconds},
        {"PI", R::Flag, W::Flag, W::Flag, &UsePci},
        {"GP", R::Flag, W::Flag, W::Flag, &ExternalControlGamePort},
        {"RP", R::Flag, W::Flag, W::Flag, &RemovePowerAfterPause},
        {"OR1", R::Int16, W::Whole, W::Whole, &OverrunAtFinishSeconds},
        {"OR2", R::Int16, W::Whole, W::Whole, &OverrunAtPauseSeconds},
        {"LS", R::Flag, W::Flag, W::Flag, &StartLightsAtStart},
        {"TP", R::Flag, W::Flag, W::Flag, &StartLightsAfterPause},
        {"OG", R::Flag, W::Flag, W::Flag, &ShowLapsAndPosition},
        {"GT", R::Flag, W::Flag, W::Flag, &SegmentedScoring},
        {"OF", R::Flag, W::Flag, W::Flag, &FlagSkidOverrun},
        {"LF", R::Flag, W::Flag, W::Flag, &LaneColourBigFont},
        {"GB", R::Flag, W::Flag, W::Flag, &GreyBackground},
    };
    // Table order is N1 to N8, P1 to P8, then the rows above; lookup by key does not depend on it.
    keys.insert(keys.end(), rest.begin(), rest.end());
    return keys;
}

// Whole numbers a setting can safely hold; anything else keeps the setting as it
// was. These values divide or size tables later on (the lap points divisor, the
// scale denominator, the capture sample tables, the flash periods, the tank size).
bool WholeValueAllowed(const QString& key, int64_t value)
{
    // The rules go by key text, so renaming a key in the table without renaming it here silently
    // drops its limits. A scale of 48 is refused, and the earlier scale stays.
    if (key == QLatin1String("SF"))
        return value == 24 || value == 32 || value == 64;
    if (key == QLatin1String("SX") || key == QLatin1String("TS"))
        return value >= 1;
    if (key == QLatin1String("CT"))
        return value >= 1 && value <= 20;
    if (key == QLatin1String("XR") || key == QLatin1String("PR"))
        return value >= 1 && value <= 5;
    // The power control setup offers 1 to 10 s and stores 0 without false-start
    // detection; the fuel setup accepts a burn rate addition of 0 to 100 percent.
    if (key == QLatin1String("WT"))
        return value >= 0 && value <= 10;
    // Both ends count: 0 and 100 are accepted, 101 is refused.
    if (key == QLatin1String("AM"))
        return value >= 0 && value <= 100;
    // Any other key may use the full range of its type, which WholeValue has tested before asking
    // here.
    return true;
}

// Decimal values a setting can safely hold: the voltage exponent of the fuel burn
// is 1 to 5, as the fuel setup accepts it.
bool DecimalValueAllowed(const QString& key, double value)
{
    if (key == QLatin1String("EX"))
        return value >= 1.0 && value <= 5.0;
    // Other decimal settings take any finite number; StoreSettingValue drops infinities and NaN
    // before it asks.
    return true;
}

// The whole number of a text when it fits the type T and the setting allows it.
template <typename T>
std::optional<double> WholeValue(const QString& key, const QString& text)
{
    // Rounding comes before the range test, so the limits apply to the number that would be
    // stored: for int16_t, 32767.4 becomes 32767 and passes, while 32767.5 becomes 32768 and is
    // refused.
    const double rounded = RoundHalfEven(ReadNumber(text));
    // NaN compares false with both limits and would slip past them, so it needs the finite test.
    // Only after these tests is the cast to int64_t below well defined.
    if (!std::isfinite(rounded) || rounded < double(std::numeric_limits<T>::min())
        || rounded > double(std::numeric_limits<T>::max()))
        return std::nullopt;
    if (!WholeValueAllowed(key, static_cast<int64_t>(rounded)))
        return std::nullopt;
    // The result stays a double so that all numeric kinds share one alternative of Converted; a
    // 16-bit or 32-bit whole number is exact in it.
    return rounded;
}

// Gives nothing for NaN or an infinity, so the caller sees a refused value instead of storing one
// that would spread through later arithmetic.
std::optional<double> FiniteValue(double value)
{
    return std::isfinite(value) ? std::optional<double>(value) : std::nullopt;
}

using Converted = std::variant<QString, double>;

// Puts a converted value into a variable of any of the setting types; a number
// that does not fit the variable leaves it unchanged.
bool Assign(const std::variant<QString*, int16_t*, int32_t*, double*>& variable,
            const Converted& value)
{
    // The lambda is compiled once for each pointer type in the variant. The choice between text
    // and number has to be made with if constexpr, since assigning a QString to an int16_t would
    // not compile even in a branch that never runs.
    return std::visit(
        [&value](auto* target) {
            using T = std::remove_pointer_t<decltype(target)>;
            if constexpr (std::is_same_v<T, QString>) {
                if (const auto* text = std::get_if<QString>(&value)) {
                    *target = *text;
                    return true;
                }
                return false;
            } else {
                const auto* number = std::get_if<double>(&value);
                if (!number)
                    return false;
                // The read kind and the variable may differ in width, so the range is tested again
                // against the real target: 40000 read as Int32 is still refused by an int16_t
                // variable. The cast after it would cut a fraction off, but the whole-number kinds
                // arrive here already rounded. A double target needs no range test.
                if constexpr (std::is_integral_v<T>) {
                    if (*number < double(std::numeric_limits<T>::min())
                        || *number > double(std::numeric_limits<T>::max()))
                        return false;
                }
                *target = static_cast<T>(*number);
                return true;
            }
        },
        variable);
}

}  // namespace

// Built on the first call and constant from then on, so pointers to its rows stay valid while the
// program runs. FindSettingKey relies on that.
const std::vector<SettingKey>& SettingKeys()
{
    static const std::vector<SettingKey> keys = BuildKeys();
    return keys;
}

// Returns the row for a key, or nullptr for a key the table does not have. The match is exact,
// including upper and lower case.
const SettingKey* FindSettingKey(const QString& key)
{
    // The index points into the table instead of copying rows. Should a key stand twice in the
    // table, insert replaces the earlier entry and the later row is the one found.
    static const QHash<QString, const SettingKey*> index = [] {
        QHash<QString, const SettingKey*> map;
        for (const SettingKey& k : SettingKeys())
            map.insert(QString::fromLatin1(k.key), &k);
        return map;
    }();
    return index.value(key, nullptr);
}

// Converts one text by the key's read kind and stores it. False means the text was refused and the
// variable still holds its former value. The former folder matters only to path settings.
bool StoreSettingValue(const SettingKey& key, const QString& value, const QString& formerFolder)
{
    const QString name = QString::fromLatin1(key.key);
    // Stays empty unless a case below accepts the text; an empty value is how each case reports a
    // refusal.
    std::optional<Converted> converted;
    switch (key.read) {
    case R::Name: {
        QString text = value;
        converted = ProperName(text);
        break;
    }
    case R::Text:
        converted = value;
        break;
    case R::Path:
        // A path is stored as DataPathFromSetting returns it, not as it stands in the file. When
        // that gives nothing, the present path is kept.
        if (const auto path = DataPathFromSetting(value, AppFolder, formerFolder))
            converted = *path;
        break;
    case R::Int16:
        if (const auto number = WholeValue<int16_t>(name, value))
            converted = *number;
        break;
    case R::Int32:
    // Tenths are converted as any 32-bit whole number; the seconds that go with them are set after
    // the store.
    case R::Tenths:
        if (const auto number = WholeValue<int32_t>(name, value))
            converted = *number;
        break;
    case R::Flag:
        // Any whole number other than 0 counts as true and becomes kTrue. Rounding comes first, so
        // 0.5 gives 0 and kFalse, while 0.6 gives 1 and kTrue. A number outside the 16-bit range
        // leaves the flag alone.
        if (const auto number = WholeValue<int16_t>(name, value))
            converted = *number != 0.0 ? double(kTrue) : double(kFalse);
        break;
    case R::Decimal:
        if (const auto number = FiniteValue(ParseNumber(value));
            number && DecimalValueAllowed(name, *number))
            converted = *number;
        break;
    case R::Percent:
        // The file holds percent and the variable a fraction: 25 becomes 0.25.
        if (const auto number = FiniteValue(ReadNumber(value)))
            converted = *number / 100.0;
        break;
    }
    // No variable is written before this point, so a refused text cannot leave a setting half
    // changed.
    if (!converted || !Assign(key.variable, *converted))
        return false;
    // HoldoffSeconds is derived from HoldoffTenths and must follow it on each store: 15 tenths
    // give 1.5 seconds. It is reached only after a successful store, so a refused text changes
    // neither.
    if (key.read == R::Tenths)
        HoldoffSeconds = HoldoffTenths / 10.0;
    return true;
}

// Hands the pairs to apply in file order. False means only that the file could not be opened; a
// file that is empty or ends early still gives true, with the pairs read up to there already
// applied.
bool ForEachSetting(const QString& path,
                    const std::function<void(const QString& key, const QString& value)>& apply)
{
    ItemReader in;
    if (!in.Open(path))
        return false;
    while (!in.AtEnd()) {
        const QString key = in.Read();
        // Items alternate between key and value, so END closes the list only where a key is due; a
        // value with that text is passed on like any other. One item too many or too few would
        // shift every pair after it.
        if (key == QLatin1String("END"))
            break;
        TextItem value;
        if (!in.Read(value))
            break;  // a key with no value behind it at the end of the file
        apply(key, value.text);
    }
    return true;
}

QString DefaultRangeStartDate()
{
    // Both texts name the same day; only the order of day and month differs. Any DateOrder other
    // than 1 means day first.
    return DateOrder == 1 ? QStringLiteral("12/17/2001") : QStringLiteral("17/12/2001");
}

// Nothing is returned when the file cannot be opened, and an empty list when it opens but holds no
// pairs, so callers can tell the two apart.
std::optional<std::vector<SettingPair>> ReadSettingPairs(const QString& path)
{
    std::vector<SettingPair> pairs;
    if (!ForEachSetting(path, [&pairs](const QString& key, const QString& value) {
            pairs.push_back({key, value});
        }))
        return std::nullopt;
    return pairs;
}

// Works on the raw texts from the file, so it can run before any setting is stored. A key that
// does not occur passes an empty text on.
QString FormerProgramFolder(const std::vector<SettingPair>& pairs)
{
    QString setupFile;
    QString sortFile;
    for (const SettingPair& pair : pairs) {  // a key that stands twice: its last value
        if (pair.key == QLatin1String("FS"))
            setupFile = pair.value;
        else if (pair.key == QLatin1String("FR"))
            sortFile = pair.value;
    }
    return FormerProgramFolder(setupFile, sortFile);
}

void ReadOnlineSettings()
{
    const auto pairs = ReadSettingPairs(SettingsPath);
    // Returning here skips FinishSettingsRead as well, so without a file every setting, the active
    // results path included, stays as it was.
    if (!pairs) {
        PlayAlertSound();
        ShowMessage(QStringLiteral("Setup File not found"), QStringLiteral("Error Detected"),
                    MsgButtons::Ok, MsgIcon::Information);
        return;
    }
    // This needs the complete list: FS and FR may stand behind other path settings in the file,
    // and those are converted with this folder too.
    const QString former = FormerProgramFolder(*pairs);
    for (const SettingPair& pair : *pairs) {
        // Unknown keys are passed over. The result of the store is not looked at, so one refused
        // value keeps its present setting without stopping the rest. For a key that stands twice,
        // the last accepted value remains.
        if (const SettingKey* entry = FindSettingKey(pair.key))
            StoreSettingValue(*entry, pair.value, former);
    }

    FinishSettingsRead();
}

// Call it after the settings are stored. The flag, both results paths and the start date can come
// in any order in the file, so nothing here may be worked out while pairs are still being applied.
void FinishSettingsRead()
{
    ActiveResultsPath = UseMasterResults != 0 ? MasterResultsPath : TempResultsPath;

    // The start date in this machine's date order; a text that is no date gets the
    // built-in start date.
    const bool monthFirst = DateOrder == 1;
    // Reading and writing use the same order, so a date already in this form keeps its day when it
    // passes through again. The patterns write two digits for day and month and four for the year.
    const auto date = ReadDate(RangeStartDate, monthFirst);
    RangeStartDate = date ? date->toString(monthFirst ? QStringLiteral("MM/dd/yyyy")
                                                      : QStringLiteral("dd/MM/yyyy"))
                          : DefaultRangeStartDate();
}
