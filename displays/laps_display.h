// The driver laps display "Display Driver Laps" ("Display Team Laps" for teams),
// disp_laps: the lap totals the lap sort worked out, most laps first, beside the sort's
// settings. From it the list is printed, the leader certified, the list exported to
// numbered files laps1.csv, laps2.csv, ... and, for drivers, turned into a final.
//
// Hand-over: RowDrivers, RowCars, RowLaps rows 0 to RowCount - 1, RowClasses(0) (the
// class found), SelectedRecordStamp, LapSortBestPerRace and the sort's filter.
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

// Orders the rows by laps, most first (the selection sort's order, ties included).
void OrderLapRows();
int32_t LapsRowCount();

// The record's date: the first 10 characters of the trimmed SelectedRecordStamp.
QString LapsRecordDateText();

// Grid column 1: the laps with two decimals after 0, 2, 4 or 6 blanks (1000 or more,
// from 100, from 10, below).
QString LapsCell(double laps);

// The leader's certificate line.
QString LapsAchievement();

QByteArray LapsCsv();
ListPrintout LapsPrintout();

// The grid's top and height for RowCount rows on the current layout.
GridPlace LapsGridPlaceFor(int32_t rows);

class disp_laps : public QDialog {
    Q_OBJECT
public:
    explicit disp_laps(QWidget* parent = nullptr);

    Grid* disp_box = nullptr;
    QGroupBox* Frame1 = nullptr;           // "Input Sort Settings"
    FinalsSetup finals;                    // "Finals Setup"
    QPushButton* Print_league = nullptr;
    QPushButton* Exitbox = nullptr;
    QPushButton* Exportbox = nullptr;
    QLabel* Drivername = nullptr;
    QLabel* class_name = nullptr;
    QLabel* startname = nullptr;
    QLabel* stopname = nullptr;
    QLabel* heatsel = nullptr;
    QLabel* seq_num = nullptr;
    QLabel* HeatCaption = nullptr;
    QLabel* Heatbox = nullptr;
    QLabel* Lastbox = nullptr;
    QLabel* Exclude_lable = nullptr;
    QLabel* Exclude_value = nullptr;
    QLabel* Labeltrk = nullptr;
    QLabel* SegLabel = nullptr;
    QLabel* Hand_label = nullptr;
    QLabel* date_lable = nullptr;
    QLabel* class_label = nullptr;

    QString LapsRecordDate;

    void disp_laps_Load();
    void Print_league_Click();
    void Print_all_Click();
    void Print_first_Click();
    void Exportbox_Click();
    void Seq_Box_Click();
    void Exitbox_Click();
};
