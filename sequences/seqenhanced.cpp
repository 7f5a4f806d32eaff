#include "sequences/seqenhanced.h"

#include "core/alert.h"
#include "core/lists.h"
#include "core/menu_state.h"
#include "core/names_numbers.h"
#include "core/setup_shared.h"
#include "core/shared.h"
#include "files/text_items.h"
#include "files/text_writer.h"
#include "platform/controls.h"
#include "platform/file_dialog.h"
#include "platform/cut_box_text.h"
#include "platform/grid.h"
#include "platform/messagebox.h"
#include "platform/name_room.h"
#include "platform/one_row_list.h"
#include "platform/popup_menu.h"
#include "platform/screen.h"
#include "platform/twips.h"
#include "platform/wave_player.h"
#include "platform/win_colour.h"
#include "platform/window_support.h"
#include "sequences/heat_generation.h"
#include "sequences/sequence_file.h"
#include "sequences/sequence_lookups.h"
#include "sequences/sequence_model.h"
#include "sequences/sequence_openers.h"
#include "sequences/store_guard.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <algorithm>
#include <cmath>

namespace {

constexpr int kHelpContext = 53;
constexpr int kDesignWidth = 11880;
constexpr int kDesignHeight = 8595;
// A one-row list's arrows and the blank before its text, in pixels.
constexpr int kListArrowsAndIndent = 16 + 3;
constexpr int kButtonHeight = 375;
constexpr int kDesignRowTwips = 270;
constexpr int kSequenceFiles = 20;
constexpr int kImportFirstBlankLimit = 48;
constexpr int32_t kLargeGrey = 14737632;

// The colour of a slot list: green while "Empty" is in view, black on a name.
const QColor kEmptyGreen(0, 255, 0);

const char* const kTimesNewRoman = "Times New Roman";

QGroupBox* MakeFrame(QWidget* parent, const char* name, const QString& caption, int left,
                     int top, int width, int height)
{
    auto* frame = new QGroupBox(caption, parent);
    frame->setObjectName(name);
    PlaceTwips(frame, left, top, width, height);
    return frame;
}

QCheckBox* MakeCheck(QWidget* parent, const char* name, const QString& caption,
                     const QString& tip, int left, int top, int width)
{
    auto* box = new QCheckBox(caption, parent);
    box->setObjectName(name);
    box->setToolTip(tip);
    PlaceTwips(box, left, top, width, 285);
    return box;
}

QRadioButton* MakeOption(QWidget* parent, const char* name, const QString& caption, int left,
                         int top, int width)
{
    auto* option = new QRadioButton(caption, parent);
    option->setObjectName(name);
    PlaceTwips(option, left, top, width, 285);
    return option;
}

int TextTwips(const QFontMetrics& metrics, const QString& text)
{
    return PixelsToTwips(metrics.horizontalAdvance(text));
}

void MoveBy(QWidget* w, int dxTwips, int dyTwips)
{
    w->move(w->x() + TwipsToPixels(dxTwips), w->y() + TwipsToPixels(dyTwips));
}

void SetPointSize(QWidget* w, double points, bool bold = false)
{
    SetWidgetFontPoints(w, points, bold);
}

void Report(const QString& text, const QString& title, QWidget* parent)
{
    PlayAlertSound();
    ShowMessage(text, title, MsgButtons::Ok, MsgIcon::Information, parent);
}

}  // namespace

Seqenhanced::Seqenhanced(QWidget* parent) : QDialog(parent)
{
    setObjectName("Seqenhanced");
    setWindowTitle("Automatic Sequence Editor");
    QFont font(kTimesNewRoman);
    SetFontPoints(font, 8.25);
    setFont(font);
    BuildControls();

    // 1-3: the layout by screen size.
    const QSize screen = ScreenSizeTwips();
    Layout = ChooseEditorLayout(screen);
    EntrantCapacity = Layout.EntrantCapacity;
    GroupRows = Layout.GroupRows;
    SecondGroupFirstNumber = Layout.SecondGroupFirstNumber;
    SecondGroupOffset = Layout.SecondGroupOffset;
    if (Layout.Large()) {
        ApplyLargeLayout(screen);
    } else {
        setFixedSize(TwipsToPixels(kDesignWidth), TwipsToPixels(kDesignHeight));
        WidenForNames();
        CentreWithFrame(this);
    }

    // 4: the race window's lane rows start empty.
    RowDrivers.fill(QString());
    RowCars.fill(QString());
    MixMode = 0;

    // 5: lane labels in the lanes' colours.
    for (int i = 0; i < kEditorLanes; ++i) {
        Namelabel[i]->setText(LaneNames[i] + QStringLiteral("  "));
        QPalette pal = Namelabel[i]->palette();
        pal.setColor(QPalette::WindowText, WinColourToQColor(ColourFromName(LaneNames[i], 0)));
        Namelabel[i]->setPalette(pal);
    }

    // 6: class, files, handicap switches, final flag.
    FillClassList(*Class1text);
    FillSequenceFileList();
    Checkcap->setChecked(DriverHandicapRace != 0);
    trkcheck->setChecked(LaneHandicapsEnabled != 0);
    FinalSequence = kFalse;
    Finalcheck->setChecked(false);
    clrbox->setEnabled(false);
    UseDriverHandicaps = DriverHandicapRace ? kTrue : kFalse;
    UseLaneHandicaps = LaneHandicapsEnabled ? kTrue : kFalse;
    Gridseq1->setEnabled(false);

    // 7: the origin decides the lanes and the closing buttons.
    if (SequencePending) {
        LanesAvailable = kEditorLanes;
        exitcom->show();
        cancelbox->hide();
        acceptbox->hide();
    } else {
        LanesAvailable = static_cast<int16_t>(std::clamp<int>(LanesFound, 0, kEditorLanes));
        exitcom->hide();
        cancelbox->show();
        acceptbox->show();
        for (int n = 3; n <= kEditorLanes; ++n) {
            const bool shown = LanesFound >= n;
            Namelabel[n - 1]->setVisible(shown);
            Namedrv[n - 1]->setVisible(shown);
        }
    }

    // 8: the schemes.
    for (int s = 1; s <= 6; ++s)
        Scheme1text->AddItem(QString::number(s));
    SequenceScheme = 1;

    // 9: a new, empty sequence.
    ResetSequenceFields();
    SetEntrantGridHeadings();
    FitCaptions();
    if (Layout.Large())
        WidenMarshalsBesideGrid();
    Newcom_Click();

    InstallHoverBold(this);
    InstallFunctionKeys(this, kHelpContext);
}

void Seqenhanced::BuildControls()
{
    // Marshal slots: two columns of 22.
    Frame1 = MakeFrame(this, "Frame1", "Set Marshall Names", 0, 0, 3975, 8535);
    for (int i = 0; i < kEditorMarshals; ++i) {
        const int column = i / 22;
        const int top = 270 + (i % 22) * 360;
        const int left = column == 0 ? 120 : 2040;
        Mlabel[i] = MakeNamedLabel(Frame1, "Mlabel", QStringLiteral("M%1").arg(i + 1), left, top,
                                   480, 285);
        auto* list = new OneRowList(Frame1);
        list->setObjectName(QStringLiteral("NameMarsh%1").arg(i));
        PlaceTwips(list, left + 480, top, 1335, 285);
        list->installEventFilter(this);
        connect(list, &OneRowList::Clicked, this, [this, i] { NameMarsh_Click(i); });
        NameMarsh[i] = list;
    }

    // Entrant grid and its number grids.
    Gridseq1 = new Grid(this);
    Gridseq1->setObjectName("Gridseq1");
    PlaceTwips(Gridseq1, 4080, 120, 4500, 7830);
    Gridseq1->SetRows(29);
    Gridseq1->SetCols(6);
    Gridseq1->SetFixedRows(1);
    Gridseq1->SetFixedCols(1);
    // The designed rows: 29 rows fill the grid's 7830 twips.
    for (int r = 0; r < Gridseq1->Rows(); ++r)
        Gridseq1->SetRowHeight(r, kDesignRowTwips);
    // The grid never scrolls: every column and row of the layout is in view.
    Gridseq1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Gridseq1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Gridseq1->viewport()->installEventFilter(this);
    dummy1 = new Grid(this);
    dummy2 = new Grid(this);
    dummy3 = new Grid(this);
    int n = 1;
    for (Grid* g : {dummy1, dummy2, dummy3}) {
        g->setObjectName(QStringLiteral("dummy%1").arg(n++));
        g->SetRows(28);
        g->SetCols(1);
        for (int r = 0; r < g->Rows(); ++r)
            g->SetRowHeight(r, kDesignRowTwips);
        g->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        g->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        g->setEnabled(false);
        // Clicks pass through to the entrant grid's number column beneath.
        g->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    PlaceTwips(dummy1, 4080, 390, 500, 7560);
    PlaceTwips(dummy2, 6330, 390, 500, 7560);
    dummy3->hide();
    editbox = new QLineEdit(this);
    editbox->setObjectName("editbox");
    editbox->setFrame(false);  // it fills a cell of the grid
    editbox->hide();
    editbox->setEnabled(false);

    // Lane slots.
    Driverset = MakeFrame(this, "Driverset", "Set Driver Names", 8640, 0, 3135, 3000);
    for (int i = 0; i < kEditorLanes; ++i) {
        const int top = 270 + i * 340;
        Namelabel[i] = MakeNamedLabel(Driverset, "Namelabel", QString(), 120, top, 1440, 285);
        auto* list = new OneRowList(Driverset);
        list->setObjectName(QStringLiteral("Namedrv%1").arg(i));
        PlaceTwips(list, 1560, top, 1455, 285);
        list->installEventFilter(this);
        connect(list, &OneRowList::Clicked, this, [this, i] { Namedrv_Click(i); });
        Namedrv[i] = list;
    }

    // Files, list commands and the sequence header.
    seq1frame = MakeFrame(this, "seq1frame", "Sequence / Import File", 8640, 3050, 3135, 3200);
    Seq1name = new QComboBox(seq1frame);
    Seq1name->setObjectName("Seq1name");
    Seq1name->setEditable(true);
    Seq1name->setToolTip("Specify File Name");
    PlaceTwips(Seq1name, 120, 270, 2895, 315);
    auto button = [this](const char* name, const QString& caption, const QString& tip, int left,
                         int top, int width) {
        return MakeCommandButton(seq1frame, name, caption, tip, left, top, width, kButtonHeight);
    };
    browse1 = button("browse1", " &Browse", "Search for Sequence", 120, 620, 930);
    load1 = button("load1", " Loa&d", "Load Sequence", 1110, 620, 930);
    Store1 = button("Store1", " &Store", "Store Sequence", 2100, 620, 915);
    importbox = button("importbox", "Merge", "Merge Driver's Names from sequence or text File",
                       120, 1040, 930);
    Newcom = button("Newcom", "&New", "Create Brand New Sequence", 1110, 1040, 930);
    clrbox = button("clrbox", "&Clear", "Clear Driver and Marshall Names", 2100, 1040, 915);
    Sortcom = button("Sortcom", "Sort", "Alphabetical  Name Sort", 120, 1460, 930);
    Tidy = button("Tidy", "&Tidy Up", "Remove Holes and Duplicates", 1110, 1460, 930);
    Fillbox = button("Fillbox", "&Fill", "Program Team Names from First Position", 2100, 1460,
                     915);
    Updatebox = button("Updatebox", "Set&up Names", "Transfer Names to Driver Fields", 120, 1880,
                       1425);
    Mixbox = button("Mixbox", "&Mix", "Random Mix or Shift Names", 1590, 1880, 1425);
    Class1 = MakeNamedLabel(seq1frame, "Class1", "Class", 120, 2380, 480, 285);
    Class1text = new QComboBox(seq1frame);
    Class1text->setObjectName("Class1text");
    Class1text->setEditable(true);
    Class1text->setToolTip("Specify Race Class");
    PlaceTwips(Class1text, 600, 2340, 1080, 315);
    ShowCutTextWithEllipsis(Class1text);
    Class1text->lineEdit()->installEventFilter(this);
    Finalcheck = MakeCheck(seq1frame, "Finalcheck", "Finals Sequence", "Make this Sequence a Final",
                           1740, 2355, 1380);
    Label2 = MakeNamedLabel(seq1frame, "Label2", "Scheme", 120, 2800, 700, 285);
    Scheme1text = new OneRowList(seq1frame);
    Scheme1text->setObjectName("Scheme1text");
    Scheme1text->setToolTip("Set Rotation Scheme Number");
    PlaceTwips(Scheme1text, 840, 2800, 480, 285);
    Scheme1text->installEventFilter(this);
    Label1 = MakeNamedLabel(seq1frame, "Label1", "Holdoff", 1440, 2800, 720, 285);
    holdbox = new QLineEdit(seq1frame);
    holdbox->setObjectName("holdbox");
    holdbox->setToolTip("Overide normal holdoff time with this value");
    PlaceTwips(holdbox, 2220, 2780, 795, 315);
    holdbox->installEventFilter(this);

    typeframe1 = MakeFrame(this, "typeframe1", "Session Type", 8640, 6300, 3135, 620);
    typeframe1->setToolTip("Determine Session Type");
    racebox1 = MakeOption(typeframe1, "racebox1", "Race", 120, 270, 840);
    timebox1 = MakeOption(typeframe1, "timebox1", "T. Pract", 1020, 270, 1020);
    freebox1 = MakeOption(typeframe1, "freebox1", "F. Pract", 2070, 270, 1020);

    capframe = MakeFrame(this, "capframe", "Handicap Control", 8640, 6960, 3135, 920);
    trkcheck = MakeCheck(capframe, "trkcheck", "  Lane Enable ", "Enable Track Handicapping", 120,
                         285, 1800);
    trkbox = MakeCommandButton(capframe, "trkbox", "Setup", "Setup Track Handicaps", 2100, 255, 915,
                               300);
    Checkcap = MakeCheck(capframe, "Checkcap", "  Drivers Enable ", "Enable Driver's Handicapping",
                         120, 570, 1800);
    capbox = MakeCommandButton(capframe, "capbox", "Setup", "Setup Driver's Handicaps", 2100, 570,
                               915, 300);

    dispframe = MakeFrame(this, "dispframe", "Display Sequence", 8640, 7920, 3135, 620);
    Dispbox = MakeCommandButton(dispframe, "Dispbox", "Disp+Prnt1", "Display Track Positions", 120,
                                255, 1425, 300);
    dispbox2 = MakeCommandButton(dispframe, "dispbox2", "Disp+Prnt2", "Display Driver Positions",
                                 1590, 255, 1425, 300);

    cancelbox = MakeCommandButton(this, "cancelbox", "Cance&l", "Cancel Sequence", 4680, 8040, 1095,
                                  kButtonHeight);
    exitcom = MakeCommandButton(this, "exitcom", "&Exit", "Exit Sequence Editor", 6000, 8040, 975,
                                kButtonHeight);
    acceptbox = MakeCommandButton(this, "acceptbox", "&Accept", "Accept Sequence", 7080, 8040,
                                  1095, kButtonHeight);

    connect(Gridseq1, &Grid::Click, this, &Seqenhanced::Gridseq1_Click);
    connect(Gridseq1, &Grid::RowColChange, this, &Seqenhanced::Gridseq1_Scroll);
    connect(editbox, &QLineEdit::textChanged, this, &Seqenhanced::editbox_Change);
    connect(Fillbox, &QPushButton::clicked, this, &Seqenhanced::Fillbox_Click);
    connect(clrbox, &QPushButton::clicked, this, &Seqenhanced::clrbox_Click);
    connect(Newcom, &QPushButton::clicked, this, &Seqenhanced::Newcom_Click);
    connect(Sortcom, &QPushButton::clicked, this, &Seqenhanced::Sortcom_Click);
    connect(Updatebox, &QPushButton::clicked, this, &Seqenhanced::Updatebox_Click);
    connect(Tidy, &QPushButton::clicked, this, &Seqenhanced::Tidy_Click);
    connect(acceptbox, &QPushButton::clicked, this, &Seqenhanced::acceptbox_Click);
    connect(Dispbox, &QPushButton::clicked, this, &Seqenhanced::Dispbox_Click);
    connect(dispbox2, &QPushButton::clicked, this, &Seqenhanced::dispbox2_Click);
    connect(capbox, &QPushButton::clicked, this, &Seqenhanced::capbox_Click);
    connect(trkbox, &QPushButton::clicked, this, &Seqenhanced::trkbox_Click);
    connect(Checkcap, &QCheckBox::clicked, this, &Seqenhanced::Checkcap_Click);
    connect(trkcheck, &QCheckBox::clicked, this, &Seqenhanced::trkcheck_Click);
    connect(racebox1, &QRadioButton::clicked, this, &Seqenhanced::racebox1_Click);
    connect(timebox1, &QRadioButton::clicked, this, &Seqenhanced::timebox1_Click);
    connect(freebox1, &QRadioButton::clicked, this, &Seqenhanced::freebox1_Click);
    connect(Finalcheck, &QCheckBox::clicked, this, &Seqenhanced::Finalcheck_Click);
    connect(Mixbox, &QPushButton::clicked, this, &Seqenhanced::Mixbox_Click);
    connect(browse1, &QPushButton::clicked, this, &Seqenhanced::browse1_Click);
    connect(Store1, &QPushButton::clicked, this, &Seqenhanced::Store1_Click);
    connect(load1, &QPushButton::clicked, this, &Seqenhanced::load1_Click);
    connect(importbox, &QPushButton::clicked, this, &Seqenhanced::importbox_Click);
    connect(cancelbox, &QPushButton::clicked, this, &Seqenhanced::cancelbox_Click);
    connect(exitcom, &QPushButton::clicked, this, &Seqenhanced::exitcom_Click);
    connect(Scheme1text, &OneRowList::Clicked, this, &Seqenhanced::CommitSlotLists);
}

void Seqenhanced::ApplyLargeLayout(const QSize&)
{
    // The window fills the screen with its frame; the controls follow its inside.
    const QSize screenTwips = FillScreenWithFrame(this);
    const int dw = screenTwips.width() - kDesignWidth;
    const int dh = 2 * static_cast<int>(std::nearbyint((screenTwips.height() - kDesignHeight) / 2.0));
    Gridseq1->SetRows(34);
    Gridseq1->SetRowHeight(33, kDesignRowTwips);
    for (Grid* g : {dummy1, dummy2, dummy3}) {
        g->SetRows(33);
        for (int r = 0; r < g->Rows(); ++r)
            g->SetRowHeight(r, kDesignRowTwips);
    }

    const int exitWidth = PixelsToTwips(exitcom->width());
    const int buttonHeight = PixelsToTwips(exitcom->height());
    const int buttonTop = PixelsToTwips(exitcom->y()) + dh - buttonHeight;
    exitcom->move(TwipsToPixels(screenTwips.width() - 3 * exitWidth), TwipsToPixels(buttonTop));
    acceptbox->move(TwipsToPixels(screenTwips.width() - 2 * exitWidth), TwipsToPixels(buttonTop));
    cancelbox->move(TwipsToPixels(screenTwips.width() - 4 * exitWidth), TwipsToPixels(buttonTop));
    MoveBy(Driverset, dw, dh - 1500);
    for (QWidget* frame : {static_cast<QWidget*>(seq1frame), static_cast<QWidget*>(typeframe1),
                           static_cast<QWidget*>(capframe), static_cast<QWidget*>(dispframe)})
        MoveBy(frame, dw, dh - 3 * buttonHeight);
    MoveBy(Frame1, 0, 1000);
    MoveBy(Gridseq1, 250, 1000);

    // The entrant grid, the lefts of number grids 2 and 3 from the grid's left, the
    // number grids' top below the grid's top and their height, the grid font.
    struct SubLayout {
        int gridWidth, gridHeight, second, third, numberTop, numberHeight;
        double fontPoints;  // 0: the designed font
    };
    SubLayout sub{6900, 9210, 2260, 4570, 270, 8930, 0};
    if (Layout.kind == EditorLayoutKind::Large1152) {
        sub = {8480, 10680, 2780, 5620, 320, 10680 - 310, 12};
    } else if (Layout.kind == EditorLayoutKind::Large1280) {
        sub = {10270, 12200, 3370, 6810, 360, 12200 - 360, 14};
        MoveBy(Gridseq1, 1000, 0);
    }
    const auto [gridWidth, gridHeight, second, third, numberTop, numberHeight, fontPoints] = sub;
    Gridseq1->resize(TwipsToPixels(gridWidth), TwipsToPixels(gridHeight));
    const int gridLeft = PixelsToTwips(Gridseq1->x());
    const int gridTop = PixelsToTwips(Gridseq1->y());
    if (fontPoints > 0) {
        const int rowTwips = Layout.kind == EditorLayoutKind::Large1280 ? 350 : 300;
        for (int r = 0; r < Gridseq1->Rows(); ++r)
            Gridseq1->SetRowHeight(r, rowTwips);
        for (Grid* g : {dummy1, dummy2, dummy3})
            for (int r = 0; r < g->Rows(); ++r)
                g->SetRowHeight(r, rowTwips);
        SetPointSize(Gridseq1, fontPoints);
        LayoutSlotFrames();
    }
    PlaceTwips(dummy1, gridLeft, gridTop + numberTop, 500, numberHeight);
    PlaceTwips(dummy2, gridLeft + second, gridTop + numberTop, 500, numberHeight);
    PlaceTwips(dummy3, gridLeft + third, gridTop + numberTop, 500, numberHeight);
    dummy3->show();

    if (ScreenAtLeast1440) {
        const QColor grey = WinColourToQColor(kLargeGrey);
        std::vector<QWidget*> greyed = {this, Driverset, Frame1};
        greyed.insert(greyed.end(), Namelabel.begin(), Namelabel.end());
        greyed.insert(greyed.end(), Mlabel.begin(), Mlabel.end());
        for (QWidget* w : greyed) {
            QPalette pal = w->palette();
            pal.setColor(QPalette::Window, grey);
            w->setPalette(pal);
            w->setAutoFillBackground(true);
        }
    }
    const QFont gridFont = Gridseq1->font();
    for (QWidget* w : {static_cast<QWidget*>(dummy1), static_cast<QWidget*>(dummy2),
                       static_cast<QWidget*>(dummy3), static_cast<QWidget*>(editbox)})
        w->setFont(gridFont);
    Gridseq1->SetCols(9);
}

int Seqenhanced::LaneLabelWidth() const
{
    // The labels show the lane names with two blanks after them.
    int widest = 0;
    for (int i = 0; i < kEditorLanes; ++i)
        widest = std::max(widest, QFontMetrics(Namelabel[i]->font()).size(0, LaneNames[i] + QStringLiteral("  ")).width());
    return widest;
}

int Seqenhanced::SideFramesShortfall() const
{
    // What a lane's list lacks beside its label, and the class box before the finals
    // check box, to hold the widest name.
    const int listNeed = WidestNamePixels(Namedrv[0]->font()) + kListArrowsAndIndent;
    const int laneShort = listNeed - (Namedrv[0]->geometry().right() + 1 - (Namelabel[0]->x() + LaneLabelWidth() + 1));
    QStyleOptionComboBox opt;
    opt.initFrom(Class1text);
    opt.editable = true;
    opt.frame = Class1text->hasFrame();
    const int field =
        Class1text->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, Class1text).width();
    const int classNeed = WidestNamePixels(Class1text->font()) + 2 + Class1text->width() - field;
    const int classShort = classNeed - (Finalcheck->x() - 2 - Class1text->x());
    return std::max({0, laneShort, classShort});
}

void Seqenhanced::WidenForNames()
{
    // On a screen wider than the designed window, the window widens as far as the
    // screen allows so that each of the entrant grid's four name columns, and the
    // lists of the frames on either side, can hold the widest name; the controls on
    // the right move with the window's edge.
    const int gridGain = std::max(0, EntrantGridWidthForNames() - Gridseq1->width());
    // The frames on the right take their own shortfall from the room left beside the
    // grid (FitCaptions).
    const int gain = std::clamp(gridGain + SideFramesShortfall(), 0, std::max(0, ScreenRoomWidth(this) - width()));
    const auto moveRightOf = [this](const QWidget* control, int dx) {
        const int right = control->geometry().right();
        for (QWidget* w : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (w->x() > right)
                w->move(w->x() + dx, w->y());
        setFixedSize(width() + dx, height());
    };
    if (gain > 0) {
        moveRightOf(Gridseq1, gain);
        Gridseq1->resize(Gridseq1->width() + std::min(gain, gridGain), Gridseq1->height());
    }
    // With the room the screen still has, the marshals' frame widens so that each of
    // its two columns of lists can hold the widest name.
    const int marshalGain = std::min(MarshalListsShortfall(), std::max(0, ScreenRoomWidth(this) - width()) / 2);
    if (marshalGain == 0)
        return;
    moveRightOf(Frame1, 2 * marshalGain);
    WidenMarshalLists(marshalGain);
}

int Seqenhanced::EntrantGridWidthForNames() const
{
    // Each group's number column and its two name columns holding the widest name.
    const int groups = Layout.Large() ? 3 : 2;
    return groups * TwipsToPixels(500) + 2 * groups * TwipsToPixels(WidestNameColumnTwips(Gridseq1->font()))
           + 2 * Gridseq1->frameWidth();
}

int Seqenhanced::MarshalListsShortfall() const
{
    return std::max(0, WidestNamePixels(NameMarsh[0]->font()) + kListArrowsAndIndent - NameMarsh[0]->width());
}

void Seqenhanced::WidenMarshalLists(int gain)
{
    Frame1->resize(Frame1->width() + 2 * gain, Frame1->height());
    for (int i = 0; i < kEditorMarshals; ++i) {
        const int dx = i < 22 ? 0 : gain;
        Mlabel[i]->move(Mlabel[i]->x() + dx, Mlabel[i]->y());
        NameMarsh[i]->setGeometry(NameMarsh[i]->x() + dx, NameMarsh[i]->y(), NameMarsh[i]->width() + gain,
                                  NameMarsh[i]->height());
    }
}

void Seqenhanced::WidenMarshalsBesideGrid()
{
    // The window fills the screen, and between the entrant grid and the frames on its
    // right stands what the grid's names leave empty: the marshals' frame widens into
    // it, the grid moving right, so each of its two columns of lists can hold the
    // widest name.
    constexpr int kMargin = 4;  // pixels kept clear of the controls on the right
    const QRect grid = Gridseq1->geometry();
    int right = width();
    for (QWidget* w : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (!w->isHidden() && !w->geometry().intersects(grid) && w->x() > grid.center().x() && w->y() < grid.bottom()
            && w->geometry().bottom() > grid.top())
            right = std::min(right, w->x());
    const int gridNeed = std::max(0, EntrantGridWidthForNames() - grid.width());
    const int spare = right - kMargin - (grid.right() + 1) - gridNeed;
    const int gain = std::min(MarshalListsShortfall(), std::max(0, spare) / 2);
    if (gain == 0)
        return;
    WidenMarshalLists(gain);
    Gridseq1->move(grid.x() + 2 * gain, grid.y());
    PlaceNumberGrids();
}

void Seqenhanced::LayoutSlotFrames()
{
    const bool big = Layout.kind == EditorLayoutKind::Large1280;
    const int laneStep = big ? 750 : 500;
    const int marshalStep = big ? 550 : 470;
    const int listHeight = big ? 450 : 400;
    const double points = big ? 14 : 12;

    SetPointSize(Driverset, points);
    SetPointSize(Frame1, points);
    MoveBy(Driverset, 0, big ? -3900 : -1500);
    Driverset->resize(Driverset->width(), TwipsToPixels(big ? 6500 : 4500));
    Frame1->resize(Frame1->width() + (big ? TwipsToPixels(1100) : 0),
                   TwipsToPixels(big ? 12500 : 10800));

    const int firstLaneDown = big ? 300 : 100;
    MoveBy(Namelabel[0], 0, firstLaneDown);
    MoveBy(Namedrv[0], big ? -100 : 0, firstLaneDown);
    if (big)
        Namedrv[0]->resize(Namedrv[0]->width() + TwipsToPixels(200), Namedrv[0]->height());
    SetPointSize(Namelabel[0], points, true);
    SetPointSize(Namedrv[0], points);
    Namedrv[0]->resize(Namedrv[0]->width(), TwipsToPixels(listHeight));
    for (int i = 1; i < kEditorLanes; ++i) {
        Namelabel[i]->setFont(Namelabel[0]->font());
        Namelabel[i]->move(Namelabel[0]->x(), Namelabel[0]->y() + TwipsToPixels(i * laneStep));
        Namedrv[i]->setFont(Namedrv[0]->font());
        Namedrv[i]->setGeometry(Namedrv[0]->x(), Namedrv[0]->y() + TwipsToPixels(i * laneStep),
                                Namedrv[0]->width(), Namedrv[0]->height());
    }

    MoveBy(Mlabel[0], 0, 100);
    MoveBy(NameMarsh[0], big ? 300 : 0, 100);
    SetPointSize(NameMarsh[0], points);
    if (big)
        SetPointSize(Mlabel[0], points);
    NameMarsh[0]->resize(NameMarsh[0]->width() + (big ? TwipsToPixels(350) : 0),
                         TwipsToPixels(listHeight));
    MoveBy(Mlabel[22], big ? 600 : 0, 0);
    MoveBy(NameMarsh[22], big ? 700 : 0, 0);
    NameMarsh[22]->resize(NameMarsh[22]->width() + (big ? TwipsToPixels(350) : 0),
                          TwipsToPixels(listHeight));
    Mlabel[22]->move(Mlabel[22]->x(), Mlabel[0]->y());
    NameMarsh[22]->move(NameMarsh[22]->x(), NameMarsh[0]->y());
    for (int i = 1; i < kEditorMarshals; ++i) {
        if (i == 22)
            continue;
        const int head = i < 22 ? 0 : 22;
        const int step = TwipsToPixels((i - head) * marshalStep);
        Mlabel[i]->setFont(Mlabel[0]->font());
        Mlabel[i]->move(Mlabel[head]->x(), Mlabel[head]->y() + step);
        NameMarsh[i]->setFont(NameMarsh[0]->font());
        NameMarsh[i]->setGeometry(NameMarsh[head]->x(), NameMarsh[head]->y() + step,
                                  NameMarsh[head]->width(), NameMarsh[head]->height());
    }
    if (big) {
        MoveBy(seq1frame, 0, -400);
        MoveBy(typeframe1, 0, -300);
        typeframe1->resize(typeframe1->width(), typeframe1->height() + TwipsToPixels(100));
        for (QRadioButton* r : {racebox1, timebox1, freebox1})
            MoveBy(r, 0, 50);
        MoveBy(capframe, 0, -200);
        QGroupBox* above = nullptr;
        for (QGroupBox* f : {seq1frame, typeframe1, capframe, dispframe}) {
            QFont titleFont = f->font();
            SetFontPoints(titleFont, 14);
            titleFont.setBold(true);
            f->setFont(titleFont);
            const QList<QWidget*> children = f->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
            int firstTop = f->height();
            for (QWidget* child : children) {
                child->setFont(font());
                firstTop = std::min(firstTop, child->y());
            }
            // The larger caption needs more room above the frame's controls: they move
            // down below its line, the frame grows, and a frame that would then reach
            // the one below pushes it down.
            const int titleHeight = f->contentsRect().top();
            if (firstTop < titleHeight) {
                const int gain = titleHeight - firstTop;
                for (QWidget* child : children)
                    child->move(child->x(), child->y() + gain);
                f->resize(f->width(), f->height() + gain);
            }
            if (above && f->y() <= above->geometry().bottom())
                f->move(f->x(), above->geometry().bottom() + 2);
            above = f;
        }
    }
}

void Seqenhanced::FitCaptions()
{
    // A lane's list holds the widest name where there is room: it takes what its label
    // leaves beside the widest lane name, and the frames on the right grow to the left
    // into the room beside the entrant grid, the class box taking what its frame gains.
    // A list still too narrow shows a name's start with "…" and the whole name under
    // the pointer.
    const int listNeed = WidestNamePixels(Namedrv[0]->font()) + kListArrowsAndIndent;
    const int firstFree = Namelabel[0]->x() + LaneLabelWidth() + 1;
    int listRight = Namedrv[0]->geometry().right() + 1;
    const int shortfall = SideFramesShortfall();
    if (shortfall > 0) {
        const int room = Driverset->x() - (Gridseq1->geometry().right() + 1) - TwipsToPixels(120);
        const int grow = std::clamp(shortfall, 0, std::max(0, room));
        for (QGroupBox* frame : {Driverset, seq1frame, typeframe1, capframe, dispframe}) {
            frame->setGeometry(frame->x() - grow, frame->y(), frame->width() + grow, frame->height());
            // The frames' controls keep their places from the right.
            if (frame != Driverset)
                for (QWidget* child : frame->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
                    if (child != Class1 && child != Class1text)
                        child->move(child->x() + grow, child->y());
        }
        Class1text->resize(Class1text->width() + grow, Class1text->height());
        listRight += grow;
    }
    // The label's text first, then the list: from where it was designed, or further left
    // where the name needs it.
    const int listLeft = std::max(firstFree, std::min(listRight - listNeed, Namedrv[0]->x()));
    for (int i = 0; i < kEditorLanes; ++i) {
        Namedrv[i]->setGeometry(listLeft, Namedrv[i]->y(), listRight - listLeft, Namedrv[i]->height());
        Namelabel[i]->resize(listLeft - Namelabel[i]->x(), Namelabel[i]->height());
    }
    // A marshal label takes the room up to its list, so "M10" and on show whole in
    // the larger faces, and is as tall as its list, so the larger face is not cut below.
    for (int i = 0; i < kEditorMarshals; ++i)
        Mlabel[i]->resize(std::max(Mlabel[i]->width(), NameMarsh[i]->x() - Mlabel[i]->x() - 1),
                          std::max(Mlabel[i]->height(), NameMarsh[i]->height()));
    // A lane's label is as tall as its list too.
    for (int i = 0; i < kEditorLanes; ++i)
        Namelabel[i]->resize(Namelabel[i]->width(), std::max(Namelabel[i]->height(), Namedrv[i]->height()));
    // The final check box's caption ends inside its frame.
    const int captionRoom = seq1frame->width() - Finalcheck->x() - 4;
    if (Finalcheck->sizeHint().width() > captionRoom)
        Finalcheck->move(std::max(0, seq1frame->width() - 4 - Finalcheck->sizeHint().width()),
                         Finalcheck->y());
    Finalcheck->resize(std::max(Finalcheck->width(), Finalcheck->sizeHint().width()), Finalcheck->height());
    if (Class1text->parentWidget() == seq1frame && Class1text->geometry().right() >= Finalcheck->x())
        Class1text->resize(std::max(0, Finalcheck->x() - 2 - Class1text->x()), Class1text->height());
}

// ---- Shared procedures ----

QString Seqenhanced::ClassText() const
{
    return SafeFileText(Class1text->currentText());
}

int Seqenhanced::SchemeInView() const
{
    return std::max(0, Scheme1text->TopIndex()) + 1;
}

QStringList Seqenhanced::LaneSlotTexts() const
{
    QStringList texts;
    for (OneRowList* list : Namedrv)
        texts << (list->isHidden() ? QString::fromLatin1(kEmptySlot) : list->Text());
    return texts;
}

QStringList Seqenhanced::MarshalSlotTexts() const
{
    QStringList texts;
    for (OneRowList* list : NameMarsh)
        texts << list->Text();
    return texts;
}

void Seqenhanced::ResetSequenceFields()
{
    FinalSequence = kFalse;
    Finalcheck->setChecked(false);
    std::fill(LaneStartSlots.begin(), LaneStartSlots.begin() + LanesAvailable, 0);
    std::fill(MarshalStartSlots.begin(), MarshalStartSlots.begin() + 59, 0);
    SequenceClass.clear();
    SequenceType = 0;
    StartDriverCount = LanesAvailable;
    SequenceLanes = LanesAvailable;
    holdbox->clear();
}

void Seqenhanced::ShowEntrantList()
{
    for (int r = 1; r < SecondGroupFirstNumber; ++r) {
        Gridseq1->SetTextMatrix(r, 1, SequenceDriverNames[r - 1]);
        Gridseq1->SetTextMatrix(r, 2, SequenceCarNames[r - 1]);
        Gridseq1->SetTextMatrix(r, 4, SequenceDriverNames[r + SecondGroupOffset]);
        Gridseq1->SetTextMatrix(r, 5, SequenceCarNames[r + SecondGroupOffset]);
        if (Layout.Large()) {
            Gridseq1->SetTextMatrix(r, 7, SequenceDriverNames[r + 65]);
            Gridseq1->SetTextMatrix(r, 8, SequenceCarNames[r + 65]);
        }
    }
    FitEntrantColumns();
}

void Seqenhanced::ShowSequenceHeader()
{
    Class1text->setEditText(SequenceClass);
    // A class name longer than the box shows its start.
    Class1text->lineEdit()->setCursorPosition(0);
    Scheme1text->SetTopIndex(SequenceScheme - 1);
    switch (SequenceType) {
    case 0: racebox1->setChecked(true); break;
    case 1: timebox1->setChecked(true); break;
    case 2: freebox1->setChecked(true); break;
    default: break;
    }
    if (LanesAvailable < SequenceLanes) {
        SequenceLanes = LanesAvailable;
        LanesDiscarded = kTrue;
    }
}

void Seqenhanced::SetEntrantGridHeadings()
{
    const QFontMetrics metrics(font());
    const int p = kTwipsPerPixel;
    int a = 3, b = 2;
    if (Layout.kind == EditorLayoutKind::Large1152) {
        a = 22;
        b = 18;
    } else if (Layout.kind == EditorLayoutKind::Large1280) {
        a = 45;
        b = 35;
    }
    const int groups = Layout.Large() ? 3 : 2;
    for (int g = 0; g < groups; ++g)
        Gridseq1->SetTextMatrix(0, 3 * g, "No.");
    // The numbers are drawn in the grid's font, which the large layouts enlarge; the
    // heading "No." shows whole as the grid measures it on this screen's scale.
    const int numberWidth =
        std::max(TextTwips(metrics, "No. "), TextTwips(QFontMetrics(Gridseq1->font()), "No. "));
    const int headingWidth = Gridseq1->ColTextWidth(0);
    dummy1->SetColWidth(0, std::max(numberWidth + 2 * p, headingWidth));
    dummy2->SetColWidth(0, std::max(numberWidth + 2 * p, headingWidth));
    dummy1->show();
    dummy2->show();
    if (Layout.Large()) {
        dummy3->SetColWidth(0, std::max(numberWidth + b * p, headingWidth));
        dummy3->show();
    }
    for (Grid* g : {dummy1, dummy2, dummy3})
        g->resize(TwipsToPixels(g->ColWidth(0)) + 2, g->height());

    for (int g = 0; g < groups; ++g) {
        const int c = 3 * g;
        // The number grid lies over this column: it takes the number grid's width, so
        // the names beside it stay whole.
        Gridseq1->SetColWidth(c, (g == 2 ? dummy3 : g == 1 ? dummy2 : dummy1)->ColWidth(0));
        Gridseq1->SetTextMatrix(0, c + 1, "   Driver");
        Gridseq1->SetColWidth(c + 1, TextTwips(metrics, "T.Brenolix ") + a * p);
        Gridseq1->SetTextMatrix(0, c + 2, "Car/Team");
        Gridseq1->SetColWidth(c + 2, TextTwips(metrics, g == 0 ? "T.Brenolix " : "T.Brenolix  ") +
                                         b * p);
    }
    PlaceNumberGrids();
    for (int i = 0; i < GroupRows; ++i) {
        dummy1->SetTextMatrix(i, 0, QString::number(i + 1));
        dummy2->SetTextMatrix(i, 0, QString::number(i + SecondGroupFirstNumber));
        if (Layout.Large())
            dummy3->SetTextMatrix(i, 0, QString::number(i + 67));
    }
}

void Seqenhanced::PlaceNumberGrids()
{
    // Each number grid lies over its group's number column as the entrant grid draws
    // it, its cells on the column's cells, so the names beside it stay whole and
    // clickable whatever the font's widths.
    const int groups = Layout.Large() ? 3 : 2;
    for (int g = 0; g < groups; ++g) {
        Grid* numbers = g == 2 ? dummy3 : g == 1 ? dummy2 : dummy1;
        const QRect cell = Gridseq1->CellRect(1, 3 * g);
        const int inset = Gridseq1->frameWidth() - numbers->frameWidth();
        numbers->move(Gridseq1->x() + inset + cell.x(), Gridseq1->y() + inset + cell.y());
    }
}

void Seqenhanced::FitEntrantColumns()
{
    // The grid never scrolls: its name columns widen to the names they show in the
    // grid's font as far as the room up to the frames on its right allows, taken first
    // from the columns still empty and shared in proportion when it is short; a name
    // still cut shows whole under the pointer.
    constexpr int kMargin = 4;  // pixels kept clear of the frames on the right
    const QRect grid = Gridseq1->geometry();
    int right = width() - kMargin;
    for (QWidget* w : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (qobject_cast<QGroupBox*>(w) && !w->isHidden() && w->x() > grid.center().x()
            && w->y() < grid.bottom() && w->geometry().bottom() > grid.top())
            right = std::min(right, w->x() - kMargin);
    std::vector<int> cols, extra;
    int wanted = 0;
    for (int c = 0; c < Gridseq1->Cols(); ++c) {
        if (c % 3 == 0)
            continue;  // a number column
        const int more = TwipsToPixels(Gridseq1->ColTextWidth(c)) - TwipsToPixels(Gridseq1->ColWidth(c));
        if (more > 0) {
            cols.push_back(c);
            extra.push_back(more);
            wanted += more;
        }
    }
    if (wanted == 0)
        return;
    int used = Gridseq1->ColsWidthPixels() + 2 * Gridseq1->frameWidth();
    if (right - grid.x() - used < wanted) {
        // Short of room: the name columns that show no name yet give it up, down to
        // their headings.
        for (int c = 0; c < Gridseq1->Cols(); ++c)
            if (c % 3 != 0 && Gridseq1->ColTextWidth(c, 1) == 0
                && Gridseq1->ColTextWidth(c) < Gridseq1->ColWidth(c))
                Gridseq1->SetColWidth(c, Gridseq1->ColTextWidth(c));
        used = Gridseq1->ColsWidthPixels() + 2 * Gridseq1->frameWidth();
    }
    const int given = std::clamp(right - grid.x() - used, 0, wanted);
    int grown = 0;
    for (size_t i = 0; i < cols.size(); ++i) {
        const int more = int(int64_t(extra[i]) * given / wanted);
        Gridseq1->SetColWidth(cols[i], PixelsToTwips(TwipsToPixels(Gridseq1->ColWidth(cols[i])) + more));
        grown += more;
    }
    Gridseq1->resize(std::max(grid.width(), used + grown), grid.height());
    PlaceNumberGrids();
    if (editbox->isVisible() && EditRow > 0)
        Gridseq1->PlaceOverCell(*editbox, EditRow, EditCol);
}

void Seqenhanced::ColourSlotList(OneRowList* list)
{
    list->SetForeColor(list->Text() == QLatin1String(kEmptySlot) ? kEmptyGreen : QColor(Qt::black));
}

void Seqenhanced::CommitSlotLists()
{
    for (OneRowList* list : NameMarsh)
        if (list->ListCount() > 0)
            ColourSlotList(list);
    for (OneRowList* list : Namedrv)
        if (list->ListCount() > 0)
            ColourSlotList(list);
}

void Seqenhanced::ClearSlotLists()
{
    auto clear = [](OneRowList* list) {
        list->Clear();
        list->AddItem(QString::fromLatin1(kEmptySlot));
        list->SetForeColor(kEmptyGreen);
    };
    for (OneRowList* list : Namedrv)
        clear(list);
    for (OneRowList* list : NameMarsh)
        clear(list);
}

void Seqenhanced::FillSlotLists()
{
    ClearSlotLists();
    for (int e = 0; e <= EntrantCapacity; ++e) {
        const QString name = SequenceDriverNames[e].trimmed();
        if (name.isEmpty())
            continue;
        for (OneRowList* list : Namedrv)
            list->AddItem(name);
        for (OneRowList* list : NameMarsh)
            list->AddItem(name);
    }
}

void Seqenhanced::ShowNameInList(OneRowList* list, const QString& name, bool addWhenMissing)
{
    int found = -1;
    for (int i = 0; i < list->ListCount(); ++i)
        if (list->List(i) == name)
            found = i;
    if (found < 0) {
        if (!addWhenMissing)
            return;
        list->AddItem(name);
        found = list->ListCount() - 1;
    }
    list->SetTopIndex(found);
    list->SetForeColor(Qt::black);
}

void Seqenhanced::ShowSlot(OneRowList* list, int slot)
{
    if (slot < 1 || slot > kNameEntries) {
        list->SetTopIndex(0);
        list->SetForeColor(kEmptyGreen);
        return;
    }
    ShowNameInList(list, SequenceDriverNames[slot - 1], true);
}

void Seqenhanced::ShowSlots()
{
    if (SequenceIsManual) {
        const int tracks = std::clamp<int>(ManualTrackCount, 0, kEditorLanes);
        for (int p = 0; p < tracks; ++p)
            ShowNameInList(Namedrv[p], SequenceDriverNames[HeatTable[p][0]], false);
        const int marshals = std::clamp<int>(ManualMarshalCount, 0, kEditorMarshals);
        for (int m = 0; m < marshals && tracks + m < kHeatTablePlaces; ++m)
            ShowNameInList(NameMarsh[m], SequenceDriverNames[HeatTable[tracks + m][0]], false);
        return;
    }
    const int lanes = std::clamp<int>(SequenceLanes, 0, kEditorLanes);
    for (int i = 0; i < lanes; ++i)
        ShowSlot(Namedrv[i], LaneStartSlots[i]);
    for (int i = 0; i < kEditorMarshals; ++i)
        ShowSlot(NameMarsh[i], MarshalStartSlots[i]);
}

void Seqenhanced::SortEntrants()
{
    HideEditBox();
    TidyDriverList(EntrantCapacity);
    ShowEntrantList();
}

void Seqenhanced::HideEditBox()
{
    editbox->setEnabled(false);
    editbox->hide();
    EditRow = EditCol = -1;
}

bool Seqenhanced::CheckWithCommit(bool commit)
{
    if (commit)
        CommitSlotLists();
    HideEditBox();
    return CheckSequence(LaneSlotTexts(), MarshalSlotTexts(), ClassText(),
                         SchemeInView(), holdbox->text());
}

// ---- Entrant list ----

void Seqenhanced::Gridseq1_Click()
{
    const int row = Gridseq1->MouseRow();
    const int col = Gridseq1->MouseCol();
    const CellEntry cell = EntryForCell(Layout, row, col);
    if (cell.entry < 0) {
        SystemBeep();
        return;
    }
    Gridseq1->SetRow(row);
    Gridseq1->SetCol(col);
    // What the box held was written to its own cell as it was typed; from here on it
    // edits the cell clicked. It lies inside that cell only, so a click on the next
    // cell reaches the grid.
    EditRow = row;
    EditCol = col;
    editbox->setEnabled(true);
    editbox->show();
    editbox->raise();
    Gridseq1->PlaceOverCell(*editbox, row, col);
    EditingCarName = cell.car ? kTrue : kFalse;
    editbox->setText(cell.car ? SequenceCarNames[cell.entry] : SequenceDriverNames[cell.entry]);
    editbox->setSelection(0, editbox->text().size());
    editbox->setFocus();
}

void Seqenhanced::editbox_Change()
{
    const int row = EditRow;
    const int col = EditCol;
    const CellEntry cell = EntryForCell(Layout, row, col);
    if (cell.entry < 0)
        return;
    QString& entry = cell.car ? SequenceCarNames[cell.entry] : SequenceDriverNames[cell.entry];
    entry = EntrantText(editbox->text());
    Gridseq1->SetTextMatrix(row, col, entry.left(10));
    FitEntrantColumns();
}

void Seqenhanced::Gridseq1_Scroll()
{
    Gridseq1->SetTopRow(1);
    Gridseq1->SetLeftCol(1);
}

void Seqenhanced::Fillbox_Click()
{
    CommitSlotLists();
    if (FillCarNames())
        ShowEntrantList();
}

void Seqenhanced::clrbox_Click()
{
    NamesRead = 0;
    ResetSequenceFields();
    ShowSequenceHeader();
    ClearSlotLists();
}

void Seqenhanced::Newcom_Click()
{
    HideEditBox();
    NamesRead = 0;
    ResetSequenceFields();
    ClearEntrants();
    ShowEntrantList();
    ShowSequenceHeader();
    ClearSlotLists();
    Gridseq1->setEnabled(true);
    clrbox->setEnabled(true);
    KeepEntrants();
}

void Seqenhanced::Sortcom_Click()
{
    SortEntrants();
}

// ---- Slots ----

void Seqenhanced::PlaceName(OneRowList* list)
{
    QString typed = editbox->text().left(10);
    QString candidate = SafeFileText(ProperName(typed));
    if (candidate.isEmpty())
        candidate = QString::fromLatin1(kEmptySlot);
    // The item in view counts as selected once the list holds one (the click gave it
    // the focus).
    if (EditingCarName || !editbox->isEnabled() || list->ListCount() < 1)
        return;
    list->SetForeColor(Qt::black);
    if (candidate != QLatin1String(kEmptySlot))
        editbox->setEnabled(false);
    editbox->hide();
    ShowNameInList(list, candidate, true);
}

void Seqenhanced::Namedrv_Click(int index)
{
    PlaceName(Namedrv[index]);
}

void Seqenhanced::NameMarsh_Click(int index)
{
    PlaceName(NameMarsh[index]);
}

void Seqenhanced::Updatebox_Click()
{
    FillSlotLists();
    for (int i = 0; i < kEditorLanes; ++i) {
        if (Namedrv[i]->isHidden() || Namedrv[i]->ListCount() <= i + 1)
            continue;
        Namedrv[i]->SetTopIndex(i + 1);
        Namedrv[i]->SetForeColor(Qt::black);
    }
}

void Seqenhanced::Tidy_Click()
{
    HideEditBox();
    if (!PreStoreCheck(LaneSlotTexts(), MarshalSlotTexts()))
        return;
    if (TidySlots()) {
        SequenceLanes = kEditorLanes;
        ShowSlots();
    }
}

// ---- Accept, displays and handicaps ----

void Seqenhanced::acceptbox_Click()
{
    if (!CheckWithCommit(false))
        return;
    AcceptOptions options;
    options.useDriverHandicaps = UseDriverHandicaps != 0;
    options.useLaneHandicaps = UseLaneHandicaps != 0;
    options.scheme = SchemeInView();
    options.holdoffText = holdbox->text();
    if (AcceptSequence(options))
        accept();
}

void Seqenhanced::ShowDisplay(bool byDriver)
{
    if (!CheckWithCommit(true))
        return;
    CurrentSequencePath = Seq1name->currentText();
    SequenceScheme = static_cast<int16_t>(SchemeInView());
    GenerateHeats();
    if (byDriver)
        OpenDriverSequenceView(this);
    else
        OpenLaneSequenceView(this);
}

void Seqenhanced::Dispbox_Click()
{
    ShowDisplay(true);
}

void Seqenhanced::dispbox2_Click()
{
    ShowDisplay(false);
}

void Seqenhanced::capbox_Click()
{
    const int chosen = ShowPopupMenu(
        {"Hcapmenu", {{"Transfer all Drivers"}, {"Transfer Only Used Drivers"}}}, this);
    if (chosen == 0)
        Transferall_Click();
    else if (chosen == 1)
        Transferused_Click();
}

void Seqenhanced::TransferDrivers(bool usedOnly)
{
    if (!CheckWithCommit(true))
        return;
    TransferDriversToHandicapList(usedOnly, ClassText());
    OpenDriverHandicapEditor(this);
}

void Seqenhanced::Transferall_Click()
{
    TransferDrivers(false);
}

void Seqenhanced::Transferused_Click()
{
    TransferDrivers(true);
}

void Seqenhanced::trkbox_Click()
{
    CommitSlotLists();
    QString cls = ClassText();
    CurrentClassName = ProperName(cls);
    OpenLaneHandicapWindow(this);
}

void Seqenhanced::Checkcap_Click()
{
    CommitSlotLists();
    UseDriverHandicaps = UseDriverHandicaps ? kFalse : kTrue;
}

void Seqenhanced::trkcheck_Click()
{
    CommitSlotLists();
    UseLaneHandicaps = UseLaneHandicaps ? kFalse : kTrue;
}

void Seqenhanced::racebox1_Click()
{
    CommitSlotLists();
    SequenceType = 0;
}

void Seqenhanced::timebox1_Click()
{
    CommitSlotLists();
    SequenceType = 1;
}

void Seqenhanced::freebox1_Click()
{
    CommitSlotLists();
    SequenceType = 2;
}

void Seqenhanced::Finalcheck_Click()
{
    FinalSequence = Finalcheck->isChecked() ? kTrue : kFalse;
}

// ---- Mix ----

void Seqenhanced::Mixbox_Click()
{
    struct Entry {
        const char* caption;
        int16_t mode;
        int16_t shift;
    };
    static const Entry entries[] = {
        {"&Random Mix", 0, 0},           {"Shift Up One Place", 1, 1}, {"Shift Down One Place", 2, -1},
        {"Shift Up 2", 2, 2},            {"Shift Down 2", 2, -2},      {"Shift Up 4", 2, 4},
        {"Shift Down 4", 2, -4},
    };
    PopupMenuRequest request{"mix_menu", {}};
    for (const Entry& e : entries)
        request.entries.append(PopupEntry{QString::fromLatin1(e.caption)});
    const int chosen = ShowPopupMenu(request, this);
    if (chosen < 0 || chosen >= int(std::size(entries)))
        return;
    MixMode = entries[chosen].mode;
    if (chosen != 0)
        ShiftPlaces = entries[chosen].shift;
    MixPositions();
}

void Seqenhanced::MixPositions()
{
    if (!CheckWithCommit(false))
        return;
    if (!::MixPositions(MixMode, ShiftPlaces, ClassText()))
        return;
    ShowSequenceHeader();
    ShowSlots();
}

// ---- Files ----

void Seqenhanced::FillSequenceFileList()
{
    Seq1name->clear();
    for (int n = 1; n <= kSequenceFiles; ++n)
        Seq1name->addItem(AppFolder + QStringLiteral("Seq%1.txt").arg(n));
    CurrentSequencePath = AppFolder + QStringLiteral("Seq1.txt");
    Seq1name->setEditText(CurrentSequencePath);
}

void Seqenhanced::browse1_Click()
{
    FileDialogRequest request;
    request.title = "Select Sequence File";
    request.filter = "TXT (*.txt)|*.txt|CSV (*.csv)|*.csv|All (*.*)|*.*";
    request.defaultSuffix = "txt";
    request.mustExist = true;
    request.fileName = CurrentSequencePath;
    const QString chosen = AskFile(request, this);
    if (chosen.isEmpty()) {
        SystemBeep();
        return;
    }
    Seq1name->setEditText(chosen);
}

void Seqenhanced::Store1_Click()
{
    if (!CheckWithCommit(true))
        return;
    const QString path = Seq1name->currentText();
    if (IsProgramDataFile(path)) {
        ReportUnableToCreateFile();
        return;
    }
    const QString oldPath = CurrentSequencePath;
    const int16_t oldScheme = SequenceScheme;
    const QString oldHoldoff = SequenceHoldoff;
    CurrentSequencePath = path;
    SequenceScheme = static_cast<int16_t>(SchemeInView());
    SequenceHoldoff = holdbox->text().trimmed();
    if (!WriteSequenceDefinition(CurrentSequencePath)) {
        CurrentSequencePath = oldPath;
        SequenceScheme = oldScheme;
        SequenceHoldoff = oldHoldoff;
        ReportUnableToCreateFile();
        return;
    }
    KeepEntrants();
}

void Seqenhanced::load1_Click()
{
    const int chosen = ShowPopupMenu(
        {"Load_menu",
         {{"&Last Sequence Used"}, {"&Sequence Specified"}, {"&Final Sequence"}}},
        this);
    switch (chosen) {
    case 0: LoadFrom(LastAutoSequencePath, "Sequence Not Found"); break;
    case 1: LoadFrom(Seq1name->currentText(), "Sequence Not Found"); break;
    case 2: LoadFrom(AutoFinalPath, "Final Sequence Not Found"); break;
    default: break;
    }
}

void Seqenhanced::LoadFrom(const QString& path, const char* missingMessage)
{
    CurrentSequencePath = path;
    ItemReader probe;
    if (!OpenSequenceSource(path, probe)) {
        Report(QString::fromLatin1(missingMessage), "Error Detected", this);
        return;
    }
    LoadSequenceIntoEditor(path);
}

bool Seqenhanced::LoadSequenceIntoEditor(const QString& path)
{
    LanesDiscarded = kFalse;
    HideEditBox();
    CurrentSequencePath = Seq1name->currentText();
    SequenceFound = kFalse;
    ResetSequenceFields();
    ClearEntrants();
    ShowSequenceHeader();
    ReadSequenceFile(path);
    if (!SequenceFound) {
        Report("Sequence Not Found", "Error Detected", this);
        ShowEntrantList();
        return false;
    }
    if (SequenceLargeFormat && !ScreenAtLeast1024) {
        Report("Additional Drivers Discarded and Load Aborted",
               "Sequence Created on Large Format Display", this);
        SequenceDriverNames[kLargeFormatFillerEntry] = QString::fromLatin1(kFillerDriverName);
        SequenceCarNames[kLargeFormatFillerEntry] = QString::fromLatin1(kFillerCarName);
    }
    if (SequenceScheme == 7)
        SequenceScheme = 1;
    FinalSequence = FinalSequence ? kTrue : kFalse;
    Finalcheck->setChecked(FinalSequence != 0);
    holdbox->setText(SequenceHoldoff);
    ShowEntrantList();
    ShowSequenceHeader();
    Gridseq1->setEnabled(true);
    clrbox->setEnabled(true);
    FillSlotLists();
    ShowSlots();
    if (LanesDiscarded)
        Report("Additional Lane Numbers Discarded", "Lanes Stored Greater Than Available", this);
    KeepEntrants();
    return true;
}

void Seqenhanced::importbox_Click()
{
    const int chosen = ShowPopupMenu(
        {"Merge_Menu", {{"Merge from Sequence File"}, {"Merge from Text File"}}}, this);
    if (chosen == 0)
        MergeFromSequenceFile();
    else if (chosen == 1)
        MergeFromTextFile();
}

void Seqenhanced::MergeFromSequenceFile()
{
    HideEditBox();
    SortEntrants();
    const int firstFree = FirstFreeEntry(EntrantCapacity);
    CurrentSequencePath = Seq1name->currentText();
    ItemReader file;
    if (!OpenSequenceSource(CurrentSequencePath, file)) {
        Report("Sequence Not Found", "Error Detected", this);
        return;
    }
    ReadMergeNames(file, Merge);
    FilterMergeNames(Merge, EntrantCapacity);
    const int left = CopyMergeNames(Merge, firstFree, EntrantCapacity);
    SortEntrants();
    if (left > 0)
        Report(QString::number(left) + " additional Drivers Discarded", "Warning - To Many Names",
               this);
}

void Seqenhanced::MergeFromTextFile()
{
    HideEditBox();
    NamesRead = 0;
    NamesImportPath = Seq1name->currentText();
    ShowSequenceHeader();
    SortEntrants();
    int first = 0;
    while (first < kImportFirstBlankLimit && !SequenceDriverNames[first].trimmed().isEmpty())
        ++first;
    NamesRead = static_cast<int16_t>(first);
    Gridseq1->setEnabled(true);
    const ImportResult result = ReadImportNames(NamesImportPath);
    if (result == ImportResult::Read || result == ImportResult::Overflow)
        ShowEntrantList();
    SortEntrants();
}

// ---- Closing ----

void Seqenhanced::cancelbox_Click()
{
    reject();
}

void Seqenhanced::exitcom_Click()
{
    reject();
}

void Seqenhanced::KeepEntrants()
{
    keptEntrants_.clear();
    for (int e = 0; e < kNameEntries; ++e)
        keptEntrants_ << SequenceDriverNames[e] << SequenceCarNames[e];
}

bool Seqenhanced::EntrantsChanged() const
{
    for (int e = 0; e < kNameEntries; ++e) {
        if (keptEntrants_.value(2 * e) != SequenceDriverNames[e] ||
            keptEntrants_.value(2 * e + 1) != SequenceCarNames[e])
            return true;
    }
    return false;
}

void Seqenhanced::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        if (EntrantsChanged() &&
            ShowMessage(QStringLiteral("Are you sure you wish to lose the changes ?"), QString(),
                        MsgButtons::YesNo, MsgIcon::Question, this) != MsgResult::Yes)
            return;
        reject();
        return;
    }
    QDialog::keyPressEvent(event);
}

// ---- Focus, clicks and pointer movement on controls without their own signals ----

bool Seqenhanced::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (watched == Gridseq1->viewport()) {
        if (type == QEvent::MouseMove || type == QEvent::Wheel)
            Gridseq1_Scroll();
        return false;
    }
    if (type == QEvent::FocusOut) {
        if (watched == holdbox) {
            holdbox->selectAll();
        } else if (watched == Class1text->lineEdit()) {
            // The text stays; only the selection goes.
            Class1text->lineEdit()->deselect();
        } else if (std::find(Namedrv.begin(), Namedrv.end(), watched) != Namedrv.end()) {
            for (OneRowList* list : Namedrv)
                if (list->ListCount() > 0)
                    ColourSlotList(list);
        } else if (std::find(NameMarsh.begin(), NameMarsh.end(), watched) != NameMarsh.end()) {
            for (OneRowList* list : NameMarsh)
                if (list->ListCount() > 0)
                    ColourSlotList(list);
        }
    } else if (type == QEvent::MouseButtonPress && watched == holdbox) {
        CommitSlotLists();
    }
    return QDialog::eventFilter(watched, event);
}
