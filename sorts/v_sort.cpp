/*
 * Builds the filter window of the records viewer and opens either the single result view or the
 * summary from it. No run function is involved: both buttons go through OpenFileAndShow, which
 * reads the filter, opens the results file, shows the chosen display and closes the file again.
 * The session options reach the shared variables through their own handlers, so only the dates and
 * the class are read at that point.
 */
#include "core/lists.h"
#include "core/open_results_file.h"
#include "core/result_rows.h"
#include "core/shared.h"
#include "platform/controls.h"
#include "platform/one_row_list.h"
#include "sorts/sort_windows.h"
#include "track/window_place.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

v_sort::v_sort(QWidget* parent) : SortFilterWindow("v_sort", "Offline  Viewer", 8640, 6510, 8, parent)
{
    Frame1->setTitle("Enter Sort Fields");
    Race_Class->setToolTip("Limit the sort to one race class");
    sel_all->setObjectName("sell_all");
    sel_all->setText("All Heats");
    sel_all->setToolTip("Include Everything");
    Finals->setText("Finals Only");
    Finals->setToolTip("Only view Final results");
    Heatsonly->setText("No Finals");
    Heatsonly->setToolTip("Exclude Final results");
    SetResultsFileCaptions("");
    Current_tk->setText("Current Track Length");
    Current_tk->setToolTip("Limit sort to current track length");
    All_trks->setText("All Track Lengths");
    All_trks->setToolTip("View all track length results");
    Sort->setText("&Main View");
    Sort->setToolTip("View the first result from the sort");
    Sort->setDefault(false);
    Exitbox->setToolTip("Quit view sort");

    TypeFrame = AddRightFrame("Race T&ype", 1200);
    racebox = AddCheck(TypeFrame, "racebox", "Race", QString(), 0, &IncludeRaces);
    Timedbox = AddCheck(TypeFrame, "Timedbox", "Timed Practice", QString(), 1, &IncludeTimedPractice);
    freebox = AddCheck(TypeFrame, "freebox", "Free Practice", QString(), 2, &IncludeFreePractice);
    SummaryFrame = AddRightFrame("Summary &View", 1500);
    Allraces = AddOption(SummaryFrame, "Allraces", "All Sessions", "View sequenced and  individual sessions", 0);
    seqonly = AddOption(SummaryFrame, "seqonly", "Sequence's Only", "Only view Sequenced sessions", 1);
    Sumbox = MakeCommandButton(SummaryFrame, "Sumbox", "&Summary View", "View a summary of all sessions", 120,
                               OptionTop(2) + 40, 2400, 400);
    // Sort gave up the default above so that this button can hold it: Enter opens the summary
    // rather than the main view.
    Sumbox->setDefault(true);
    connect(Sumbox, &QPushButton::clicked, this, &v_sort::Sumbox_Click);
    connect(Allraces, &QRadioButton::clicked, this, [this] { SequencesOnly = 0; Heat_Cap->show(); });
    // Heat_Cap is hidden for sequences only, so HeatSelect goes back to its opening value of 0
    // first; otherwise a heat choice no longer on view would go on limiting the results.
    connect(seqonly, &QRadioButton::clicked, this, [this] {
        SequencesOnly = -1;
        HeatSelect = 0;
        Heat_Cap->hide();
    });
    // Leaving the race box selects the whole class text.
    connect(qApp, &QApplication::focusChanged, racebox, [this](QWidget* old, QWidget*) {
        if (old == racebox)
            Race_Class->lineEdit()->selectAll();
    });
    FinishWindow();

    CentreOnScreen(this);
    HeatSelect = 0;
    AllTrackLengths = kFalse;
    LoadDateLists();
    LoadClassList();
    Race_Class->setEditText(CurrentClassName.trimmed());
    IncludeRaces = kTrue;
    SequencesOnly = 0;
    ClassFilterSet = kFalse;
    IncludeTimedPractice = kFalse;
    IncludeFreePractice = kFalse;
    racebox->setChecked(true);
    Timedbox->setChecked(false);
    freebox->setChecked(false);
    // Checking the button from code does not emit clicked, so SequencesOnly is set above and
    // Heat_Cap shown below by hand, matching what a click on Allraces does.
    Allraces->setChecked(true);
    Heat_Cap->show();
    LoadResultsFileOptions();
}

void v_sort::RefreshViewerFilter()
{
    ReadDates();
    ReadClass(false);
}

// Returns false, after showing the message, when the results file does not open; nothing is
// displayed or closed then. On success the file stays open until OpenSortDisplay returns, so a
// display has to finish its reading within that call.
bool v_sort::OpenFileAndShow(SortDisplay display)
{
    RefreshViewerFilter();
    if (!OpenResultsFile(ActiveResultsPath)) {
        ReportSortOutcome(FileNotFound(), this);
        return false;
    }
    // Only the main view is set to the first record; the summary leaves RecordPosition as it was.
    if (display == SortDisplay::disp_view)
        RecordPosition = 1;
    OpenSortDisplay(display, this);
    CloseResultsFile();
    return true;
}

void v_sort::Sort_Click()
{
    // The result can be ignored, as a failed open has already been reported to the user.
    OpenFileAndShow(SortDisplay::disp_view);
}

void v_sort::Sumbox_Click()
{
    OpenFileAndShow(SortDisplay::Summary);
}
