// The race position display "Race Position Display" (R_sort): the lane results the
// race position sort selected, read back from the results file place by place (all
// firsts, then all seconds, ...), each place ordered by average time, best time or
// laps. From it the list is printed, certified, exported to "positions.csv" and turned
// into a final.
//
// Hand-over: PlaceEntryCounts (results per place), RowPositions (each result's entry
// position, place by place), RowCount (results + 1), ViewCount, PositionSortOrder.
// Rows built: RowDates, RowDrivers, RowCars, RowPlaceWords, RowTimeTexts, RowClasses,
// PositionAverageTimes, RowLaps, rows 0 to RowCount - 1.
#pragma once

#include "displays/display_window.h"
#include "displays/finals_frame.h"
#include "displays/list_printout.h"

#include <QByteArray>
#include <QDialog>
#include <QString>
#include <array>
#include <cstdint>
#include <vector>

class Grid;
class ItemReader;
class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;

// "First" to "Eighth" for places 1 to 8, "Timeout" for 9, " " otherwise.
QString PlaceWord(int64_t place);

// Grid columns 4 to 6 of a row, with the blanks that line the digits up.
QString PositionTimeCell(const QString& timeText);
QString PositionLapsCell(double laps);
QString PositionRaceTimeCell(double laps, double averageTime);

// Reads the results at the ascending entry positions into rows start onward, from the
// reader's start; a position not met again ends the reading. Returns the rows read.
int32_t ReadGroupResults(ItemReader& reader, const std::vector<int32_t>& positions, int32_t start);

// The place group's rows first to end - 1 ordered by RowLaps, most first, or by the
// value of RowTimeTexts, smallest first (the selection sort's order, ties included).
void OrderGroupByLaps(int32_t first, int32_t end);
void OrderGroupByTime(int32_t first, int32_t end);

// Reads and orders every place group of the hand-over; RowCount, RowsFound and
// PlaceEntryCounts end as the rows read. False when the results file cannot be read
// (no rows then).
bool BuildPositionRows();

// "positions.csv" of rows 0 to RowCount - 1.
QByteArray PositionsCsv();

// The printout of grid rows (columns 0 to 6), the first ViewCount - 1 of them.
ListPrintout PositionsPrintout(const std::vector<std::vector<QString>>& gridRows);

// The grid's place for a hand-over of shownRows (heading included).
GridPlace PositionGridPlace(int32_t shownRows, int designTop);

class R_sort : public QDialog {
    Q_OBJECT
public:
    explicit R_sort(QWidget* parent = nullptr);

    Grid* disp_box = nullptr;
    QGroupBox* Frame1 = nullptr;           // "Input Sort Settings"
    FinalsSetup finals;                    // "Finals Setup"
    QPushButton* Exportbox = nullptr;
    QPushButton* Print_league = nullptr;
    QPushButton* Exitbox = nullptr;
    QLabel* Drivername = nullptr;
    QLabel* carname = nullptr;
    QLabel* class_name = nullptr;
    QLabel* heatname = nullptr;
    QLabel* Labeltrk = nullptr;
    QLabel* stopname = nullptr;
    QLabel* startname = nullptr;
    QLabel* seqbox = nullptr;
    QLabel* Heatbox = nullptr;
    QLabel* Lastbox = nullptr;
    QLabel* Sortname = nullptr;
    std::array<QCheckBox*, 8> PlaceBoxes{};

    int32_t ShownRowCount = 0;
    std::vector<QString> ExportTimeTexts;
    std::vector<QString> ExportRaceTimeTexts;

    void R_sort_Load();
    void FillGridRows(int32_t first, int32_t end);
    void Exportbox_Click();
    void Print_league_Click();
    void Print_all_Click();
    void Print_drv_Click();
    void Print_team_Click();
    void Seq_Box_Click();
    void Exitbox_Click();

    // The grid's rows 1 onward as text, columns 0 to 6.
    std::vector<std::vector<QString>> GridRows() const;

private:
    void PrintCertificateOf(QString& name);
    // Whether the list's first row has the figure a certificate names for it: ordered by
    // a time, a time that is not none.
    bool FirstRowCertified() const;
    // Widens the settings frame's first column for the driver, car and class it shows.
    void WidenSettingsForNames();
};
