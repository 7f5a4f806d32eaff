/*
 * Defines the storage of the loaded sequence and the few helpers that put it into a known state.
 * The heat table cannot start as zeros, because 0 is a valid name index there, so it is built full
 * of kEmptyCell and ClearHeatTable refills it the same way. ResetSequenceModel brings the values
 * back to their start-up state one by one, so a new variable of the model needs a line there as
 * well as its definition.
 */
#include "sequences/sequence_model.h"

#include <algorithm>

int16_t SequenceScheme{};
int16_t SequenceType{};
QString SequenceClass;
QString SequenceHoldoff;
int32_t SequenceHoldoffTenths{};
QString SequenceFileName;
Flag FinalSequence{};
Flag EliminationSequence{};
Flag SequenceConvert{};
Flag SequenceLargeFormat{};
Flag SequenceIsManual{};
Flag SequenceFound{};
Flag SequenceCheckFailed{};
QString CurrentSequencePath;

std::array<QString, kNameEntries> SequenceDriverNames;
std::array<QString, kNameEntries> SequenceCarNames;
std::array<QString, kHandicapEntries> SequenceDriverHandicaps;
int16_t NamesRead{};

std::array<int16_t, 9> LaneStartSlots{};
std::array<int16_t, kMarshalSlots> MarshalStartSlots{};

int16_t StartDriverCount{};
int16_t SecondGroupLanes{};
int16_t HeatCount{};
int16_t SecondGroupSize{};
int16_t SequenceLanes{};
int16_t PositionsPerHeat{};
std::array<int16_t, kNameEntries> StartList{};
int16_t ManualTrackCount{};
int16_t ManualHeatCount{};
int16_t SequenceFileLanes{};
int16_t LanesAvailable = kLaneSlots;

namespace {
// Runs during static initialisation, so that a heat reads as empty before any reset or load has
// run.
HeatGrid EmptyGrid()
{
    HeatGrid grid;
    for (auto& place : grid)
        place.fill(kEmptyCell);
    return grid;
}
}  // namespace

HeatGrid HeatTable = EmptyGrid();
std::array<Flag, kHeatTableHeats> EliminationHeats{};
int16_t MoveUpCount = 0;

std::array<QString, kNameEntries> HeatDriverNames;
std::array<QString, kNameEntries> HeatCarNames;
std::array<int16_t, kNameEntries> HeatDriverHandicaps{};
std::array<QString, kNameEntries> StartListNames;

// The number is appended as it is, without a range check: 3 gives "Moveup3".
QString MoveupName(int number)
{
    return QStringLiteral("Moveup") + QString::number(number);
}

void ClearHeatTable()
{
    for (auto& place : HeatTable)
        place.fill(kEmptyCell);
}

// With 4 lanes per stage and 10 heats, k takes the values 5 and 9, so indexes 4 and 8 become
// kTrue; 13 is past the last heat and ends the loop.
void MarkEliminationStages(int lanesPerStage, int heats)
{
    EliminationHeats.fill(kFalse);
    // A step of 0 would never end the loop below, and a negative one would index before the array.
    // The old marks are gone by then in either case.
    if (lanesPerStage <= 0)
        return;
    // Here k is the 1-based heat number, hence the index k - 1; the upper bound keeps it inside
    // the array when more heats are asked for than the table holds.
    for (int k = lanesPerStage + 1; k <= std::min<int>(heats, kHeatTableHeats); k += lanesPerStage)
        EliminationHeats[k - 1] = kTrue;
}

void ResetSequenceModel()
{
    SequenceScheme = 0;
    SequenceType = 0;
    SequenceClass.clear();
    SequenceHoldoff.clear();
    SequenceHoldoffTenths = 0;
    SequenceFileName.clear();
    FinalSequence = kFalse;
    EliminationSequence = kFalse;
    SequenceConvert = kFalse;
    SequenceLargeFormat = kFalse;
    SequenceIsManual = kFalse;
    SequenceFound = kFalse;
    SequenceCheckFailed = kFalse;
    // The path is composed at the time of the call, so a later change of AppFolder does not reach
    // it.
    CurrentSequencePath = AppFolder + QStringLiteral("Seq1.txt");

    for (auto& s : SequenceDriverNames) s.clear();
    for (auto& s : SequenceCarNames) s.clear();
    for (auto& s : SequenceDriverHandicaps) s.clear();
    NamesRead = 0;

    LaneStartSlots.fill(0);
    MarshalStartSlots.fill(0);
    EliminationHeats.fill(kFalse);
    MoveUpCount = 0;

    StartDriverCount = 0;
    SecondGroupLanes = 0;
    HeatCount = 0;
    SecondGroupSize = 0;
    SequenceLanes = 0;
    PositionsPerHeat = 0;
    StartList.fill(0);
    ManualTrackCount = 0;
    ManualMarshalCount = 0;
    ManualHeatCount = 0;
    SequenceFileLanes = 0;
    LanesAvailable = kLaneSlots;

    ClearHeatTable();

    for (auto& s : HeatDriverNames) s.clear();
    for (auto& s : HeatCarNames) s.clear();
    HeatDriverHandicaps.fill(0);
    for (auto& s : StartListNames) s.clear();
}
