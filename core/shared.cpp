// Storage of the program-wide state declared in shared.h, and its built-in defaults.
#include "core/shared.h"

#include "core/result_rows.h"
#include "platform/print_surface.h"
#include "platform/wall_clock.h"

#include <QDate>
#include <QDir>

#include <algorithm>
#include <vector>

// The empty braces give zero, false and empty text, not working defaults: LapPointsDivisor, for
// one, is 0 until SetBuiltInDefaults makes it 1. A new setting therefore needs its definition here
// and also its default in SetBuiltInDefaults.
int16_t DateOrder{};
QString DecimalPoint{};
QString AppFolder{};
QString SettingsPath{};
QString MasterResultsPath{};
QString TempResultsPath{};
QString ActiveResultsPath{};
QString SetupFilePath{};
QString SortFilePath{};
QString TempRacePath{};
QString ViewScratchPath{};
QString LapRecordsPath{};
QString ClassNamesPath{};
QString EliminationStatePath{};
QString LastAutoSequencePath{};
QString LastManualSequencePath{};
QString AutoFinalPath{};
QString ManualFinalPath{};
QString SingleFinalPath{};
QString PerformanceGraphPath{};
LaneTable<QString> LaneNames{};
LaneTable<int16_t> PositionPoints{};
int16_t BestLapBonus{};
int16_t BestReactionBonus{};
int16_t TrackLength{};
int16_t ScaleFactor{};
int16_t SoundMode{};
Flag ShowIntroduction{};
Flag MetricUnits{};
Flag UseMasterResults{};
QString RangeStartDate{};
int16_t PortAddress{};
int32_t RaceLengthLaps{};
int32_t RaceTimeMinutes{};
int32_t PracticeTimeMinutes{};
int16_t LaneTimeoutMinutes{};
int32_t HoldoffTenths{};
double HoldoffSeconds{};
int16_t FalseStartPenalty{};
Flag RaceByTime{};
Flag RemovePowerAtFinish{};
Flag OptionTR{};
Flag StoreWarnings{};
Flag FormulaOneFinish{};
Flag InvertLeaderOnLastLap{};
int16_t LeaderBoardMode{};
Flag BigScreen{};
int16_t PrimaryViewField{};
int16_t PrimaryMultiplexField{};
int16_t MultiplexSeconds{};
Flag ColourSwitchEnabled{};
int16_t ColourSwitchSeconds{};
int16_t SecondaryViewField{};
int16_t SecondaryMultiplexField{};
Flag RemovePowerAtStart{};
Flag RemovePowerAtPause{};
Flag LaneColoursBigScreen{};
Flag LapTimeStorage{};
Flag StoreLapSpeed{};
Flag StartAfterSensors{};
Flag PartialLapEstimate{};
double SkidSeconds{};
Flag RandomRedDelay{};
Flag ScaleDistances{};
Flag DisplayMarshals{};
int16_t MarshalPositionsUsed{};
Flag LaneColoursNormalScreen{};
int16_t StopGoSeconds{};
Flag StopOnNextTrigger{};
Flag BoldTextEnabled{};
int16_t CrashAndBurnLagLaps{};
Flag BigElapsedTimeEnabled{};
int16_t BestDriverBasis{};
int32_t FuelTankSize{};
int32_t StartFuelLoad{};
double FuelBurnRate{};
int32_t FuelFillRate{};
int32_t PitSampleMs{};
double YellowFuelLevel{};
double RedFuelLevel{};
Flag FuelManagementEnabled{};
Flag FlashAtYellowLevel{};
Flag FlashAtRedLevel{};
int16_t BurnRateAddition{};
Flag ThrottleCaptureEnabled{};
int16_t CaptureMaxLapSeconds{};
int16_t FuelFlashRate{};
int16_t ThrottleScanRate{};
double VoltageExponent{};
Flag CrashStopAtSensor{};
Flag FirstLapHoldoff{};
Flag RemoteStopEnabled{};
Flag LeavePowerOffAtCompletion{};
int16_t LapPoints{};
Flag FuelInGallons{};
int16_t LeadLapPoints{};
int16_t MostLeadLapsBonus{};
Flag ResyncAfterPause{};
int32_t PitHoldoffMs{};
int16_t LapPointsDivisor{};
Flag PenaltyFlashEnabled{};
int16_t PenaltyFlashRate{};
int16_t PenaltyWarningSeconds{};
Flag RemoteContinueEnabled{};
int16_t NextHeatWaitSeconds{};
int16_t IdleBetweenHeatsSeconds{};
int16_t ResultsWaitSeconds{};
Flag UsePci{};
Flag ExternalControlGamePort{};
Flag RemovePowerAfterPause{};
int16_t OverrunAtFinishSeconds{};
int16_t OverrunAtPauseSeconds{};
Flag StartLightsAfterPause{};
Flag StartLightsAtStart{};
Flag ShowLapsAndPosition{};
Flag SegmentedScoring{};
Flag FlagSkidOverrun{};
Flag LaneColourBigFont{};
Flag GreyBackground{};
Flag InterfaceBusy{};
int16_t SequenceNameSlots{};
QString LastLapTimesPath{};
int32_t UsbVendorId{};
int32_t UsbProductId{};
Flag UsbInUse{};
Flag PciOpen{};
int32_t PciBase{};
Flag DiagnosticsWithoutInterface{};
Flag FalseStartAvailable{};
Flag PowerControlAvailable{};
Flag VoltageSensingAvailable{};
int16_t LanesFound{};
Flag HandicapAsStartDelay{};
Flag DriverHandicapRace{};
Flag LaneHandicapsEnabled{};
LaneTable<int32_t> LaneHandicaps{};
Flag FinalFromManual{};
int16_t FinalHeatOffset{};
double LitresPerGallon{};
int32_t LapsToFinish{};
int16_t LapsExportNumber{};
int16_t ManualMarshalCount{};
double SequenceBestTime{};
QString SessionRecordTime{};
int16_t NextCommentaryClip{};
QString RangeEndDate{};
QString DriverFilter{};
QString CarFilter{};
QString CurrentClassName{};
Flag TempRaceFileExists{};
// Both tables get their kRowSlots slots at construction, so indexing by lane is valid even before
// SetBuiltInDefaults has run.
RowTextTable RowDrivers(kRowSlots);
RowTextTable RowCars(kRowSlots);
int32_t RowCount{};
// SetBuiltInDefaults leaves the five screen flags alone, so running it again keeps what the load
// step found.
Flag FullScreenLayout{};
Flag ScreenAtLeast1024{};
Flag ScreenAtLeast1152{};
Flag ScreenAtLeast1280{};
Flag ScreenAtLeast1440{};

namespace {
// The list lives inside a function so that it is built on the first call. Registrations come from
// static initialisers in other source files, whose order against this one is not fixed; a plain
// global vector could still be unconstructed when they arrive.
std::vector<DefaultsReset>& DefaultsResets()
{
    static std::vector<DefaultsReset> resets;
    return resets;
}
}  // namespace

// Appends the reset unless it is null or already listed. The search compares function addresses,
// and the order of registration becomes the order in which SetBuiltInDefaults runs the resets.
void RegisterDefaultsReset(DefaultsReset reset)
{
    auto& resets = DefaultsResets();
    if (reset && std::find(resets.begin(), resets.end(), reset) == resets.end())
        resets.push_back(reset);
}

// Brings the folder into one form, then derives each path from it by appending a fixed name. It
// only sets text and creates nothing on disk. Call it before SetBuiltInDefaults, because the
// registered resets may copy these paths, as ResetSetupState does.
void BuildDataPaths(const QString& programFolder)
{
    QString folder = QDir::fromNativeSeparators(programFolder);
    // Trailing slashes go so that each name below can bring its own: "C:/Race//" becomes "C:/Race"
    // and SettingsPath "C:/Race/online.txt". The size test keeps a lone "/" from being emptied.
    while (folder.size() > 1 && folder.endsWith('/'))
        folder.chop(1);
    AppFolder = folder + "/";
    SettingsPath = folder + "/online.txt";
    MasterResultsPath = folder + "/results.txt";
    TempResultsPath = folder + "/results.txt";
    // Agrees with the default of UseMasterResults, which is true; FinishSettingsRead chooses again
    // once the settings are read.
    ActiveResultsPath = MasterResultsPath;
    SetupFilePath = folder + "/setup.txt";
    SortFilePath = folder + "/sort.txt";
    TempRacePath = folder + "/slot_tp.txt";
    ViewScratchPath = folder + "/view.txt";
    LapRecordsPath = folder + "/record.txt";
    ClassNamesPath = folder + "/Classnam.txt";
    EliminationStatePath = folder + "/elimback.txt";
    LastAutoSequencePath = folder + "/seqback.txt";
    LastManualSequencePath = folder + "/manback.txt";
    AutoFinalPath = folder + "/seqfinal.txt";
    ManualFinalPath = folder + "/mseqfinal.txt";
    SingleFinalPath = folder + "/sigfinal.txt";
    PerformanceGraphPath = folder + "/" + kPerformanceGraphsFolder + "/Perform.csv";
    SetPrintFolder(folder);  // printouts go there as PDF files when no printer is set up
}

// QDir::mkdir reports failure only through its return value, which is ignored here. It makes a
// single level, so the program folder itself must already exist.
void CreateDataFolders(const QString& programFolder)
{
    QDir dir(programFolder);
    dir.mkdir(kLapTimesFolder);
    dir.mkdir(kPerformanceGraphsFolder);
}

// Assigns the core's values first, then the dates and result rows, and last the registered resets.
// DateOrder must be detected and BuildDataPaths run beforehand. Values read from the settings file
// are overwritten, so the file is read after this, not before.
void SetBuiltInDefaults()
{
    // Slots 0 to 7 are lanes 1 to 8: slot 0 becomes "Lane 1" with 8 points for first position,
    // slot 7 "Lane 8" with 1 point for eighth.
    for (int i = 0; i < 8; ++i) {
        LaneNames[i] = QStringLiteral("Lane %1").arg(i + 1);
        PositionPoints[i] = int16_t(8 - i);
        LaneHandicaps[i] = 0;
    }
    // The loop stops before the ninth slot, so it is reset by hand; otherwise a second run could
    // leave an old value in it.
    LaneNames[8].clear();
    PositionPoints[8] = 0;
    LaneHandicaps[8] = 0;

    BestLapBonus = 0;
    BestReactionBonus = 0;
    // ResetSetupState repeats 303 and 32 as its own literals, so a change to either default has to
    // be made there as well.
    TrackLength = 303;
    ScaleFactor = 32;
    SoundMode = 1;
    ShowIntroduction = kTrue;
    MetricUnits = kFalse;
    UseMasterResults = kTrue;
    PortAddress = 768;
    RaceLengthLaps = 10;
    RaceTimeMinutes = 8;
    PracticeTimeMinutes = 60;
    LaneTimeoutMinutes = 5;
    HoldoffTenths = 5;
    // Derived from HoldoffTenths and must follow any change to it: 5 tenths give 0.5 seconds.
    // Dividing by 10.0 matters, since a whole-number division would give 0.
    HoldoffSeconds = HoldoffTenths / 10.0;
    FalseStartPenalty = 0;
    RaceByTime = kFalse;
    RemovePowerAtFinish = kFalse;
    OptionTR = kFalse;
    StoreWarnings = kFalse;
    FormulaOneFinish = kFalse;
    InvertLeaderOnLastLap = kFalse;
    LeaderBoardMode = 0;
    BigScreen = kFalse;
    PrimaryViewField = 0;
    PrimaryMultiplexField = 0;
    MultiplexSeconds = 2;
    ColourSwitchEnabled = kFalse;
    ColourSwitchSeconds = 5;
    SecondaryViewField = 1;
    SecondaryMultiplexField = 0;
    RemovePowerAtStart = kFalse;
    RemovePowerAtPause = kFalse;
    LaneColoursBigScreen = kFalse;
    LapTimeStorage = kFalse;
    StoreLapSpeed = kFalse;
    StartAfterSensors = kFalse;
    PartialLapEstimate = kFalse;
    SkidSeconds = 0.0;
    RandomRedDelay = kFalse;
    ScaleDistances = kTrue;
    DisplayMarshals = kFalse;
    MarshalPositionsUsed = 5;
    LaneColoursNormalScreen = kFalse;
    StopGoSeconds = 0;
    StopOnNextTrigger = kFalse;
    BoldTextEnabled = kFalse;
    CrashAndBurnLagLaps = 0;
    BigElapsedTimeEnabled = kFalse;
    BestDriverBasis = 0;
    FuelTankSize = 200;
    StartFuelLoad = 200;
    FuelBurnRate = 75.0;
    FuelFillRate = 40;
    PitSampleMs = 250;
    // Both levels are fractions, while the settings file holds percent: 0.3 here corresponds to 30
    // there, and 0.15 to 15.
    YellowFuelLevel = 0.3;
    RedFuelLevel = 0.15;
    FuelManagementEnabled = kFalse;
    FlashAtYellowLevel = kFalse;
    FlashAtRedLevel = kFalse;
    BurnRateAddition = 25;
    ThrottleCaptureEnabled = kFalse;
    CaptureMaxLapSeconds = 5;
    FuelFlashRate = 2;
    ThrottleScanRate = 0;
    VoltageExponent = 1.1;
    CrashStopAtSensor = kFalse;
    FirstLapHoldoff = kTrue;
    RemoteStopEnabled = kFalse;
    LeavePowerOffAtCompletion = kFalse;
    LapPoints = 0;
    FuelInGallons = kFalse;
    LeadLapPoints = 0;
    MostLeadLapsBonus = 0;
    ResyncAfterPause = kTrue;
    PitHoldoffMs = 500;
    // The smallest value StoreSettingValue accepts for this key, so the divisor starts at 1 and
    // not at zero.
    LapPointsDivisor = 1;
    PenaltyFlashEnabled = kFalse;
    PenaltyFlashRate = 5;
    PenaltyWarningSeconds = 2;
    RemoteContinueEnabled = kFalse;
    NextHeatWaitSeconds = 0;
    IdleBetweenHeatsSeconds = 0;
    ResultsWaitSeconds = 0;
    UsePci = kTrue;
    ExternalControlGamePort = kTrue;
    RemovePowerAfterPause = kFalse;
    OverrunAtFinishSeconds = 0;
    OverrunAtPauseSeconds = 0;
    StartLightsAfterPause = kTrue;
    StartLightsAtStart = kTrue;
    ShowLapsAndPosition = kTrue;
    SegmentedScoring = kFalse;
    FlagSkidOverrun = kFalse;
    LaneColourBigFont = kFalse;
    GreyBackground = kFalse;

    // From here down to RowCount the variables have no key in the settings file, so reading that
    // file leaves these values standing.
    InterfaceBusy = kFalse;
    SequenceNameSlots = 119;
    // A single blank, not an empty text, so isEmpty() is false for it. The two filters and
    // CurrentClassName below start the same way.
    LastLapTimesPath = QStringLiteral(" ");
    UsbVendorId = 0x0925;
    UsbProductId = 0x7001;
    UsbInUse = kFalse;
    PciOpen = kFalse;
    PciBase = 0;
    DiagnosticsWithoutInterface = kFalse;
    FalseStartAvailable = kFalse;
    PowerControlAvailable = kFalse;
    VoltageSensingAvailable = kFalse;
    LanesFound = 0;
    HandicapAsStartDelay = kFalse;
    DriverHandicapRace = kFalse;
    LaneHandicapsEnabled = kFalse;
    FinalFromManual = kFalse;
    FinalHeatOffset = 50;
    LitresPerGallon = 3.7854;
    LapsToFinish = 0;
    LapsExportNumber = 1;
    ManualMarshalCount = 5;
    SequenceBestTime = 0.0;
    SessionRecordTime = QStringLiteral("1000");
    NextCommentaryClip = 0;
    DriverFilter = QStringLiteral(" ");
    CarFilter = QStringLiteral(" ");
    CurrentClassName = QStringLiteral(" ");
    // assign also brings the table back to exactly kRowSlots entries after a sort has grown it;
    // fill would blank the texts but keep the larger size.
    RowDrivers.assign(kRowSlots, QString());
    RowCars.assign(kRowSlots, QString());
    RowCount = 0;
    SetDateDefaults();
    SetResultRowDefaults();
    // Runs last so that a reset can read the finished core values and paths. A reset must not
    // register another one from inside this loop, because growing the vector would invalidate the
    // iteration. Nor should it count on another subsystem's reset having run before it.
    for (DefaultsReset reset : DefaultsResets())
        reset();
}

// Overwrites both ends of the range, so a repeat call belongs before the settings are read;
// afterwards it would discard the start date that came from the file.
void SetDateDefaults()
{
    // Only the value 1 puts the month first; 2, the "other" order, is treated as day first, like
    // 0.
    const bool monthFirst = DateOrder == 1;
    RangeStartDate = monthFirst ? QStringLiteral("12/17/2001") : QStringLiteral("17/12/2001");
    // The end date is fixed at the moment of the call and does not move on by itself. Capital "MM"
    // is the month in Qt's date formats: 5 March 2024 gives "03/05/2024" month first, else
    // "05/03/2024".
    RangeEndDate = WallClockDate().toString(monthFirst ? "MM/dd/yyyy" : "dd/MM/yyyy");
}
