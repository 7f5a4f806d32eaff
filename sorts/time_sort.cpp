/*
 * Builds the filter window for lap and reaction times and starts the time sort from it. The option
 * buttons write the shared mode and kind as they are clicked, while the text boxes are read only
 * when Sort_Click runs. The constructor therefore sets the shared variables and the buttons to the
 * same starting choice, and Sort_Click collects the rest before RunAndShow takes over.
 */
#include "core/race_shared.h"
#include "core/result_rows.h"
#include "core/shared.h"
#include "platform/one_row_list.h"
#include "sequences/sequence_model.h"
#include "sorts/sort_windows.h"
#include "track/window_place.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

time_sort::time_sort(QWidget* parent) : SortFilterWindow("time_sort", "Time Sort", 9015, 7890, 4, parent)
{
    Sort->setToolTip("Start the Time Sort");
    SeqLabel->setText("Sequence Number");
    HeatLabel->setText("Heat Number");
    sel_all->setText("All ");
    sel_all->setToolTip("All Heats and Finals");
    Finals->setText("Finals Only");
    Finals->setToolTip("Only Finals");
    Heatsonly->setText("No Finals");
    Heatsonly->setToolTip("Finals Excluded");
    SetResultsFileCaptions("");

    DisplayFrame = AddRightFrame("Dri&ver Display", 1650);
    Multiple = AddOption(DisplayFrame, "Multiple", "Multiple Entries", "Display all Entries", 0);
    SingleDriver = AddOption(DisplayFrame, "SingleDriver", "Single Driver", "Only one entry per Driver", 1);
    SingleLane = AddOption(DisplayFrame, "SingleLane", "Single Lane", "Only one entry per Track", 2);
    SingleCar = AddOption(DisplayFrame, "SingleCar", "Single Car/Team", "Only one entry per Team Name", 3);
    SingleClass = AddOption(DisplayFrame, "SingleClass", "Single Class", "Only one entry per Class", 4);
    QRadioButton* modes[] = {Multiple, SingleDriver, SingleLane, SingleCar, SingleClass};
    // The place in the array is the value stored, so the order must match the modes the sort
    // expects: a click on SingleLane, at index 2, sets TimeSortMode to 2. Each lambda copies i, as
    // the loop variable is gone by the time of a click.
    for (int i = 0; i < 5; ++i)
        connect(modes[i], &QRadioButton::clicked, this, [i] { TimeSortMode = int16_t(i); });
    TimeFrame = AddRightFrame("&Time Select", 1200);
    Besttime = AddOption(TimeFrame, "Besttime", "Best Time", "Sort using the Best Time per lap", 0);
    Avetime = AddOption(TimeFrame, "Avetime", "Average Time", "Sort using overall best average time in each race", 1);
    Reactime = AddOption(TimeFrame, "Reactime", "Reaction Time", "Sort using the best reaction time", 2);
    QRadioButton* kinds[] = {Besttime, Avetime, Reactime};
    for (int i = 0; i < 3; ++i)
        connect(kinds[i], &QRadioButton::clicked, this, [i] { TimeSortKind = int16_t(i); });
    TypeFrame = AddRightFrame("Session T&ype", 1200);
    racebox = AddCheck(TypeFrame, "racebox", "Race", QString(), 0, &IncludeRaces);
    Timedbox = AddCheck(TypeFrame, "Timedbox", "Timed Practice", QString(), 1, &IncludeTimedPractice);
    freebox = AddCheck(TypeFrame, "freebox", "Free Practice", QString(), 2, &IncludeFreePractice);
    FinishWindow();

    // Load.
    CentreOnScreen(this);
    HeatSelect = 0;
    LoadDateLists();
    const bool found = LoadNames(Carbox, 0, CarFilter);
    LoadClassList();
    LoadNumberLists();
    Race_Class->setEditText(CurrentClassName.trimmed());
    // The driver list is loaded only when loading the car names returned true; otherwise the box
    // just shows the current driver filter.
    if (found)
        LoadNames(Drivebox, -1, DriverFilter);
    else
        Drivebox->setEditText(DriverFilter.trimmed());
    // The view length starts at 24 rows on a screen flagged as at least 1024, else at 14; the box
    // can still change it before the sort.
    ViewCount = ScreenAtLeast1024 == kTrue ? 24 : 14;
    Viewbox->setEditText(QString::number(ViewCount));
    IncludeRaces = kTrue;
    TimeSortMode = 0;
    ClassFilterSet = kFalse;
    CarFilterSet = kFalse;
    IncludeTimedPractice = kFalse;
    IncludeFreePractice = kFalse;
    TimeSortKind = 0;
    HandicapSelection = 0;
    racebox->setChecked(true);
    Timedbox->setChecked(false);
    freebox->setChecked(false);
    // setChecked does not emit clicked, so the handlers above do not run here; TimeSortMode and
    // TimeSortKind have to be set to 0 separately to agree with these two buttons.
    Multiple->setChecked(true);
    Besttime->setChecked(true);
    LoadResultsFileOptions();
    LoadLaneList();
}

void time_sort::Sort_Click()
{
    SelectedSequenceNumber = BoxNumber(seqbox->currentText());
    ViewCount = BoxNumber(Viewbox->currentText());
    LastHeatsFilter = BoxNumber(Lastbox->currentText());
    // The row count is capped by ViewCount, so a length of 0 or less could show nothing and ends
    // here with a message, while 1 passes. By then the sequence number, view length and last heats
    // filter are already stored; the other filters and RowCount keep their old values.
    if (ViewCount < 1) {
        ReportSortOutcome(SortOutcome::Fail("View Length not defined", "Error Detected"), this);
        return;
    }
    LaneFilter = LaneCode();
    HeatNumber = BoxNumber(Heatbox->currentText());
    RowCount = 0;
    ReadCar();
    ReadDriver();
    ReadDates();
    ReadClass(true);
    SequenceFound = 0;
    RunAndShow(RunTimeSort, SortDisplay::disp_time);
}
