// The one sequence loaded at a time: its header, its entrants, the start slots the
// automatic editor fills, the counts derived from them and the heat table that the
// race window walks heat by heat.
//
// Name tables are indexed by the 0-based name index. Start slots and start lists hold
// the 1-based name index, so 0 means an empty slot. A heat table cell holds the
// 0-based name index of whoever holds place p in heat h+1; places are the lanes first,
// then the marshal places. Flags are -1 (true) and 0 (false).
//
// ManualMarshalCount, SequenceNameSlots, LanesFound, FinalFromManual and the settings
// read here are declared with the program's shared state (core/shared.h),
// SequencePending (a sequence waits to be run) with the main menu's flags
// (core/menu_state.h), and what the core's rankings read of the model (the heat
// table, the driver names, the places per heat and their sizes) with the race
// variables (core/race_shared.h); this model defines them.
#pragma once

#include "core/menu_state.h"
#include "core/race_shared.h"
#include "core/shared.h"

#include <QString>
#include <array>
#include <cstdint>

// ---- Reserved cell values and name-table entries ----
inline constexpr int16_t kEmptyCell = 105;      // the place is empty
inline constexpr int16_t kNoDriverCell = 104;   // the "No Driver" entrant of scheme 6
inline constexpr int kNoDriverEntry = 104;
inline constexpr const char* kNoDriverName = "No Driver";
inline constexpr const char* kNoCarName = "No Car";
// The editors' filler entrant (at the editor's last entry, or entry 99 when a large
// sequence is loaded on a smaller display).
inline constexpr const char* kFillerDriverName = "No_Driver";
inline constexpr const char* kFillerCarName = "No_Car";
inline constexpr int kLargeFormatFillerEntry = 99;
// Placeholders of an eliminating manual sequence: entries 110 to 116 hold "Moveup1"
// to "Moveup7"; the race window replaces them heat by heat.
inline constexpr int kFirstMoveupEntry = 110;
inline constexpr int kMoveupCount = 7;
QString MoveupName(int number);  // "Moveup" + number (1 to 7)

// ---- Table sizes (kNameEntries, kHeatTablePlaces, kHeatTableHeats: core/race_shared.h) ----
inline constexpr int kHandicapEntries = 111;    // driver handicaps 0 to 110
inline constexpr int kLaneSlots = 8;            // lane start slots used (the table has 9)
inline constexpr int kMarshalSlots = 111;       // marshal start slots 0 to 110

// ---- Header ----
extern int16_t SequenceScheme;          // 1 to 6 automatic, 7 manual
extern int16_t SequenceType;            // 0 race, 1 timed practice, 2 free practice
extern QString SequenceClass;
extern QString SequenceHoldoff;         // override in seconds as typed; "" or " " none
extern int32_t SequenceHoldoffTenths;   // holdoff of the sequence's heats
extern QString SequenceFileName;        // NAM
extern Flag FinalSequence;
extern Flag EliminationSequence;        // ELIM
extern Flag SequenceConvert;            // CONV
extern Flag SequenceLargeFormat;        // SIZE
extern Flag SequenceIsManual;
extern Flag SequenceFound;
extern Flag SequenceCheckFailed;
// The sequence file named in an editor's file box ("Seq1.txt" in the program folder
// until one is chosen); the reader sets it from NAM.
extern QString CurrentSequencePath;

// ---- Entrants ----
// SequenceDriverNames: core/race_shared.h
extern std::array<QString, kNameEntries> SequenceCarNames;
extern std::array<QString, kHandicapEntries> SequenceDriverHandicaps;
extern int16_t NamesRead;

// ---- Start slots ----
extern std::array<int16_t, 9> LaneStartSlots;
extern std::array<int16_t, kMarshalSlots> MarshalStartSlots;

// ---- Derived counts and lists ----
extern int16_t StartDriverCount;
extern int16_t SecondGroupLanes;
extern int16_t HeatCount;
extern int16_t SecondGroupSize;
extern int16_t SequenceLanes;
// PositionsPerHeat: core/race_shared.h
extern std::array<int16_t, kNameEntries> StartList;
extern int16_t ManualTrackCount;        // TQ
extern int16_t ManualHeatCount;         // HQ
extern int16_t SequenceFileLanes;
extern int16_t LanesAvailable;

// ---- The heat table, HeatTable[place][heat index]: core/race_shared.h ----

// ---- Elimination sequences ----
// -1 for a heat (index heat - 1) that starts a new group: the drivers moving up
// from the group before take their places in it.
extern std::array<Flag, kHeatTableHeats> EliminationHeats;
// Drivers who move up at each step (1 to 7), the last choice of the manual editor.
extern int16_t MoveUpCount;

// ---- The heat being set up ----
extern std::array<QString, kNameEntries> HeatDriverNames;
extern std::array<QString, kNameEntries> HeatCarNames;
extern std::array<int16_t, kNameEntries> HeatDriverHandicaps;
extern std::array<QString, kNameEntries> StartListNames;

// Every cell of the heat table becomes an empty place.
void ClearHeatTable();

// The stage marks of an elimination run in stages a heat per lane long: the first heat
// of every stage after the first is marked, of the first `heats` heats; none else.
void MarkEliminationStages(int lanesPerStage, int heats);

// Returns the model to its start-up state: empty header, names and slots, zero
// counts, a heat table of empty places, LanesAvailable 8 and CurrentSequencePath
// "Seq1.txt" in the program folder (AppFolder must be set).
void ResetSequenceModel();
