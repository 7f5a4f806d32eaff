/*
 * Supplies the common body of the sort dialogs and, at the end, the league points dialog built on
 * it. A window's name selects its members, from which Build lays out a frame of fields on the left
 * and option frames on the right, keeping the next free height of each column in leftTop_ and
 * rightTop_. A derived constructor adds its own frames, calls FinishWindow and then loads the
 * lists. Option buttons write the shared filter variables at the click, while the Read methods
 * collect the typed fields when Sort is pressed. RunAndShow then runs the sort and opens either
 * its display or a message.
 */
#include "sorts/sort_filter_window.h"

#include "core/alert.h"
#include "core/lists.h"
#include "core/names_numbers.h"
#include "core/race_shared.h"
#include "core/result_rows.h"
#include "core/rounding.h"
#include "core/shared.h"
#include "platform/controls.h"
#include "platform/fonts.h"
#include "platform/messagebox.h"
#include "platform/one_row_list.h"
#include "platform/twips.h"
#include "platform/window_support.h"
#include "sequences/last_sequence.h"
#include "sequences/sequence_model.h"
#include "track/window_place.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <cmath>
#include <cstring>

namespace {

// A row of fields: a label, its box below it and a two-pixel gap.
constexpr int kRowStep = SortFilterWindow::kFieldLabelHeight + SortFilterWindow::kFieldBoxHeight + 30;

// The top of a frame's first option or check box, clear of the frame's line below its
// caption, and the step to the next.
constexpr int kFirstOptionTop = 320;
// Rows are 270 high, so the third one (index 2) starts at 320 + 560 = 880 and ends at 1150, which
// fits a frame of 1200.
constexpr int kOptionStep = 280;

// Radio buttons with the same parent exclude each other, so making the frame the parent is what
// keeps the choices of one frame independent of the next. The width leaves 120 twips free on both
// sides.
QRadioButton* MakeOption(QGroupBox* frame, const char* name, const QString& caption,
                         const QString& tip, int index, int width)
{
    auto* option = new QRadioButton(caption, frame);
    option->setObjectName(name);
    option->setToolTip(tip);
    PlaceTwips(option, 120, kFirstOptionTop + index * kOptionStep, width - 240, 270);
    return option;
}

}  // namespace

// Each branch states only the departures from the defaults of FilterMembers, and a name with no
// branch, such as p_sort, gets the defaults unchanged. The name must match exactly, including
// case. A member switched off here is not created by Build, so code that touches its control has
// to test for it first.
FilterMembers MembersOf(const char* window)
{
    FilterMembers m;
    const auto is = [&](const char* n) { return std::strcmp(window, n) == 0; };
    if (is("time_sort")) {
        m.trackLength = false; m.bestWorst = false; m.car = true; m.lastHeats = true; m.viewCount = true;
    } else if (is("pos_sort")) {
        m.bestWorst = false; m.car = true; m.lastHeats = true; m.viewCount = true;
    } else if (is("L_sort")) {
        m.raceClass = false;
    } else if (is("C_sort")) {
        m.driver = false; m.car = true;
    } else if (is("Lapsort")) {
        m.car = true; m.lastHeats = true;
    } else if (is("Time_Total")) {
        m.trackLength = false; m.bestWorst = false; m.car = true; m.lastHeats = true;
    } else if (is("auto_sort")) {
        m.currentSeq = false; m.handicap = false; m.trackLength = false; m.bestWorst = false;
        m.driver = false; m.car = true; m.seqNo = false; m.heatNo = false;
    } else if (is("Stats")) {
        m.trackLength = false; m.laneList = false; m.seqNo = false; m.heatNo = false;
    } else if (is("v_sort")) {
        m.handicap = false; m.bestWorst = false; m.laneList = false; m.driver = false;
        m.seqNo = false; m.heatNo = false;
    }
    return m;
}

// Qt keeps override cursors on a stack, so each one set must be restored once. Tying the pair to
// an object's lifetime restores the pointer however the block is left.
HourglassPointer::HourglassPointer()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

HourglassPointer::~HourglassPointer()
{
    QApplication::restoreOverrideCursor();
}

void ReportSortOutcome(const SortOutcome& outcome, QWidget* parent)
{
    if (outcome.rows)
        return;
    PlayAlertSound();
    ShowMessage(outcome.message, outcome.title, MsgButtons::Ok, MsgIcon::Information, parent);
}

// The members are chosen in the initializer list because Build depends on them, and the font is
// set before Build so that the controls inherit it.
SortFilterWindow::SortFilterWindow(const char* name, const QString& caption, int widthTwips,
                                   int heightTwips, int helpContext, QWidget* parent)
    : QDialog(parent), members_(MembersOf(name))
{
    setObjectName(name);
    setWindowTitle(caption);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    // Times New Roman 12 (its metric twin here), whatever the desktop's own font.
    setFont(PointFont(QStringLiteral("Times New Roman"), 12));
    helpContext_ = helpContext;
    Build(widthTwips, heightTwips);
}

QComboBox* SortFilterWindow::MakeBox(const char* name, QWidget* parent, int left, int top, int width)
{
    auto* box = new QComboBox(parent);
    box->setObjectName(name);
    box->setEditable(true);
    // Without this, pressing Enter on typed text would add it to the list.
    box->setInsertPolicy(QComboBox::NoInsert);
    PlaceTwips(box, left, top, width, kFieldBoxHeight);
    ClearSelectionOnLeave(box);
    return box;
}

void SortFilterWindow::ClearSelectionOnLeave(QComboBox* box)
{
    // Leaving the box replaces its highlighted text by nothing.
    connect(qApp, &QApplication::focusChanged, box, [box](QWidget* old, QWidget* now) {
        // Tabbing out while "12" is highlighted leaves the box empty. The new focus widget is null
        // when the application itself loses the focus, and that counts as leaving too.
        if (old == box->lineEdit() && now != box->lineEdit() && box->lineEdit()->hasSelectedText())
            box->lineEdit()->del();
    });
}

// Order matters here: the fields frame gets its height only after the last field is placed, and
// the left column's next free height follows from that. Members left out take no space, because
// positions come from running counters.
void SortFilterWindow::Build(int widthTwips, int heightTwips)
{
    const int frameWidth = 5700;
    rightLeft_ = 120 + frameWidth + 120;
    // The right column takes what the left one leaves, but at least 3100: a window of 9780 gives
    // 9780 - 5940 - 120 = 3720.
    const int rightWidth = std::max(3100, widthTwips - rightLeft_ - 120);
    rightWidth_ = rightWidth;

    Frame1 = new QGroupBox("Enter Sort &Fields", this);
    Frame1->setObjectName("Frame1");

    // The first row starts below the frame's line at its caption's font.
    int y = 345;
    if (members_.dates) {
        StartLabel = MakeNamedLabel(Frame1, "StartLabel", "Enter Start Date", 120, y, 2400, kFieldLabelHeight);
        StartLabel->setToolTip("Limit sort from one date");
        StartDay = new OneRowList(Frame1);
        StartDay->setObjectName("StartDay");
        PlaceTwips(StartDay, 120, y + kFieldLabelHeight, 550, 330);
        StartMonth = new OneRowList(Frame1);
        StartMonth->setObjectName("StartMonth");
        PlaceTwips(StartMonth, 720, y + kFieldLabelHeight, 900, 330);
        StartYear = new OneRowList(Frame1);
        StartYear->setObjectName("StartYear");
        PlaceTwips(StartYear, 1670, y + kFieldLabelHeight, 950, 330);
        StopLabel = MakeNamedLabel(Frame1, "StopLabel", "Enter End Date", 2900, y, 2600, kFieldLabelHeight);
        StopLabel->setToolTip("Limit sort upto one date");
        StopDay = new OneRowList(Frame1);
        StopDay->setObjectName("StopDay");
        PlaceTwips(StopDay, 2900, y + kFieldLabelHeight, 550, 330);
        StopMonth = new OneRowList(Frame1);
        StopMonth->setObjectName("StopMonth");
        PlaceTwips(StopMonth, 3500, y + kFieldLabelHeight, 900, 330);
        StopYear = new OneRowList(Frame1);
        StopYear->setObjectName("StopYear");
        PlaceTwips(StopYear, 4450, y + kFieldLabelHeight, 950, 330);
        y += 720;
    }

    // Label and box pairs in two columns.
    int slot = 0;
    // Even slots go left and odd ones right, two to a row: slot 3 lands in the right column of the
    // second row. Only the position is set, so the control must already have its size.
    auto place = [&](QLabel*& label, const char* labelName, const QString& caption, QWidget*& control) {
        const int left = slot % 2 == 0 ? 120 : 2900;
        const int top = y + (slot / 2) * kRowStep;
        label = MakeNamedLabel(Frame1, labelName, caption, left, top, 2700, kFieldLabelHeight);
        control->move(TwipsToPixels(left), TwipsToPixels(top + kFieldLabelHeight));
        ++slot;
    };
    auto addBox = [&](QComboBox*& box, const char* name, QLabel*& label, const char* labelName,
                      const QString& caption, const QString& tip) {
        box = MakeBox(name, Frame1, 0, 0, 2450);
        box->setToolTip(tip);
        // The helper takes a reference to a QWidget pointer, which a QComboBox pointer cannot bind
        // to, hence the local copy.
        QWidget* w = box;
        place(label, labelName, caption, w);
    };
    if (members_.driver)
        addBox(Drivebox, "Drivebox", DriveLabel, "DriveLabel", "Enter Driver", "Limit Sort to One Driver");
    if (members_.car)
        addBox(Carbox, "Carbox", CarLabel, "CarLabel", "Enter Car/Team", "Limit Sort to One Team");
    if (members_.raceClass)
        addBox(Race_Class, "Race_Class", ClassLabel, "ClassLabel", "Enter Race Class", "Limit Sort to One Class");
    if (members_.laneList) {
        Track_List = new OneRowList(Frame1);
        Track_List->setObjectName("Track_List");
        Track_List->setToolTip("Limit Sort to One Track");
        PlaceTwips(Track_List, 0, 0, 2450, 330);
        QWidget* w = Track_List;
        place(LaneLabel, "LaneLabel", "Lane Name", w);
    }
    if (members_.seqNo)
        addBox(seqbox, "seqbox", SeqLabel, "SeqLabel", "Seq No.", "Limit Sort to One Sequence");
    if (members_.heatNo)
        addBox(Heatbox, "Heatbox", HeatLabel, "HeatLabel", "Ht No.", "Limit Sort to a certain Heat");
    if (members_.lastHeats)
        addBox(Lastbox, "Lastbox", LastLabel, "LastLabel", "Last Heats", "Limit Sort to a certain heat");
    if (members_.viewCount)
        addBox(Viewbox, "Viewbox", ViewLabel, "ViewLabel", "View Count", "View Count Limit");
    if (members_.bestWorst) {
        addBox(Excbox, "Excbox", ExcLabel, "ExcLabel", "Enter Qualify Number", "Enter Best / Worst number");
        // Rounding up starts the two options on a fresh row. With 7 slots used they go on row
        // index 4, and adding 2 makes 9, which the frame height below rounds up to 5 rows.
        const int top = y + ((slot + 1) / 2) * kRowStep;
        Bestsel = new QRadioButton("Select Best", Frame1);
        Bestsel->setObjectName("Bestsel");
        PlaceTwips(Bestsel, 120, top, 2500, 280);
        worstsel = new QRadioButton("Remove Worst", Frame1);
        worstsel->setObjectName("worstsel");
        PlaceTwips(worstsel, 2900, top, 2600, 280);
        // This only marks the button; SelectBestMode is written by a click or by the derived
        // window, as p_sort does.
        Bestsel->setChecked(true);
        connect(Bestsel, &QRadioButton::clicked, this, [] { SelectBestMode = kTrue; });
        connect(worstsel, &QRadioButton::clicked, this, [] { SelectBestMode = kFalse; });
        slot += 2;
    }
    const int frameBottom = y + ((slot + 1) / 2) * kRowStep + 200;
    PlaceTwips(Frame1, 120, 120, frameWidth, frameBottom);

    if (members_.heatSelect) {
        Heat_Cap = AddRightFrame("&Heat Select", 1200);
        sel_all = MakeOption(Heat_Cap, "sel_all", "  All Heats", "Use all heats and finals", 0, rightWidth);
        Finals = MakeOption(Heat_Cap, "Finals", "  Finals Only", "Use only final results", 1, rightWidth);
        Heatsonly = MakeOption(Heat_Cap, "Heatsonly", "  No Finals", "Exclude Final results", 2, rightWidth);
        // HeatSelect is not changed by this, since clicked is emitted for the user's clicks and
        // not for setChecked. The derived constructors set it to 0 to agree.
        sel_all->setChecked(true);
        connect(sel_all, &QRadioButton::clicked, this, [] { HeatSelect = 0; });
        connect(Finals, &QRadioButton::clicked, this, [] { HeatSelect = 1; });
        connect(Heatsonly, &QRadioButton::clicked, this, [] { HeatSelect = 2; });
    }
    if (members_.resultsFile) {
        // Two options end at 320 + 280 + 270 = 870, inside 920; the third needs the taller frame.
        Frame3 = AddRightFrame("&Results File Select", members_.currentSeq ? 1200 : 920);
        moption = MakeOption(Frame3, "moption", "  Master File", QString(), 0, rightWidth);
        toption = MakeOption(Frame3, "toption", "  Temporary File", QString(), 1, rightWidth);
        connect(moption, &QRadioButton::clicked, this, &SortFilterWindow::moption_Click);
        connect(toption, &QRadioButton::clicked, this, &SortFilterWindow::toption_Click);
        if (members_.currentSeq) {
            Soption = MakeOption(Frame3, "Soption", "  Current Seq", "Use the current sequence in progress", 2,
                                 rightWidth);
            connect(Soption, &QRadioButton::clicked, this, &SortFilterWindow::Soption_Click);
        }
    }
    if (members_.trackLength) {
        Track_length = AddRightFrame("&Track Length", 920);
        Current_tk = MakeOption(Track_length, "Current_tk", "Current Trk Length", "Use Current Race Length", 0,
                                rightWidth);
        All_trks = MakeOption(Track_length, "All_trks", "All Track Lengths", "Use any race length", 1, rightWidth);
        Current_tk->setChecked(true);
        connect(Current_tk, &QRadioButton::clicked, this, [] { AllTrackLengths = kFalse; });
        connect(All_trks, &QRadioButton::clicked, this, [] { AllTrackLengths = kTrue; });
    }
    if (members_.handicap) {
        // The seventh option ends at 320 + 1680 + 270 = 2270, below this height, so the frame
        // relies on FitWindow to stretch it.
        HFrame = AddRightFrame("Han&dicap Selection", 2250);
        const char* names[] = {"Option1", "Option2", "Option3", "Option5", "Option6", "Option7", "Option8"};
        const char* captions[] = {"  Select All", "  No Handicaps", "  Plus Track", "  Plus Drivers",
                                  "  Only Track", "  Only Drivers", "  Only Handicaps"};
        const char* tips[] = {"Select All Races", "No Handicap Races", "None plus track handicap races",
                              "None plus Driver handicap races", "Only Track Handicap races",
                              "Only Driver Handicap Races", "Only Handicap Races"};
        // The four arrays are read with one index, so an option has to stand at the same place in
        // all of them.
        QRadioButton** targets[] = {&Option1, &Option2, &Option3, &Option5, &Option6, &Option7, &Option8};
        for (int i = 0; i < 7; ++i) {
            *targets[i] = MakeOption(HFrame, names[i], captions[i], tips[i], i, rightWidth);
            // The stored value is the position in the arrays, from 0 to 6, and not the digit in
            // the name: Option5 stores 3. Reordering the arrays would change what the sorts
            // receive.
            connect(*targets[i], &QRadioButton::clicked, this, [i] { HandicapSelection = int16_t(i); });
        }
        Option1->setChecked(true);
    }

    leftTop_ = 120 + frameBottom + 120;
    Sort = MakeCommandButton(this, "Sort", "&Sort", "Action Sort", 1200, leftTop_, 1215, 400);
    Sort->setDefault(true);
    Exitbox = MakeCommandButton(this, "Exitbox", "&Exit", QString(), 3000, leftTop_, 1215, 400);
    // Sort_Click is looked up at the click, when the derived window is complete, so its own
    // handler runs.
    connect(Sort, &QPushButton::clicked, this, [this] { Sort_Click(); });
    connect(Exitbox, &QPushButton::clicked, this, &SortFilterWindow::Exitbox_Click);

    // Widens the window when the right column was held at its minimum: a requested 8000 becomes
    // 5940 + 3100 + 120 = 9160.
    minWidth_ = std::max(widthTwips, rightLeft_ + rightWidth + 120);
    minHeight_ = heightTwips;
    // Set only after Build has added its own frames, which therefore stay in the right column;
    // frames added later may also go under the fields.
    built_ = true;
    FitWindow();
}

// Replaces the two leading blanks Build gives these captions. The window must have the results
// file frame, as the first two buttons are used untested; the third exists only with the
// currentSeq member.
void SortFilterWindow::SetResultsFileCaptions(const QString& lead)
{
    moption->setText(lead + "Master File");
    toption->setText(lead + "Temporary File");
    if (Soption)
        Soption->setText(lead + "Current Seq");
}

// May be called again after more controls are added: the fit is repeated each time, while the
// hover and function key handlers are installed once.
void SortFilterWindow::FinishWindow()
{
    FitWindow();
    if (finished_)
        return;
    finished_ = true;
    InstallHoverBold(this);
    InstallFunctionKeys(this, helpContext_);
}

// Lets a window line up controls of its own with the rows that MakeOption and AddCheck place.
int SortFilterWindow::OptionTop(int index)
{
    return kFirstOptionTop + index * kOptionStep;
}

// Stretches each frame whose rows reach past its foot and pushes down whatever stands beneath it.
// Positions are read afresh for every frame, so one already moved by an earlier frame is measured
// where it now stands. A second call finds nothing to grow and changes nothing.
void SortFilterWindow::GrowFramesToHoldRows()
{
    constexpr int kFoot = 5;  // pixels from a frame's last row to its bottom line
    const QList<QWidget*> controls = findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (QGroupBox* frame : findChildren<QGroupBox*>(Qt::FindDirectChildrenOnly)) {
        int need = 0;
        // In Qt bottom() is the last pixel inside, hence the 1: a row at 20 that is 18 high has
        // its bottom at 37 and needs a frame of 43. Rows hidden on purpose do not count.
        for (QWidget* row : frame->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (!row->isHidden())
                need = std::max(need, row->geometry().bottom() + 1 + kFoot);
        const int grow = need - frame->height();
        if (grow <= 0)
            continue;
        // What lies below the frame in its column moves down with its foot.
        const QRect old = frame->geometry();
        // Only widgets that start below the old foot and overlap the frame sideways are moved,
        // which leaves the other column alone.
        for (QWidget* w : controls)
            if (w != frame && w->y() > old.bottom() && w->x() <= old.right() && w->geometry().right() >= old.left())
                w->move(w->x(), w->y() + grow);
        // The column's next free height must grow as well, or the buttons and the window height
        // worked out in FitWindow would lag behind. The frame's left edge tells which column it is
        // in.
        frame->resize(old.width(), old.height() + grow);
        (old.x() == TwipsToPixels(rightLeft_) ? rightTop_ : leftTop_) += PixelsToTwips(grow);
    }
}

// Growing the frames comes first because it changes both column heights used below. Repeated calls
// are fine, since the buttons are placed from leftTop_ and not from where they were.
void SortFilterWindow::FitWindow()
{
    GrowFramesToHoldRows();
    // The buttons go below the left column's frames.
    Sort->move(Sort->x(), TwipsToPixels(leftTop_ + 60));
    Exitbox->move(Exitbox->x(), TwipsToPixels(leftTop_ + 60));
    // On the left, 60 is the gap above the buttons, 400 their height and 240 the margin below.
    // With columns at 6000 and 6900 the feet are 6700 and 7020, so 7020 counts, unless the
    // requested height is larger.
    const int bottom = std::max(leftTop_ + 60 + 400 + 240, rightTop_ + 120);
    setFixedSize(TwipsToPixels(minWidth_), TwipsToPixels(std::max(minHeight_, bottom)));
}

// Returns the old height in twips, which is where the added rows can begin. Only the frame and
// leftTop_ change, so call it before any frame is put below the fields, and let FinishWindow move
// the buttons afterwards.
int SortFilterWindow::GrowFieldsFrame(int twips)
{
    const int top = PixelsToTwips(Frame1->height());
    Frame1->resize(Frame1->width(), TwipsToPixels(top + twips));
    leftTop_ += twips;
    return top;
}

QRadioButton* SortFilterWindow::AddOption(QGroupBox* frame, const char* name, const QString& caption,
                                          const QString& tip, int index)
{
    auto* option = MakeOption(frame, name, caption, tip, index, rightWidth_);
    // A child added to a window already on screen stays hidden until it is shown.
    option->show();
    return option;
}

// The box keeps the pointer for its whole life, so the flag must outlive it; pos_sort passes
// elements of a shared array.
QCheckBox* SortFilterWindow::AddCheck(QGroupBox* frame, const char* name, const QString& caption,
                                      const QString& tip, int index, Flag* flag)
{
    auto* box = new QCheckBox(caption, frame);
    box->setObjectName(name);
    box->setToolTip(tip);
    PlaceTwips(box, 120, kFirstOptionTop + index * kOptionStep, rightWidth_ - 240, 270);
    box->setChecked(*flag == kTrue);
    connect(box, &QCheckBox::clicked, this, [box, flag] {
        *flag = *flag == kTrue ? kFalse : kTrue;
        // The flag leads and the box follows: Qt has already toggled the box, and this brings it
        // into line even if the flag was changed elsewhere. It emits no clicked, so the handler
        // does not call itself.
        box->setChecked(*flag == kTrue);
    });
    return box;
}

// Once Build is done, a new frame goes under the fields if that column is the shorter one,
// otherwise on the right, also when both are equal. With leftTop_ at 5000 and rightTop_ at 7000, a
// frame of 1200 is placed at 5000 and leftTop_ becomes 6300.
QGroupBox* SortFilterWindow::AddRightFrame(const QString& caption, int heightTwips)
{
    auto* frame = new QGroupBox(caption, this);
    if (built_ && leftTop_ + heightTwips <= rightTop_ + heightTwips && leftTop_ < rightTop_) {
        PlaceTwips(frame, 120, leftTop_, PixelsToTwips(Frame1->width()), heightTwips);
        leftTop_ += heightTwips + 100;
    } else {
        PlaceTwips(frame, rightLeft_, rightTop_, rightWidth_, heightTwips);
        rightTop_ += heightTwips + 100;
    }
    return frame;
}

// Also called directly by LoadResultsFileOptions, because checking the button from code would not
// set the path.
void SortFilterWindow::moption_Click()
{
    UseMasterResults = kTrue;
    ActiveResultsPath = MasterResultsPath;
}

void SortFilterWindow::toption_Click()
{
    UseMasterResults = kFalse;
    ActiveResultsPath = TempResultsPath;
}

// UseMasterResults keeps its value, so the earlier choice between master and temporary file is
// still known when the next window loads.
void SortFilterWindow::Soption_Click()
{
    ActiveResultsPath = TempRacePath;
}

// Choices already stored by clicks are not undone.
void SortFilterWindow::Exitbox_Click()
{
    reject();
}

void SortFilterWindow::LoadDateLists()
{
    if (!members_.dates)
        return;
    FillDateLists(*StopYear, *StopMonth, *StopDay, 0);
    FillDateLists(*StartYear, *StartMonth, *StartDay, -1);
}

void SortFilterWindow::LoadClassList()
{
    if (Race_Class)
        FillClassList(*Race_Class);
}

void SortFilterWindow::LoadNumberLists()
{
    if (seqbox)
        FillNumberList(*seqbox, 10);
    if (Heatbox)
        FillNumberList(*Heatbox, 20);
    if (Excbox)
        FillNumberList(*Excbox, 10);
    if (Lastbox)
        FillNumberList(*Lastbox, 8);
    if (Viewbox)
        FillNumberList(*Viewbox, 30);
}

// The row number is the lane code that LaneCode reads back: 0 for all lanes, 1 to 8 for single
// lanes and from 9 on for the groups. The order of the rows must therefore stay as it is.
void SortFilterWindow::LoadLaneList(int lastCode)
{
    if (!Track_List)
        return;
    Track_List->Clear();
    Track_List->AddItem("All Lanes");
    for (int i = 0; i < 8; ++i)
        Track_List->AddItem(LaneName(i));
    const char* more[] = {"All Even Lanes", "All Odd Lanes", "Lanes 1 & 2", "Lanes 3 & 4", "Lanes 5 & 6",
                          "Lanes 7 & 8"};
    // A lastCode of 10 adds the even and odd groups, and 8 or less adds none. The highest allowed
    // is 14, the last of the six entries.
    for (int code = 9; code <= lastCode; ++code)
        Track_List->AddItem(more[code - 9]);
    Track_List->SetTopIndex(0);
}

// The current sequence is handled last so that its path replaces the one just set. When there is
// no such file its button is disabled and the master or temporary choice stands.
void SortFilterWindow::LoadResultsFileOptions()
{
    if (!members_.resultsFile)
        return;
    if (UseMasterResults != 0) {
        moption->setChecked(true);
        moption_Click();
    } else {
        toption->setChecked(true);
        toption_Click();
    }
    if (!Soption)
        return;
    if (TempRaceFileExists == kTrue) {
        Soption->setChecked(true);
        Soption_Click();
    } else {
        Soption->setEnabled(false);
    }
}

// The text is set after the fill, so the box shows the remembered name whether or not the list
// could be filled.
bool SortFilterWindow::LoadNames(QComboBox* box, int16_t kind, const QString& text)
{
    const bool found = FillNamesFromLastSequence(*box, kind);
    box->setEditText(text.trimmed());
    return found;
}

// The second list is tried only if the first was filled; failing that, its box still gets its
// remembered text.
void SortFilterWindow::LoadNamesInTurn(QComboBox* first, int16_t firstKind, const QString& firstText,
                                       QComboBox* second, int16_t secondKind, const QString& secondText)
{
    if (LoadNames(first, firstKind, firstText))
        LoadNames(second, secondKind, secondText);
    else
        second->setEditText(secondText.trimmed());
}

// An empty date means no limit on that side, and the flags record this. A window without date
// lists leaves the shared range as it was.
void SortFilterWindow::ReadDates()
{
    if (!members_.dates)
        return;
    RangeStartDate = DateFromLists(*StartYear, *StartMonth, *StartDay);
    StartDateFilterSet = RangeStartDate.isEmpty() ? kFalse : kTrue;
    RangeEndDate = DateFromLists(*StopYear, *StopMonth, *StopDay);
    EndDateFilterSet = RangeEndDate.isEmpty() ? kFalse : kTrue;
}

void SortFilterWindow::ReadDriver()
{
    QString text = Drivebox ? Drivebox->currentText().trimmed() : QString();
    DriverFilter = ProperName(text);
}

// The flag is decided on the trimmed text, so a box holding only blanks sets no car filter. A
// window without the box counts as empty.
void SortFilterWindow::ReadCar()
{
    QString text = Carbox ? Carbox->currentText().trimmed() : QString();
    CarFilterSet = text.isEmpty() ? kFalse : kTrue;
    CarFilter = ProperName(text);
}

// Here the flag follows the converted name and not the typed text, unlike in ReadCar.
void SortFilterWindow::ReadClass(bool proper)
{
    QString text = Race_Class ? Race_Class->currentText() : QString();
    CurrentClassName = proper ? ProperName(text) : text.trimmed();
    ClassFilterSet = CurrentClassName.isEmpty() ? kFalse : kTrue;
}

int16_t SortFilterWindow::LaneCode() const
{
    // A negative row, as from a list with nothing in it, becomes 0, which stands for all lanes.
    return Track_List ? int16_t(std::max(0, Track_List->TopIndex())) : int16_t(0);
}

// The caller must have stored its filters already, since run gets no arguments. An outcome without
// rows opens no display, and its message is shown instead.
void SortFilterWindow::RunAndShow(const std::function<SortOutcome()>& run, SortDisplay display)
{
    SortOutcome outcome;
    {
        HourglassPointer hourglass;
        outcome = run();
    }
    // The arrow is back before the display loads, so a display never keeps the hourglass.
    if (outcome.rows)
        OpenSortDisplay(display, this);
    else
        ReportSortOutcome(outcome, this);
}

// ---- p_sort ----

p_sort::p_sort(QWidget* parent) : SortFilterWindow("p_sort", "League Points", 9630, 7260, 5, parent)
{
    // There are no extra frames to add here, so the window is finished at once and the lists
    // follow.
    FinishWindow();
    CentreOnScreen(this);
    // These resets match the buttons Build checked, which did not store anything themselves.
    HeatSelect = 0;
    AllTrackLengths = kFalse;
    LoadDateLists();
    LoadNames(Drivebox, -1, DriverFilter);
    LoadClassList();
    LoadNumberLists();
    ClassFilterSet = kFalse;
    HandicapSelection = 0;
    SelectBestMode = kTrue;
    LoadResultsFileOptions();
    LoadLaneList();
}

void p_sort::Sort_Click()
{
    // Must be read before the class, because whether it is zero decides how ReadClass treats the
    // name.
    SelectExcludeCount = BoxNumber(Excbox->currentText());
    LaneFilter = LaneCode();
    SequenceFound = 0;
    RowCount = 0;
    SelectedSequenceNumber = BoxNumber(seqbox->currentText());
    ReadDriver();
    ReadDates();
    // The best-or-worst variant takes the class as typed, not cut to ten characters.
    ReadClass(SelectExcludeCount == 0);
    HeatNumber = BoxNumber(Heatbox->currentText());
    RunAndShow(RunLeagueSort, SortDisplay::disp_points);
}
