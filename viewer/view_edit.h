// Editing the record shown in the records viewer, without widgets: the edit copies,
// which cell a click may open, what the edit box is filled with, and what every
// change of its text stores and shows. Nothing reaches the record until an update
// puts the copies back.
#pragma once

#include "viewer/view_display.h"
#include "viewer/view_record.h"

#include <QString>
#include <array>
#include <utility>
#include <vector>

struct ViewEditCopies {
    std::array<QString, 10> EditDrivers;
    std::array<QString, 10> EditCars;
    // Positions hold what the record holds (a stored position may lie beyond 16
    // bits); a typed one must fit in 16 bits.
    std::array<int32_t, 10> EditPositions{};
    std::array<double, 10> EditLaps{};
    std::array<double, 10> EditAverageTimes{};
    std::array<double, 10> EditBestTimes{};
    std::array<double, 10> EditDistances{};
    std::array<double, 10> EditRaceTimes{};
    std::array<double, 9> EditReactionTimes{};
    std::array<int32_t, 9> EditLeadLaps{};
    std::array<int16_t, 9> EditPitStops{};
    std::array<double, 9> EditFuelLeft{};
    std::array<double, 9> EditFuelUsed{};
    // Which names the operator changed: only those are written in their new form.
    std::array<bool, 10> driverChanged{};
    std::array<bool, 10> carChanged{};
};

// The context of an edit: the record and what its display worked out.
struct ViewEditContext {
    const ViewRecord* record = nullptr;
    double SpeedLengthOfRecord = 0;
    double ShownLengthOfRecord = 0;
    bool FractionalTimedRace = false;
    bool FuelRowsEditable = false;
};

ViewEditCopies StartEdit(const ViewRecord& record);

// The caption beside each row of the viewer's grid (1 "Driver" to 17 "Pit Stops").
const char* ViewRowCaption(int row);

// What a click on a cell does: a beep (refused), or the box opens on openRow (the
// clicked row, or the editable row a refused derived row leads to). After a refusal
// that opens nothing, the current cell goes back to the box's cell.
struct ClickOutcome {
    bool beep = false;
    bool open = false;
    int openRow = 0;
};
ClickOutcome ClickViewCell(const ViewEditContext& ctx, int row, int col);

// The text the edit box is filled with on opening row, col; nullopt-like empty
// result with keep = true when the box keeps its text.
struct BoxFill {
    QString text;
    bool keep = false;
};
BoxFill FillViewBox(const ViewEditContext& ctx, const ViewEditCopies& copies, int row, int col);

// A change of the box's text on row, col: stores into the copies and returns the
// cells to write (row, text). A value beyond its field, or not finite, is not stored:
// refused is set (the caller beeps) and nothing is written.
// A text that can never become a number (letters typed) also gets message, "<row
// caption> is not a number", for the caller to show.
struct ChangeOutcome {
    std::vector<std::pair<int, QString>> cells;
    bool refused = false;
    QString message;
};
ChangeOutcome ChangeViewCell(const ViewEditContext& ctx, ViewEditCopies& copies, int row, int col,
                             const QString& text);

// Puts the copies back into the record (the update's first step) and sets its
// fastest lap to the smallest best time. A name the operator changed is stored as an
// unquoted item holds it (no comma, no double quote), and shown as it reads back;
// every other name keeps its stored text.
void ApplyEdit(ViewRecord& record, const ViewEditCopies& copies);
