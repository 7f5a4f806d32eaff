/*
 * Shows the shared handicap list (HandicapNames, HandicapValues) in a grid of name and value
 * columns and writes edits straight back to it. The constructor builds the controls, connects
 * them, then runs Handcap_Load, which sizes the grid and fills it. From then on the grid is a
 * view: handlers that change the list as a whole hide the cell editor and redraw. A click picks a
 * slot, editSlot_ and editName_ remember it, and the following keystrokes go to that slot.
 * Reordering steps such as CompactHandicapList must be followed by a redraw, or cells and slots no
 * longer match.
 */
#include "setup/handcap.h"

#include "core/lists.h"
#include "core/menu_state.h"
#include "core/names_numbers.h"
#include "core/rounding.h"
#include "core/typed_number.h"
#include "platform/controls.h"
#include "platform/file_dialog.h"
#include "platform/grid.h"
#include "platform/name_room.h"
#include "platform/print_surface.h"
#include "platform/twips.h"
#include "platform/wave_player.h"
#include "platform/window_support.h"
#include "setup/handicap_files.h"
#include "setup/lane_handicaps.h"
#include "setup/setup_openers.h"
#include "setup/setup_controls.h"
#include "setup/typed_entry.h"

#include <QApplication>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <algorithm>

namespace {
constexpr int kHelpContext = 33;
// Rows in a block, heading excluded. Slots run down a block and then on to the next pair of
// columns, so this number ties SlotOfCell, ShowHandicapList and editbox_Change together.
constexpr int kBlockRows = 22;
// The blank left of the names grid (twips).
constexpr int kGridMargin = 240;

// Gives an empty string when no file was chosen, which both browse handlers test for. The request
// asks for an existing file, so the name of a new file for Store is typed into the box instead.
QString AskTextFile(QWidget* parent, const QString& title, const QString& filter,
                    const QString& suffix, const QString& start)
{
    FileDialogRequest request;
    request.title = title;
    request.filter = filter;
    request.defaultSuffix = suffix;
    request.mustExist = true;
    request.fileName = start;
    return AskFile(request, parent);
}
}  // namespace

Handcap::Handcap(QWidget* parent) : QDialog(parent)
{
    PrepareSetupWindow(this, "Handcap", "Driver's Handicap Editor", 11880, 6765, 9.75);
    BuildControls();

    connect(drvgrid, &Grid::Click, this, &Handcap::drvgrid_Click);
    // textEdited reports typing by the user and not setText, so filling the editor in
    // drvgrid_Click or putting a number back in editbox_Change does not run the handler again.
    connect(editbox, &QLineEdit::textEdited, this, &Handcap::editbox_Change);
    // clicked is not emitted by setChecked, so the preselection in Handcap_Load leaves
    // HandicapAsStartDelay as it is.
    connect(setime, &QRadioButton::clicked, this, &Handcap::setime_Click);
    connect(setlaps, &QRadioButton::clicked, this, &Handcap::setlaps_Click);
    connect(GetBox, &QPushButton::clicked, this, &Handcap::GetBox_Click);
    connect(continuebox, &QPushButton::clicked, this, &Handcap::continuebox_Click);
    connect(autobox, &QPushButton::clicked, this, &Handcap::autobox_Click);
    connect(printbox, &QPushButton::clicked, this, &Handcap::printbox_Click);
    connect(Newcom, &QPushButton::clicked, this, &Handcap::Newcom_Click);
    connect(Exitbox, &QPushButton::clicked, this, &Handcap::Exitbox_Click);
    connect(browse, &QPushButton::clicked, this, &Handcap::browse_Click);
    connect(load, &QPushButton::clicked, this, &Handcap::load_Click);
    connect(Ret_Val, &QPushButton::clicked, this, &Handcap::Ret_Val_Click);
    connect(Store, &QPushButton::clicked, this, &Handcap::Store_Click);
    connect(namebrowse, &QPushButton::clicked, this, &Handcap::namebrowse_Click);
    connect(nameload, &QPushButton::clicked, this, &Handcap::nameload_Click);
    InstallHoverBold(this);
    InstallFunctionKeys(this, kHelpContext);
    // Must come last: it fills, measures and moves the controls that BuildControls created.
    Handcap_Load();
}

void Handcap::BuildControls()
{
    drvgrid = new Grid(this);
    drvgrid->setObjectName("drvgrid");
    PlaceTwips(drvgrid, 240, 240, 6525, 6240);
    drvgrid->SetRows(kBlockRows + 1);
    drvgrid->SetCols(10);
    drvgrid->SetFixedRows(1);
    drvgrid->SetFixedCols(0);
    // A child of the viewport, so its geometry counts from the cell area and not from the window;
    // as a grandchild of the window it is also left out of the moving loop in Handcap_Load.
    editbox = new QLineEdit(drvgrid->viewport());
    editbox->setObjectName("editbox");
    editbox->setFrame(false);
    QPalette pal = editbox->palette();
    pal.setColor(QPalette::Text, Qt::red);
    editbox->setPalette(pal);
    editbox->hide();

    QGroupBox* files = MakeFrame(this, "Frame1", "File Select", 7920, 0, 3855, 1455);
    // The caption below the frame's line, the box below the caption.
    MakeNamedLabel(files, "Label1", "Handicap File", 1080, 300, 2000, 240);
    handname = MakeTextBox(files, "handname", {}, 240, 540, 3375, 330);
    Store = MakeCommandButton(files, "Store", " &Store", "Store Handicap Parameters", 120, 960, 855,
                              375);
    load = MakeCommandButton(files, "load", " &Load", "Load Handicap Parameters from File", 1080,
                             960, 795, 375);
    Ret_Val = MakeCommandButton(files, "Ret_Val", " &Retrieve",
                                "Load Handicap Parameters from File", 1920, 960, 915, 375);
    Ret_Val->setDefault(true);
    browse = MakeCommandButton(files, "browse", " &Browse", "Find Handicap File", 2880, 960, 855,
                               375);

    QGroupBox* control = MakeFrame(this, "Frame2", "Control", 7920, 1560, 3855, 1215);
    setime = MakeOption(control, "setime", " Control By Time", "Control Handicaps by Time", 1080,
                        300, 2400, 330);
    setlaps = MakeOption(control, "setlaps", " Control By Laps", "Control Handicaps in Laps", 1080,
                         660, 2400, 330);

    QGroupBox* automatic = MakeFrame(this, "Frame3", "Automatic Functions", 7920, 3000, 3855, 2895);
    MakeNamedLabel(automatic, "Label2", "Driver's Names Import File", 720, 360, 2800, 240);
    Importname = MakeTextBox(automatic, "Importname", {}, 240, 600, 3375, 330);
    nameload = MakeCommandButton(automatic, "nameload", " Loa&d",
                                 "Load Driver's Names from Names File", 240, 1080, 1095, 375);
    namebrowse = MakeCommandButton(automatic, "namebrowse", "Bro&wse", "Find File", 2520, 1080,
                                   1095, 375);
    MakeNamedLabel(automatic, "Label3", "Get Driver Names from Results File", 240, 1680, 2250, 500)
        ->setWordWrap(true);
    GetBox = MakeCommandButton(automatic, "GetBox", "E&xtract",
                               "Extract Names from Master Result File", 2520, 1680, 1095, 375);
    MakeNamedLabel(automatic, "Label4", "Calculate Handicap Values from Results", 240, 2280, 2250,
                   500)
        ->setWordWrap(true);
    autobox = MakeCommandButton(automatic, "autobox", "A&uto-set",
                                "Calculate Handicaps from Master Results File", 2520, 2280, 1095,
                                375);

    classframe = MakeFrame(this, "classframe", "Specify Class", 2880, 2400, 2415, 1935);
    // The frame lies over the grid, and without a filled background the cells would show through
    // it.
    classframe->setAutoFillBackground(true);
    MakeNamedLabel(classframe, "Label5", "Enter Class if Required", 360, 360, 1900, 285);
    Classbox = MakeListBox(classframe, "Classbox", "Specify a Race Class", 360, 720, 1695, 405);
    SetWidgetFontPoints(Classbox, 12);
    continuebox = MakeCommandButton(classframe, "continuebox", " Continue", {}, 600, 1320, 1215,
                                    375);

    noTimeNote = MakeNamedLabel(this, "noTimeNote", {}, kGridMargin, 6480, 7530, 240);
    noTimeNote->setWordWrap(true);
    noTimeNote->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    noTimeNote->hide();

    printbox = MakeCommandButton(this, "printbox", "&Print", "Print Values", 8040, 6240, 1095, 375);
    Newcom = MakeCommandButton(this, "Newcom", "&Clear", "Clear Names", 9600, 6240, 855, 375);
    Exitbox = MakeCommandButton(this, "Exitbox", "&Accept", {}, 10920, 6240, 855, 375);
}

// Name and value column of a block give the same slot, since col / 2 drops the odd one. Row 3,
// column 5 gives 22 * 2 + 3 - 1 = 46, and so does column 4. The caller must test for -1 before
// using the result as an index.
int Handcap::SlotOfCell(int row, int col)
{
    if (row < 1 || row > kBlockRows || col < 0 || col > 9)
        return -1;
    return kBlockRows * (col / 2) + row - 1;
}

// Works in a fixed order: the grid is given its final size before the names and the note are
// shown, because the note takes its place and width from the grid.
void Handcap::Handcap_Load()
{
    // 1, 2.
    CentreSetupWindow(this);
    classframe->hide();
    // Both paths go back to their defaults at each opening, so a path chosen in an earlier window
    // is not kept.
    HandicapFilePath = AppFolder + QStringLiteral("hcap1.txt");
    handname->setText(HandicapFilePath);
    NamesImportPath = AppFolder + QStringLiteral("names.csv");
    Importname->setText(NamesImportPath);
    // 3. The grid: headings and widths.
    ClearGrid();
    HandicapCount = 0;
    FillClassList(*Classbox);
    const QFontMetrics metrics(font());
    // Each name column holds the widest name: the window grows to the right by what
    // the five name columns gain, as far as the screen has room, the controls beside
    // the grid moving with it. Where the screen has no more room the name columns
    // share what there is, and a name they cut shows whole under the pointer.
    const int designName = PixelsToTwips(metrics.horizontalAdvance(" Driver 12  ") + 2);
    // Held at 0 or more, so a list of short names does not make the columns narrower than the
    // design.
    const int gainPixels = std::max(0, TwipsToPixels(WidestNameColumnTwips(drvgrid->font()) - designName));
    const int roomPixels = std::max(0, ScreenRoomWidth(this) - TwipsToPixels(11880));
    // Where the screen is too narrow for that, the grid also takes half of its left
    // margin.
    const int spare = 5 * gainPixels > roomPixels ? TwipsToPixels(kGridMargin / 2) : 0;
    // The division drops the remainder, so the five columns together stay within the room. With a
    // gain of 20 pixels wanted, room for 60 and 8 spare from the margin, each name column gets
    // min(20, 68 / 5) = 13.
    const int columnGain = std::min(gainPixels, (roomPixels + spare) / 5);
    for (int c = 0; c < 10; c += 2) {
        drvgrid->SetColWidth(c, designName + PixelsToTwips(columnGain));
        drvgrid->SetColWidth(c + 1, PixelsToTwips(metrics.horizontalAdvance(" H/Cap") + 2));
        drvgrid->SetTextMatrix(0, c, "   Driver");
        drvgrid->SetTextMatrix(0, c + 1, "H/Cap");
    }
    PlaceTwips(drvgrid, kGridMargin, 240, 7530, 6240);
    // The right edge is read with the grid at its design place, before the shift into the margin,
    // as the reference for what lies beside the grid and for how far it has grown.
    const int gridRight = drvgrid->geometry().right();
    PlaceTwips(drvgrid, kGridMargin - PixelsToTwips(spare), 240, 7530, 6240);
    // New right edge less the old one. The - 1 matches QRect::right(), which is the last pixel
    // inside the rectangle. Part of the widening may be taken up by the margin, so the window
    // grows by this difference and not by the sum of the column gains.
    const int grown = std::min(drvgrid->x() + TwipsToPixels(FitGridToColumns(drvgrid, 7530)) - 1 - gridRight, roomPixels);
    if (grown > 0) {
        for (QWidget* w : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (w != drvgrid && w->x() > gridRight)
                w->move(w->x() + grown, w->y());
        // The class frame starts left of the grid's right edge, so the loop passes it by; half the
        // growth keeps it in the middle of the wider window.
        classframe->move(classframe->x() + grown / 2, classframe->y());
        setFixedWidth(TwipsToPixels(11880) + grown);
        // The first centring was done for the design width, so it is repeated for the new one.
        CentreSetupWindow(this);
    }
    // 4. Laps or time.
    if (SequencePending) {
        // A pending sequence is tested first and leaves the choice open, whatever
        // PowerControlAvailable says.
        setime->setEnabled(true);
        setlaps->setEnabled(true);
    } else if (!PowerControlAvailable) {
        setime->setEnabled(false);
        setlaps->setEnabled(false);
        // With both buttons disabled the user could not change the setting, so a start delay left
        // over from before is forced back to laps here, ahead of the preselection below.
        HandicapAsStartDelay = kFalse;
    } else {
        setime->setEnabled(true);
        setlaps->setEnabled(true);
    }
    (HandicapAsStartDelay ? setime : setlaps)->setChecked(true);
    // 5. The names the opener placed.
    HandicapCount = static_cast<int16_t>(std::clamp<int>(HandicapListCount, 0, 99));
    if (HandicapCount > 0)
        ShowHandicapList(HandicapCount);
    // Needed for an empty list too, where ShowHandicapList was not called; it also settles the
    // window height.
    ShowNoTimeNote();
    // The opener's count is used up, so it does not fill the grid a second time.
    HandicapListCount = 0;
}

// Reverses SlotOfCell: slot 46 goes to row 46 % 22 + 1 = 3 and column 2 * (46 / 22) = 4, its value
// to column 5. Cells from slot n on keep their text, so a caller showing a shorter list clears the
// grid first. A blank name gets an empty value cell instead of a number.
void Handcap::ShowHandicapList(int n)
{
    n = std::clamp(n, 0, kHandicapEditorSlots);
    for (int slot = 0; slot < n; ++slot) {
        const int row = slot % kBlockRows + 1;
        const int col = 2 * (slot / kBlockRows);
        drvgrid->SetTextMatrix(row, col, HandicapNames[slot]);
        drvgrid->SetTextMatrix(
            row, col + 1,
            BlankName(HandicapNames[slot]) ? QString() : QString::number(HandicapValues[slot]));
    }
    ShowNoTimeNote();
}

// Computes the window height afresh from the design height, so the window also shrinks back once
// the note is empty. Call it after the grid has its final geometry.
void Handcap::ShowNoTimeNote()
{
    const QString note = HandicapsWithoutTimeNote();
    noTimeNote->setText(note);
    noTimeNote->setVisible(!note.isEmpty());
    int bottom = TwipsToPixels(6765);
    if (!note.isEmpty()) {
        const int top = drvgrid->geometry().bottom() + 1;
        const int width = drvgrid->width();
        // At least one line of text high, whatever heightForWidth returns.
        const int height = std::max(noTimeNote->heightForWidth(width), QFontMetrics(noTimeNote->font()).height());
        noTimeNote->setGeometry(drvgrid->x(), top, width, height);
        bottom = std::max(bottom, top + height + TwipsToPixels(60));
    }
    if (height() != bottom)
        setFixedHeight(bottom);
}

// Empties the display and leaves the list alone. Resetting editSlot_ makes editbox_Change ignore
// text until a cell is clicked again; the heading row 0 is kept.
void Handcap::ClearGrid()
{
    editbox->hide();
    editSlot_ = -1;
    for (int row = 1; row <= kBlockRows; ++row) {
        for (int col = 0; col < 10; ++col)
            drvgrid->SetTextMatrix(row, col, QString());
    }
}

void Handcap::RedrawAll()
{
    ClearGrid();
    ShowHandicapList(kHandicapEditorSlots);
}

// Places the editor over the clicked cell and loads it from the list, not from the cell text, so a
// blank name's value shows as a number here although its cell is empty.
void Handcap::drvgrid_Click()
{
    const int row = drvgrid->Row();
    const int col = drvgrid->Col();
    const int slot = SlotOfCell(row, col);
    if (slot < 0) {
        SystemBeep();
        return;
    }
    editSlot_ = slot;
    // Even columns hold names, odd ones handicaps.
    editName_ = col % 2 == 0;
    const QRect cell = drvgrid->CellRect(row, col);
    editbox->setGeometry(cell.left() + 2, cell.top() + 2, TwipsToPixels(editName_ ? 840 : 550),
                         std::max(cell.height() - 2, 10));
    editbox->setText(editName_ ? HandicapNames[slot] : QString::number(HandicapValues[slot]));
    editbox->setEnabled(true);
    editbox->show();
    editbox->selectAll();
    editbox->setFocus();
}

// Runs at each keystroke and stores at once; there is no separate step that confirms a cell.
void Handcap::editbox_Change(const QString& text)
{
    if (editSlot_ < 0)
        return;
    const int row = editSlot_ % kBlockRows + 1;
    const int col = 2 * (editSlot_ / kBlockRows);
    if (editName_) {
        // An emptied name is stored as one space, not as an empty string.
        HandicapNames[editSlot_] = text.isEmpty() ? QStringLiteral(" ") : text;
        drvgrid->SetTextMatrix(row, col, HandicapNames[editSlot_]);
        ShowNoTimeNote();
        return;
    }
    // A text that is no handicap leaves the handicap as it was.
    const TypedReading reading =
        ReadTypedCell(text, {QStringLiteral("H/Cap"), kInt32Min, kInt32Max, TypedForm::Whole, 0.0});
    // Two cases end here: with a refusal text the user is told and the stored number is put back
    // in the box; without one the box keeps what was typed and the stored handicap waits for
    // further typing.
    if (!reading.value) {
        if (!reading.refusal.isEmpty()) {
            ReportTypedRefusal(reading.refusal, this);
            editbox->setText(QString::number(HandicapValues[editSlot_]));
        }
        return;
    }
    // The limits given to the reading are those of int32_t, the type stored here.
    HandicapValues[editSlot_] = static_cast<int32_t>(*reading.value);
    drvgrid->SetTextMatrix(row, col + 1, QString::number(HandicapValues[editSlot_]));
    ShowNoTimeNote();
}

void Handcap::setime_Click()
{
    HandicapAsStartDelay = kTrue;
}

void Handcap::setlaps_Click()
{
    HandicapAsStartDelay = kFalse;
}

// Opens the class frame and returns; the names are read later, in continuebox_Click.
void Handcap::GetBox_Click()
{
    editbox->hide();
    classframe->show();
    classframe->raise();
    SetListText(Classbox, CurrentClassName.trimmed());
}

// The class text may be picked or left as GetBox_Click preset it, and is handed on as it stands.
void Handcap::continuebox_Click()
{
    classframe->hide();
    NamesRead outcome;
    {
        // The inner block ends the wait cursor before ReportNamesRead can show a message.
        WaitCursor wait;
        outcome = ExtractHandicapNames(ActiveResultsPath, ListText(Classbox));
    }
    ReportNamesRead(outcome, "Results File not found", "No Driver's Found", this);
    RedrawAll();
}

// Compacting can move entries to other slots, so the grid is redrawn before the next window opens.
// ClearGrid, called by that redraw, also drops editSlot_, which could now point at another driver.
void Handcap::autobox_Click()
{
    editbox->hide();
    CompactHandicapList();
    RedrawAll();
    OpenAutoSort(this);
    // When the check failed the grid stays as drawn before the automatic setting.
    if (HandicapCheckFailed == 0)
        ShowHandicapList(HandicapCount);
}

void Handcap::printbox_Click()
{
    if (!PrintHandicapList())
        ReportPrinterNotAvailable(this);
}

// Empties grid, count and list at once, without asking; the note is refreshed last, when the list
// is already empty.
void Handcap::Newcom_Click()
{
    ClearGrid();
    HandicapCount = 0;
    ClearHandicapList();
    ShowNoTimeNote();
}

// Edits are already in the list, so accepting just tidies it: gaps are closed first, then the name
// rule is applied, and the grid is redrawn to match before the window closes.
void Handcap::Exitbox_Click()
{
    CompactHandicapList();
    ApplyNameRuleToHandicapList();
    RedrawAll();
    accept();
}

void Handcap::browse_Click()
{
    const QString chosen = AskTextFile(this, "Select Handicap File", "Txt (*.txt)", "txt",
                                       HandicapFilePath);
    if (chosen.isEmpty()) {
        SystemBeep();
        return;
    }
    // Changes the box alone. HandicapFilePath follows when Load, Retrieve or Store reads the box,
    // so a path typed by hand works the same way.
    handname->setText(chosen);
}

void Handcap::load_Click()
{
    editbox->hide();
    HandicapFilePath = handname->text();
    if (LoadHandicapFile(HandicapFilePath, this)) {
        // The loaded list may be shorter than the one on show, and its old tail would otherwise
        // remain. When loading fails the grid is left untouched.
        ClearGrid();
        ShowHandicapList(HandicapCount);
    }
}

void Handcap::Ret_Val_Click()
{
    editbox->hide();
    HandicapFilePath = handname->text();
    if (RetrieveHandicapFile(HandicapFilePath, this))
        ShowHandicapList(HandicapCount);
}

// Tidies the list as Exitbox_Click does before writing, so the file and the redrawn grid hold the
// same entries in the same order.
void Handcap::Store_Click()
{
    CompactHandicapList();
    ApplyNameRuleToHandicapList();
    RedrawAll();
    HandicapFilePath = handname->text();
    WriteHandicapFile(HandicapFilePath, this);
}

void Handcap::namebrowse_Click()
{
    const QString chosen = AskTextFile(
        this, "Select Import File", "CSV (*.csv);;TXT (*.txt);;All (*.*)", "csv", NamesImportPath);
    if (chosen.isEmpty()) {
        SystemBeep();
        return;
    }
    Importname->setText(chosen);
}

// Follows the same path as continuebox_Click, with the import file as source and no class to
// choose. The grid is redrawn whatever the outcome, so it shows the list as the import left it.
void Handcap::nameload_Click()
{
    NamesImportPath = Importname->text();
    NamesRead outcome;
    {
        WaitCursor wait;
        outcome = ImportHandicapNames(NamesImportPath);
    }
    ReportNamesRead(outcome, "Import File not found", "No Driver's Found", this);
    RedrawAll();
}
