/*
 * Defines the state that the result windows share: the filters, the row tables, the statistics,
 * and the export and reading positions. ClearResultRows empties the rows and their counts;
 * SetResultRowDefaults calls it and also puts the choices and statistics back to their starting
 * values.
 */
#include "core/result_rows.h"

#include "core/no_time.h"
#include "core/race_shared.h"

// Empty braces mean zero, which is not the working default for some of these: SetResultRowDefaults
// must run first to give ViewCount 14, RecordPosition 1 and the best times 1000 s.
int16_t HeatSelect{};
int16_t HandicapSelection{};
Flag AllTrackLengths{};
Flag SelectBestMode{};
int16_t SelectExcludeCount{};
int16_t LaneFilter{};
int16_t SelectedSequenceNumber{};
int16_t LastHeatsFilter{};
int16_t ViewCount{};
Flag ClassFilterSet{};
Flag CarFilterSet{};
Flag StartDateFilterSet{};
Flag EndDateFilterSet{};

Flag RecordInSequence{};
double MaximumFound{};
double MinimumFound{};
int32_t TimesLeftOut = 0;

std::vector<QString> RowClasses;
std::vector<QString> RowDates;
std::vector<QString> RowSessionTypes;
std::vector<QString> ClassRecordTimes;
std::vector<int32_t> RowPoints;
std::vector<double> RowLaps;
std::vector<double> RowTotalTimes;
int32_t ClassRowCount{};
int32_t TeamRowCount{};

int16_t TimeSortKind{};
int16_t TimeSortMode{};
int16_t PositionSortOrder{};
int16_t RaceLengthFilter{};
int16_t SequencesOnly{};
int16_t UseBestTimes{};
Flag IncludeRaces{};
Flag IncludeTimedPractice{};
Flag IncludeFreePractice{};
Flag SegmentedScores{};
Flag ShowTeams{};
Flag LapSortBestPerRace{};
std::array<Flag, 8> PlacesSelected{};
std::array<int32_t, 9> PlaceEntryCounts{};
QString SelectedRecordStamp;
QString SequenceBoxText;

double BestTime{};
double BestAverageTime{};
double BestReactionTime{};
QString BestTimeClass;
QString BestTimeCar;
QString BestTimeLane;
int32_t TotalWins{};
int32_t SecondPlaces{};
int32_t ThirdPlaces{};
int32_t FourthPlaces{};
int32_t FifthPlaces{};
int32_t SixthPlaces{};
int32_t SeventhPlaces{};
int32_t EighthPlaces{};
int32_t NonFinishes{};
int32_t FinalWins{};
int16_t StatsPeriodMinutes{};
int32_t StatsMaxLeadLaps{};
int32_t StatsLapEntries{};
double StatsMaxPeriodLaps{};
double TrackLengthOfRecord{};

QString ExportFileName;
Flag ExportCancelled{};

int64_t RecordPosition{};
Flag ViewRecordFound{};

// Leaves the filters and statistics alone, so rows can be gathered again under the same choices.
void ClearResultRows()
{
    // Drivers and cars keep kRowSlots blank entries and can be indexed straight away; the tables
    // cleared below have size 0 and must be grown before a row is written.
    RowDrivers.assign(kRowSlots, QString());
    RowCars.assign(kRowSlots, QString());
    RowClasses.clear();
    RowDates.clear();
    RowSessionTypes.clear();
    ClassRecordTimes.clear();
    RowPoints.clear();
    RowLaps.clear();
    RowTotalTimes.clear();
    RowTimes.clear();
    RowPositions.clear();
    // The counts must fall with the tables, or a loop up to RowCount would index empty vectors.
    RowCount = 0;
    RowsFound = 0;
    ClassRowCount = 0;
    TeamRowCount = 0;
}

void SetResultRowDefaults()
{
    HeatSelect = 0;
    HandicapSelection = 0;
    AllTrackLengths = kFalse;
    SelectBestMode = kTrue;
    SelectExcludeCount = 0;
    LaneFilter = 0;
    SelectedSequenceNumber = 0;
    LastHeatsFilter = 0;
    ViewCount = 14;
    ClassFilterSet = kFalse;
    CarFilterSet = kFalse;
    StartDateFilterSet = kFalse;
    EndDateFilterSet = kFalse;
    RecordInSequence = kFalse;
    MaximumFound = 0.0;
    MinimumFound = 0.0;
    ClearResultRows();

    TimeSortKind = 0;
    TimeSortMode = 0;
    PositionSortOrder = 0;
    RaceLengthFilter = 0;
    SequencesOnly = 0;
    UseBestTimes = 0;
    IncludeRaces = kTrue;
    IncludeTimedPractice = kFalse;
    IncludeFreePractice = kFalse;
    SegmentedScores = kFalse;
    ShowTeams = kFalse;
    LapSortBestPerRace = kFalse;
    PlacesSelected.fill(kFalse);
    Place1Selected = kTrue;
    PlaceEntryCounts.fill(0);
    SelectedRecordStamp.clear();
    SequenceBoxText.clear();

    // Starting from the no-time value lets a first lap of 4.1 s count as lower, and MaybeTime
    // reads an untouched best as none. A start of 0 would read as a time and rank ahead of real
    // laps.
    BestTime = kNoTimeSeconds;
    BestAverageTime = kNoTimeSeconds;
    BestReactionTime = kNoTimeSeconds;
    BestTimeClass.clear();
    BestTimeCar.clear();
    BestTimeLane.clear();
    TotalWins = SecondPlaces = ThirdPlaces = FourthPlaces = 0;
    FifthPlaces = SixthPlaces = SeventhPlaces = EighthPlaces = 0;
    NonFinishes = 0;
    FinalWins = 0;
    StatsPeriodMinutes = 0;
    StatsMaxLeadLaps = 0;
    StatsLapEntries = 0;
    StatsMaxPeriodLaps = 0.0;
    TrackLengthOfRecord = 0.0;

    ExportFileName.clear();
    ExportCancelled = kFalse;
    // Positions count from 1, and SeekToRecordPosition subtracts 1, so this is the first byte of
    // the file.
    RecordPosition = 1;
    ViewRecordFound = kFalse;
    // This flag is shared with the race window and the standings, so restoring the defaults also
    // withdraws the mark that the last heat has been run.
    SequenceComplete = kFalse;
}
