#include "setup/setup_settings.h"

#include "core/names_numbers.h"
#include "core/rounding.h"
#include "core/settings_file.h"
#include "core/setup_shared.h"
#include "sequences/sequence_checks.h"
#include "setup/typed_entry.h"

#include <QLocale>

#include <cmath>

namespace {

const char* const kLaneKeys[8] = {"N1", "N2", "N3", "N4", "N5", "N6", "N7", "N8"};
const char* const kPointKeys[8] = {"P1", "P2", "P3", "P4", "P5", "P6", "P7", "P8"};
const QString kTrackLengthLabel = QStringLiteral("Track Length in Miles times1000");

// The whole text as one number ("12abc" and "" are not), with a point.
std::optional<double> WholeTextNumber(const QString& text)
{
    return IsNumberText(text) ? std::optional<double>(ReadNumber(text)) : std::nullopt;
}

// The divisor for its range check: a text that is not a number is no divisor.
double DivisorEntry(const QString& text)
{
    return std::isnan(TypedNumber(text)) ? std::nan("") : DivisorFromText(text);
}

int16_t Whole16(double value)
{
    return static_cast<int16_t>(RoundToInt(value));
}

int32_t Whole32(double value)
{
    return static_cast<int32_t>(RoundToInt(value));
}

}  // namespace

double DivisorFromText(const QString& text)
{
    const double divisor = PlainWhole(text);
    return divisor < 1 ? 1 : divisor;
}

bool CheckOfflineEntries(const OfflineSetupEntries& e, bool checkTrackLength, QWidget* parent)
{
    for (int i = 0; i < 8; ++i) {
        if (!CheckTypedWholes({{kPlaceLabels[i], TypedNumber(e.places[i]), kInt16Min, kInt16Max}},
                              parent))
            return false;
    }
    if (!CheckTypedWholes({{"Best Time ", TypedNumber(e.best), kInt16Min, kInt16Max},
                           {"Best Reaction Time ", TypedNumber(e.reaction), kInt16Min, kInt16Max},
                           {"Points per Laps / x ", TypedNumber(e.lapPoints), kInt16Min, kInt16Max},
                           {"Points for Lead Laps", TypedNumber(e.leadLaps), kInt16Min, kInt16Max},
                           {"Maximum Lead Laps", TypedNumber(e.mostLeadLaps), kInt16Min, kInt16Max},
                           {"Scale factor x ", DivisorEntry(e.divisor), 1, kInt16Max}},
                          parent))
        return false;
    if (checkTrackLength && std::isnan(TypedNumber(e.trackLength))) {
        ReportNotANumber(kTrackLengthLabel, parent);
        return false;
    }
    if (checkTrackLength
        && !CheckTypedWholes({{kTrackLengthLabel, TypedNumber(e.trackLength), kInt16Min, kInt16Max}},
                             parent))
        return false;
    return true;
}

OfflineCommit CommitOfflineSetup(const OfflineSetupEntries& e, QWidget* parent)
{
    if (!CheckOfflineEntries(e, false, parent))
        return OfflineCommit::RefusedRange;
    // A track length that begins with a number must be a whole number of 16 bits.
    const bool trackLengthGiven = ReadNumber(e.trackLength) != 0.0;
    const auto typedLength = WholeTextNumber(e.trackLength);
    if (trackLengthGiven && !typedLength) {
        ReportNotANumber(kTrackLengthLabel, parent);
        return OfflineCommit::RefusedRange;
    }
    if (trackLengthGiven && !WholeInRange(*typedLength, kInt16Min, kInt16Max)) {
        ReportOutOfRange(kTrackLengthLabel, kInt16Min, kInt16Max, parent);
        return OfflineCommit::RefusedRange;
    }

    SetupFilePath = e.setupPath;
    SortFilePath = e.sortPath;
    for (int i = 0; i < 8; ++i)
        PositionPoints[i] = Whole16(ReadNumber(e.places[i]));
    BestLapBonus = Whole16(ReadNumber(e.best));
    BestReactionBonus = Whole16(ReadNumber(e.reaction));
    LapPoints = Whole16(ReadNumber(e.lapPoints));
    LeadLapPoints = Whole16(ReadNumber(e.leadLaps));
    MostLeadLapsBonus = Whole16(ReadNumber(e.mostLeadLaps));
    for (int i = 0; i < 8; ++i)
        LaneNames[i] = e.laneNames[i].isEmpty() ? QStringLiteral(" ") : e.laneNames[i];
    ScaleFactor = static_cast<int16_t>(e.scale);
    ScaleDistances = e.scaleDistances;
    MetricUnits = e.metric;

    if (!trackLengthGiven) {
        ReportSetupError(QStringLiteral("Track Length not defined"), parent);
        return OfflineCommit::RefusedTrackLength;
    }
    TrackLength = Whole16(*typedLength);
    ActiveResultsPath = UseMasterResults ? MasterResultsPath : TempResultsPath;
    LapPointsDivisor = Whole16(DivisorFromText(e.divisor));
    return OfflineCommit::Committed;
}

SettingOverrides OfflineSetupOverrides(const OfflineSetupEntries& e)
{
    SettingOverrides values;
    for (int i = 0; i < 8; ++i) {
        values.insert(kLaneKeys[i], e.laneNames[i]);
        values.insert(kPointKeys[i], e.places[i]);
    }
    values.insert("PB", e.best);
    values.insert("PX", e.reaction);
    values.insert("PL", e.lapPoints);
    values.insert("LL", e.leadLaps);
    values.insert("ML", e.mostLeadLaps);
    values.insert("TL", e.trackLength);
    values.insert("SF", double(e.scale));
    values.insert("MT", double(e.metric));
    values.insert("FL", double(e.scaleDistances));
    values.insert("FS", e.setupPath);
    values.insert("FR", e.sortPath);
    return values;
}

bool StoreOfflineSetup(const OfflineSetupEntries& e, QWidget* parent)
{
    if (!CheckOfflineEntries(e, true, parent))
        return false;
    LapPointsDivisor = Whole16(DivisorFromText(e.divisor));
    return WriteSettingsFile(SettingsWriter::OfflineSetup, OfflineSetupOverrides(e));
}

bool LoadSetupFile(Flag& setupScaleDistances)
{
    const bool opened = ForEachSetting(SettingsPath, [&](const QString& key, const QString& value) {
        const SettingKey* entry = FindSettingKey(key);
        if (!entry)
            return;
        // Six keys go into the window's working values instead of the settings.
        SettingKey working = *entry;
        if (key == QLatin1String("TL"))
            working.variable = &SetupTrackLength;
        else if (key == QLatin1String("SF"))
            working.variable = &SetupScaleFactor;
        else if (key == QLatin1String("MT"))
            working.variable = &SetupMetricUnits;
        else if (key == QLatin1String("FL"))
            working.variable = &setupScaleDistances;
        else if (key == QLatin1String("FS"))
            working.variable = &SetupSetupFilePath;
        else if (key == QLatin1String("FR"))
            working.variable = &SetupSortFilePath;
        StoreSettingValue(working, value);
    });
    if (!opened) {
        ReportSetupError(QStringLiteral("Setup File not found"));
        return false;
    }
    FinishSettingsRead();
    return true;
}

// ---- Online Setup ----

OnlineSetupEntries OnlineEntriesFromSettings()
{
    OnlineSetupEntries e;
    e.raceLaps = QString::number(RaceLengthLaps);
    e.raceTime = QString::number(RaceTimeMinutes);
    e.practiceTime = QString::number(PracticeTimeMinutes);
    e.timeout = QString::number(LaneTimeoutMinutes);
    e.holdoff = ShortestNumber(HoldoffSeconds);
    e.lagLaps = QString::number(CrashAndBurnLagLaps);
    e.marshals = QString::number(MarshalPositionsUsed);
    e.displayMarshals = DisplayMarshals;
    e.optionTR = OptionTR;
    e.warnings = StoreWarnings;
    e.bigScreen = BigScreen;
    e.invertLeader = InvertLeaderOnLastLap;
    e.leaderBoard = LeaderBoardMode;
    e.startAfterSensors = StartAfterSensors;
    e.randomRed = RandomRedDelay;
    e.crashStop = CrashStopAtSensor;
    e.firstLapHoldoff = FirstLapHoldoff;
    e.resync = ResyncAfterPause;
    return e;
}

bool CheckOnlineEntries(const OnlineSetupEntries& e, QWidget* parent)
{
    return CheckTypedWholes(
        {{"Race Length in Laps", TypedNumber(e.raceLaps), kInt32Min, kInt32Max},
         {"Race Time in Minutes", TypedNumber(e.raceTime), kInt32Min, kInt32Max},
         {"Practice Time in Minutes", TypedNumber(e.practiceTime), kInt32Min, kInt32Max},
         {"Timeout Time in Minutes", TypedNumber(e.timeout), kInt16Min, kInt16Max},
         {"Holdoff Time in Seconds", TypedParsedNumber(e.holdoff) * 10, kInt32Min, kInt32Max},
         {"Lag Laps > ", TypedNumber(e.lagLaps), kInt16Min, kInt16Max},
         {"Marshall Positions Used", TypedNumber(e.marshals), kInt16Min, kInt16Max}},
        parent);
}

bool CommitOnlineSetup(const OnlineSetupEntries& e, QWidget* parent)
{
    // The timeout is read into its whole-number setting first: 500.4 is 500.
    if (PlainWhole(e.timeout) > 500) {
        ReportSetupError(QStringLiteral("Timeout Time Exceeds 500 minutes"), parent);
        return false;
    }
    if (!CheckOnlineEntries(e, parent))
        return false;
    LaneTimeoutMinutes = Whole16(ReadNumber(e.timeout));
    MarshalPositionsUsed = Whole16(ReadNumber(e.marshals));
    DisplayMarshals = e.displayMarshals;
    RaceLengthLaps = Whole32(ReadNumber(e.raceLaps));
    RaceTimeMinutes = Whole32(ReadNumber(e.raceTime));
    PracticeTimeMinutes = Whole32(ReadNumber(e.practiceTime));
    HoldoffTenths = HoldoffTenthsFromSeconds(ParseNumber(e.holdoff));
    HoldoffSeconds = ParseNumber(e.holdoff);
    CrashAndBurnLagLaps = Whole16(ReadNumber(e.lagLaps));
    RaceByTime = PendingRaceByTime;
    OptionTR = e.optionTR;
    StoreWarnings = e.warnings;
    FormulaOneFinish = PendingFormulaOneFinish;
    BigScreen = e.bigScreen;
    InvertLeaderOnLastLap = e.invertLeader;
    LeaderBoardMode = e.leaderBoard;
    StartAfterSensors = e.startAfterSensors;
    RandomRedDelay = e.randomRed;
    CrashStopAtSensor = e.crashStop;
    FirstLapHoldoff = e.firstLapHoldoff;
    ResyncAfterPause = e.resync;
    return true;
}

SettingOverrides OnlineSetupOverrides(const OnlineSetupEntries& e)
{
    SettingOverrides values;
    values.insert("RL", ReadNumber(e.raceLaps));
    values.insert("RT", ReadNumber(e.raceTime));
    values.insert("PT", ReadNumber(e.practiceTime));
    values.insert("TT", ReadNumber(e.timeout));
    values.insert("HT", ParseNumber(e.holdoff) * 10);
    values.insert("MS", ReadNumber(e.marshals));
    values.insert("CB", ReadNumber(e.lagLaps));
    values.insert("RR", double(PendingRaceByTime));
    values.insert("FF", double(PendingFormulaOneFinish));
    values.insert("TR", double(e.optionTR));
    values.insert("WR", double(e.warnings));
    values.insert("LD", double(e.invertLeader));
    values.insert("LT", double(e.leaderBoard));
    values.insert("BF", double(e.bigScreen));
    values.insert("SA", double(e.startAfterSensors));
    values.insert("RA", double(e.randomRed));
    values.insert("MF", double(e.displayMarshals));
    values.insert("CR", double(e.crashStop));
    values.insert("LH", double(e.firstLapHoldoff));
    values.insert("RS", double(e.resync));
    return values;
}

bool StoreOnlineSetup(const OnlineSetupEntries& e, QWidget* parent)
{
    if (!CheckOnlineEntries(e, parent))
        return false;
    return WriteSettingsFile(SettingsWriter::OnlineSetup, OnlineSetupOverrides(e));
}
