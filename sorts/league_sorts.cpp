// The class league and constructors windows.
#include "core/race_shared.h"
#include "core/result_rows.h"
#include "core/shared.h"
#include "sequences/sequence_model.h"
#include "sorts/sort_windows.h"
#include "track/window_place.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

// Resets the shared selections before the lists are loaded, and loads names for drivers only: this
// window's Sort_Click reads neither a car nor a class.
L_sort::L_sort(QWidget* parent) : SortFilterWindow("L_sort", "Drivers Class League", 8970, 6780, 7, parent)
{
    Drivebox->setToolTip("Limit Sort to one Driver");
    SeqLabel->setText("Sequence Number");
    seqbox->setToolTip("Limit sort to one sequence");
    HeatLabel->setText("Heat Number");
    Heatbox->setToolTip("Limit sort to a certain heat");
    Finals->setToolTip("Only use final results");
    Heatsonly->setToolTip("Exclude all final results");
    SetResultsFileCaptions(" ");
    Option6->setToolTip("Only track Handicap Races");
    Current_tk->setText(" Current Trk Length");
    Current_tk->setToolTip("Only use current track length");
    All_trks->setText(" All Track Lengths");
    All_trks->setToolTip("Use all track lengths");
    FinishWindow();

    CentreOnScreen(this);
    HeatSelect = 0;
    HandicapSelection = 0;
    AllTrackLengths = kFalse;
    SelectBestMode = kTrue;
    LoadDateLists();
    LoadNames(Drivebox, -1, DriverFilter);
    LoadNumberLists();
    LoadResultsFileOptions();
    LoadLaneList();
}

// RunClassLeagueSort takes no arguments, so every choice must be in the shared filters before
// RunAndShow is called.
void L_sort::Sort_Click()
{
    SelectExcludeCount = BoxNumber(Excbox->currentText());
    SelectedSequenceNumber = BoxNumber(seqbox->currentText());
    HeatNumber = BoxNumber(Heatbox->currentText());
    LaneFilter = LaneCode();
    SequenceFound = 0;
    // This sort clears ClassRowCount, not the RowCount of the lap and total time sorts, so that no
    // earlier rows are counted.
    ClassRowCount = 0;
    ReadDriver();
    ReadDates();
    RunAndShow(RunClassLeagueSort, SortDisplay::disp_league);
}

// Filters by team and class, not by driver: Carbox and the class list are loaded here and read
// again in Sort_Click.
C_sort::C_sort(QWidget* parent)
    : SortFilterWindow("C_sort", "Constructors League Table", 9270, 7965, 6, parent)
{
    SeqLabel->setText("Sequence Number");
    HeatLabel->setText("Heat Number");
    Heatbox->setToolTip("Limit Sort to a certain heat");
    Sort->setToolTip("Action Team Sort");
    All_trks->setToolTip("Use all track lengths");
    Current_tk->setToolTip("Limit sort to current track length");
    Heatsonly->setToolTip("Exclude Finals");
    Finals->setToolTip("Use only final races");
    Option6->setToolTip("Only Track Handicap Races");
    FinishWindow();

    CentreOnScreen(this);
    HeatSelect = 0;
    AllTrackLengths = kFalse;
    LoadDateLists();
    LoadNames(Carbox, 0, CarFilter);
    LoadClassList();
    LoadNumberLists();
    // Opens with both filters off, so a class or car chosen in another sort window does not limit
    // this one until Sort_Click reads the boxes.
    ClassFilterSet = kFalse;
    CarFilterSet = kFalse;
    HandicapSelection = 0;
    SelectBestMode = kTrue;
    LoadResultsFileOptions();
    LoadLaneList();
}

void C_sort::Sort_Click()
{
    SelectExcludeCount = BoxNumber(Excbox->currentText());
    SelectedSequenceNumber = BoxNumber(seqbox->currentText());
    HeatNumber = BoxNumber(Heatbox->currentText());
    LaneFilter = LaneCode();
    SequenceFound = 0;
    TeamRowCount = 0;
    ReadCar();
    ReadDates();
    // Must follow the reading of SelectExcludeCount: ReadClass gets true only when no best or
    // worst count is set, so a count of 0 passes true and 3 passes false. The lap and total time
    // sorts pass true whatever the count.
    ReadClass(SelectExcludeCount == 0);
    RunAndShow(RunConstructorsSort, SortDisplay::disp_cars);
}
