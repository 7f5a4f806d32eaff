// The time display "Display Time": the fastest entries the time sort kept, with their
// details read back from the results file, fastest first. From it the list is
// printed, certified, exported to "times.csv", turned into a final, and written as a
// class's lane handicap file or as the class lap records "record.txt".
//
// The list is rows 1 to RowCount of RowDates, RowDrivers, RowSessionTypes, RowCars,
// RowLaneNames, RowClasses and ClassRecordTimes (the time's regional "0.000" text),
// with the time itself in RowTimeValues; index 0 holds nothing.
#pragma once

#include "displays/list_printout.h"

#include <QByteArray>
#include <QDialog>
#include <QString>
#include <vector>

class Grid;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;

// The lane name of each row (" " for a lane outside 1 to 8) and its time in seconds.
extern std::vector<QString> RowLaneNames;
extern std::vector<double> RowTimeValues;

// Reads the details of the RowCount entries at RowPositions (in file order) from the
// results file into rows 1 onward. Entries no longer found (the file changed since
// the sort) are dropped and RowCount becomes the rows read. False when the file cannot
// be read (RowCount is then 0).
bool ReadRowDetails();

// Orders rows 1 to RowCount by their time to three decimals, fastest first; of equal
// times the first met at each step wins (a selection sort, at n log n).
void OrderRowsByTime();

// The list from the sort's rows: the fastest RowCount of the RowsFound times, their
// details read back and ordered. False when the results file cannot be read.
bool BuildTimeList();

// A time's grid text: four blanks before a time below 10, two below 100, one from 100.
QString TimeCellText(double value, const QString& text);

// The display's note of the entries that drove laps but were not listed for want of a
// best lap, average lap or reaction time fit to be a figure (TimeSortKind 0, 1, 2),
// named by what the sort counted (TimeSortMode: entries, or drivers, lanes, cars or
// classes of which no entry was listed), e.g. "2 entries with laps not listed: no sure
// best lap", "1 driver with laps not listed: no sure reaction time".
QString LeftOutNoteText(int32_t count, int16_t sortKind, int16_t sortMode);
// The note of the last time sort (TimesLeftOut, TimeSortKind, TimeSortMode) as the
// window, the printout (a line under the list) and the export (a last line) give it;
// empty when nothing was left out.
QString TimesLeftOutNote();

ListPrintout TimePrintout();
QByteArray TimesCsv();

class disp_time : public QDialog {
    Q_OBJECT
public:
    explicit disp_time(QWidget* parent = nullptr);

    Grid* disp_box = nullptr;
    QPushButton* Printbox = nullptr;
    QPushButton* Exportbox = nullptr;
    QPushButton* Updatebox = nullptr;
    QPushButton* Handbox = nullptr;
    QPushButton* Exitbox = nullptr;
    QGroupBox* FinalsFrame = nullptr;      // "Finals Setup"
    QComboBox* ht_box = nullptr;           // "No. of Hts"
    QComboBox* OF_box = nullptr;           // "Offset"
    QPushButton* Seq_Box = nullptr;        // "&Generate"
    QGroupBox* Frame1 = nullptr;           // "Input Sort Settings"
    QLabel* drivername = nullptr;
    QLabel* carname = nullptr;
    QLabel* startname = nullptr;
    QLabel* stopname = nullptr;
    QLabel* heatname = nullptr;
    QLabel* Labeltrk = nullptr;
    QLabel* class_name = nullptr;
    QLabel* seqbox = nullptr;
    QLabel* HeatCaption = nullptr;
    QLabel* Heatbox = nullptr;
    QCheckBox* racebox = nullptr;
    QCheckBox* Timedbox = nullptr;
    QCheckBox* freebox = nullptr;
    // Says how many entries that drove laps the sort left out for want of a time fit
    // to rank; hidden when none was.
    QLabel* leftOutNote = nullptr;

    int16_t FinalHeats = 0;
    int RowStep = 270;   // the grid's row height in twips

    void disp_time_Load();
    void FillTimeGrid();
    void Printbox_Click();
    void Print_all_Click();
    void Print_driver_Click();
    void Print_team_Click();
    void Exportbox_Click();
    void Updatebox_Click();
    void Handbox_Click();
    void Seq_Box_Click();
    void Exitbox_Click();

private:
    void Layout();
    // On a full screen the settings frame reaches to the finals frame and its three
    // columns of settings spread over it, so names and dates show whole.
    void SpreadSettings();
    struct SettingPair {
        int column;
        QLabel* caption;
        QLabel* value;
    };
    std::vector<SettingPair> settings_;
    void SetFileCommandsEnabled(bool enabled);
    // The class the list was sorted for: the Class box may show it cut to its width.
    QString className_;
};
