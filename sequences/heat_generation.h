// Turns a checked automatic sequence into its heat table. Heat 1 is the start order
// of the lane and marshal slots; every later heat is derived from the one before.
//
// Schemes: 1 rotation along the name order, 2 one place up, 3 mixed rotation (the
// lanes filled from places far apart in the previous heat), 4 one place down, 5 two
// groups rotating side by side on their own lanes, 6 consecutive blocks of entrants
// on the lanes while all others marshal. A scheme below 1 rotates as scheme 2.
//
// The order of calls when a sequence is accepted: StartDriverCount := 0,
// ValidateSequenceDefinition, (LookupDriverHandicaps), BuildSequencePositions,
// for scheme 5 FillGroupNames, WriteSequenceDefinition, GenerateHeats.
#pragma once

#include "sequences/sequence_model.h"

#include <array>
#include <cstdint>

inline constexpr int kWorkEntries = 111;   // working tables 0 to 110

using PlaceCodeGrid = std::array<std::array<int16_t, kHeatTableHeats>, kHeatTablePlaces>;

// Scheme 5: 1-based name indexes of group 2, its lane drivers then its marshals.
extern std::array<int16_t, kNameEntries> SecondGroupStartList;
// Place code of StartList entry c in heat h+1 (HeatPlaceCodes[c][h]): lane place p is
// coded p + 1, marshal place p is coded p + 11.
extern PlaceCodeGrid HeatPlaceCodes;
extern std::array<int16_t, kWorkEntries> RotationRanks;
extern std::array<int16_t, kWorkEntries> RotationKeys;
// 1-based name index at each place of the heat being generated (scheme 5: group 1);
// 105 for nobody in scheme 6.
extern std::array<int16_t, kWorkEntries> HeatPlaces;
// Scheme 5: 1-based name index at each place of group 2; 0 for nobody.
extern std::array<int16_t, kWorkEntries> SecondGroupHeatPlaces;
// Heat 1 in place order: the filled lane slots, then the marshal slots.
extern std::array<int16_t, kWorkEntries> FullStartOrder;

// The place a place code stands for.
int DecodePlaceCode(int code);

void BuildSequencePositions();
void OrderScheme3();
void OrderScheme4();
void RotateHeat(int h);
void AssignHeatLanes(int h);
void GenerateHeats();
void FillGroupNames();
void FillSplitHeatNames();
