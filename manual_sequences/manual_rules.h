// The manual sequence editor's rules that need no window: reading the quantity
// boxes and their limits, the mapping between heat-grid cells and the heat table,
// the resize of the heat table, the plan check, the lane circuits of the
// generators, the elimination start list and the shift.
//
// The heat grid is a Grid whose row r (1 upwards) is position r and whose column h
// (1 upwards) is heat h; HeatTable[r - 1][h - 1] is its cell in the table.
#pragma once

#include "core/shared.h"

#include <QString>
#include <QStringList>
#include <cstdint>

class Grid;

// The most heats, and the most lanes + marshals per heat.
inline constexpr int kManualMaxSize = 99;
inline constexpr int kManualMaxLanes = 8;
// The title of the plan check's questions.
inline constexpr const char* kContinueTitle = "Do you want to continue";

// ---- Quantities ----

// A quantity box's text: the locale-free number reading, rounded half to even (a
// text that is not a number reads 0). Kept as a double so that a huge value is
// tested before it is narrowed.
double ReadQuantity(const QString& text);
// The message that refuses these quantities, or "" when they are within the limits:
// more than 8 lanes, more than 99 heats, more than 99 lanes + marshals, or a
// negative quantity, tested in that order.
QString QuantityLimitMessage(double lanes, double heats, double marshals);

// ---- Heat grid and heat table ----

// The slot a name stands for in the heat table: the last slot of 0 to 119 whose
// driver name equals it exactly, else the no-driver slot.
int16_t NameIndexOf(const QString& name);
// The no-driver slot: 99 on a screen at least 1024 pixels wide, else 55.
int NoDriverSlot();
// Heats 1 to heats, positions 1 to positions of the grid into the heat table: an
// empty cell stores 105, any other the index of its name.
void StoreGridInHeatTable(const Grid& mangrid, int heats, int positions);
// The reverse: "" for 105, else the driver name of the cell's index.
void ShowHeatTableInGrid(Grid& mangrid, int heats, int positions);
// Adapts the heat table from the old lanes, heats, marshals and positions (the grid
// still shows them) to the new lanes, heats and marshals: added heats, lanes and
// marshal positions are emptied; added lanes move every heat's marshal cells down.
void ResizeHeatTable(const Grid& mangrid, int oldLanes, int oldHeats, int oldMarshals,
                     int oldPositions, int newLanes, int newHeats, int newMarshals);

// ---- The plan check ----

// The check of the heat grid before a plan is used: class and holdoff, heat limit,
// holes, names missing from the entry table, duplicates, marshals who drive, and
// later-heat names missing from heat 1. Questions let the operator go on; a failure
// or a No leaves SequenceCheckFailed at -1. Sets HeatCount and PositionsPerHeat.
void CheckManualSequence(const Grid& mangrid, const QString& classText,
                         const QString& holdoffText, int gridPositions, Flag laneNotation);
// -1 when the three boxes read as the grid's quantities, else 0 after its message.
Flag CheckGridQuantities(const QString& trackText, const QString& heatText,
                         const QString& marshalText);

// ---- Generators ----

// The lane that follows `lane` (1 upwards) on the lane circuit of `lanes` lanes: the
// odd lanes upwards, then the even lanes downwards, then back to lane 1.
int LaneCircuitNext(int lanes, int lane);
// The four-by-four step of 8 lanes: 1->5->7->3->1 and 2->6->8->4->2.
int FourByFourNext(int lane);
// The start list of an elimination: blocks of (lanes - moveUp) entrants each
// followed by the "Moveup" placeholders while more than moveUp entrants remain, then
// "No_Driver" entries up to a multiple of the lanes.
QStringList ArrangeEliminationList(const QStringList& startNames, int lanes, int moveUp);
// The row a name at row r moves to when heats are shifted by d over these positions
// (always inside 1 to positions).
int ShiftedRow(int r, int d, int positions);

// The lane label "Marshall " with the marshal number.
QString MarshalLabel(int number);
