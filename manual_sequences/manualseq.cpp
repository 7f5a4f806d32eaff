/*
 * Lets the operator build a heat plan by hand: entrants go into the entry table, and a click in
 * the heat grid below puts the name being edited into a lane or marshal position of a heat.
 * Entrant names live in the shared slot arrays and are written there as they are typed, while the
 * heat grid holds plain text until StoreGridInHeatTable turns each name into its slot index. The
 * quantity boxes pass through ReadBoxes before they become the lane, heat and marshal counts, and
 * LayoutHeatGrid derives the grid from those counts. LayoutWindow has to run first, because it
 * fills layout_, which the table, the editor and the heat grid all measure from. Failed checks are
 * reported through the shared SequenceCheckFailed flag.
 */
#include "manual_sequences/manualseq.h"

#include "core/alert.h"
#include "core/lists.h"
#include "core/menu_state.h"
#include "core/names_numbers.h"
#include "core/rounding.h"
#include "core/typed_number.h"
#include "manual_sequences/manual_rules.h"
#include "platform/controls.h"
#include "platform/grid.h"
#include "platform/messagebox.h"
#include "platform/name_room.h"
#include "platform/screen.h"
#include "platform/twips.h"
#include "platform/wave_player.h"
#include "platform/window_support.h"
#include "sequences/sequence_model.h"
#include "sequences/sequence_openers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <limits>
#include <QRadioButton>
#include <algorithm>
#include <numeric>
#include <vector>
#include <cmath>

namespace {

constexpr int kHelpContext = 10;
constexpr const char* kTimes = "Times New Roman";
// In twips, like the numbers passed to PlaceTwips. The large layouts take the difference between
// the real window and this size to shift the controls, so a changed control position must still
// suit this design size.
constexpr int kDesignWidth = 11880;
constexpr int kDesignHeight = 8595;
constexpr double kGridPoints = 9.75;  // the grids, the cell editor and the lane boxes

// The box is editable, so a value outside its list can be typed, and NoInsert keeps Enter from
// adding that text to the list. What is typed is therefore unchecked until ReadBoxes or the plan
// check reads it.
QComboBox* MakeCombo(QWidget* parent, const char* name, const QString& tip, int left, int top,
                     int width)
{
    auto* box = new QComboBox(parent);
    box->setObjectName(name);
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    box->setToolTip(tip);
    PlaceTwips(box, left, top, width, 315);
    return box;
}

// Controls created with the frame as parent are placed from the frame's own corner, so
// LayoutWindow can move a frame and its contents follow.
QGroupBox* MakeFrame(QWidget* parent, const char* name, const QString& caption, int left,
                     int top, int width, int height)
{
    auto* f = new QGroupBox(caption, parent);
    f->setObjectName(name);
    f->setAutoFillBackground(true);  // a wide heat grid passes under the frames
    PlaceTwips(f, left, top, width, height);
    return f;
}

// The lowest byte is red and the third is blue, the reverse of the usual RRGGBB order: 0x0000FF
// gives pure red and 0xFF0000 pure blue.
QColor ColourOf(int32_t v)
{
    return QColor(v & 0xff, (v >> 8) & 0xff, (v >> 16) & 0xff);
}

}  // namespace

// The order matters: BuildControls creates the widgets, the connections need them, and
// Manualseq_Load then sizes and fills them. The check boxes and radio buttons are connected
// through clicked, which setChecked does not emit, so code that sets one of them must also set the
// matching shared value itself.
Manualseq::Manualseq(QWidget* parent) : QDialog(parent)
{
    setObjectName("Manualseq");
    setWindowTitle("Manual Sequence Editor");
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    QFont f(kTimes);
    SetFontPoints(f, 12);
    setFont(f);
    BuildControls();

    connect(Setgrid, &QPushButton::clicked, this, &Manualseq::Setgrid_Click);
    connect(Resizecom, &QPushButton::clicked, this, &Manualseq::Resizecom_Click);
    connect(Dispbox, &QPushButton::clicked, this, &Manualseq::Dispbox_Click);
    connect(dispbox2, &QPushButton::clicked, this, &Manualseq::dispbox2_Click);
    connect(Exitcom, &QPushButton::clicked, this, &Manualseq::Exitcom_Click);
    connect(Cancelcom, &QPushButton::clicked, this, &Manualseq::Cancelcom_Click);
    connect(Finalcheck, &QCheckBox::clicked, this, &Manualseq::Finalcheck_Click);
    connect(Raceopt, &QRadioButton::clicked, this, &Manualseq::Raceopt_Click);
    connect(Timeopt, &QRadioButton::clicked, this, &Manualseq::Timeopt_Click);
    connect(Freeopt, &QRadioButton::clicked, this, &Manualseq::Freeopt_Click);
    connect(Checkcap, &QCheckBox::clicked, this, &Manualseq::Checkcap_Click);
    connect(trkcheck, &QCheckBox::clicked, this, &Manualseq::trkcheck_Click);
    connect(Gridseq1, &Grid::Click, this, &Manualseq::Gridseq1_Click);
    // textChanged also fires when the program changes the text with setText, so editbox_Change
    // runs when a cell is opened as well as while the operator types.
    connect(editbox, &QLineEdit::textChanged, this, &Manualseq::editbox_Change);
    connect(mangrid, &Grid::Click, this, &Manualseq::mangrid_Click);
    connect(acceptbox, &QPushButton::clicked, this, &Manualseq::acceptbox_Click);
    connect(capbox, &QPushButton::clicked, this, &Manualseq::capbox_Click);
    connect(trkbox, &QPushButton::clicked, this, &Manualseq::trkbox_Click);
    connect(browse1, &QPushButton::clicked, this, &Manualseq::browse1_Click);
    connect(load1, &QPushButton::clicked, this, &Manualseq::load1_Click);
    connect(Store1, &QPushButton::clicked, this, &Manualseq::Store1_Click);
    connect(importbox, &QPushButton::clicked, this, &Manualseq::importbox_Click);
    connect(sp_com, &QPushButton::clicked, this, &Manualseq::sp_com_Click);
    connect(Elimbox, &QPushButton::clicked, this, &Manualseq::Elimbox_Click);
    connect(Shiftcom, &QPushButton::clicked, this, &Manualseq::Shiftcom_Click);
    connect(Sortcom, &QPushButton::clicked, this, &Manualseq::Sortcom_Click);
    connect(Newcom, &QPushButton::clicked, this, &Manualseq::Newcom_Click);
    connect(clrbox, &QPushButton::clicked, this, &Manualseq::clrbox_Click);
    connect(Clrsel, &QPushButton::clicked, this, &Manualseq::Clrsel_Click);
    connect(Convert_tk, &QPushButton::clicked, this, &Manualseq::Convert_tk_Click);
    connect(Convert_drv, &QPushButton::clicked, this, &Manualseq::Convert_drv_Click);

    // The entry table never scrolls away from its first row and column.
    const auto holdEntryTable = [this] {
        Gridseq1->SetTopRow(1);
        Gridseq1->SetLeftCol(1);
    };
    connect(Gridseq1, &Grid::RowColChange, this, holdEntryTable);
    connect(Gridseq1, &Grid::KeyPress, this, holdEntryTable);
    connect(Gridseq1, &Grid::MouseMove, this, holdEntryTable);
    // With every position row in view the heat grid snaps back to its first row.
    connect(mangrid, &Grid::MouseMove, this, [this] {
        if (RowScrollMargin == 0)
            mangrid->SetTopRow(1);
    });
    // Releasing the right button empties the whole selection, so a block of cells can be marked
    // and then cleared in one go.
    connect(mangrid, &Grid::MouseUp, this, [this](Qt::MouseButton button) {
        if (button == Qt::RightButton)
            ClearSelectedCells();
    });
    // Leaving the file-name box drops its selection and keeps its text.
    connect(Seq1name->lineEdit(), &QLineEdit::editingFinished, this,
            [this] { Seq1name->lineEdit()->deselect(); });
    connect(holdbox, &QLineEdit::editingFinished, this, [this] { holdbox->selectAll(); });

    InstallHoverBold(this);
    InstallFunctionKeys(this, kHelpContext);
    Manualseq_Load();
}

// Nothing to delete by hand: each control has the dialog or one of its frames as parent, and Qt
// deletes children with their parent.
Manualseq::~Manualseq() = default;

// Creates the controls at their designed positions. These are only a starting point, as
// LayoutWindow and LayoutEntryTable move and resize many of them for the screen in use.
void Manualseq::BuildControls()
{
    QFont gridFont(kTimes);
    SetFontPoints(gridFont, kGridPoints);
    Gridseq1 = new Grid(this);
    Gridseq1->setObjectName("Gridseq1");
    Gridseq1->setFont(gridFont);
    PlaceTwips(Gridseq1, 105, 195, 9150, 4080);
    Gridseq1->SetScrollBars(Grid::ScrollBars::None);

    // These borderless grids carry the row numbers and lie over the "No." columns of the entry
    // table, one for each group of columns. They start hidden, and LayoutEntryTable shows as many
    // as the layout has groups.
    const char* dummyNames[5] = {"dummy1", "dummy2", "dummy3", "dummy4", "Dummy5"};
    for (int i = 0; i < 5; ++i) {
        dummy[i] = new Grid(this);
        dummy[i]->setObjectName(dummyNames[i]);
        dummy[i]->setFont(gridFont);
        dummy[i]->SetFixedRows(0);
        dummy[i]->SetFixedCols(0);
        dummy[i]->SetCols(1);
        dummy[i]->SetTopRow(0);
        dummy[i]->SetLeftCol(0);
        dummy[i]->SetScrollBars(Grid::ScrollBars::None);
        dummy[i]->setFrameShape(QFrame::NoFrame);
        // Mouse events pass through to the entry table beneath. A click on a number therefore
        // reaches Gridseq1_Click, where EntrySlot answers -1 for that column.
        dummy[i]->setAttribute(Qt::WA_TransparentForMouseEvents);
        dummy[i]->setFocusPolicy(Qt::NoFocus);
        dummy[i]->SetBackColor(QColor(0xF0, 0xF0, 0xF0));
        dummy[i]->hide();
    }

    mangrid = new Grid(this);
    mangrid->setObjectName("mangrid");
    mangrid->setFont(gridFont);
    PlaceTwips(mangrid, 120, 4560, 9135, 3735);
    mangrid->SetHighlightSelection(true);
    mangrid->hide();

    editbox = new QLineEdit(this);
    editbox->setObjectName("editbox");
    editbox->setFrame(false);
    {
        QPalette pal = editbox->palette();
        pal.setColor(QPalette::Base, Qt::white);
        pal.setColor(QPalette::Text, Qt::red);
        editbox->setPalette(pal);
        QFont f(kTimes);
        SetFontPoints(f, 9.75);
        editbox->setFont(f);
    }
    PlaceTwips(editbox, 0, 0, 900, 225);
    editbox->hide();
    // Enabled is more than appearance here: mangrid_Click takes an enabled editor to mean that a
    // name is ready to be placed, even while the editor is hidden.
    editbox->setEnabled(false);

    // One box for each of the at most 8 lanes, laid over the lane column of the heat grid by
    // ShowLaneColourBoxes. They are read-only and take no focus, since they only display the lane
    // names in colour.
    for (int i = 0; i < 8; ++i) {
        auto* b = new QLineEdit(this);
        b->setObjectName(QStringLiteral("Boxcolors%1").arg(i));
        b->setFrame(false);
        b->setReadOnly(true);
        // The limit also applies to setText, so a lane name of more than 11 characters shows its
        // first 11 here.
        b->setMaxLength(11);
        b->setAlignment(Qt::AlignCenter);
        b->setFocusPolicy(Qt::NoFocus);
        QFont f(kTimes);
        SetFontPoints(f, 9.75);
        f.setBold(true);
        b->setFont(f);
        PlaceTwips(b, 150, 0, 1185, 275);
        b->hide();
        Boxcolors[i] = b;
    }

    Start_label = MakeNamedLabel(this, "Start_label",
                                 "Set Lanes, Marshalls , Heats - Press Set Grid", 3120, 5520,
                                 5295, 495);

    QFont small(kTimes);
    SetFontPoints(small, 9.75);

    Frame1 = MakeFrame(this, "Frame1", "Sequence / Import File", 9360, 100, 2535, 5355);
    Frame1->setFont(small);
    Seq1name = MakeCombo(Frame1, "Seq1name", "Specify File Name", 50, 270, 2415);
    Store1 = MakeCommandButton(Frame1, "Store1", " &Store", "", 120, 600, 735, 300);
    load1 = MakeCommandButton(Frame1, "load1", " &Load", "", 890, 600, 735, 300);
    importbox = MakeCommandButton(Frame1, "importbox", "&Merge", "", 1680, 600, 735, 300);
    Newcom = MakeCommandButton(Frame1, "Newcom", "Ne&w", "", 120, 960, 735, 300);
    Sortcom = MakeCommandButton(Frame1, "Sortcom", "Sort", "", 960, 960, 615, 300);
    browse1 = MakeCommandButton(Frame1, "browse1", " &Browse", "", 1660, 960, 775, 300);
    clrbox = MakeCommandButton(Frame1, "clrbox", "&Clear", "", 120, 1320, 975, 300);
    Clrsel = MakeCommandButton(Frame1, "Clrsel", "Clea&r Select", "", 1200, 1320, 1215, 300);
    MakeNamedLabel(Frame1, "Label1", "Class", 240, 1800, 700, 255);
    Class1text = MakeCombo(Frame1, "Class1text", "Specify Race Class", 960, 1700, 1455);
    MakeNamedLabel(Frame1, "Label2", "Holdoff", 120, 2160, 700, 255);
    holdbox = new QLineEdit(Frame1);
    holdbox->setObjectName("holdbox");
    holdbox->setToolTip("Overide normal holdoff time with this value");
    PlaceTwips(holdbox, 840, 2160, 615, 285);
    Finalcheck = new QCheckBox("Finals ", Frame1);
    Finalcheck->setObjectName("Finalcheck");
    Finalcheck->setToolTip("Make this Sequence a Final");
    PlaceTwips(Finalcheck, 1560, 2080, 900, 375);
    MakeNamedLabel(Frame1, "Label3", "Heat Qty", 600, 2670, 900, 255);
    heatbox = MakeCombo(Frame1, "heatbox", "Set the number of heats in the sequence", 1560, 2640, 855);
    MakeNamedLabel(Frame1, "Label4", "Lane Qty", 600, 3050, 900, 255);
    Trackbox = MakeCombo(Frame1, "Trackbox", "Set the number of tracks enabled", 1560, 3000, 855);
    MakeNamedLabel(Frame1, "Label5", "Marshall Qty", 360, 3400, 1150, 255);
    Marshbox = MakeCombo(Frame1, "Marshbox", "Set the number of Marshalls", 1560, 3360, 855);
    Elimbox = MakeCommandButton(Frame1, "Elimbox", "El&iminate", "", 720, 3840, 975, 300);
    Setgrid = MakeCommandButton(Frame1, "Setgrid", "Set &Grid", "Set Grid Size", 240, 4250, 975, 300);
    Resizecom = MakeCommandButton(Frame1, "Resizecom", "Resi&ze", "Resize the current Grid", 1440,
                                  4250, 975, 300);
    Shiftcom = MakeCommandButton(Frame1, "Shiftcom", "S&hift ", "", 240, 4600, 975, 300);
    sp_com = MakeCommandButton(Frame1, "sp_com", "Aut&o", "", 1440, 4600, 975, 300);
    Convert_drv = MakeCommandButton(Frame1, "Convert_drv", "To &Driver", "", 240, 4950, 975, 300);
    Convert_tk = MakeCommandButton(Frame1, "Convert_tk", "&To Lane", "", 1440, 4950, 975, 300);

    Frame2 = MakeFrame(this, "Frame2", "Session Type", 9360, 5520, 2535, 645);
    Frame2->setFont(small);
    Raceopt = new QRadioButton("Race", Frame2);
    Raceopt->setObjectName("Raceopt");
    PlaceTwips(Raceopt, 120, 285, 780, 315);
    Timeopt = new QRadioButton("Time", Frame2);
    Timeopt->setObjectName("Timeopt");
    PlaceTwips(Timeopt, 900, 285, 780, 315);
    Freeopt = new QRadioButton("Free", Frame2);
    Freeopt->setObjectName("Freeopt");
    PlaceTwips(Freeopt, 1680, 285, 800, 315);

    Frame3 = MakeFrame(this, "Frame3", "Handicap Control", 9360, 6240, 2535, 960);
    Frame3->setFont(small);
    Checkcap = new QCheckBox("  Driver En", Frame3);
    Checkcap->setObjectName("Checkcap");
    Checkcap->setToolTip("Enable Driver's Handicapping");
    PlaceTwips(Checkcap, 240, 285, 1400, 300);
    capbox = MakeCommandButton(Frame3, "capbox", "Set&up", "Setup Driver's Handicap", 1680, 270, 735, 300);
    trkcheck = new QCheckBox("  Lane En", Frame3);
    trkcheck->setObjectName("trkcheck");
    trkcheck->setToolTip("Enable Track Handicapping");
    PlaceTwips(trkcheck, 240, 600, 1400, 300);
    trkbox = MakeCommandButton(Frame3, "trkbox", "Setu&p", "Setup Track Handicap", 1680, 600, 735, 300);

    Frame4 = MakeFrame(this, "Frame4", "Display Sequence", 9360, 7200, 2535, 735);
    Frame4->setFont(small);
    Dispbox = MakeCommandButton(Frame4, "Dispbox", "Disp+Prnt1", "Display Sequence for Printing",
                                80, 360, 1185, 300);
    dispbox2 = MakeCommandButton(Frame4, "dispbox2", "Disp+Prnt2", "Display Sequence for Printing",
                                 1320, 360, 1185, 300);

    // Exit overlaps both of its neighbours: Cancel ends at 9600 + 825 = 10425, Exit runs from
    // 10320 to 11055 and Accept starts at 10920. This works because Manualseq_Load shows either
    // Exit or the other two, not all three.
    Cancelcom = MakeCommandButton(this, "Cancelcom", "Ca&ncel", "Cancel Sequence", 9600, 8040, 825, 420);
    Exitcom = MakeCommandButton(this, "Exitcom", "&Exit", "Exit Sequence Editor", 10320, 8040, 735, 420);
    acceptbox = MakeCommandButton(this, "acceptbox", "&Accept", "Accept Sequence", 10920, 8040, 825, 420);
    for (QPushButton* b : {Cancelcom, Exitcom, acceptbox})
        b->setFont(small);
}

int Manualseq::TextWidthTwips(const QString& text) const
{
    // Column widths are measured in the grids' face and size, which the designed
    // positions (number grids, heat grid width) were made for.
    QFont f(kTimes);
    SetFontPoints(f, kGridPoints);
    return PixelsToTwips(QFontMetrics(f).horizontalAdvance(text));
}

// Measures in the font the entry table has now, which LayoutWindow may have enlarged, whereas
// TextWidthTwips keeps to the designed size. Call it after that font is set, or columns come out
// too narrow for their text.
int Manualseq::ShownWidthTwips(const QString& text) const
{
    return PixelsToTwips(QFontMetrics(Gridseq1->font()).horizontalAdvance(text));
}

// ---- Layouts ----

void Manualseq::LayoutWindow()
{
    // The screen height chooses the layout. Its numbers are kept in layout_ for later, so
    // everything that asks for groups, rows, offsets or limits depends on this assignment.
    const QSize screen = ScreenSizeTwips();
    layout_ = ManualLayoutFor(ChooseManualLayout(screen.height()));
    const ManualLayout& l = layout_;
    if (!l.large) {
        resize(TwipsToPixels(kDesignWidth), TwipsToPixels(kDesignHeight));
        CentreWithFrame(this);
        // The right-hand frames, as designed, end on the window's edge: they stand a
        // little further left, between the entry table and the edge.
        for (QWidget* frame : {Frame1, Frame2, Frame3, Frame4})
            frame->move(frame->x() - TwipsToPixels(75), frame->y());
        // On a screen wider than the designed window, the window widens as far as the
        // screen allows so that each of the entry table's name columns can hold the
        // widest name; the frames on the table's right move with the window's edge.
        const int need = l.groups * (TwipsToPixels(500) + 2 * TwipsToPixels(WidestNameColumnTwips(Gridseq1->font())))
                         + 2 * Gridseq1->frameWidth();
        // The gain is what the names lack, held to the screen room left: a table 90 pixels too
        // narrow with 60 pixels of room grows by 60. The inner max keeps the upper bound from
        // falling below 0, as std::clamp needs ordered bounds.
        const int gain = std::clamp(need - Gridseq1->width(), 0, std::max(0, ScreenRoomWidth(this) - width()));
        if (gain > 0) {
            // Taken before the table is widened, so that the test below still compares against the
            // old edge. Only direct children are moved, because the controls inside a frame travel
            // with it.
            const int tableRight = Gridseq1->geometry().right();
            for (QWidget* w : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
                if (w->x() > tableRight)
                    w->move(w->x() + gain, w->y());
            Gridseq1->resize(Gridseq1->width() + gain, Gridseq1->height());
            resize(width() + gain, height());
            CentreWithFrame(this);
        }
        PlaceTwips(editbox, 0, 0, l.editorWidth, 225);
        // The number grids start below the table's heading row and end level with its bottom. Of
        // dummy[0]'s place here, LayoutEntryTable keeps the top and height for all groups and
        // works out the lefts and widths anew.
        const int top = 195 + l.numberTop;
        const int height = l.tableHeight - l.numberTop;
        PlaceTwips(dummy[0], 100, top, 330, height);
        for (int i = 1; i < 4; ++i)
            PlaceTwips(dummy[i], l.numberLefts[i - 1], top, 330, height);
    } else {
        // The window fills the screen with its frame; the controls follow its inside.
        const QSize inside = FillScreenWithFrame(this);
        const int w = inside.width();
        const int h = inside.height();
        // D is the height gained over the design, made even by rounding its half and doubling: a
        // gain of 1406 stays 1406, an odd gain becomes an even neighbour. It is negative when the
        // inside is lower than the design.
        const int D = static_cast<int>(RoundHalfEven((h - kDesignHeight) / 2.0)) * 2;
        const int exitW = 735, exitH = 420;
        const int buttonTop = 8040 + D - exitH;
        // The buttons are measured from the right edge in multiples of their own widths, so they
        // keep their distance from it on any screen. Exit and Accept overlap again, which relies
        // on their not being shown together.
        PlaceTwips(Exitcom, static_cast<int>(w - 2.5 * 735), buttonTop, 735, 420);
        PlaceTwips(acceptbox, static_cast<int>(w - 1.5 * 825), buttonTop, 825, 420);
        PlaceTwips(Cancelcom, static_cast<int>(w - 3.5 * 825), buttonTop, 825, 420);
        // Keeps a frame's designed distance from the right edge, plus 245 twips (735 / 3), and
        // moves it down by D less 1260 (3 * 420). With w = 20000, Frame1 starts at 20000 - 11880 +
        // 9360 - 245 = 17235 and ends at 19770.
        const auto moveFrame = [&](QWidget* frame, int left, int top, int fw, int fh) {
            PlaceTwips(frame, w - kDesignWidth + left - exitW / 3, top + D - 3 * exitH, fw, fh);
        };
        moveFrame(Frame1, 9360, 100, 2535, 5355);
        moveFrame(Frame2, 9360, 5520, 2535, 645);
        moveFrame(Frame3, 9360, 6240, 2535, 960);
        moveFrame(Frame4, 9360, 7200, 2535, 735);
        PlaceTwips(Start_label, 3120, 5520 + D - 3 * exitH, 5295, 495);
        PlaceTwips(mangrid, 220, 4560 + D - 3 * exitH + 200, 9135, 3735);
        PlaceTwips(editbox, 0, 0, l.editorWidth, 225);
        // Each frame is raised 100 twips less than the one above it, which opens the gaps between
        // them. Frame4, which by design touches Frame3 (6240 + 960 = 7200), ends up 100 twips
        // below it.
        if (l.kind == ManualLayoutKind::L1280) {
            for (auto [frame, up] : {std::pair<QWidget*, int>{Frame1, 5000}, {Frame2, 4900},
                                     {Frame3, 4800}, {Frame4, 4700}})
                frame->move(frame->x(), frame->y() - TwipsToPixels(up));
            // Cancel moves first because the other two buttons then copy its new height.
            Cancelcom->move(Cancelcom->x(), Cancelcom->y() - TwipsToPixels(5200));
            Exitcom->move(Exitcom->x(), Cancelcom->y());
            acceptbox->move(acceptbox->x(), Cancelcom->y());
        }
        PlaceTwips(Gridseq1, 105, 195, l.tableWidth, l.tableHeight);
        // A layout without a type size keeps the designed font. The editor takes the same font as
        // the table, since it lies over the table's cells.
        if (l.typePoints > 0) {
            QFont f(kTimes);
            SetFontPoints(f, l.typePoints);
            Gridseq1->setFont(f);
            editbox->setFont(f);
        }
        const int top = 195 + l.numberTop;
        const int height = l.tableHeight - l.numberTop;
        PlaceTwips(dummy[0], 100, top, 330, height);
        for (int i = 1; i < 5; ++i)
            PlaceTwips(dummy[i], l.numberLefts[i - 1], top, 330, height);
    }
    // One heading row above the entrants, and three columns for each group: number, driver and
    // car. EntrySlot, ShowEntryTable and LayoutEntryTable all count on this arrangement.
    Gridseq1->SetRows(l.rowsPerGroup + 1);
    Gridseq1->SetCols(l.groups * 3);
    Gridseq1->SetFixedRows(1);
    Gridseq1->SetFixedCols(1);
    for (int i = 0; i < 5; ++i)
        dummy[i]->SetRows(l.rowsPerGroup);
    // Both grids get the same row height so that each number stays beside its entrant. The number
    // grids have no heading row, so their row r belongs to table row r + 1.
    if (l.rowHeight > 0) {
        for (int r = 0; r <= l.rowsPerGroup; ++r)
            Gridseq1->SetRowHeight(r, l.rowHeight);
        for (int i = 0; i < 5; ++i)
            for (int r = 0; r < l.rowsPerGroup; ++r)
                dummy[i]->SetRowHeight(r, l.rowHeight);
    }
    // Publishes the layout's slot offsets and capacities as shared values. EntryClearCount is the
    // bound ClearNameSlots uses, so the slots must not be cleared before this has run.
    EntryGroup2Offset = static_cast<int16_t>(l.groupOffsets[1]);
    EntryGroup3Offset = static_cast<int16_t>(l.groupOffsets[2]);
    EntryGroup4Offset = static_cast<int16_t>(l.groupOffsets[3]);
    EntryGroup5Offset = static_cast<int16_t>(l.groupOffsets[4]);
    EntryCapacity = static_cast<int16_t>(l.entryCapacity);
    EntryClearCount = static_cast<int16_t>(l.entryClearCount);
}

void Manualseq::LayoutEntryTable()
{
    const ManualLayout& l = layout_;
    // Every column holds its heading and its texts whole (the cells pad their text
    // by two pixels each side): "No." and the numbers up to three digits, the names
    // of ten letters.
    const int pixel = PixelsToTwips(1);
    const int padding = 6 * pixel;
    // The headings are drawn in the entry table's own font (larger in the large
    // layouts), the numbers in the number grids' designed one.
    const int numberWidth = std::max(TextWidthTwips("No. ") + 2 * pixel,
                                     std::max(ShownWidthTwips("No."), TextWidthTwips("000")) + padding);
    // Only the groups of this layout get their number grid shown; a number grid beyond them stays
    // hidden from BuildControls. Raising it keeps it above the table it covers.
    for (int g = 0; g < l.groups; ++g) {
        dummy[g]->show();
        dummy[g]->raise();
        dummy[g]->SetColWidth(0, numberWidth);
    }
    // Each name column's least width, its heading's; what it wants, the least and the
    // names it shows now; and its designed width, room for a ten-letter name at least.
    // The columns get what they want and share what is left towards their designed
    // widths; where the table cannot hold what they want, each gets its least and a
    // share of the rest in proportion (a name cut shows whole under the pointer).
    QString driverHeading = l.headingPrefix + "   Driver";
    QString carHeading = l.headingPrefix + "Car/Team";
    const QString name = QStringLiteral("T.Brenolix");
    // The width inside the table's frame is what all columns together may use.
    const int room = PixelsToTwips(Gridseq1->width() - 2 * Gridseq1->frameWidth());
    // Where even a ten-letter name and the headings overrun the table, the headings
    // lose their leading blanks first.
    const int groupLeast = numberWidth + 2 * padding +
        std::max(ShownWidthTwips(driverHeading), ShownWidthTwips(name)) +
        std::max(ShownWidthTwips(carHeading), ShownWidthTwips(name));
    if (groupLeast * l.groups > room) {
        driverHeading = driverHeading.trimmed();
        carHeading = carHeading.trimmed();
    }
    const size_t count = size_t(3 * l.groups);
    std::vector<int> least(count), wanted(count), designed(count);
    for (int g = 0; g < l.groups; ++g) {
        const int c = 3 * g;
        least[c] = wanted[c] = designed[c] = numberWidth;
        // The car columns of the second, fourth and fifth groups are measured with one more blank,
        // which makes their designed width slightly larger than that of the others.
        const QString measure = (g % 2 == 1 || g == 4) ? "T.Brenolix  " : "T.Brenolix ";
        least[c + 1] = ShownWidthTwips(driverHeading) + padding;
        least[c + 2] = ShownWidthTwips(carHeading) + padding;
        // ColTextWidth looks at the texts in the grid, so new names must be written into the cells
        // before this method runs, as ShowEntryTable and editbox_Change do.
        for (int k = c + 1; k <= c + 2; ++k)
            wanted[k] = std::max(least[k], Gridseq1->ColTextWidth(k, 1));
        // Because wanted is among the values compared, least <= wanted <= designed holds for every
        // column, and spread never has to shrink one.
        designed[c + 1] = std::max({TextWidthTwips("T.Brenolix ") + l.driverPixels * pixel,
                                    ShownWidthTwips(name) + padding, wanted[c + 1]});
        designed[c + 2] = std::max({TextWidthTwips(measure) + l.carPixels * pixel,
                                    ShownWidthTwips(name) + padding, wanted[c + 2]});
    }
    const auto sum = [](const std::vector<int>& widths) {
        return std::accumulate(widths.begin(), widths.end(), 0);
    };
    // Each column from its width in `from` towards `to`, all by the share of the gap
    // that the room leaves.
    const auto spread = [&](const std::vector<int>& from, const std::vector<int>& to) {
        // With widths totalling 8000 that aim for 10000 and a room of 9000, the share is 0.5, so a
        // column going from 1000 to 1400 gets 1200. No gap means a share of 1, which avoids
        // dividing by zero; a room below the starting total gives 0 and leaves the columns at
        // their starting widths.
        const int gap = sum(to) - sum(from);
        const double share = gap <= 0 ? 1.0 : std::clamp(double(room - sum(from)) / gap, 0.0, 1.0);
        std::vector<int> widths(count);
        // Cutting the fraction off rounds each gain down, so the rounded columns cannot together
        // exceed the room that the share was worked out for.
        for (size_t k = 0; k < count; ++k)
            widths[k] = from[k] + int((to[k] - from[k]) * share);
        return widths;
    };
    const std::vector<int> widths = sum(wanted) <= room ? spread(wanted, designed) : spread(least, wanted);
    for (int g = 0; g < l.groups; ++g) {
        const int c = 3 * g;
        Gridseq1->SetTextMatrix(0, c, "No.");
        Gridseq1->SetTextMatrix(0, c + 1, driverHeading);
        Gridseq1->SetTextMatrix(0, c + 2, carHeading);
        for (int k = c; k < c + 3; ++k)
            Gridseq1->SetColWidth(k, widths[size_t(k)]);
    }
    // A second pass, because a number grid's place is read from the table's cells, and those are
    // final only once every column has its width.
    for (int g = 0; g < l.groups; ++g) {
        // The numbers run on from group to group: with 20 rows in a group the second one starts at
        // 1 * 20 + 0 + 1 = 21. They count places in the table and are not the slot indexes, which
        // come from groupOffsets.
        for (int r = 0; r < l.rowsPerGroup; ++r)
            dummy[g]->SetTextMatrix(r, 0, QString::number(g * l.rowsPerGroup + r + 1));
        dummy[g]->SetColWidth(0, Gridseq1->ColWidth(0));
        dummy[g]->SetColAlignment(0, Qt::AlignCenter);
        // Over the group's "No." column as this grid draws it (the designed lefts assume
        // the designed column widths).
        const QRect d0 = dummy[0]->geometry();
        const int x = Gridseq1->viewport()->mapTo(this, Gridseq1->CellRect(0, 3 * g).topLeft()).x();
        dummy[g]->setGeometry(x, d0.y(), TwipsToPixels(Gridseq1->ColWidth(0)), d0.height());
        Gridseq1->KeepInsideFrame(dummy[g]);
    }
}

// Maps a table cell to its index in SequenceDriverNames and SequenceCarNames, or -1 for the
// heading, a number column or a place outside the table. Columns 4 and 5 both give row +
// groupOffsets[1], the driver and the car of one entrant, while column 3 gives -1.
int Manualseq::EntrySlot(int row, int col) const
{
    if (row < 1 || row > layout_.rowsPerGroup || col < 0 || col >= layout_.groups * 3 ||
        col % 3 == 0)
        return -1;
    return row + layout_.groupOffsets[col / 3];
}

// ---- Opening ----

void Manualseq::Manualseq_Load()
{
    // These buttons work on a heat grid, and there is none yet; LayoutHeatGrid brings them back.
    HideGridButtons(true);
    Max_size = 99;
    LaneNotation = kFalse;
    // Must come before LayoutEntryTable, which reads layout_, and before ClearNameSlots, which
    // reads EntryClearCount.
    LayoutWindow();
    Checkcap->setChecked(DriverHandicapRace == kTrue);
    trkcheck->setChecked(LaneHandicapsEnabled == kTrue);
    // The choices start equal to what the check boxes show. The click handlers flip the choice
    // without looking at the box, so the two agree only because they start out alike.
    DriverHandicapChoice = DriverHandicapRace;
    LaneHandicapChoice = LaneHandicapsEnabled;
    SequenceScheme = 7;
    LayoutEntryTable();
    FillClassList(*Class1text);
    FillSequenceFileList();
    ClearNameSlots();
    ManualHeatCount = 8;
    ManualMarshalCount = 5;
    // With SequencePending at 0 the lane count comes from LanesFound and the operator leaves by
    // Accept or Cancel. Otherwise the editor starts with 8 lanes and offers Exit alone.
    const bool fromRace = SequencePending == 0;
    if (!fromRace) {
        ManualTrackCount = 8;
        Cancelcom->hide();
        acceptbox->hide();
        Exitcom->show();
        Exitcom->setDefault(true);
    } else {
        // Holds the count to 0 to 8, the number of lane boxes there are.
        ManualTrackCount = std::clamp<int16_t>(LanesFound, 0, 8);
        Cancelcom->show();
        acceptbox->show();
        Exitcom->hide();
    }
    FourByFourEnabled = ManualTrackCount == 8;
    FillNumberList(*Trackbox, ManualTrackCount);
    SetQuantityBox(Trackbox, ManualTrackCount);
    // The 54 here and the 20 for marshals are not limits on what may be entered: the boxes can be
    // typed in, and QuantityLimitMessage accepts up to 99 heats and 99 lanes and marshals
    // together.
    FillNumberList(*heatbox, 54);
    SetQuantityBox(heatbox, ManualHeatCount);
    FillNumberList(*Marshbox, 20);
    SetQuantityBox(Marshbox, ManualMarshalCount);
    // "Race" is shown selected, so the sequence is a race until another is chosen.
    Raceopt->setChecked(true);
    // Needed beside setChecked, which does not run Raceopt_Click.
    SequenceType = 0;
    Start_label->show();
}

void Manualseq::SetQuantityBox(QComboBox* box, int value)
{
    // Sets the shown text alone, so it also works for a value that is not in the box's list.
    box->setEditText(QString::number(value));
}

// Covers the buttons that need a heat grid to work on. Set Grid is not among them, as it is the
// way to get one.
void Manualseq::HideGridButtons(bool hide)
{
    for (QPushButton* b : {Store1, Shiftcom, sp_com, Elimbox, Resizecom, dispbox2, Dispbox,
                           Convert_tk, Convert_drv})
        b->setVisible(!hide);
}

// Disabling withdraws the name waiting to be placed as well as the box itself: afterwards a click
// in the heat grid writes nothing until an entry cell is opened again.
void Manualseq::DisableEditor()
{
    editbox->setEnabled(false);
    editbox->hide();
}

// ---- Quantities, Set Grid and Resize ----

bool Manualseq::ReadBoxes(double* lanes, double* heats, double* marshals)
{
    // A quantity is a whole number (an empty box 0); the limits below say what is too
    // many or negative.
    auto quantity = [](const char* label) {
        // The bounds span the whole range of a double, so this step rejects only text of the wrong
        // form. Size and sign are left to QuantityLimitMessage, which words its own refusals.
        return NumberBox{QString::fromLatin1(label), -std::numeric_limits<double>::max(),
                         std::numeric_limits<double>::max(), TypedForm::Whole, 0.0};
    };
    if (!CheckTypedEntries({{Trackbox->currentText(), quantity("Lane Qty")},
                            {heatbox->currentText(), quantity("Heat Qty")},
                            {Marshbox->currentText(), quantity("Marshall Qty")}},
                           this)) {
        // Set in both refusals, so code that looks at the shared flag instead of the return value
        // also stops.
        SequenceCheckFailed = kTrue;
        return false;
    }
    *lanes = ReadQuantity(Trackbox->currentText());
    *heats = ReadQuantity(heatbox->currentText());
    *marshals = ReadQuantity(Marshbox->currentText());
    // Tested while the values are still doubles, since the callers narrow them to 16 bits. 8 lanes
    // with 91 marshals make 99 and pass; 92 marshals are refused. The outputs are already written
    // here, so on false they must not be used.
    const QString message = QuantityLimitMessage(*lanes, *heats, *marshals);
    if (message.isEmpty())
        return true;
    SequenceCheckFailed = kTrue;
    PlayAlertSound();
    ShowMessage(message, "Error Detected", MsgButtons::Ok, MsgIcon::Information, this);
    return false;
}

void Manualseq::Setgrid_Click()
{
    // Starts a plan that is neither an elimination nor a final and that shows driver names. These
    // are reset before the boxes are read, so they stay reset even when the quantities are
    // refused.
    EliminationSequence = kFalse;
    Finalcheck->setChecked(false);
    FinalSequence = kFalse;
    LaneNotation = kFalse;
    Start_label->hide();
    if (!NewGridFromBoxes())
        return;
    // The entrants survive a new grid: only the heat grid was emptied, and the table is drawn
    // again from the slots.
    ShowEntryTable();
}

// Returns false with the counts and the grid as they were when the boxes are refused.
bool Manualseq::NewGridFromBoxes()
{
    double lanes, heats, marshals;
    if (!ReadBoxes(&lanes, &heats, &marshals))
        return false;
    // The counts are set before LayoutHeatGrid, which reads them, and the narrowing cannot
    // overflow because ReadBoxes has held the values to their limits.
    ManualTrackCount = static_cast<int16_t>(lanes);
    ManualHeatCount = static_cast<int16_t>(heats);
    ManualMarshalCount = static_cast<int16_t>(marshals);
    LayoutHeatGrid();
    DisableEditor();
    NamesRead = 0;
    // Comes after the layout because it walks the grid's new rows and columns.
    ClearHeatGrid();
    return true;
}

// Empties the shared names only. The entry table keeps showing the old ones until ShowEntryTable
// runs.
void Manualseq::ClearNameSlots()
{
    for (int s = 0; s < EntryClearCount; ++s) {
        SequenceDriverNames[s].clear();
        SequenceCarNames[s].clear();
    }
}

void Manualseq::LayoutHeatGrid()
{
    // Sizes the grid from the three counts and writes its headings, but leaves the heat cells
    // alone. The caller has to deal with them: NewGridFromBoxes clears them and ApplyResize fills
    // them from the heat table.
    mangrid->show();
    HideGridButtons(false);
    Start_label->hide();
    mangrid->SetCols(ManualHeatCount + 1);
    // The lanes take the first rows and the marshals the rows after them, an order that the heat
    // table and the resize share.
    GridPositions = static_cast<int16_t>(ManualTrackCount + ManualMarshalCount);
    const int rowLimit = layout_.rowLimit;
    // The heat columns are as wide as the widest entrant name in the grid's font, a
    // ten-letter name at least (its text and the cell's padding and line); as many of
    // them show at once as the designed width of colLimit columns holds, the rest
    // scroll.
    const int designedColWidth = TextWidthTwips("T.Brenolix ") + PixelsToTwips(3);
    const QFontMetrics names(mangrid->font());
    int widest = 0;
    // Names are measured by their first ten characters, as many as editbox_Change shows in the
    // entry table.
    for (const QString& name : SequenceDriverNames)
        widest = std::max(widest, names.horizontalAdvance(name.left(10).trimmed()));
    const int colWidth = std::max(designedColWidth, PixelsToTwips(widest + 5));
    // The lane column holds the widest lane name: in the grid's font where the grid
    // shows the names, and in the lane boxes' bold face where the boxes lie over it
    // (25 twips narrower than the column, keeping their field's two pixels either
    // side).
    QFont boxFont = Boxcolors[0]->font();
    boxFont.setBold(true);
    const int laneColWidth = std::max({colWidth, WidestNameColumnTwips(mangrid->font()),
                                       PixelsToTwips(WidestNamePixels(boxFont) + 2 * 2 + 3) + 25});
    // The designed room less the lane column, divided by a column's real width; 15 stands for the
    // line beside each column. With a designed width of 1000, heat columns of 1200, a lane column
    // of 1400 and a limit of 8, it is (1015 * 9 - 1415) / 1215, so 6 heats show. At least one
    // always does.
    const int colLimit = std::clamp(((designedColWidth + 15) * (layout_.colLimit + 1) - (laneColWidth + 15))
                                        / (colWidth + 15),
                                    1, layout_.colLimit);
    const bool rowsFit = GridPositions <= rowLimit;
    const bool heatsFit = ManualHeatCount <= colLimit;
    VisibleRows = static_cast<int16_t>(rowsFit ? GridPositions : rowLimit);
    // Serves twice: as the extra width for the vertical scroll bar, and as the sign that the rows
    // scroll, which ShowLaneColourBoxes and the mouse-move handler test against 0.
    RowScrollMargin = static_cast<int16_t>(rowsFit ? 0 : 200);
    VisibleHeats = static_cast<int16_t>(heatsFit ? ManualHeatCount : colLimit);
    // Extra height of one row for the horizontal scroll bar, or none when every heat fits.
    HeatScrollMargin = static_cast<int16_t>(heatsFit ? 0 : mangrid->RowHeight(0));
    if (!heatsFit && !rowsFit)
        mangrid->SetScrollBars(Grid::ScrollBars::Both);
    else if (heatsFit && !rowsFit)
        mangrid->SetScrollBars(Grid::ScrollBars::Vertical);
    else if (rowsFit && !heatsFit)
        mangrid->SetScrollBars(Grid::ScrollBars::Horizontal);
    else
        mangrid->SetScrollBars(Grid::ScrollBars::None);
    mangrid->SetRows(GridPositions + 1);
    mangrid->SetFixedRows(std::min(1, mangrid->Rows()));
    mangrid->SetFixedCols(std::min(1, mangrid->Cols()));
    mangrid->SetColWidth(0, laneColWidth);
    for (int c = 1; c <= ManualHeatCount; ++c)
        mangrid->SetColWidth(c, colWidth);
    const int width = (laneColWidth + 15) + (colWidth + 15) * VisibleHeats + RowScrollMargin + 30;
    // With 4 lanes and 2 marshals, rows 1 to 4 get the lane names and rows 5 and 6 read
    // "Marshall". LaneName counts from 0, hence r - 1.
    for (int r = 1; r <= GridPositions; ++r)
        mangrid->SetTextMatrix(r, 0, r <= ManualTrackCount ? LaneName(r - 1) : QStringLiteral("Marshall"));
    for (int h = 1; h <= ManualHeatCount; ++h)
        mangrid->SetTextMatrix(0, h, QStringLiteral("  Heat %1").arg(h));
    // With rows 240 high, 6 in view and no horizontal bar this gives 256 * 7 + 10 = 1802; the
    // extra row is the heading.
    const int height = (mangrid->RowHeight(0) + 16) * (VisibleRows + 1) + HeatScrollMargin + 10;
    mangrid->resize(TwipsToPixels(width), TwipsToPixels(height));
    mangrid->SetTopRow(1);
    mangrid->SetLeftCol(1);
    // Runs after the grid has its size and is scrolled to the top, because the boxes are placed
    // from where its cells lie.
    ShowLaneColourBoxes();
    // Last, so that the frames end up above a wide grid and above the lane boxes that were just
    // raised.
    for (QWidget* w : {static_cast<QWidget*>(Frame1), static_cast<QWidget*>(Frame2),
                       static_cast<QWidget*>(Frame3), static_cast<QWidget*>(Frame4)})
        w->raise();
}

void Manualseq::Resizecom_Click()
{
    EliminationSequence = kFalse;
    Finalcheck->setChecked(false);
    FinalSequence = kFalse;
    SequenceCheckFailed = kFalse;
    double lanes, heats, marshals;
    // The boxes are tested before the grid is touched, so refused quantities leave the plan and
    // its notation alone.
    if (!ReadBoxes(&lanes, &heats, &marshals))
        return;
    if (LaneNotation == kTrue)
        ConvertToDriverNames();
    else
        RunCheck();
    // The present plan has to pass before it is resized, as its names are about to be replaced by
    // slot indexes. On failure the grid keeps its old size.
    if (SequenceCheckFailed == kTrue)
        return;
    ApplyResize();
}

void Manualseq::ApplyResize()
{
    SequenceCheckFailed = kFalse;
    DisableEditor();
    // The clamp makes the narrowing to 16 bits harmless: a text of 1000000 becomes 99, and any
    // large negative number becomes -1, which the test below turns away.
    ResizeLanes = static_cast<int16_t>(std::clamp(ReadQuantity(Trackbox->currentText()), -1.0, 99.0));
    ResizeHeats = static_cast<int16_t>(std::clamp(ReadQuantity(heatbox->currentText()), -1.0, 99.0));
    ResizeMarshals = static_cast<int16_t>(std::clamp(ReadQuantity(Marshbox->currentText()), -1.0, 99.0));
    // A plan needs at least one heat, while no lanes or no marshals are allowed.
    if (ResizeHeats <= 0 || ResizeLanes < 0 || ResizeMarshals < 0)
        return;
    // Stored with the old counts, which still describe the grid. A name that matches no slot
    // exactly is stored as the no-driver slot and would come back under that slot's name, which is
    // why the plan is checked beforehand.
    StoreGridInHeatTable(*mangrid, ManualHeatCount, GridPositions);
    ResizeHeatTable(*mangrid, ManualTrackCount, ManualHeatCount, ManualMarshalCount, GridPositions,
                    ResizeLanes, ResizeHeats, ResizeMarshals);
    // Replaced only now, since ResizeHeatTable needs both old and new counts. LayoutHeatGrid then
    // updates GridPositions, which the refill on the last line relies on.
    ManualTrackCount = ResizeLanes;
    ManualHeatCount = ResizeHeats;
    ManualMarshalCount = ResizeMarshals;
    LayoutHeatGrid();
    ShowHeatTableInGrid(*mangrid, ManualHeatCount, GridPositions);
}

// The result arrives in SequenceCheckFailed, not as a return value, so callers clear the flag
// beforehand and test it afterwards.
void Manualseq::RunCheck()
{
    CheckManualSequence(*mangrid, Class1text->currentText(), holdbox->text(), GridPositions,
                        LaneNotation);
}

// ---- Grids and tables ----

void Manualseq::ClearHeatGrid()
{
    // Starts at row 1 and column 1 so that the lane names and heat headings stay.
    for (int r = 1; r < mangrid->Rows(); ++r)
        for (int c = 1; c < mangrid->Cols(); ++c)
            mangrid->SetTextMatrix(r, c, QString());
    DisableEditor();
}

void Manualseq::ClearSelectedCells()
{
    for (int r = 1; r < mangrid->Rows(); ++r)
        for (int c = 1; c < mangrid->Cols(); ++c)
            if (mangrid->CellSelected(r, c))
                mangrid->SetTextMatrix(r, c, QString());
    // Also withdraws the name waiting in the editor, so the next click does not refill a cell that
    // was just cleared.
    DisableEditor();
}

void Manualseq::ShowEntryTable()
{
    for (int g = 0; g < layout_.groups; ++g) {
        for (int r = 1; r <= layout_.rowsPerGroup; ++r) {
            // The same mapping as EntrySlot, worked from group to column; the two must change
            // together, or an edit would land on another entrant than the one shown.
            const int slot = r + layout_.groupOffsets[g];
            Gridseq1->SetTextMatrix(r, 3 * g + 1, SequenceDriverNames[slot]);
            Gridseq1->SetTextMatrix(r, 3 * g + 2, SequenceCarNames[slot]);
        }
    }
    FitEntryTable();
}

void Manualseq::ShowNoDriverInEntryTable()
{
    const int slot = NoDriverSlot();
    // The slot is what the heat table refers to and the cell is only its display, so both have to
    // be written.
    SequenceDriverNames[slot] = QString::fromLatin1(kFillerDriverName);
    SequenceCarNames[slot] = QString::fromLatin1(kFillerCarName);
    // The last cell of the entry table shows them.
    const int last = layout_.rowsPerGroup;
    const int col = 3 * (layout_.groups - 1);
    Gridseq1->SetTextMatrix(last, col + 1, SequenceDriverNames[slot]);
    Gridseq1->SetTextMatrix(last, col + 2, SequenceCarNames[slot]);
    FitEntryTable();
}

void Manualseq::FitEntryTable()
{
    // The name columns take their widths again from the names they now show; the
    // editor follows its cell.
    LayoutEntryTable();
    // Widening a column shifts the cells to its right, so an open editor would otherwise be left
    // beside its cell.
    if (editbox->isVisible())
        PlaceEditor();
}

// Relies on editRow_ and editCol_ naming the open cell. The cell's place is relative to the
// table's viewport while the editor belongs to the dialog, hence the mapping.
void Manualseq::PlaceEditor()
{
    // Over the cell, as wide as the cell inside its lines where a name has widened it,
    // so the name typed shows whole.
    const QRect cell = Gridseq1->CellRect(editRow_, editCol_);
    const QPoint at = Gridseq1->viewport()->mapTo(this, cell.topLeft());
    editbox->move(at.x() + 2, at.y() + 2);
    // Never narrower than the layout's editor width; a wider cell gives its own width less 3
    // pixels.
    editbox->resize(std::max(TwipsToPixels(layout_.editorWidth), cell.width() - 3), editbox->height());
}

void Manualseq::ResetSequenceHeader()
{
    ResetHeaderModel();
    Finalcheck->setChecked(false);
    holdbox->clear();
}

// The part of the reset that touches no control. The radio buttons do not follow SequenceType
// here; ShowSequenceHeader brings them into line.
void Manualseq::ResetHeaderModel()
{
    FinalSequence = kFalse;
    // Keeps the fill inside the lane slots even if LanesAvailable is negative or larger than their
    // number.
    const int lanes = std::clamp<int>(LanesAvailable, 0, kLaneSlots);
    std::fill(LaneStartSlots.begin(), LaneStartSlots.begin() + lanes, 0);
    std::fill(MarshalStartSlots.begin(), MarshalStartSlots.begin() + 99, 0);
    SequenceClass.clear();
    SequenceType = 0;
    StartDriverCount = LanesAvailable;
    SequenceLanes = LanesAvailable;
}

void Manualseq::ShowSequenceHeader()
{
    Class1text->setEditText(SequenceClass);
    Raceopt->setChecked(SequenceType == 0);
    Timeopt->setChecked(SequenceType == 1);
    Freeopt->setChecked(SequenceType == 2);
    // When the lanes come from LanesFound, a sequence with more lanes is cut to fit: 8 lanes with
    // 6 found become 6, and LanesCapped records it. Only the counts change here; the grid is not
    // laid out again.
    if (SequencePending == 0 && LanesFound < SequenceLanes) {
        SequenceLanes = LanesFound;
        ManualTrackCount = LanesFound;
        LanesCapped = kTrue;
    }
}

void Manualseq::ShowLaneColourBoxes()
{
    // All are hidden first, since the grid before this one may have had more lanes.
    for (QLineEdit* b : Boxcolors)
        b->hide();
    // The boxes lie on the dialog and would not move with scrolling rows, so then the lane names
    // in the grid's own cells are left to show.
    if (RowScrollMargin != 0)
        return;
    const int lanes = std::clamp<int>(ManualTrackCount, 0, 8);
    for (int i = 0; i < lanes; ++i) {
        QLineEdit* b = Boxcolors[i];
        // Over the lane's heading cell, one pixel inside it (the grid's own row pitch
        // places it, so the boxes stay on their rows).
        const QPoint cell = mangrid->viewport()->mapTo(this, mangrid->CellRect(i + 1, 0).topLeft());
        // The cell's place comes in pixels and is turned back into twips for PlaceTwips. The box
        // is 25 twips smaller than its cell, an allowance that LayoutHeatGrid adds when it sizes
        // the lane column.
        PlaceTwips(b, layout_.laneBoxLeft, PixelsToTwips(cell.y() + 1), mangrid->ColWidth(0) - 25,
                   mangrid->RowHeight(1) - 25);
        QPalette pal = b->palette();
        pal.setColor(QPalette::Text, ColourOf(ColourFromName(LaneNames[i], 0)));
        pal.setColor(QPalette::Base, ScreenAtLeast1440 ? QColor(224, 224, 224)
                                                       : palette().color(QPalette::Button));
        b->setPalette(pal);
        QFont f = b->font();
        // LayoutHeatGrid measures the names in bold whatever this setting is, so they fit in
        // either weight.
        f.setBold(LaneColoursNormalScreen != 0);
        b->setFont(f);
        b->setText(LaneNames[i]);
        b->show();
        b->raise();
    }
}

// ---- Header controls ----

void Manualseq::Finalcheck_Click()
{
    FinalSequence = Finalcheck->isChecked() ? kTrue : kFalse;
}

// The same codes that ShowSequenceHeader reads back: 0 race, 1 time, 2 free.
void Manualseq::Raceopt_Click() { SequenceType = 0; }
void Manualseq::Timeopt_Click() { SequenceType = 1; }
void Manualseq::Freeopt_Click() { SequenceType = 2; }

void Manualseq::Checkcap_Click()
{
    // Flips the stored choice without reading the box, so setting the box from code must be
    // matched by setting the choice.
    DriverHandicapChoice = DriverHandicapChoice == kTrue ? kFalse : kTrue;
}

void Manualseq::trkcheck_Click()
{
    LaneHandicapChoice = LaneHandicapChoice == kTrue ? kFalse : kTrue;
}

// ---- Display ----

bool Manualseq::CheckInDriverNamesAndStore(bool* wasLaneNotation)
{
    // The heat table can only be filled from driver names, so a grid in lane notation is converted
    // first. The caller is told which notation it was, to be able to restore it.
    SequenceCheckFailed = kFalse;
    *wasLaneNotation = LaneNotation == kTrue;
    if (*wasLaneNotation)
        ConvertToDriverNames();  // checks, then shows driver names again
    else
        RunCheck();
    return StoreCheckedGrid();
}

// Stores only after a passed check, so a plan that failed leaves the heat table as it was.
bool Manualseq::StoreCheckedGrid()
{
    if (SequenceCheckFailed == kTrue)
        return false;
    DisableEditor();
    StoreGridInHeatTable(*mangrid, ManualHeatCount, GridPositions);
    mangrid->SetHighlightSelection(false);
    return true;
}

void Manualseq::Display(bool byDriver)
{
    bool wasLaneNotation = false;
    if (!CheckInDriverNamesAndStore(&wasLaneNotation))
        return;
    // Set before either view is opened and only once the plan has passed.
    CurrentSequencePath = Seq1name->currentText();
    if (byDriver)
        OpenDriverSequenceView(this);
    else
        OpenLaneSequenceView(this);
    // The heat table is already filled by now, so the grid can go back to lane names without
    // affecting what was stored.
    if (wasLaneNotation)
        ConvertToLaneNames();
}

void Manualseq::Dispbox_Click() { Display(true); }
void Manualseq::dispbox2_Click() { Display(false); }

// ---- Leaving ----

void Manualseq::Exitcom_Click()
{
    // Nothing is taken from the heat grid on the way out. Entrant names are different:
    // editbox_Change has already put them in the shared slots, and they stay there.
    EliminationSequence = kFalse;
    QDialog::reject();
}

void Manualseq::Cancelcom_Click()
{
    EliminationSequence = kFalse;
    QDialog::reject();
}

void Manualseq::reject()
{
    // The close box leaves as "&Exit" and "Ca&ncel" do.
    EliminationSequence = kFalse;
    // The base class is named on purpose: a plain reject() would call this override again without
    // end.
    QDialog::reject();
}

void Manualseq::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        // Esc presses "Ca&ncel" only while it is shown.
        if (!Cancelcom->isHidden())
            Cancelcom->click();
        // Esc is used up here even when Cancel is hidden; passed on, QDialog would close the
        // window with it.
        return;
    }
    QDialog::keyPressEvent(event);
}

// ---- Editing ----

void Manualseq::Gridseq1_Click()
{
    const int row = Gridseq1->MouseRow();
    const int col = Gridseq1->MouseCol();
    // Headings, number columns and places outside the table have no slot, so they only beep, and
    // an editor that is already open stays on its cell.
    if (EntrySlot(row, col) < 0) {
        SystemBeep();
        return;
    }
    // Recorded before setText below, because the text change runs editbox_Change, which writes to
    // whichever cell these two name.
    editRow_ = row;
    editCol_ = col;
    editbox->setEnabled(true);
    PlaceEditor();
    editbox->show();
    editbox->raise();
    const int slot = EntrySlot(row, col);
    const bool car = col % 3 == 2;
    // Lets mangrid_Click tell a driver's name from a car's, since only drivers may go into the
    // heat grid.
    EditorHoldsCar = car ? kTrue : kFalse;
    editbox->setText(car ? SequenceCarNames[slot] : SequenceDriverNames[slot]);
    editbox->selectAll();
    editbox->setFocus();
}

void Manualseq::editbox_Change()
{
    const int slot = EntrySlot(editRow_, editCol_);
    if (slot < 0)
        return;
    const bool car = editCol_ % 3 == 2;
    QString text = editbox->text();
    QString& target = car ? SequenceCarNames[slot] : SequenceDriverNames[slot];
    // An emptied box stores one blank instead of an empty string. Any other text goes through
    // ProperName, while the box itself keeps what was typed.
    target = text.isEmpty() ? QStringLiteral(" ") : ProperName(text);
    // The cell shows at most ten characters but the slot keeps the full name, and the full name is
    // what the heat grid receives and NameIndexOf compares.
    Gridseq1->SetTextMatrix(editRow_, editCol_, target.left(10));
    FitEntryTable();
}

void Manualseq::mangrid_Click()
{
    if (mangrid->MouseRow() < 1 || mangrid->MouseCol() < 1)
        return;
    // The name as the entry table holds it: the editor keeps the text as typed, and a
    // name in another case would match no entrant when the grid is stored.
    QString typed = editbox->text();
    const QString name = ProperName(typed);
    // Without an enabled editor there is no name to place, and a car or team name is not accepted
    // in a heat.
    if (!editbox->isEnabled() || EditorHoldsCar == kTrue)
        return;
    // In lane notation only heat 1 takes a name; a click in a later heat is refused with the alert
    // sound.
    if (LaneNotation == kTrue && mangrid->Col() != 1) {
        PlayAlertSound();
        return;
    }
    mangrid->SetText(name);
    // Hidden but left enabled, so further clicks place the same name in other cells until another
    // entry is opened or DisableEditor runs.
    editbox->hide();
}
