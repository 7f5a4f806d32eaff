// Program-wide state owned by the start-up window: data-file paths, one variable
// per key of the settings file, and the other variables that start-up sets.
// Flags hold -1 for true and 0 for false. Per-lane tables have nine slots:
// lane n (1..8) is at slot n-1, slot 8 is never used by the lanes.
#pragma once

#include <QString>
#include <array>
#include <cstdint>
#include <algorithm>
#include <vector>

using Flag = int16_t;
constexpr Flag kTrue = -1;
constexpr Flag kFalse = 0;

template <typename T>
using LaneTable = std::array<T, 9>;

// ---- Regional formats (detected at start-up) ----
extern int16_t DateOrder;        // 0 day first, 1 month first, 2 other
extern QString DecimalPoint;     // the regional decimal separator

// ---- Data-file paths ----
extern QString AppFolder;        // program folder with a trailing "/"
extern QString SettingsPath;
extern QString MasterResultsPath;    // FI
extern QString TempResultsPath;      // FT
extern QString ActiveResultsPath;
extern QString SetupFilePath;        // FS
extern QString SortFilePath;         // FR
extern QString TempRacePath;
extern QString ViewScratchPath;
extern QString LapRecordsPath;
extern QString ClassNamesPath;
extern QString EliminationStatePath;
extern QString LastAutoSequencePath;
extern QString LastManualSequencePath;
extern QString AutoFinalPath;
extern QString ManualFinalPath;
extern QString SingleFinalPath;
extern QString PerformanceGraphPath;

inline constexpr const char* kLapTimesFolder = "Lap_Times";
inline constexpr const char* kPerformanceGraphsFolder = "Performance_Graphs";

// ---- Settings: one variable per key of "online.txt" ----
extern LaneTable<QString> LaneNames;        // N1..N8
extern LaneTable<int16_t> PositionPoints;   // P1..P8
extern int16_t BestLapBonus;                // PB
extern int16_t BestReactionBonus;           // PX
extern int16_t TrackLength;                 // TL
extern int16_t ScaleFactor;                 // SF
extern int16_t SoundMode;                   // SS
extern Flag ShowIntroduction;               // IN
extern Flag MetricUnits;                    // MT
extern Flag UseMasterResults;               // SR
extern QString RangeStartDate;              // SD
extern int16_t PortAddress;                 // BA
extern int32_t RaceLengthLaps;              // RL
extern int32_t RaceTimeMinutes;             // RT
extern int32_t PracticeTimeMinutes;         // PT
extern int16_t LaneTimeoutMinutes;          // TT
extern int32_t HoldoffTenths;               // HT
extern double HoldoffSeconds;               // HT / 10
extern int16_t FalseStartPenalty;           // FA
extern Flag RaceByTime;                     // RR
extern Flag RemovePowerAtFinish;            // PC
extern Flag OptionTR;                       // TR
extern Flag StoreWarnings;                  // WR
extern Flag FormulaOneFinish;               // FF
extern Flag InvertLeaderOnLastLap;          // LD
extern int16_t LeaderBoardMode;             // LT
extern Flag BigScreen;                      // BF
extern int16_t PrimaryViewField;            // BS
extern int16_t PrimaryMultiplexField;       // BM
extern int16_t MultiplexSeconds;            // MP
extern Flag ColourSwitchEnabled;            // SW
extern int16_t ColourSwitchSeconds;         // ST
extern int16_t SecondaryViewField;          // SE
extern int16_t SecondaryMultiplexField;     // SM
extern Flag RemovePowerAtStart;             // PS
extern Flag RemovePowerAtPause;             // PP
extern Flag LaneColoursBigScreen;           // CM
extern Flag LapTimeStorage;                 // PF
extern Flag StoreLapSpeed;                  // SP
extern Flag StartAfterSensors;              // SA
extern Flag PartialLapEstimate;             // ES
extern double SkidSeconds;                  // SK
extern Flag RandomRedDelay;                 // RA
extern Flag ScaleDistances;                 // FL
extern Flag DisplayMarshals;                // MF
extern int16_t MarshalPositionsUsed;        // MS
extern Flag LaneColoursNormalScreen;        // SC
extern int16_t StopGoSeconds;               // SG
extern Flag StopOnNextTrigger;              // SO
extern Flag BoldTextEnabled;                // BT
extern int16_t CrashAndBurnLagLaps;         // CB
extern Flag BigElapsedTimeEnabled;          // EB
extern int16_t BestDriverBasis;             // SB
extern int32_t FuelTankSize;                // TS
extern int32_t StartFuelLoad;               // TD
extern double FuelBurnRate;                 // BR
extern int32_t FuelFillRate;                // FU
extern int32_t PitSampleMs;                 // SL
extern double YellowFuelLevel;              // YE (fraction; the file holds percent)
extern double RedFuelLevel;                 // RE (fraction; the file holds percent)
extern Flag FuelManagementEnabled;          // FE
extern Flag FlashAtYellowLevel;             // YF
extern Flag FlashAtRedLevel;                // RF
extern int16_t BurnRateAddition;            // AM
extern Flag ThrottleCaptureEnabled;         // CP
extern int16_t CaptureMaxLapSeconds;        // CT
extern int16_t FuelFlashRate;               // XR
extern int16_t ThrottleScanRate;            // IV
extern double VoltageExponent;              // EX
extern Flag CrashStopAtSensor;              // CR
extern Flag FirstLapHoldoff;                // LH
extern Flag RemoteStopEnabled;              // EG
extern Flag LeavePowerOffAtCompletion;      // LP
extern int16_t LapPoints;                   // PL
extern Flag FuelInGallons;                  // GA
extern int16_t LeadLapPoints;               // LL
extern int16_t MostLeadLapsBonus;           // ML
extern Flag ResyncAfterPause;               // RS
extern int32_t PitHoldoffMs;                // PH
extern int16_t LapPointsDivisor;            // SX
extern Flag PenaltyFlashEnabled;            // EP
extern int16_t PenaltyFlashRate;            // PR
extern int16_t PenaltyWarningSeconds;       // WT
extern Flag RemoteContinueEnabled;          // EC
extern int16_t NextHeatWaitSeconds;         // WN
extern int16_t IdleBetweenHeatsSeconds;     // WI
extern int16_t ResultsWaitSeconds;          // WC
extern Flag UsePci;                         // PI
extern Flag ExternalControlGamePort;        // GP
extern Flag RemovePowerAfterPause;          // RP
extern int16_t OverrunAtFinishSeconds;      // OR1
extern int16_t OverrunAtPauseSeconds;       // OR2
extern Flag StartLightsAfterPause;          // TP
extern Flag StartLightsAtStart;             // LS
extern Flag ShowLapsAndPosition;            // OG
extern Flag SegmentedScoring;               // GT
extern Flag FlagSkidOverrun;                // OF
extern Flag LaneColourBigFont;              // LF
extern Flag GreyBackground;                 // GB

// ---- Other program-wide variables that start-up sets ----
extern Flag InterfaceBusy;
extern int16_t SequenceNameSlots;
extern QString LastLapTimesPath;
extern int32_t UsbVendorId;
extern int32_t UsbProductId;
extern Flag UsbInUse;
extern Flag PciOpen;
extern int32_t PciBase;
extern Flag DiagnosticsWithoutInterface;
extern Flag FalseStartAvailable;
extern Flag PowerControlAvailable;
extern Flag VoltageSensingAvailable;
extern int16_t LanesFound;
extern Flag HandicapAsStartDelay;
extern Flag DriverHandicapRace;
extern Flag LaneHandicapsEnabled;
extern LaneTable<int32_t> LaneHandicaps;
extern Flag FinalFromManual;
extern int16_t FinalHeatOffset;
extern double LitresPerGallon;
extern int32_t LapsToFinish;
extern int16_t LapsExportNumber;
extern int16_t ManualMarshalCount;
extern double SequenceBestTime;
extern QString SessionRecordTime;
extern int16_t NextCommentaryClip;
extern QString RangeEndDate;
extern QString DriverFilter;
extern QString CarFilter;
extern QString CurrentClassName;
extern Flag TempRaceFileExists;

// ---- Result rows handed from a sort window to its display window; RowDrivers and
// RowCars also carry the current heat's driver and car per lane in the race window.
// They grow with the rows a sort keeps but never hold fewer than kRowSlots slots,
// since the race window indexes them by lane.
inline constexpr int kRowSlots = 111;
// A growable table of texts that also fills like the fixed tables do.
class RowTextTable : public std::vector<QString> {
public:
    using std::vector<QString>::vector;
    void fill(const QString& text) { std::fill(begin(), end(), text); }
};
extern RowTextTable RowDrivers;
extern RowTextTable RowCars;
extern int32_t RowCount;

// ---- Screen flags (set by the load step from the screen width) ----
extern Flag FullScreenLayout;
extern Flag ScreenAtLeast1024;
extern Flag ScreenAtLeast1152;
extern Flag ScreenAtLeast1280;
extern Flag ScreenAtLeast1440;

// Builds every fixed data-file path from the program folder. Paths keep the
// folder's case and use "/" (lower-casing would break them on Linux).
void BuildDataPaths(const QString& programFolder);

// Assigns the built-in default of every setting and start-up variable. Date
// defaults follow DateOrder, so the regional formats are detected first.
// Paths are not touched: BuildDataPaths sets them and the FI/FT/FS/FR defaults.
void SetBuiltInDefaults();

// A reset of shared state kept above the core (a subsystem's own shared tables and
// working values). The owning subsystem registers it once; SetBuiltInDefaults runs
// every registered reset after the core's defaults, so the program and each test
// start from the same state. Registering a reset twice keeps one.
using DefaultsReset = void (*)();
void RegisterDefaultsReset(DefaultsReset reset);
// Assigns only the date defaults (RangeStartDate, RangeEndDate) by DateOrder; the
// start-up window calls it again once the regional date order is known.
void SetDateDefaults();

// Creates "Lap_Times" and "Performance_Graphs" in the program folder; a folder
// that exists or cannot be created is passed over silently.
void CreateDataFolders(const QString& programFolder);
