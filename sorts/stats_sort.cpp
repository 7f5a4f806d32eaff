/*
 * Builds the filter window for one driver's statistics and starts the run from it. The constructor
 * adds a race time frame to the common filter window, then fills the boxes from the shared filter
 * variables. Sort_Click goes the other way, storing the boxes in those variables before it hands
 * the run and its display to RunAndShow.
 */
#include "core/lists.h"
#include "core/result_rows.h"
#include "core/shared.h"
#include "platform/controls.h"
#include "platform/twips.h"
#include "sorts/sort_windows.h"
#include "track/window_place.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

Stats::Stats(QWidget* parent) : SortFilterWindow("Stats", "Drivers Statistics", 8580, 6390, 36, parent)
{
    Drivebox->setToolTip("Limit sort to one Driver");
    Race_Class->setToolTip("Limit sort to one Class");
    sel_all->setText(" All Heats");
    Finals->setText(" Finals Only");
    Heatsonly->setText(" No Finals");
    SetResultsFileCaptions(" ");
    Soption->setToolTip("Use current sequence in progess");

    TimedFrame = AddRightFrame("&Timed Race Maximum Laps", 1000);
    // Below the frame's line at its caption's font, and above the box.
    Label6 = MakeNamedLabel(TimedFrame, "Label6", "Enter Race Time in Minutes", 120, 345, 2760, 270);
    Timebox = new QComboBox(TimedFrame);
    Timebox->setObjectName("Timebox");
    Timebox->setEditable(true);
    Timebox->setToolTip("Set time for timed races");
    PlaceTwips(Timebox, 120, 615, 1400, 360);
    ClearSelectionOnLeave(Timebox);
    FinishWindow();

    CentreOnScreen(this);
    HeatSelect = 0;
    LoadDateLists();
    LoadClassList();
    Race_Class->setEditText(CurrentClassName.trimmed());
    LoadNames(Drivebox, -1, DriverFilter);
    FillNumberList(*Timebox, 20);
    FillNumberList(*Excbox, 10);
    // The box starts from RaceTimeMinutes, but Sort_Click stores it in StatsPeriodMinutes, so a
    // period typed here is not written back to the race setting.
    Timebox->setEditText(QString::number(RaceTimeMinutes));
    HandicapSelection = 0;
    SelectBestMode = kTrue;
    LoadResultsFileOptions();
}

void Stats::Sort_Click()
{
    // RunDriverStatistics takes no arguments, so every limit must be in the shared variables
    // before RunAndShow is called.
    SelectExcludeCount = BoxNumber(Excbox->currentText());
    StatsPeriodMinutes = BoxNumber(Timebox->currentText());
    RowCount = 0;
    ReadDriver();
    ReadDates();
    ReadClass(true);
    RunAndShow(RunDriverStatistics, SortDisplay::disp_Stats);
}
