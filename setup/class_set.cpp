/*
 * Builds and runs the dialog that edits the shared ClassNames list in place. A grid shows the 46
 * slots in two columns of 23, and a single line edit is moved over the class cell that is clicked.
 * Typing goes straight into ClassNames and the grid, so there is nothing to confirm and closing
 * the window undoes nothing. Extract, ReLoad and Clear work on the same list and then call
 * ShowClassNames, which redraws the cells and ends an edit in progress. Store writes the list to
 * its file.
 */
#include "setup/class_set.h"

#include "core/lists.h"
#include "core/names_numbers.h"
#include "core/shared.h"
#include "platform/controls.h"
#include "platform/grid.h"
#include "platform/name_room.h"
#include "platform/twips.h"
#include "platform/wave_player.h"
#include "platform/window_support.h"
#include "setup/class_names.h"
#include "setup/setup_controls.h"
#include "setup/typed_entry.h"

#include <QApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>
#include <utility>

namespace {
constexpr int kHelpContext = 52;
// Slots 0 to 22 fill column 1 and slots 23 to 45 fill column 3. The 22 in SlotOfCell and the 24 in
// the number labels follow from this value and must change with it.
constexpr int kRowsPerColumn = 23;

// Font metrics come in pixels while the grid takes its column widths in twips, so the extra pixels
// are added before the conversion.
int TextWidthTwips(const QWidget* w, const QString& text, int extraPixels)
{
    return PixelsToTwips(QFontMetrics(w->font()).horizontalAdvance(text) + extraPixels);
}
}  // namespace

Class_set::Class_set(QWidget* parent) : QDialog(parent)
{
    PrepareSetupWindow(this, "Class_set", "Class Name Setup", 5820, 6750, 12);
    Gridseq1 = new Grid(this);
    Gridseq1->setObjectName("Gridseq1");
    PlaceTwips(Gridseq1, 360, 120, 3435, 6495);
    Gridseq1->SetRows(24);
    Gridseq1->SetCols(4);
    Gridseq1->SetFixedRows(1);
    Gridseq1->SetFixedCols(0);
    dummy1 = new Grid(this);
    dummy1->setObjectName("dummy1");
    PlaceTwips(dummy1, 360, 390, 330, 6225);
    dummy2 = new Grid(this);
    dummy2->setObjectName("dummy2");
    PlaceTwips(dummy2, 2070, 390, 330, 6225);
    // Created after Gridseq1, the number grids stack above it. They have no heading row, so their
    // row 0 lies beside row 1 of the class grid.
    for (Grid* numbers : {dummy1, dummy2}) {
        Gridseq1->KeepInsideFrame(numbers);
        numbers->SetRows(kRowsPerColumn);
        numbers->SetCols(1);
        numbers->SetFixedRows(0);
        numbers->SetFixedCols(1);
        numbers->SetColWidth(0, TextWidthTwips(this, "No. ", 2));
        // It lies inside the class grid's number column, drawing its own cell lines,
        // and clicks pass through to that column beneath.
        numbers->setFrameShape(QFrame::NoFrame);
        numbers->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    // A child of the viewport, so that Gridseq1_Click can use the rectangle from CellRect without
    // adding an offset.
    editbox = new QLineEdit(Gridseq1->viewport());
    editbox->setObjectName("editbox");
    editbox->setFrame(false);
    QPalette pal = editbox->palette();
    pal.setColor(QPalette::Text, Qt::red);
    editbox->setPalette(pal);
    SetWidgetFontPoints(editbox, 9.75);
    editbox->hide();

    Extractbox = MakeCommandButton(this, "Extractbox", "E&xtract",
                                   "Extract Class Names from Master Results File", 4320, 3000, 1215,
                                   495);
    Loadbox = MakeCommandButton(this, "Loadbox", "&ReLoad", "Reload Stored File", 4320, 3720, 1215,
                                495);
    Clearbox = MakeCommandButton(this, "Clearbox", "&Clear", "Clear All Names", 4320, 4440, 1215,
                                 495);
    Store_box = MakeCommandButton(this, "Store_box", "&Store", "Store the Class Names Specified",
                                  4320, 5160, 1215, 495);
    exitbox = MakeCommandButton(this, "exitbox", "&Exit", {}, 4320, 5880, 1215, 495);
    exitbox->setDefault(true);

    connect(Gridseq1, &Grid::Click, this, &Class_set::Gridseq1_Click);
    // Puts the grid back to its first row and column when the current cell moves. The number grids
    // are separate widgets that do not scroll with it, so a scrolled class grid would show names
    // beside the wrong numbers.
    connect(Gridseq1, &Grid::RowColChange, this, [this] {
        Gridseq1->SetTopRow(1);
        Gridseq1->SetLeftCol(0);
    });
    // textEdited fires for the user's typing but not for setText, so loading a name into the box
    // in Gridseq1_Click does not write it back through ProperName.
    connect(editbox, &QLineEdit::textEdited, this, &Class_set::editbox_Change);
    editbox->installEventFilter(this);
    connect(Extractbox, &QPushButton::clicked, this, &Class_set::Extractbox_Click);
    connect(Loadbox, &QPushButton::clicked, this, &Class_set::Loadbox_Click);
    connect(Clearbox, &QPushButton::clicked, this, &Class_set::Clearbox_Click);
    connect(Store_box, &QPushButton::clicked, this, &Class_set::Store_box_Click);
    connect(exitbox, &QPushButton::clicked, this, &Class_set::exitbox_Click);
    InstallHoverBold(this);
    InstallFunctionKeys(this, kHelpContext);

    CentreSetupWindow(this);
    ShowClassNames();
    // The number grids lie over these columns: each column takes its number grid's
    // width, so the class names beside them stay whole.
    for (int col : {0, 2}) {
        Gridseq1->SetTextMatrix(0, col, "No.");
        Gridseq1->SetColWidth(col, dummy1->ColWidth(0));
    }
    for (int col : {1, 3}) {
        Gridseq1->SetTextMatrix(0, col, "   Class");
        Gridseq1->SetColWidth(col, std::max(TextWidthTwips(this, "T.Brenolix        ", 3),
                                            WidestNameColumnTwips(Gridseq1->font())));
    }
    // The labels count from 1 and the slots from 0: the first row of dummy2 reads 24 for slot 23,
    // the last reads 46 for slot 45.
    for (int r = 0; r < kRowsPerColumn; ++r) {
        dummy1->SetTextMatrix(r, 0, QString::number(r + 1));
        dummy2->SetTextMatrix(r, 0, QString::number(r + 24));
    }
    // Rows as high as the font's letters, descenders included, with a pixel either
    // side; the grids and the window grow with them.
    const int rowPixels = TwipsToPixels(std::max(Gridseq1->RowHeight(0), Gridseq1->RowTextHeight(0)));
    for (int r = 0; r < Gridseq1->Rows(); ++r)
        Gridseq1->SetRowHeight(r, PixelsToTwips(rowPixels));
    // Heights only grow from the designed ones. With rows of 20 pixels a number grid needs 23 x 20
    // = 460, and the class grid 24 x 20 = 480 plus its frame above and below.
    for (Grid* numbers : {dummy1, dummy2}) {
        for (int r = 0; r < kRowsPerColumn; ++r)
            numbers->SetRowHeight(r, PixelsToTwips(rowPixels));
        numbers->resize(numbers->width(), std::max(numbers->height(), kRowsPerColumn * rowPixels));
    }
    Gridseq1->resize(Gridseq1->width(),
                     std::max(Gridseq1->height(), Gridseq1->Rows() * rowPixels + 2 * Gridseq1->frameWidth()));
    // The designed gap below the grid, 135 twips, is kept when the grid grows.
    const int bottomMargin = TwipsToPixels(6750 - 120 - 6495);
    setFixedHeight(std::max(height(), Gridseq1->y() + Gridseq1->height() + bottomMargin));
    // The grids and buttons placed by the widths the font gives the columns.
    const int gridWidth = FitGridToColumns(Gridseq1, 3435);
    for (Grid* numbers : {dummy1, dummy2})
        FitGridToColumns(numbers);
    // Each number grid's cells on its column's cells, below the heading row.
    const int inset = Gridseq1->frameWidth() - dummy1->frameWidth();
    // CellRect is relative to the viewport, but the number grids are placed in the dialog, so the
    // class grid's position and frame are added. This must follow the row heights and the column
    // fitting, since both move the cells.
    for (const auto& [numbers, col] : {std::pair{dummy1, 0}, std::pair{dummy2, 2}}) {
        const QRect cell = Gridseq1->CellRect(1, col);
        numbers->move(Gridseq1->x() + inset + cell.x(), Gridseq1->y() + inset + cell.y());
    }
    // With the designed grid width of 3435 this gives 360 + 3435 + 525 = 4320, the left edge the
    // buttons were made with, and a window width of 4320 + 1215 + 285 = 5820. A wider grid moves
    // both by the same amount.
    const int buttonsLeft = 360 + gridWidth + 525;
    for (QPushButton* b : {Extractbox, Loadbox, Clearbox, Store_box, exitbox})
        b->move(TwipsToPixels(buttonsLeft), b->y());
    setFixedSize(TwipsToPixels(buttonsLeft + 1215 + 285), height());
    CentreSetupWindow(this);
}

// The inverse of the row and column sums in ShowClassNames. Row 1 of column 3 gives 1 + 22 = 23,
// the first slot of the second half, and row 23 gives 45.
int Class_set::SlotOfCell(int row, int col)
{
    if (row < 1 || row > kRowsPerColumn)
        return -1;
    if (col == 1)
        return row - 1;
    if (col == 3)
        return row + 22;
    return -1;
}

// Closes the edit first, since the list may have changed beneath the name being typed. Slot 30
// lands in row 30 % 23 + 1 = 8 of column 3.
void Class_set::ShowClassNames()
{
    editbox->hide();
    editbox->setEnabled(false);
    editSlot_ = -1;
    for (int slot = 0; slot < kClassListSlots; ++slot) {
        const int row = slot % kRowsPerColumn + 1;
        const int col = slot < kRowsPerColumn ? 1 : 3;
        Gridseq1->SetTextMatrix(row, col, ClassNames[slot]);
    }
}

// A click on a heading or number cell only beeps, and an edit open elsewhere stays open. On a
// class cell the box simply moves: the name typed before needs no saving, as editbox_Change has
// already stored it.
void Class_set::Gridseq1_Click()
{
    const int row = Gridseq1->Row();
    const int col = Gridseq1->Col();
    const int slot = SlotOfCell(row, col);
    if (slot < 0 || slot >= kClassListSlots) {
        SystemBeep();
        return;
    }
    editSlot_ = slot;
    const QRect cell = Gridseq1->CellRect(row, col);
    // The cell's width and height inside its lines: a whole name shows while typed.
    editbox->setGeometry(cell.left() + 2, cell.top() + 1, std::max(cell.width() - 3, TwipsToPixels(850)),
                         std::max(cell.height() - 2, 10));
    editbox->setText(ClassNames[slot]);
    editbox->setEnabled(true);
    editbox->show();
    editbox->selectAll();
    editbox->setFocus();
}

void Class_set::editbox_Change(const QString& text)
{
    if (editSlot_ < 0)
        return;
    // ProperName works on a local copy because text is const. An emptied box is stored as a single
    // space, not as an empty string, and the cell shows the first nine characters of what was
    // stored.
    QString name = text;
    ClassNames[editSlot_] = text.isEmpty() ? QStringLiteral(" ") : ProperName(name);
    const int row = editSlot_ % kRowsPerColumn + 1;
    const int col = editSlot_ < kRowsPerColumn ? 1 : 3;
    Gridseq1->SetTextMatrix(row, col, ClassNames[editSlot_].left(9));
}

// Returning true consumes the key before the line edit sees it, so it cannot travel on to the
// dialog, whose default button is exitbox. Other keys go on as usual.
bool Class_set::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == editbox && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // The name typed is already in the list: the box closes over it.
            editbox->hide();
            editbox->setEnabled(false);
            editSlot_ = -1;
            Gridseq1->setFocus();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void Class_set::Extractbox_Click()
{
    NamesRead outcome;
    {
        // The block ends the wait cursor's life before a message can open.
        WaitCursor wait;
        outcome = ExtractClassNames(ActiveResultsPath);
    }
    if (outcome == NamesRead::NotFound) {
        ReportSetupError("Results File not found", this);
        return;
    }
    // Outcomes other than NotFound redraw the grid, Overflow included, because names may have been
    // added before the reading stopped.
    ReportNamesRead(outcome, "Results File not found", "No Class's Found", this);
    ShowClassNames();
}

void Class_set::Loadbox_Click()
{
    // A failed read returns before the redraw, so an edit in progress stays open.
    if (!ReadClassNames(ClassNamesPath)) {
        ReportSetupError("Class Name File Not Found", this);
        return;
    }
    ShowClassNames();
}

void Class_set::Clearbox_Click()
{
    ClearClassNames();
    ShowClassNames();
}

void Class_set::Store_box_Click()
{
    if (!WriteClassNamesFile())
        ReportSetupError("Unable to Create File", this);
}

void Class_set::exitbox_Click()
{
    accept();
}
