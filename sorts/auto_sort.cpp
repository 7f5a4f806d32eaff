/*
 * Extends the common sort window with race length, time, handicap, driver and session choices,
 * then runs the automatic handicap sort on them. The constructor adds the controls, finishes the
 * window, loads the lists and resets the choices to their defaults. Most buttons store their
 * choice when clicked, while Sort_Click reads the boxes just before the sort. Sort_Click and
 * Exit_Click both empty RowDrivers and leave opposite values in HandicapCheckFailed.
 */
#include "core/lists.h"
#include "core/names_numbers.h"
#include "core/race_shared.h"
#include "core/result_rows.h"
#include "core/setup_shared.h"
#include "core/shared.h"
#include "platform/controls.h"
#include "platform/twips.h"
#include "sorts/sort_windows.h"
#include "track/window_place.h"

#include <QCheckBox>
#include "platform/one_row_list.h"
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

auto_sort::auto_sort(QWidget* parent) : SortFilterWindow("auto_sort", "Handicap Sort", 8535, 6600, 34, parent)
{
    Carbox->setToolTip("Limit Sort to only one Team");
    Race_Class->setToolTip("Limit sort to only one Class");
    LaneLabel->setText("Lane");
    Track_List->setToolTip("limit sort to only one track");
    sel_all->setText(" All Heats");
    Finals->setText(" Finals Only");
    Heatsonly->setText(" No Finals");
    SetResultsFileCaptions(" ");

    // The race length box sits in the fields frame, below the other boxes.
    const int top = GrowFieldsFrame(kFieldLabelHeight + kFieldBoxHeight + 120);
    LapLabel = MakeNamedLabel(Frame1, "LapLabel", "Race Laps", 120, top, 2400, kFieldLabelHeight);
    Lapbox = new QComboBox(Frame1);
    Lapbox->setObjectName("Lapbox");
    Lapbox->setEditable(true);
    Lapbox->setToolTip("Specify Race Length");
    PlaceTwips(Lapbox, 120, top + kFieldLabelHeight, 2450, kFieldBoxHeight);
    ClearSelectionOnLeave(Lapbox);
    TimeFrame = AddRightFrame("&Time Select", 920);
    Avetime = AddOption(TimeFrame, "Avetime", " Average Time", QString(), 0);
    Besttime = AddOption(TimeFrame, "Besttime", " Best Time", QString(), 1);
    HcapFrame = AddRightFrame("Han&dicap Selection", 920);
    Nonebox = AddOption(HcapFrame, "Nonebox", "  None ", "Ignore Handicap Races", 0);
    Trackonly = AddOption(HcapFrame, "Trackonly", "  Plus Track Only ", "Allow none plus Track Handicap races only", 1);
    DriverFrame = AddRightFrame("Dri&ver Select", 920);
    Alldrivers = AddOption(DriverFrame, "Alldrivers", " All Drivers", "Consider all Drivers Found in Results File", 0);
    Named = AddOption(DriverFrame, "Named", " Named Drivers", "Limit sort to Named Drivers Only", 1);
    TypeFrame = AddRightFrame("Session T&ype", 1200);
    // Each check box is handed the address of its flag, so no click handler is connected for it
    // below, unlike the option buttons.
    racebox = AddCheck(TypeFrame, "racebox", " Race", QString(), 0, &IncludeRaces);
    Timedbox = AddCheck(TypeFrame, "Timedbox", " Timed Practice", QString(), 1, &IncludeTimedPractice);
    freebox = AddCheck(TypeFrame, "freebox", " Free Practice", QString(), 2, &IncludeFreePractice);
    // The handicap choice is offered for average times only. Hiding its frame leaves
    // HandicapSelection as it was.
    connect(Avetime, &QRadioButton::clicked, this, [this] { UseBestTimes = kFalse; HcapFrame->show(); });
    connect(Besttime, &QRadioButton::clicked, this, [this] { UseBestTimes = kTrue; HcapFrame->hide(); });
    connect(Nonebox, &QRadioButton::clicked, this, [] { HandicapSelection = 0; });
    connect(Trackonly, &QRadioButton::clicked, this, [] { HandicapSelection = 1; });
    connect(Alldrivers, &QRadioButton::clicked, this, [this] { named_ = false; });
    connect(Named, &QRadioButton::clicked, this, [this] { named_ = true; });

    FinishWindow();

    CentreOnScreen(this);
    LoadDateLists();
    LoadNames(Carbox, 0, CarFilter);
    LoadClassList();
    FillNumberList(*Lapbox, 30);
    // The same box holds minutes or laps, depending on how the race is run; only the caption tells
    // which.
    if (RaceByTime == kTrue) {
        LapLabel->setText("Race Time");
        Lapbox->setEditText(QString::number(RaceTimeMinutes));
    } else {
        Lapbox->setEditText(QString::number(RaceLengthLaps));
    }
    HeatSelect = 0;
    ClassFilterSet = kFalse;
    CarFilterSet = kFalse;
    IncludeRaces = kTrue;
    IncludeTimedPractice = kFalse;
    IncludeFreePractice = kFalse;
    racebox->setChecked(true);
    Timedbox->setChecked(false);
    freebox->setChecked(false);
    // setChecked does not emit clicked, so the handlers above do not run and each value is set
    // next to its button to keep the two in step.
    UseBestTimes = kFalse;
    Avetime->setChecked(true);
    named_ = false;
    Alldrivers->setChecked(true);
    HandicapSelection = 0;
    Nonebox->setChecked(true);
    LoadResultsFileOptions();
    LoadLaneList(8);
    // Drops the connections from this button to the window made so far, so that a click runs
    // Exit_Click alone.
    disconnect(Exitbox, nullptr, this, nullptr);
    connect(Exitbox, &QPushButton::clicked, this, &auto_sort::Exit_Click);
}

// Collects the filters first, because RunAutoHandicapSort is handed only the race length and the
// named drivers choice.
void auto_sort::Sort_Click()
{
    ReadCar();
    DriverFilter = ProperName(DriverFilter);
    ReadDates();
    LaneFilter = LaneCode();
    const int32_t raceLaps = BoxNumber(Lapbox->currentText());
    ReadClass(false);
    SortOutcome outcome;
    {
        // The inner block ends the hourglass pointer's life before ReportSortOutcome can show a
        // message.
        HourglassPointer hourglass;
        outcome = RunAutoHandicapSort(raceLaps, named_);
    }
    ReportSortOutcome(outcome, this);
    // These two outcomes keep the window open so the entry can be completed. They are recognised
    // by their exact wording, so a changed message text must be changed here too. Any other
    // outcome, with or without a message, closes the window as accepted.
    if (outcome.message == QLatin1String("Laps / Time Not Defined")
        || outcome.message == QLatin1String("No Driver's Specified"))
        return;
    RowDrivers.assign(kRowSlots, QString());
    HandicapCheckFailed = kFalse;
    accept();
}

void auto_sort::Exit_Click()
{
    RowDrivers.assign(kRowSlots, QString());
    HandicapCheckFailed = kTrue;
    reject();
}
