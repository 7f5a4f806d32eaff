/*
 * Fills the shared LaneHandicaps, one whole number per lane, from a handicap file or by typing
 * into a grid. Building the window ends in Track_Handicap_Load, which takes lane names, race
 * length and control mode from the shared settings and lays a read-only name box over each name
 * cell. load_Click has the file converted for the present race and mode, while a click on a
 * handicap cell opens editbox1 over it, whose edits go into LaneHandicaps as they are typed.
 * Closing the window therefore has nothing left to commit.
 */
#include "setup/track_handicap.h"

#include "core/lists.h"
#include "core/menu_state.h"
#include "core/names_numbers.h"
#include "core/race_shared.h"
#include "core/setup_shared.h"
#include "core/shared.h"
#include "core/typed_number.h"
#include "platform/controls.h"
#include "platform/file_dialog.h"
#include "platform/grid.h"
#include "platform/name_room.h"
#include "platform/print_surface.h"
#include "platform/twips.h"
#include "platform/wave_player.h"
#include "platform/win_colour.h"
#include "platform/window_support.h"
#include "setup/lane_handicaps.h"
#include "setup/setup_controls.h"
#include "setup/typed_entry.h"

#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace {
constexpr int kHelpContext = 49;
constexpr int kGridLeft = 240;
constexpr int kGridTop = 600;
// The frames at the grid's right and the window's width, and the blank kept between
// the grid and the frames where the grid widens (twips).
constexpr int kFramesLeft = 3600;
constexpr int kWindowWidth = 7035;
constexpr int kGridGap = 120;
// The name boxes' top corrections, lanes 1 to 8 (twips).
constexpr int kTopCorrection[8] = {40, 20, -20, -40, -80, -100, -140, -160};
}  // namespace

// Creates the controls, wires them and calls Track_Handicap_Load last, because that step measures,
// fills and moves the widgets made here.
Track_Handicap::Track_Handicap(QWidget* parent) : QDialog(parent)
{
    PrepareSetupWindow(this, "Track_Handicap", "Lane Handicap Compensation", kWindowWidth, 4410, 12);
    Label2 = MakeNamedLabel(this, "Label2", "Race Length = ", 960, 0, 1500, 330);
    lenbox = MakeNamedLabel(this, "lenbox", {}, 2520, 0, 1100, 330);
    typebox = MakeNamedLabel(this, "typebox", {}, 3720, 0, 900, 330);
    trkgrid = new Grid(this);
    trkgrid->setObjectName("trkgrid");
    PlaceTwips(trkgrid, kGridLeft, kGridTop, 2415, 2500);
    trkgrid->SetRows(9);
    trkgrid->SetCols(2);
    trkgrid->SetFixedRows(1);
    trkgrid->SetFixedCols(0);
    // The name boxes are children of the dialog, not of the grid, and stay hidden until
    // PlaceLaneNameBoxes lays them on the name cells.
    for (int k = 0; k < 8; ++k) {
        QLineEdit* box = new QLineEdit(this);
        box->setObjectName(QStringLiteral("Trackbox%1").arg(k + 1));
        box->setReadOnly(true);
        box->setFrame(false);
        box->setAlignment(Qt::AlignCenter);
        box->setMaxLength(11);
        QPalette pal = box->palette();
        pal.setColor(QPalette::Base, QColor(192, 192, 192));
        box->setPalette(pal);
        box->hide();
        Trackbox[k] = box;
    }
    // As a child of the grid's viewport this box takes cell coordinates directly, with no offset
    // for the grid's position or frame.
    editbox1 = new QLineEdit(trkgrid->viewport());
    editbox1->setObjectName("editbox1");
    editbox1->setFrame(false);
    QPalette red = editbox1->palette();
    red.setColor(QPalette::Text, Qt::red);
    editbox1->setPalette(red);
    editbox1->hide();
    editbox1->setEnabled(false);
    Units = MakeNamedLabel(this, "Units", {}, 1800, 3240, 800, 330);

    QGroupBox* hframe = MakeFrame(this, "hframe", "File Select", kFramesLeft, 480, 3255, 1575);
    // The caption below the frame's line, the box below the caption.
    MakeNamedLabel(hframe, "Label1", "Handicap File", 240, 345, 2000, 285);
    handname = MakeTextBox(hframe, "handname", {}, 240, 615, 2895, 405);
    // As the default button it also answers Enter pressed in the path box.
    load = MakeCommandButton(hframe, "load", " &Load", "Load a stored File", 360, 1080, 1095, 375);
    load->setDefault(true);
    browse = MakeCommandButton(hframe, "browse", " &Browse", "Find a Stored File", 1920, 1080, 1095,
                               375);
    QGroupBox* contframe = MakeFrame(this, "contframe", "Control", kFramesLeft, 2760, 3255, 1215);
    setime = MakeOption(contframe, "setime", " Control By Time",
                        "Control the Handicap time is seconds", 480, 300, 2600, 330);
    setlaps = MakeOption(contframe, "setlaps", " Control By Laps",
                         "Control the Handicap time in Laps", 480, 720, 2600, 330);
    setlaps->setChecked(true);
    clearbox = MakeCommandButton(this, "clearbox", "&Clear", "Clear the Values", 120, 3960, 855,
                                 375);
    printbox = MakeCommandButton(this, "printbox", "&Print", "Print the Values", 1320, 3960, 855,
                                 375);
    Exitbox = MakeCommandButton(this, "Exitbox", "&Exit", "Accept the Values", 2400, 3960, 855,
                                375);

    connect(trkgrid, &Grid::Click, this, &Track_Handicap::trkgrid_Click);
    // textEdited fires for the user's edits but not for setText, so the code can fill editbox1
    // without running editbox1_Change.
    connect(editbox1, &QLineEdit::textEdited, this, &Track_Handicap::editbox1_Change);
    connect(browse, &QPushButton::clicked, this, &Track_Handicap::browse_Click);
    connect(load, &QPushButton::clicked, this, &Track_Handicap::load_Click);
    connect(clearbox, &QPushButton::clicked, this, &Track_Handicap::clearbox_Click);
    connect(setime, &QRadioButton::clicked, this, &Track_Handicap::setime_Click);
    connect(setlaps, &QRadioButton::clicked, this, &Track_Handicap::setlaps_Click);
    connect(printbox, &QPushButton::clicked, this, &Track_Handicap::printbox_Click);
    connect(Exitbox, &QPushButton::clicked, this, &Track_Handicap::Exitbox_Click);
    InstallHoverBold(this);
    InstallFunctionKeys(this, kHelpContext);
    Track_Handicap_Load();
}

// Brings the window in line with the shared settings. Row heights and column widths come first,
// since the window width and the places of the name boxes are worked out from them.
void Track_Handicap::Track_Handicap_Load()
{
    // A1, A2.
    trkgrid->SetRowHeight(0, 300);
    for (int r = 1; r <= 8; ++r)
        trkgrid->SetRowHeight(r, 250);
    const QFontMetrics metrics(font());
    // The name column holds the widest lane name in the name boxes' bold face: a box
    // lies a pixel inside its cell and keeps its field's two pixels either side.
    QFont boxFont = Trackbox[0]->font();
    boxFont.setBold(true);
    trkgrid->SetColWidth(0, std::max(PixelsToTwips(metrics.horizontalAdvance(" Lane Name  ") + 2),
                                     PixelsToTwips(WidestNamePixels(boxFont) + 2 * 2 + 3)));
    trkgrid->SetColWidth(1, PixelsToTwips(metrics.horizontalAdvance(" Lane Handicap  ") + 2));
    trkgrid->SetTextMatrix(0, 0, " Lane Name ");
    trkgrid->SetTextMatrix(0, 1, " Handicap");
    // A grid grown past the frames at its right moves them right, the window widening
    // by as much.
    const int shift = std::max(0, kGridLeft + FitGridToColumns(trkgrid, 2415) + kGridGap - kFramesLeft);
    // The frames are not kept as members and are looked up by the object names given in the
    // constructor, so a name changed there must be changed here too.
    for (QWidget* frame : {static_cast<QWidget*>(findChild<QGroupBox*>("hframe")),
                           static_cast<QWidget*>(findChild<QGroupBox*>("contframe"))})
        frame->move(TwipsToPixels(kFramesLeft + shift), frame->y());
    setFixedWidth(TwipsToPixels(kWindowWidth + shift));
    CentreSetupWindow(this);
    // A3: the class's lane handicap file.
    HandicapFilePath = LaneHandicapFilePath(CurrentClassName);
    handname->setText(HandicapFilePath);
    // A4.
    typebox->setText(RaceByTime ? "Mins" : "Laps");
    lenbox->setText(QString::number(RaceByTime ? RaceTimeMinutes : RaceLengthLaps));
    // A5.
    const bool enabled = SequencePending || PowerControlAvailable;
    if (!enabled)
        HandicapAsStartDelay = kFalse;
    setime->setEnabled(enabled);
    setlaps->setEnabled(enabled);
    (HandicapAsStartDelay ? setime : setlaps)->setChecked(true);
    Units->setText(HandicapAsStartDelay ? "Secs" : "Laps");
    // A6, A7.
    laneCount_ = SequencePending ? 8 : std::clamp<int>(LanesInUse, 0, 8);
    PlaceLaneNameBoxes();
    ShowLaneHandicaps();
}

// Shows one name box for each of the first laneCount_ lanes and hides the others. It reads the
// grid's present geometry, so it has to run after the rows and columns are sized.
void Track_Handicap::PlaceLaneNameBoxes()
{
    const int width = trkgrid->ColWidth(0) - 25;
    const int height = trkgrid->RowHeight(1) - 25;
    for (int k = 1; k <= 8; ++k) {
        QLineEdit* box = Trackbox[k - 1];
        if (k > laneCount_) {
            box->hide();
            continue;
        }
        // On the lane's own name cell, wherever the grid draws its rows.
        const QRect cell = trkgrid->CellRect(k, 0);
        const int inset = trkgrid->frameWidth();
        // Without a cell rectangle the place is computed from the header height: with 300 twips,
        // lane 1 lands at 600 + 300 + 40 = 940 and lane 8 at 600 + 2400 - 160 = 2840.
        if (cell.isEmpty())
            PlaceTwips(box, 250, kGridTop + k * trkgrid->RowHeight(0) + kTopCorrection[k - 1], width, height);
        else
            box->setGeometry(trkgrid->x() + inset + cell.left() + 1, trkgrid->y() + inset + cell.top() + 1,
                             std::max(cell.width() - 1, 1), std::max(cell.height() - 1, 1));
        box->setText(LaneNames[k - 1]);
        QPalette pal = box->palette();
        pal.setColor(QPalette::Text, WinColourToQColor(ColourFromName(LaneNames[k - 1], 0)));
        box->setPalette(pal);
        QFont f = box->font();
        f.setBold(LaneColoursNormalScreen != 0);
        box->setFont(f);
        box->show();
        // Box and grid are siblings, so the box must be on top to cover the cell's own text area.
        box->raise();
    }
}

// Writes only the first laneCount_ rows and leaves lower ones as they are, which is why load_Click
// blanks the column before calling it. A handicap of 0 appears as "0" here, but as an empty cell
// after typing.
void Track_Handicap::ShowLaneHandicaps()
{
    for (int k = 1; k <= laneCount_; ++k)
        trkgrid->SetTextMatrix(k, 1, QString::number(LaneHandicaps[k - 1]));
}

// Blanks all eight rows whatever laneCount_ is. It changes the grid's texts only; LaneHandicaps
// keeps its numbers.
void Track_Handicap::ClearHandicapColumn()
{
    for (int k = 1; k <= 8; ++k)
        trkgrid->SetTextMatrix(k, 1, QStringLiteral(" "));
}

// Opens the editor over a handicap cell; the header, the name column and rows outside 1 to 8 only
// beep. The text comes from LaneHandicaps, not from the cell, so a blanked cell still opens with
// its stored number.
void Track_Handicap::trkgrid_Click()
{
    const int row = trkgrid->Row();
    const int col = trkgrid->Col();
    if (row < 1 || row > 8 || col != 1) {
        SystemBeep();
        return;
    }
    // editbox1_Change writes to this row, so it must be set before typing can begin; it stays -1
    // until the first accepted click.
    editRow_ = row;
    const QRect cell = trkgrid->CellRect(row, col);
    editbox1->setGeometry(cell.left() + 2, cell.top() + 2, TwipsToPixels(800),
                          std::max(cell.height() - 2, 10));
    editbox1->setEnabled(true);
    editbox1->setText(QString::number(LaneHandicaps[row - 1]));
    editbox1->show();
    editbox1->selectAll();
    editbox1->setFocus();
}

// Runs on each edit and stores an accepted number at once in both LaneHandicaps and the grid. An
// emptied box counts as 0.
void Track_Handicap::editbox1_Change(const QString& typed)
{
    if (editRow_ < 1)
        return;
    if (typed.isEmpty()) {
        LaneHandicaps[editRow_ - 1] = 0;
        trkgrid->SetTextMatrix(editRow_, 1, QStringLiteral(" "));
        return;
    }
    // A text that is no handicap leaves the lane's handicap as it was.
    const TypedReading reading = ReadTypedCell(
        typed.left(6), {QStringLiteral("Handicap"), kInt32Min, kInt32Max, TypedForm::Whole, 0.0});
    // A refusal with a text is reported and the box goes back to the stored number, shown empty
    // for 0. A reading with neither value nor refusal leaves the box alone, so typing can go on.
    if (!reading.value) {
        if (!reading.refusal.isEmpty()) {
            ReportTypedRefusal(reading.refusal, this);
            const int32_t kept = LaneHandicaps[editRow_ - 1];
            editbox1->setText(kept == 0 ? QString() : QString::number(kept));
        }
        return;
    }
    // The bounds asked for above are those of int32_t, so an accepted value fits the cast.
    const auto value = static_cast<int32_t>(*reading.value);
    LaneHandicaps[editRow_ - 1] = value;
    trkgrid->SetTextMatrix(editRow_, 1, value == 0 ? QString() : QString::number(value));
}

// Only puts the chosen path into the path box; nothing is read until load_Click. A cancelled
// dialog beeps and keeps the old path.
void Track_Handicap::browse_Click()
{
    FileDialogRequest request;
    request.title = "Select Handicap File";
    request.filter = "Txt (*.txt)";
    request.defaultSuffix = "txt";
    request.mustExist = true;
    request.fileName = HandicapFilePath;
    const QString chosen = AskFile(request, this);
    if (chosen.isEmpty()) {
        SystemBeep();
        return;
    }
    handname->setText(chosen);
}

// Converts the file's handicaps with the race length and control mode in force at this moment. A
// file not found leaves the grid as it was, an invalid one leaves the column blank, and in both
// cases LaneHandicaps is unchanged. HandicapFilePath takes the new path before reading and keeps
// it on failure.
void Track_Handicap::load_Click()
{
    editbox1->hide();
    HandicapFilePath = handname->text();
    LaneHandicapRace race;
    race.byTime = RaceByTime != 0;
    race.laps = RaceLengthLaps;
    race.minutes = RaceTimeMinutes;
    race.asStartDelay = HandicapAsStartDelay != 0;
    const LaneHandicapLoad loaded = ReadLaneHandicapFile(HandicapFilePath, LaneNames, race);
    if (loaded.status == LaneHandicapLoad::NotFound) {
        ReportSetupError("Handicap File not found", this);
        return;
    }
    ClearHandicapColumn();
    if (loaded.status == LaneHandicapLoad::Invalid) {
        ReportSetupError("File Invalid", this);
        return;
    }
    for (int k = 0; k < 8; ++k)
        LaneHandicaps[k] = loaded.values[k];
    // From here the file's lane count, not LanesInUse, decides how many rows ShowLaneHandicaps
    // fills.
    laneCount_ = loaded.lanes;
    ShowLaneHandicaps();
}

void Track_Handicap::clearbox_Click()
{
    editbox1->hide();
    ClearHandicapColumn();
}

// Sets the mode and the caption only. Numbers already in LaneHandicaps are not converted;
// load_Click uses the new mode the next time it reads a file.
void Track_Handicap::setime_Click()
{
    HandicapAsStartDelay = kTrue;
    Units->setText("Secs");
}

void Track_Handicap::setlaps_Click()
{
    HandicapAsStartDelay = kFalse;
    Units->setText("Laps");
}

void Track_Handicap::printbox_Click()
{
    if (!PrintLaneHandicaps())
        ReportPrinterNotAvailable(this);
}

void Track_Handicap::Exitbox_Click()
{
    accept();
}
