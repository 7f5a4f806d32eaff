/*
 * Builds the dialog that sorts by race positions and starts its run. The constructor takes the
 * fields and frames laid out by the base window, adds one frame of eight place boxes and one of
 * three tie orders, then loads the lists and resets the shared selections to match what is
 * checked. Options and check boxes store their choice at the click, whereas the typed fields reach
 * the shared filters in Sort_Click, just before the run.
 */
#include "core/race_shared.h"
#include "core/result_rows.h"
#include "core/shared.h"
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

pos_sort::pos_sort(QWidget* parent)
    : SortFilterWindow("pos_sort", "Race Position Sort", 9780, 8325, 3, parent)
{
    Carbox->setToolTip("Limit Sort to One Team");
    HeatLabel->setText("Heat No.");
    LastLabel->setText("Last Hts");
    Viewbox->setToolTip("Limit view quantity");
    sel_all->setText(" All Heats");
    Finals->setText(" Finals Only");
    Finals->setToolTip("Only use final results");
    Heatsonly->setText(" No Finals");
    Heatsonly->setToolTip("Exclude final results");
    SetResultsFileCaptions(" ");
    Current_tk->setToolTip("Limit sort to current track length");
    All_trks->setToolTip("Allow all track lengths");
    Option2->setText("  No  Handicaps");
    Option6->setToolTip("Only Track Handicap Races");

    Primary = AddRightFrame("&Primary Sort", 2500);
    Primary->setToolTip("First sort by race positions");
    const char* ordinals[] = {"First", "Second", "Third", "Fourth", "Fifth", "Sixth", "Seventh", "Eighth"};
    for (int i = 0; i < 8; ++i) {
        const QByteArray name = "Place" + QByteArray::number(i + 1);
        // Every box flips its own PlacesSelected element, so several places can be on at once.
        Places[i] = AddCheck(Primary, name.constData(), QStringLiteral(" %1 Position").arg(ordinals[i]),
                             QStringLiteral("Show %1 Positions").arg(ordinals[i]), i, &PlacesSelected[i]);
    }
    Secondary = AddRightFrame("Se&condary Sort", 1200);
    Secondary->setToolTip("Second sort by time/lap qty");
    Avebox = AddOption(Secondary, "Avebox", " By Average Time", "After determing position sort by average time", 0);
    Bestbox = AddOption(Secondary, "Bestbox", " By BestTime", "After determing position sort by best time", 1);
    Lapqty = AddOption(Secondary, "Lapqty", " By Lap Qty", "After determing position sort by max laps", 2);
    QRadioButton* orders[] = {Avebox, Bestbox, Lapqty};
    for (int i = 0; i < 3; ++i)
        connect(orders[i], &QRadioButton::clicked, this, [i] { PositionSortOrder = int16_t(i); });
    FinishWindow();
    // The last-heats box lets go of its highlighted text at every change, not only when
    // it loses the focus.
    connect(Lastbox, &QComboBox::editTextChanged, this, [this] {
        // Dropping the highlight keeps the text, which the base window would delete if it were
        // still highlighted when the focus moved on.
        if (Lastbox->lineEdit()->hasSelectedText())
            Lastbox->lineEdit()->deselect();
    });

    CentreOnScreen(this);
    LoadDateLists();
    LoadNamesInTurn(Drivebox, -1, DriverFilter, Carbox, 0, CarFilter);
    LoadClassList();
    LoadNumberLists();
    ViewCount = FullScreenLayout == 0 ? 15 : ScreenAtLeast1024 == kTrue ? 25 : 18;
    Viewbox->setEditText(QString::number(ViewCount));
    HeatSelect = 0;
    AllTrackLengths = kFalse;
    HandicapSelection = 0;
    // Checking a button from code does not emit clicked, so the shared selections are written here
    // beside the buttons that show them; otherwise an earlier choice would still steer the run.
    PlacesSelected.fill(kFalse);
    Place1Selected = kTrue;
    for (int i = 0; i < 8; ++i)
        Places[i]->setChecked(i == 0);
    PositionSortOrder = 0;
    Avebox->setChecked(true);
    LoadResultsFileOptions();
    LoadLaneList();
}

void pos_sort::Sort_Click()
{
    // One more than the number in the box is stored, so 15 gives 16; the cap keeps 32767 from
    // becoming 32768, which int16_t cannot hold.
    ViewCount = static_cast<int16_t>(std::min(BoxNumber(Viewbox->currentText()) + 1, 32767));
    SelectedSequenceNumber = BoxNumber(seqbox->currentText());
    HeatNumber = BoxNumber(Heatbox->currentText());
    LastHeatsFilter = BoxNumber(Lastbox->currentText());
    SequenceFound = 0;
    LaneFilter = LaneCode();
    ReadCar();
    ReadDriver();
    ReadDates();
    ReadClass(true);
    // The run is handed no arguments, so the filters have to be stored before it starts.
    RunAndShow(RunPositionSort, SortDisplay::R_sort);
}
