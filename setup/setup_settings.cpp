/*
 * Carries values between the setup windows' typed entries, the settings variables and the settings
 * file. Committing and storing both check the typed numbers first, because the later conversions
 * turn a text they cannot read into 0 instead of refusing it. A commit then assigns the variables,
 * while a store passes the entries to the file writer as overrides by key. Loading goes the other
 * way, and sends a few offline values to the window's working copies.
 */
#include "setup/setup_settings.h"

#include "core/names_numbers.h"
#include "core/rounding.h"
#include "core/settings_file.h"
#include "core/setup_shared.h"
#include "core/typed_number.h"
#include "sequences/sequence_checks.h"
#include "setup/typed_entry.h"

#include <QLocale>

#include <cmath>
#include <vector>

namespace {

const char* const kLaneKeys[8] = {"N1", "N2", "N3", "N4", "N5", "N6", "N7", "N8"};
const char* const kPointKeys[8] = {"P1", "P2", "P3", "P4", "P5", "P6", "P7", "P8"};
const QString kTrackLengthLabel = QStringLiteral("Track Length in Miles times1000");
const QString kTrackLengthNotDefined = QStringLiteral("Track Length not defined");

// Points are whole numbers from 0 up; every points box needs its value.
NumberBox PointsBox(const char* label)
{
    // The upper limit matches the int16_t settings the points are stored in, so the cast in
    // Whole16 cannot overflow after the check.
    return {QString::fromLatin1(label), 0, kInt16Max};
}

// The divisor box: a whole number; 0, less or an empty box counts as 1.
const NumberBox kDivisorBox{QStringLiteral("Scale factor x "), kInt16Min, kInt16Max,
                            TypedForm::Whole, 1.0};
// Namespace-scope objects in one file are initialised from top to bottom, so kTrackLengthLabel,
// which TrackLengthBox() reads, must stay above this line.
const NumberBox kTrackLengthBox = TrackLengthBox();

// Every points box and the divisor in the window's order, with their texts.
std::vector<TypedEntry> PointsEntries(const OfflineSetupEntries& e)
{
    // The order matters beyond display: CheckOfflineEntries stops at the first entry refused, so
    // this decides which box is dealt with first.
    std::vector<TypedEntry> entries;
    for (int i = 0; i < 8; ++i)
        entries.push_back({e.places[i], PointsBox(kPlaceLabels[i])});
    entries.push_back({e.best, PointsBox("Best Time ")});
    entries.push_back({e.reaction, PointsBox("Best Reaction Time ")});
    entries.push_back({e.lapPoints, PointsBox("Points per Laps / x ")});
    entries.push_back({e.leadLaps, PointsBox("Points for Lead Laps")});
    entries.push_back({e.mostLeadLaps, PointsBox("Maximum Lead Laps")});
    entries.push_back({e.divisor, kDivisorBox});
    return entries;
}

// The number a checked box holds (its text has passed its check).
double Checked(const QString& text, const NumberBox& box)
{
    // An unreadable text gives 0 here without any message, which is why callers check the entries
    // beforehand.
    return ReadTypedNumber(text, box).value.value_or(0.0);
}

// A typed number as the settings file keeps it: as typed, except that a decimal comma
// becomes the point the file's reader takes, so the text reads back as the window read
// it ("12,7" is 12.7 in both).
QString FileText(const QString& typed)
{
    // A text that is not a number is passed on unchanged, and one that already holds a point keeps
    // its commas.
    QString text = typed;
    if (TypedText(typed) && !text.contains(QLatin1Char('.')))
        text.replace(QLatin1Char(','), QLatin1Char('.'));
    return text;
}

int16_t Whole16(double value)
{
    // The cast does not test the range; the boxes used with it end at kInt16Max or below.
    return static_cast<int16_t>(RoundToInt(value));
}

int32_t Whole32(double value)
{
    // Race lengths go up to 99999, which does not fit in 16 bits.
    return static_cast<int32_t>(RoundToInt(value));
}

}  // namespace

NumberBox TrackLengthBox()
{
    return {kTrackLengthLabel, 1, kInt16Max};
}

bool TrackLengthUndefined(const QString& text)
{
    const auto typed = TypedText(text);
    // Rounding to zero counts as undefined: "0.4" and "0.5" both give 0, as a half goes to the
    // even number, while "0.6" gives 1 and is defined. A text that is no number counts as defined
    // here and is left to the box check.
    return text.trimmed().isEmpty() || (typed && RoundHalfEven(*typed) == 0.0);
}

double DivisorFromText(const QString& text)
{
    const double divisor = Checked(text, kDivisorBox);
    // The box admits negative numbers, so they pass the check and are raised here: "-4" and "0"
    // give 1, "5" gives 5.
    return divisor < 1 ? 1 : divisor;
}

bool CheckOfflineEntries(const OfflineSetupEntries& e, bool checkTrackLength, QWidget* parent)
{
    for (const TypedEntry& entry : PointsEntries(e)) {
        if (!TakeTypedNumber(entry.text, entry.box, parent))
            return false;
    }
    if (!checkTrackLength)
        return true;
    // Tested before the range, so that an empty box or 0 gets its own message instead of the one
    // for a number out of range.
    if (TrackLengthUndefined(e.trackLength)) {
        ReportSetupError(kTrackLengthNotDefined, parent);
        return false;
    }
    return TakeTypedNumber(e.trackLength, kTrackLengthBox, parent).has_value();
}

OfflineCommit CommitOfflineSetup(const OfflineSetupEntries& e, QWidget* parent)
{
    // The track length is left out of this check because its empty case must not stop the other
    // settings from being committed.
    if (!CheckOfflineEntries(e, false, parent))
        return OfflineCommit::RefusedRange;
    // A track length that is typed must be one the setting takes before anything is
    // committed; an empty box or 0 is refused after the other settings.
    const bool trackLengthGiven = !TrackLengthUndefined(e.trackLength);
    if (trackLengthGiven && !TakeTypedNumber(e.trackLength, kTrackLengthBox, parent))
        return OfflineCommit::RefusedRange;

    SetupFilePath = e.setupPath;
    SortFilePath = e.sortPath;
    for (int i = 0; i < 8; ++i)
        PositionPoints[i] = Whole16(Checked(e.places[i], PointsBox(kPlaceLabels[i])));
    BestLapBonus = Whole16(Checked(e.best, PointsBox("Best Time ")));
    BestReactionBonus = Whole16(Checked(e.reaction, PointsBox("Best Reaction Time ")));
    LapPoints = Whole16(Checked(e.lapPoints, PointsBox("Points per Laps / x ")));
    LeadLapPoints = Whole16(Checked(e.leadLaps, PointsBox("Points for Lead Laps")));
    MostLeadLapsBonus = Whole16(Checked(e.mostLeadLaps, PointsBox("Maximum Lead Laps")));
    // An empty lane name is committed as a single space, whereas OfflineSetupOverrides hands the
    // name over exactly as typed.
    for (int i = 0; i < 8; ++i)
        LaneNames[i] = e.laneNames[i].isEmpty() ? QStringLiteral(" ") : e.laneNames[i];
    ScaleFactor = static_cast<int16_t>(e.scale);
    ScaleDistances = e.scaleDistances;
    MetricUnits = e.metric;

    // By now the paths, points, names, scale and units are committed. Returning here leaves
    // TrackLength, ActiveResultsPath and LapPointsDivisor at their former values, so
    // RefusedTrackLength means a partial commit and RefusedRange means none.
    if (!trackLengthGiven) {
        ReportSetupError(kTrackLengthNotDefined, parent);
        return OfflineCommit::RefusedTrackLength;
    }
    TrackLength = Whole16(Checked(e.trackLength, kTrackLengthBox));
    ActiveResultsPath = UseMasterResults ? MasterResultsPath : TempResultsPath;
    LapPointsDivisor = Whole16(DivisorFromText(e.divisor));
    return OfflineCommit::Committed;
}

SettingOverrides OfflineSetupOverrides(const OfflineSetupEntries& e)
{
    // Typed numbers go over as text and the writer converts them to each key's form.
    SettingOverrides values;
    for (int i = 0; i < 8; ++i) {
        values.insert(kLaneKeys[i], e.laneNames[i]);
        values.insert(kPointKeys[i], FileText(e.places[i]));
    }
    values.insert("PB", FileText(e.best));
    values.insert("PX", FileText(e.reaction));
    values.insert("PL", FileText(e.lapPoints));
    values.insert("LL", FileText(e.leadLaps));
    values.insert("ML", FileText(e.mostLeadLaps));
    values.insert("TL", FileText(e.trackLength));
    // The conversion to double selects the number side of SettingValue for these integer values.
    values.insert("SF", double(e.scale));
    values.insert("MT", double(e.metric));
    values.insert("FL", double(e.scaleDistances));
    // Paths are given as the window holds them; SettingsFileBytes shortens those inside the
    // program folder.
    values.insert("FS", e.setupPath);
    values.insert("FR", e.sortPath);
    return values;
}

bool StoreOfflineSetup(const OfflineSetupEntries& e, QWidget* parent)
{
    if (!CheckOfflineEntries(e, true, parent))
        return false;
    // The overrides carry no divisor, so its variable is set before the file is written. It keeps
    // the new value whatever the result of the write.
    LapPointsDivisor = Whole16(DivisorFromText(e.divisor));
    return WriteSettingsFile(SettingsWriter::OfflineSetup, OfflineSetupOverrides(e));
}

// Apart from the six redirected keys, values go straight into the committed settings, so a load
// takes effect for them before the window is confirmed. The loop touches only keys present in the
// file.
bool LoadSetupFile(Flag& setupScaleDistances)
{
    const auto pairs = ReadSettingPairs(SettingsPath);
    if (!pairs) {
        ReportSetupError(QStringLiteral("Setup File not found"));
        return false;
    }
    // Worked out from the whole set of pairs before any is stored, since each value is then stored
    // with this folder at hand.
    const QString former = FormerProgramFolder(*pairs);
    for (const SettingPair& pair : *pairs) {
        const QString& key = pair.key;
        const SettingKey* entry = FindSettingKey(key);
        // A key the table does not know is skipped, so additional lines do not stop the load.
        if (!entry)
            continue;
        // Six keys go into the window's working values instead of the settings.
        SettingKey working = *entry;
        // Only the copy's target changes: the shared table still points at the settings, and the
        // key's way of being read stays the same.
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
        StoreSettingValue(working, pair.value, former);
    }
    // Runs once after the last pair, when all values from the file are in place.
    FinishSettingsRead();
    return true;
}

// ---- Online Setup ----

OnlineSetupEntries OnlineEntriesFromSettings()
{
    // PendingRaceByTime and PendingFormulaOneFinish are not part of the entries; the commit and
    // the overrides read them directly from their shared variables.
    OnlineSetupEntries e;
    e.raceLaps = QString::number(RaceLengthLaps);
    e.raceTime = QString::number(RaceTimeMinutes);
    e.practiceTime = QString::number(PracticeTimeMinutes);
    e.timeout = QString::number(LaneTimeoutMinutes);
    // The holdoff can have a fraction, unlike the whole numbers around it, so it has its own
    // formatting.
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

namespace {

// The boxes of Online Setup and what each takes. The timeout above 500 has its own
// message, checked first.
const NumberBox kRaceLapsBox{QStringLiteral("Race Length in Laps"), 1, 99999};
const NumberBox kRaceTimeBox{QStringLiteral("Race Time in Minutes"), 1, 9999};
const NumberBox kPracticeTimeBox{QStringLiteral("Practice Time in Minutes"), 1, 9999};
const NumberBox kTimeoutBox{QStringLiteral("Timeout Time in Minutes"), 0, 500};
const NumberBox kLagLapsBox{QStringLiteral("Lag Laps > "), 0, kInt16Max};
const NumberBox kMarshalsBox{QStringLiteral("Marshall Positions Used"), 0, 110};

}  // namespace

bool CheckOnlineEntries(const OnlineSetupEntries& e, QWidget* parent)
{
    return CheckTypedEntries({{e.raceLaps, kRaceLapsBox},
                              {e.raceTime, kRaceTimeBox},
                              {e.practiceTime, kPracticeTimeBox},
                              {e.timeout, kTimeoutBox},
                              {e.holdoff, HoldoffBox(QStringLiteral("Holdoff Time in Seconds"), 0.0)},
                              {e.lagLaps, kLagLapsBox},
                              {e.marshals, kMarshalsBox}},
                             parent);
}

bool CommitOnlineSetup(const OnlineSetupEntries& e, QWidget* parent)
{
    // The timeout is read into its whole-number setting first: 500.4 is 500.
    const auto timeout = TypedText(e.timeout);
    // A timeout of 500.5 also rounds to the even 500 and goes on to the box check, while 500.6
    // becomes 501 and stops here. A text that is no number skips this test and is left to
    // CheckOnlineEntries.
    if (timeout && RoundHalfEven(*timeout) > 500) {
        ReportSetupError(QStringLiteral("Timeout Time Exceeds 500 minutes"), parent);
        return false;
    }
    // All boxes are checked before the first assignment, so a refusal leaves every online setting
    // as it was.
    if (!CheckOnlineEntries(e, parent))
        return false;
    // The label is empty because the box only serves to read the value here; the check above used
    // the labelled one.
    const double holdoff = Checked(e.holdoff, HoldoffBox(QString(), 0.0));
    LaneTimeoutMinutes = Whole16(Checked(e.timeout, kTimeoutBox));
    MarshalPositionsUsed = Whole16(Checked(e.marshals, kMarshalsBox));
    DisplayMarshals = e.displayMarshals;
    RaceLengthLaps = Whole32(Checked(e.raceLaps, kRaceLapsBox));
    RaceTimeMinutes = Whole32(Checked(e.raceTime, kRaceTimeBox));
    PracticeTimeMinutes = Whole32(Checked(e.practiceTime, kPracticeTimeBox));
    // The holdoff is kept in two units, and both variables are set from the same number so that
    // they agree.
    HoldoffTenths = HoldoffTenthsFromSeconds(holdoff);
    HoldoffSeconds = holdoff;
    CrashAndBurnLagLaps = Whole16(Checked(e.lagLaps, kLagLapsBox));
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
    // Unlike the offline overrides, the typed numbers are converted here, so the entries must have
    // passed CheckOnlineEntries or a bad text would be written as 0.
    SettingOverrides values;
    values.insert("RL", Checked(e.raceLaps, kRaceLapsBox));
    values.insert("RT", Checked(e.raceTime, kRaceTimeBox));
    values.insert("PT", Checked(e.practiceTime, kPracticeTimeBox));
    values.insert("TT", Checked(e.timeout, kTimeoutBox));
    // The file keeps the holdoff in tenths of a second: 0.5 typed in the box is handed over as 5.
    values.insert("HT", Checked(e.holdoff, HoldoffBox(QString(), 0.0)) * 10);
    values.insert("MS", Checked(e.marshals, kMarshalsBox));
    values.insert("CB", Checked(e.lagLaps, kLagLapsBox));
    // These two come from the pending choices, so the file can differ from RaceByTime and
    // FormulaOneFinish until a commit.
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
    // Storing writes the window's values without assigning the online settings, which change only
    // in CommitOnlineSetup. A timeout above 500 meets the ordinary range check here, not the
    // separate message of the commit.
    if (!CheckOnlineEntries(e, parent))
        return false;
    return WriteSettingsFile(SettingsWriter::OnlineSetup, OnlineSetupOverrides(e));
}
