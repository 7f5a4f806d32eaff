// The total race time display "Total Race Time Display" (Total_st): one row per driver
// or team with its laps and total race time over the races the total race time sort
// accepted, ranked by laps (most first) and equal laps by total time (shortest
// first). From it the list is printed, certified, exported to "totals.csv" and, for a
// list of drivers, turned into a final.
//
// Hand-over: RowDrivers, RowCars, RowLaps, RowTotalTimes rows 0 to RowCount - 1,
// ViewCount, ShowTeams and the sort's filter.
#pragma once

#include "displays/display_window.h"
#include "displays/finals_frame.h"
#include "displays/list_printout.h"

#include <QByteArray>
#include <QDialog>
#include <QString>
#include <cstdint>

class Grid;
class QGroupBox;
class QLabel;
class QPushButton;

// ---- Ranking (the selection sorts' order, ties included, at n log n) ----
void reorder_laps();                                 // by laps, most first
void SortLapTies();                                  // each run of equal laps by total time
int32_t FindLapTieEnd(int32_t first);                // the last row of the run of equal laps
void SortRunByTotalTime(int32_t first, int32_t last);  // rows first..last, shortest first

// The rows that exist in all four arrays.
int32_t TotalsRowCount();

// Grid columns 1 and 2: laps after 1, 2 or 4 blanks (whole laps plainly, else two
// decimals); total time with two decimals after 1, 2, 4 or 6 blanks.
QString TotalsLapsCell(double laps);
QString TotalsTimeCell(double seconds);

// The list's leading name of row i (the team when ShowTeams is -1).
QString TotalsName(int32_t row);

// The line that tells why rows show "-" for their total time, as the window (under the
// grid) and the printout (under the list) give it; empty when every row has a total.
QString TotalsNoTimeNote();

QByteArray TotalsCsv();
ListPrintout TotalsPrintout();

// The grid's top and height for ViewCount rows on the current layout.
GridPlace TotalsGridPlaceFor(int32_t viewCount);

class Total_st : public QDialog {
    Q_OBJECT
public:
    explicit Total_st(QWidget* parent = nullptr);

    Grid* disp_box = nullptr;
    QGroupBox* Frame1 = nullptr;           // "Input Sort Settings"
    FinalsSetup finals;                    // "Finals Setup"
    QPushButton* Print_league = nullptr;
    QPushButton* Exitbox = nullptr;
    QPushButton* Exportbox = nullptr;
    QLabel* Drivername = nullptr;
    QLabel* carname = nullptr;
    QLabel* class_name = nullptr;
    QLabel* heatname = nullptr;
    QLabel* stopname = nullptr;
    QLabel* startname = nullptr;
    QLabel* seqbox = nullptr;
    QLabel* Heatbox = nullptr;
    QLabel* Lastbox = nullptr;
    QLabel* Label4 = nullptr;              // "Lap Qty    ="
    QLabel* Lapbox = nullptr;
    QLabel* Labeltrk = nullptr;
    QLabel* SegLabel = nullptr;
    QLabel* Hand_label = nullptr;
    // Under the grid: why rows show "-" for their total time; hidden when none does.
    QLabel* noTotalNote = nullptr;

    void Total_st_Load();
    void FillTotalsGrid();
    void Print_league_Click();
    void Print_all_Click();
    void Print_drv_Click();
    void Print_team_Click();
    void Exportbox_Click();
    void Seq_Box_Click();
    void Exitbox_Click();

private:
    // Shows the note of rows without a total under the grid, as wide as the grid.
    void PlaceNoTotalNote();
    // Whether the first row has a total race time to certify.
    bool FirstRowCertified() const;
};
