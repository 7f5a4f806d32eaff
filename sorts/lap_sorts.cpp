// The lap sort and the total race time sort windows.
#include "core/lists.h"
#include "core/race_shared.h"
#include "core/result_rows.h"
#include "core/shared.h"
#include "platform/controls.h"
#include "platform/twips.h"
#include "sequences/sequence_model.h"
#include "sorts/sort_windows.h"
#include "track/window_place.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace {

// The car box's text as typed, trimmed (these windows do not shorten it).
QString TypedCar(const QComboBox* box)
{
    return box->currentText().trimmed();
}

}  // namespace

// Builds captions, extra frames and connections first, then loads the lists and sets the starting
// choices. The shared flags reset below would otherwise keep what an earlier sort window left in
// them.
Lapsort::Lapsort(QWidget* parent) : SortFilterWindow("Lapsort", "Drivers Lap sort", 10125, 8100, 42, parent)
{
    SeqLabel->setText("Sequence  Number");
    seqbox->setToolTip("Limit sort to only one sequence");
    HeatLabel->setText("Heat Number");
    Bestsel->setText("Select Best Laps");
    worstsel->setText("Remove Worst Laps");
    sel_all->setText("  All ");
    Finals->setToolTip("Only use final results");
    SetResultsFileCaptions(" ");
    Current_tk->setText("  Current Trk Length");
    Current_tk->setToolTip("Limit sort to current track length");
    All_trks->setText("  All Track Lengths");
    All_trks->setToolTip("Allow all track lengths");

    ModeFrame = AddRightFrame("Se&lect Sort", 1450);
    Overall = AddOption(ModeFrame, "Overall", "  Overall Total", "Sort using max laps found in results file", 0);
    Bestrace = AddOption(ModeFrame, "Bestrace", "  Best per Race", "Sort using max laps in any one race", 1);
    Timedbox = new QCheckBox("  Timed Races Only", ModeFrame);
    Timedbox->setObjectName("Timedbox");
    Timedbox->setToolTip("Limit sort to only timed races");
    PlaceTwips(Timedbox, 120, OptionTop(2), 2700, 270);
    Segbox = AddCheck(ModeFrame, "Segbox", "  Segmented Scoring", "Sort assuming that the races were segmented", 3,
                      &SegmentedScores);
    // clicked comes from a user's click, not from setChecked, so the constructor sets
    // LapSortBestPerRace and ShowTeams itself beside the buttons it checks.
    connect(Overall, &QRadioButton::clicked, this, &Lapsort::Overall_Click);
    connect(Bestrace, &QRadioButton::clicked, this, &Lapsort::Bestrace_Click);
    // toggled, unlike clicked, also follows setChecked, so ticking the box from Overall_Click or
    // Bestrace_Click brings timedOnly_ along.
    connect(Timedbox, &QCheckBox::toggled, this, [this](bool on) { timedOnly_ = on; });
    TeamFrame = AddRightFrame("Select Dri&ver/Team", 920);
    Drivers = AddOption(TeamFrame, "Drivers", "  Drivers", QString(), 0);
    Teams = AddOption(TeamFrame, "Teams", "  Teams", QString(), 1);
    connect(Drivers, &QRadioButton::clicked, this, [] { ShowTeams = kFalse; });
    connect(Teams, &QRadioButton::clicked, this, [] { ShowTeams = kTrue; });
    FinishWindow();

    CentreOnScreen(this);
    LoadDateLists();
    LoadNamesInTurn(Carbox, 0, CarFilter, Drivebox, -1, DriverFilter);
    LoadClassList();
    LoadNumberLists();
    HeatSelect = 0;
    SegmentedScores = kFalse;
    Segbox->setChecked(false);
    Timedbox->setChecked(true);
    timedOnly_ = true;
    HandicapSelection = 0;
    AllTrackLengths = kFalse;
    SelectBestMode = kTrue;
    ShowTeams = kFalse;
    Drivers->setChecked(true);
    LapSortBestPerRace = kFalse;
    Overall->setChecked(true);
    Heat_Cap->hide();
    LoadResultsFileOptions();
    LoadLaneList();
}

// Goes back to the view the constructor set up: seqbox is a sequence filter again and the hidden
// filters return. After Bestrace_Click the segmented scoring box comes back unticked, since it was
// cleared there.
void Lapsort::Overall_Click()
{
    LapSortBestPerRace = kFalse;
    SeqLabel->setText("Sequence No.");
    // The box may still hold the minutes put there by Bestrace_Click; left in place, a 5 would be
    // read by Sort_Click as sequence 5.
    seqbox->setEditText(QString());
    seqbox->setToolTip("Limit sort to only one sequence");
    Excbox->show();
    ExcLabel->show();
    Bestsel->show();
    worstsel->show();
    Heat_Cap->hide();
    for (QWidget* w : std::initializer_list<QWidget*>{Heatbox, HeatLabel, Lastbox, LastLabel, Timedbox, Segbox})
        w->show();
    Timedbox->setChecked(true);
}

// Switches to the best single race. seqbox changes its meaning from a sequence number to a race
// time in minutes, and the filters of the overall sort are hidden.
void Lapsort::Bestrace_Click()
{
    LapSortBestPerRace = kTrue;
    SeqLabel->setText("Time in Minutes");
    Excbox->hide();
    ExcLabel->hide();
    Bestsel->hide();
    worstsel->hide();
    Heat_Cap->show();
    // Starts from the race time set now. Sort_Click passes the box on through
    // SelectedSequenceNumber and SequenceBoxText, so in this mode both carry minutes.
    seqbox->setEditText(QString::number(RaceTimeMinutes));
    seqbox->setToolTip("Set Race time in Minutes");
    for (QWidget* w : std::initializer_list<QWidget*>{Heatbox, HeatLabel, Lastbox, LastLabel, Timedbox, Segbox})
        w->hide();
    // Ticked while out of sight, so that this mode runs with timedOnly true.
    Timedbox->setChecked(true);
    // A hidden box cannot be unticked by the user, so segmented scoring is switched off here, both
    // the box and the flag it drives.
    Segbox->setChecked(false);
    SegmentedScores = kFalse;
}

// Copies the choices into the shared filters before RunAndShow, because RunLapSort is handed only
// timedOnly and has to find the rest there.
void Lapsort::Sort_Click()
{
    SelectExcludeCount = BoxNumber(Excbox->currentText());
    SelectedSequenceNumber = BoxNumber(seqbox->currentText());
    // The trimmed text is kept beside the number, so a blank box can still be told from a typed 0.
    SequenceBoxText = seqbox->currentText().trimmed();
    HeatNumber = BoxNumber(Heatbox->currentText());
    LastHeatsFilter = BoxNumber(Lastbox->currentText());
    LaneFilter = LaneCode();
    // Cleared before the run so that neither a match nor rows from an earlier sort count towards
    // this one.
    SequenceFound = 0;
    RowCount = 0;
    ReadDriver();
    CarFilter = TypedCar(Carbox);
    CarFilterSet = CarFilter.isEmpty() ? kFalse : kTrue;
    ReadDates();
    ReadClass(true);
    const bool timedOnly = timedOnly_;
    RunAndShow([timedOnly] { return RunLapSort(timedOnly); }, SortDisplay::disp_laps);
}

// Sorts on total race time for one kind of race. raceForTime_ says whether Lapbox holds minutes or
// laps, and the two race type buttons keep it in step with the captions.
Time_Total::Time_Total(QWidget* parent)
    : SortFilterWindow("Time_Total", "Total Race Time Sort", 9900, 8295, 50, parent)
{
    Drivebox->setToolTip("Limit Sort to one Driver");
    Carbox->setToolTip("Limit Sort to one Team");
    SeqLabel->setText("Sequence  No.");
    HeatLabel->setText("Heat No.");
    sel_all->setText("  All ");
    Finals->setToolTip("Only sort using Final Races");
    Heatsonly->setToolTip("Sort without using Final Races");
    SetResultsFileCaptions(" ");
    moption->setToolTip("Use the Master Results File");
    toption->setToolTip("Use the Temporary Results File");
    Option6->setToolTip("Only Track Handicap Races");

    KindFrame = AddRightFrame("Select Race T&ype", 1200);
    Timerace = AddOption(KindFrame, "Timerace", "Race for Time", "Only sort on Timed Races", 0);
    Lapsrace = AddOption(KindFrame, "Lapsrace", "Race for Laps", "Only sort on Race for Laps Races", 1);
    Segbox = AddCheck(KindFrame, "Segbox", "  Segmented Scoring", "Sort assuming that the races were segmented", 2,
                      &SegmentedScores);
    DistanceFrame = AddRightFrame("Race Dis&tance", 700);
    // The row starts below the frame's line at its caption's font.
    lengthlab = MakeNamedLabel(DistanceFrame, "lengthlab", "Length in Time", 120, 345, 1500, 270);
    Lapbox = new QComboBox(DistanceFrame);
    Lapbox->setObjectName("Lapbox");
    Lapbox->setEditable(true);
    Lapbox->setToolTip("Specify race time / length");
    PlaceTwips(Lapbox, 1650, 345, 900, 360);
    units = MakeNamedLabel(DistanceFrame, "units", "Mins", 2600, 345, 500, 270);
    TeamFrame = AddRightFrame("Se&lect Driver/Team", 920);
    Drivers = AddOption(TeamFrame, "Drivers", "  Drivers", "Sort on Driver's Names", 0);
    Teams = AddOption(TeamFrame, "Teams", "  Teams", "Sort on Team Names", 1);
    connect(Drivers, &QRadioButton::clicked, this, [] { ShowTeams = kFalse; });
    connect(Teams, &QRadioButton::clicked, this, [] { ShowTeams = kTrue; });
    connect(Timerace, &QRadioButton::clicked, this, [this] {
        raceForTime_ = true;
        lengthlab->setText("Race for Time");
        units->setText("Mins");
        Segbox->show();
    });
    // Segmented scoring is offered for timed races only, so its box is hidden and both box and
    // flag are cleared; going back to Timerace shows it unticked.
    connect(Lapsrace, &QRadioButton::clicked, this, [this] {
        raceForTime_ = false;
        lengthlab->setText("Race for Laps");
        units->setText(" ");
        Segbox->hide();
        Segbox->setChecked(false);
        SegmentedScores = kFalse;
    });
    ClearSelectionOnLeave(Lapbox);
    FinishWindow();

    CentreOnScreen(this);
    LoadDateLists();
    LoadNamesInTurn(Carbox, 0, CarFilter, Drivebox, -1, DriverFilter);
    LoadClassList();
    LoadNumberLists();
    FillNumberList(*Lapbox, 30);
    HeatSelect = 0;
    SegmentedScores = kFalse;
    Segbox->setChecked(false);
    HandicapSelection = 0;
    SelectBestMode = kTrue;
    ShowTeams = kFalse;
    Drivers->setChecked(true);
    // setChecked does not run the Timerace handler, so the flag is set here to match the button
    // and the Mins caption.
    raceForTime_ = true;
    Timerace->setChecked(true);
    LoadResultsFileOptions();
    LoadLaneList();
}

void Time_Total::Sort_Click()
{
    SelectedSequenceNumber = BoxNumber(seqbox->currentText());
    SequenceBoxText = seqbox->currentText().trimmed();
    HeatNumber = BoxNumber(Heatbox->currentText());
    // The number has no unit of its own: 10 means ten minutes when forTime is true and ten laps
    // otherwise.
    RaceLengthFilter = BoxNumber(Lapbox->currentText());
    LastHeatsFilter = BoxNumber(Lastbox->currentText());
    LaneFilter = LaneCode();
    SequenceFound = 0;
    RowCount = 0;
    ReadDriver();
    const QString car = TypedCar(Carbox);
    CarFilter = car;
    ReadDates();
    ReadClass(true);
    // Both values are copied into the lambda, which then does not depend on the window. The car
    // goes in as text and as a set-or-not flag, so an empty box runs with the car filter off.
    const bool forTime = raceForTime_;
    RunAndShow([forTime, car] { return RunTotalTimeSort(forTime, !car.isEmpty(), car); }, SortDisplay::Total_st);
}
