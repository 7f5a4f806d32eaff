/*
 * Runs the dialog in which the operator assigns a driver and a car to each lane and sets the
 * class, the lane count and the handicap options. The constructor fills the controls from shared
 * state, and the edits then stay in the boxes and in the dialog's own handicap switches until OK
 * checks and stores them. The handicap setup buttons and the final box write shared values at
 * once, which is why cancelling has to put the class name back. Name files travel through the
 * Entry variables, which are shown in the boxes after a load.
 */
#include "sequences/specify.h"

#include "core/alert.h"
#include "core/lists.h"
#include "core/menu_state.h"
#include "core/names_numbers.h"
#include "core/race_shared.h"
#include "core/setup_shared.h"
#include "core/shared.h"
#include "files/text_items.h"
#include "files/text_writer.h"
#include "platform/controls.h"
#include "platform/file_dialog.h"
#include "platform/messagebox.h"
#include "platform/one_row_list.h"
#include "platform/popup_menu.h"
#include "platform/screen.h"
#include "platform/twips.h"
#include "platform/wave_player.h"
#include "platform/win_colour.h"
#include "platform/window_support.h"
#include "sequences/known_names.h"
#include "sequences/sequence_lookups.h"
#include "sequences/sequence_model.h"
#include "sequences/sequence_openers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>

namespace {

constexpr int kHelpContext = 28;
// Matches the entries 0 to 87 that the handicap lookups read, so clearing up to here leaves no old
// name within their reach.
constexpr int kHandicapNamesCleared = 88;
const QColor kPureGreen(0, 255, 0);

// Works on a local copy, so the caller's text stays as it was.
QString Proper(const QString& text)
{
    QString t = text;
    return SafeFileText(ProperName(t));
}

// An editable combo box draws its text in a separate line edit, which needs the palette as well.
// Both text roles are set so that the box has the same colour in either.
void SetTextColour(QComboBox* box, const QColor& colour)
{
    QPalette pal = box->palette();
    pal.setColor(QPalette::Text, colour);
    pal.setColor(QPalette::ButtonText, colour);
    box->setPalette(pal);
    if (box->lineEdit())
        box->lineEdit()->setPalette(pal);
}

QComboBox* MakeCombo(QWidget* parent, const QString& name, int left, int top, int width,
                     int height)
{
    auto* box = new QComboBox(parent);
    box->setObjectName(name);
    box->setEditable(true);
    // Without NoInsert, pressing Enter would add whatever was typed to the list. The lists here
    // grow only through the code that adds known and loaded names.
    box->setInsertPolicy(QComboBox::NoInsert);
    PlaceTwips(box, left, top, width, height);
    return box;
}

QCheckBox* MakeCheck(QWidget* parent, const char* name, const QString& caption, int left, int top,
                     int width)
{
    auto* box = new QCheckBox(caption, parent);
    box->setObjectName(name);
    PlaceTwips(box, left, top, width, 495);
    return box;
}

void Report(const char* text, const char* title, QWidget* parent)
{
    PlayAlertSound();
    ShowMessage(QString::fromLatin1(text), QString::fromLatin1(title), MsgButtons::Ok,
                MsgIcon::Information, parent);
}

}  // namespace

SPECIFY::SPECIFY(QWidget* parent) : QDialog(parent)
{
    setObjectName("SPECIFY");
    setWindowTitle("Specify Drivers");
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    QFont windowFont("Times New Roman");
    SetFontPoints(windowFont, 12);
    setFont(windowFont);
    setFixedSize(TwipsToPixels(10170), TwipsToPixels(8385));
    const auto small = [](QWidget* w) { SetWidgetFontPoints(w, 9.75); };

    for (int n = 0; n < kEntryLanes; ++n) {
        auto* frame = new QGroupBox(QStringLiteral("Lane &%1").arg(n + 1), this);
        frame->setObjectName(n == 0 ? QStringLiteral("Trkname1") : QStringLiteral("trkname%1").arg(n + 1));
        // Rows are 840 twips apart and 735 high: row 0 starts at 120 and ends at 855, row 1 starts
        // at 960, which leaves a gap of 105.
        PlaceTwips(frame, 0, 120 + 840 * n, 6495, 735);
        small(frame);
        Trkname[n] = frame;
        // The row starts below the frame's line. Each box shows the longest name it
        // takes, ten characters, whole beside its arrow, in the widest letters.
        DriverLabel[n] = MakeNamedLabel(frame, "DriverLabel", "Driver's Name", 120, 270, 1200, 345);
        Drivbox[n] = MakeCombo(frame, QStringLiteral("Drivbox%1").arg(n), 1320, 270, 1935, 345);
        TeamLabel[n] = MakeNamedLabel(frame, "TeamLabel", "Car / Team", 3360, 270, 1080, 345);
        Teambox[n] = MakeCombo(frame, QStringLiteral("Teambox%1").arg(n), 4440, 270, 1935, 345);
        // The filter lets eventFilter see when the box loses the focus, which is when its text
        // colour is settled.
        Drivbox[n]->installEventFilter(this);
        Teambox[n]->installEventFilter(this);
    }

    capframe = new QGroupBox("&Driver's Handicap Control", this);
    capframe->setObjectName("capframe");
    PlaceTwips(capframe, 6960, 120, 2895, 1455);
    small(capframe);
    Checkcap = MakeCheck(capframe, "Checkcap", "Enable Driver's Handicaps", 240, 240, 2535);
    capbox = MakeCommandButton(capframe, "capbox", "Set&up", "Setup up Driver's Handicap Conditions",
                               240, 840, 855, 495);
    MakeNamedLabel(capframe, "capLabel", "Handicap Values", 1320, 960, 1400, 285);

    TrkFrame = new QGroupBox("L&ane Handicap Control", this);
    TrkFrame->setObjectName("TrkFrame");
    PlaceTwips(TrkFrame, 6960, 1800, 2895, 1455);
    small(TrkFrame);
    Trkcheck = MakeCheck(TrkFrame, "Trkcheck", "Enable Lane Handicaps", 240, 240, 2415);
    TrkBox = MakeCommandButton(TrkFrame, "TrkBox", "Setup", "Setup up Track Handicap Conditions",
                               240, 840, 855, 495);
    MakeNamedLabel(TrkFrame, "trkLabel", "Handicap Values", 1320, 960, 1400, 285);

    small(MakeNamedLabel(this, "classLabel", "Enter Class Name", 7680, 3360, 1800, 345));
    Classbox = MakeCombo(this, "Classbox", 7440, 3720, 1695, 405);
    Classbox->setToolTip("Specify Race Class");
    Classbox->installEventFilter(this);
    small(MakeNamedLabel(this, "numLabel", "Number of Tracks Enabled", 6600, 4800, 2500, 285));
    Numbox = new OneRowList(this);
    Numbox->setObjectName("Numbox");
    Numbox->setToolTip("Specify Tracks to Enable");
    PlaceTwips(Numbox, 9120, 4800, 495, 285);
    small(Numbox);
    Finalcheck = MakeCheck(this, "Finalcheck", "Set as Final", 7800, 5520, 1455);
    Finalcheck->setToolTip("Set this Race as a Final");
    small(Finalcheck);
    Clearbox = MakeCommandButton(this, "Clearbox", "Clear &Names", "Clear Driver's Names", 7560,
                                 6840, 1575, 495);

    hframe = new QGroupBox("&File Select", this);
    hframe->setObjectName("hframe");
    PlaceTwips(hframe, 0, 6840, 6255, 1335);
    MakeNamedLabel(hframe, "fileLabel", "Name File", 1440, 360, 1200, 345);
    drvname = new QLineEdit(hframe);
    drvname->setObjectName("drvname");
    PlaceTwips(drvname, 360, 720, 2895, 405);
    drvname->installEventFilter(this);
    browse = MakeCommandButton(hframe, "browse", " &Browse", "Find Driver's Name File", 3600, 720,
                               975, 375);
    load = MakeCommandButton(hframe, "load", " &Load", "Load File", 5160, 360, 855, 375);
    // As the default button, Load answers the Enter key when the focused control leaves that key
    // to the dialog; OK has to be chosen explicitly.
    load->setAutoDefault(true);
    load->setDefault(true);
    Store = MakeCommandButton(hframe, "Store", " &Store", "Store Driver's Names", 5160, 840, 855,
                              375);
    cancelbox = MakeCommandButton(this, "cancelbox", "&Cancel", "Reject Changes", 6600, 7680, 1095,
                                  495);
    exitbox = MakeCommandButton(this, "exitbox", "&OK", "Accept Changes", 9000, 7680, 975, 495);
    for (QWidget* w : {static_cast<QWidget*>(capbox), static_cast<QWidget*>(TrkBox)})
        small(w);

    connect(exitbox, &QPushButton::clicked, this, &SPECIFY::exitbox_Click);
    connect(cancelbox, &QPushButton::clicked, this, &SPECIFY::cancelbox_Click);
    connect(browse, &QPushButton::clicked, this, &SPECIFY::browse_Click);
    connect(load, &QPushButton::clicked, this, &SPECIFY::load_Click);
    connect(Store, &QPushButton::clicked, this, &SPECIFY::Store_Click);
    connect(Clearbox, &QPushButton::clicked, this, &SPECIFY::Clearbox_Click);
    connect(capbox, &QPushButton::clicked, this, &SPECIFY::capbox_Click);
    connect(TrkBox, &QPushButton::clicked, this, &SPECIFY::TrkBox_Click);
    // The clicked signal comes from the operator's action and not from setChecked. The opening
    // code below can therefore tick the boxes without running the handlers, which would flip the
    // switches.
    connect(Checkcap, &QCheckBox::clicked, this, &SPECIFY::Checkcap_Click);
    connect(Trkcheck, &QCheckBox::clicked, this, &SPECIFY::Trkcheck_Click);
    connect(Finalcheck, &QCheckBox::clicked, this, &SPECIFY::Finalcheck_Click);

    // Opening.
    CentreWithFrame(this);
    DriverNamesPath = DefaultDriverNamesPath();
    drvname->setText(DriverNamesPath);
    // Kept for reject, since the setup buttons and an unfinished OK change CurrentClassName while
    // the dialog is still open.
    ClassAtOpening = CurrentClassName;
    // The newly made Finalcheck starts unticked, so clearing the flag keeps the two in step.
    FinalSequence = kFalse;
    Checkcap->setChecked(DriverHandicapRace == kTrue);
    // DriverHandicapsOn and LaneHandicapsOn are working copies: the clicks change these, and only
    // OK copies them back to DriverHandicapRace and LaneHandicapsEnabled.
    DriverHandicapsOn = DriverHandicapRace;
    Trkcheck->setChecked(LaneHandicapsEnabled == kTrue);
    FillClassList(*Classbox);
    ColourByRule(Classbox);
    LaneHandicapsOn = LaneHandicapsEnabled;
    FillKnownNameLists();
    for (int n = 0; n < kEntryLanes; ++n) {
        // Replaces the provisional "Lane" caption given above. The title's colour is derived from
        // the lane's name too.
        Trkname[n]->setTitle(LaneNames[n]);
        QPalette pal = Trkname[n]->palette();
        pal.setColor(QPalette::WindowText, WinColourToQColor(ColourFromName(LaneNames[n], 0)));
        Trkname[n]->setPalette(pal);
        QFont f = Trkname[n]->font();
        f.setBold(LaneColoursNormalScreen != 0);
        Trkname[n]->setFont(f);
        // Child widgets inherit the frame's font, so a bold title would make the labels and boxes
        // bold as well. Setting the weight on each child stops that.
        for (QWidget* child : {static_cast<QWidget*>(DriverLabel[n]), static_cast<QWidget*>(TeamLabel[n]),
                               static_cast<QWidget*>(Drivbox[n]), static_cast<QWidget*>(Teambox[n])}) {
            QFont cf = child->font();
            cf.setBold(false);
            child->setFont(cf);
        }
        // Lanes 1 and 2 can be used whatever LanesFound says, the others only up to that number:
        // with LanesFound 4, rows 0 to 3 are enabled and row 4 is not. Disabling a frame disables
        // the boxes inside it.
        const bool usable = n + 1 < 3 || n + 1 <= LanesFound;
        Trkname[n]->setEnabled(usable);
    }
    for (int i = 1; i <= kEntryLanes; ++i)
        Numbox->AddItem(QString::number(i));
    // The list starts at "1", so a count is shown by the row one lower: 4 lanes need row index 3.
    // ChosenLaneCount does the reverse.
    Numbox->SetTopIndex(LanesFound - 1);

    InstallHoverBold(this);
    InstallFunctionKeys(this, kHelpContext);
}

int SPECIFY::ChosenLaneCount() const
{
    // A negative index counts as the first row, so the result is at least 1 and callers can use it
    // as a lane count directly.
    return std::max(0, Numbox->TopIndex()) + 1;
}

namespace {
// Takes the text in the edit field, which need not be an entry of the list. Rows of disabled lanes
// are included, so callers limit the result themselves where the lane count matters.
EntryNames BoxTexts(const std::array<QComboBox*, kEntryLanes>& boxes)
{
    EntryNames names;
    for (int i = 0; i < kEntryLanes; ++i)
        names[i] = boxes[i]->currentText();
    return names;
}
}  // namespace

EntryNames SPECIFY::DriverTexts() const
{
    return BoxTexts(Drivbox);
}

EntryNames SPECIFY::CarTexts() const
{
    return BoxTexts(Teambox);
}

void SPECIFY::ColourByRule(QComboBox* box)
{
    // The comparison is exact, letter case included: "Empty" is green, "empty" is black.
    SetTextColour(box, box->currentText() == QLatin1String("Empty") ? kPureGreen : QColor(Qt::black));
}

// ---- Known names ----

void SPECIFY::FillKnownNameLists()
{
    for (int i = 0; i < kEntryLanes; ++i) {
        Drivbox[i]->clear();
        Teambox[i]->clear();
    }
    KnownNames names;
    if (!ReadLastSequenceNames(names))
        return;
    for (const QString& d : names.drivers)
        AddKnownDriverName(d);
    for (const QString& c : names.cars)
        AddKnownCarName(c);
    // The edit texts are set after the lists are filled, because the first item added to an empty
    // combo box becomes current and would overwrite the field. A row without a stored driver shows
    // "Empty", the word that ColourByRule looks for.
    for (int i = 0; i < kEntryLanes; ++i) {
        const QString driver = RowDrivers[i];
        if (!driver.isEmpty() && driver != QLatin1String("Empty")) {
            Drivbox[i]->setEditText(driver);
            SetTextColour(Drivbox[i], Qt::black);
        } else {
            Drivbox[i]->setEditText("Empty");
            SetTextColour(Drivbox[i], kPureGreen);
        }
        Teambox[i]->setEditText(RowCars[i]);
    }
}

void SPECIFY::AddKnownDriverName(const QString& name)
{
    // The clamp keeps the index inside the box array whatever LanesFound holds. Rows beyond the
    // lanes found get no choices in their lists.
    const int lanes = std::clamp<int>(LanesFound, 0, kEntryLanes);
    for (int i = 0; i < lanes; ++i)
        AddItemIfNew(*Drivbox[i], name);
}

void SPECIFY::AddKnownCarName(const QString& name)
{
    const int lanes = std::clamp<int>(LanesFound, 0, kEntryLanes);
    for (int i = 0; i < lanes; ++i)
        AddItemIfNew(*Teambox[i], name);
}

// ---- OK and Cancel ----

void SPECIFY::exitbox_Click()
{
    // Checked before anything is stored, so a missing class name leaves the shared state alone and
    // the dialog open.
    const QString cls = Proper(Classbox->currentText());
    if (cls.isEmpty()) {
        Report("No Class Name Specified", "Error Detected", this);
        return;
    }
    CurrentClassName = cls;
    // The operator may choose more lanes than exist; choosing 6 with LanesFound 4 stores 4.
    LanesInUse = static_cast<int16_t>(std::min<int>(ChosenLaneCount(), LanesFound));
    // The flag and both arrays are reset first because the lookup below is optional. Results of an
    // earlier attempt would otherwise survive when a handicap option has been switched off since.
    HandicapCheckFailed = kFalse;
    std::fill(LaneDriverHandicaps.begin(), LaneDriverHandicaps.begin() + kEntryLanes, 0);
    std::fill(LaneTotalHandicaps.begin(), LaneTotalHandicaps.begin() + kEntryLanes, 0);
    if (DriverHandicapsOn == kTrue)
        FindLaneDriverHandicaps(DriverTexts());
    // The driver part was cleared above, so with driver handicaps off the total is the lane
    // handicap alone: 5 + 0 gives 5, while with a driver handicap of 3 it is 8.
    if (LaneHandicapsOn == kTrue)
        for (int i = 0; i < kEntryLanes; ++i)
            LaneTotalHandicaps[i] = LaneHandicaps[i] + LaneDriverHandicaps[i];
    // The dialog stays open on this return. The class, the lane count and the handicap arrays are
    // written by now, whereas RowDrivers, RowCars and the two race switches still hold their
    // earlier values.
    if (HandicapCheckFailed == kTrue)
        return;
    const EntryNames drivers = DriverTexts();
    const EntryNames cars = CarTexts();
    for (int i = 0; i < kEntryLanes; ++i) {
        RowDrivers[i] = Proper(drivers[i]);
        RowCars[i] = Proper(cars[i]);
    }
    // Each pair of lanes in use is compared once, 6 pairs for 4 lanes, and rows beyond them are
    // ignored. The names have been through Proper, so spellings that it makes equal count as
    // duplicates. The message is a warning only and the entries are accepted all the same.
    bool duplicate = false;
    for (int a = 0; a < LanesInUse; ++a)
        for (int b = a + 1; b < LanesInUse; ++b)
            if (RowDrivers[a] == RowDrivers[b])
                duplicate = true;
    if (duplicate)
        Report("Duplicate Driver Name", "Warning", this);
    SpecifyCancelled = kFalse;
    // The working switches take effect here, after the last check that can keep the dialog open.
    DriverHandicapRace = DriverHandicapsOn;
    LaneHandicapsEnabled = LaneHandicapsOn;
    accept();
}

void SPECIFY::cancelbox_Click()
{
    reject();
}

// Puts back the class name that the setup buttons or a failed OK may have replaced and keeps
// LanesInUse within the lanes found. The stored rows and the two race switches need no undoing, as
// this dialog writes them only when OK succeeds.
void SPECIFY::reject()
{
    // Cancel, Esc and the close box all reject the changes.
    SpecifyCancelled = kTrue;
    if (LanesInUse > LanesFound)
        LanesInUse = LanesFound;
    CurrentClassName = ClassAtOpening;
    QDialog::reject();
}

// ---- Files ----

void SPECIFY::browse_Click()
{
    FileDialogRequest request;
    request.title = "Select Driver's Names File";
    request.filter = "Txt (*.txt)|*.txt";
    request.defaultSuffix = "txt";
    request.mustExist = true;
    request.fileName = DriverNamesPath;
    const QString chosen = AskFile(request, this);
    // An empty answer means that no file was chosen; the field then keeps its path. A chosen path
    // is only shown here, and the file is read when Load is used.
    if (chosen.isEmpty()) {
        SystemBeep();
        return;
    }
    drvname->setText(chosen);
}

void SPECIFY::load_Click()
{
    const int chosen =
        ShowPopupMenu({"Load_menu", {{"Load File Selected"}, {"Load Final"}}}, this);
    // The result is the position in the menu, 0 for the selected file and 1 for the final.
    // Anything else loads nothing.
    if (chosen == 0)
        Load_file_Click();
    else if (chosen == 1)
        Load_final_Click();
}

// Shared by both load commands. The file must open before anything is cleared, so a missing file
// leaves the boxes and entries as they were.
void SPECIFY::LoadFrom(const QString& path, bool clearFirst)
{
    ItemReader file;
    if (!OpenSequenceSource(path, file)) {
        Report("Driver's Name File not found", "Error Detected", this);
        return;
    }
    if (clearFirst)
        Clearbox_Click();
    ReadDriverNames(file);
    ShowLoadedEntries();
    // Turns every nonzero value into kTrue (-1), so that later comparisons with kTrue hold. The
    // box is then set to match without running Finalcheck_Click.
    FinalSequence = FinalSequence ? kTrue : kFalse;
    Finalcheck->setChecked(FinalSequence != 0);
}

void SPECIFY::Load_file_Click()
{
    // The field may have been typed by hand or filled by Browse; either way it becomes the current
    // path, even if the file then proves missing.
    DriverNamesPath = drvname->text();
    LoadFrom(DriverNamesPath, false);
}

void SPECIFY::Load_final_Click()
{
    // Uses its own path and leaves DriverNamesPath and the field alone. Old entries are cleared
    // first, so none of them mixes with the final's.
    LoadFrom(SingleFinalPath, true);
}

void SPECIFY::ShowLoadedEntries()
{
    SetTextColour(Classbox, Qt::black);
    // The item is added before the edit text is set, since adding to an empty list could change
    // the text. The rows below keep the same order.
    AddItemIfNew(*Classbox, EntryClass);
    Classbox->setEditText(EntryClass);
    // With a lane count of 0 only the class is shown; the rows and the chosen number of lanes stay
    // as they are.
    if (EntryLaneCount == 0)
        return;
    Numbox->SetTopIndex(EntryLaneCount - 1);
    // The count comes from loaded data, so it is limited to the rows that exist. With 4 lanes,
    // rows 0 to 3 take the loaded names and the remaining rows are blanked, so no earlier name
    // stays behind.
    const int lanes = std::clamp<int>(EntryLaneCount, 0, kEntryLanes);
    for (int i = 0; i < kEntryLanes; ++i) {
        if (i < lanes) {
            AddItemIfNew(*Drivbox[i], EntryDrivers[i]);
            Drivbox[i]->setEditText(EntryDrivers[i]);
            AddItemIfNew(*Teambox[i], EntryCars[i]);
            Teambox[i]->setEditText(EntryCars[i]);
        } else {
            Drivbox[i]->setEditText(QString());
            Teambox[i]->setEditText(QString());
        }
    }
}

void SPECIFY::Store_Click()
{
    // The lane count and the path are not arguments of the writer, so both shared variables are
    // set before the call. The names and the class are passed as they stand in the boxes, without
    // Proper.
    EntryLaneCount = static_cast<int16_t>(ChosenLaneCount());
    DriverNamesPath = drvname->text();
    WriteDriverNamesFile(DriverTexts(), CarTexts(), Classbox->currentText());
}

void SPECIFY::ClearEntries()
{
    // Empties the names only; EntryClass and EntryLaneCount keep their values.
    EntryDrivers.fill(QString());
    EntryCars.fill(QString());
}

void SPECIFY::ClearEntryTexts()
{
    // Only the edit fields are emptied. The drop-down lists keep their names, which can be picked
    // again.
    Classbox->setEditText(QString());
    for (int i = 0; i < kEntryLanes; ++i) {
        Drivbox[i]->setEditText(QString());
        Teambox[i]->setEditText(QString());
    }
}

void SPECIFY::Clearbox_Click()
{
    // The stored entries and the visible texts are separate copies, so both are cleared. The lane
    // count, the final box and the handicap switches stay.
    ClearEntries();
    ClearEntryTexts();
}

// ---- Handicaps and check boxes ----

void SPECIFY::capbox_Click()
{
    const EntryNames drivers = DriverTexts();
    for (int i = 0; i < kEntryLanes; ++i) {
        QString t = drivers[i];
        // The rows replace the start of the handicap list, so that the editor opened below works
        // on the names now in the boxes.
        HandicapNames[i] = ProperName(t);
    }
    int count = 0;
    // The first blank name ends the list. Rows holding "Ann", "Bob", blank and "Cid" give a count
    // of 2, and the loop below then clears from index 2 on, "Cid" included, so nothing remains
    // behind the counted names.
    while (count < kEntryLanes && !HandicapNames[count].trimmed().isEmpty())
        ++count;
    HandicapListCount = static_cast<int16_t>(count);
    for (int i = count; i < kHandicapNamesCleared; ++i)
        HandicapNames[i].clear();
    CurrentClassName = Proper(Classbox->currentText());
    OpenDriverHandicapEditor(this);
}

void SPECIFY::TrkBox_Click()
{
    // The lane handicap window works for CurrentClassName and LanesInUse, so both are taken from
    // the controls before it opens, with the same lane limit as in OK.
    CurrentClassName = Proper(Classbox->currentText());
    LanesInUse = static_cast<int16_t>(std::min<int>(ChosenLaneCount(), LanesFound));
    SequencePending = kFalse;
    OpenLaneHandicapWindow(this);
}

void SPECIFY::Checkcap_Click()
{
    // Flips the switch without reading the box. This works because the constructor starts both
    // from the same value, so code that ticks the box must set the switch too. Trkcheck_Click
    // follows the same rule.
    DriverHandicapsOn = DriverHandicapsOn ? kFalse : kTrue;
}

void SPECIFY::Trkcheck_Click()
{
    LaneHandicapsOn = LaneHandicapsOn ? kFalse : kTrue;
}

void SPECIFY::Finalcheck_Click()
{
    // Reads the box itself, so it cannot drift from it, and writes the shared flag at once without
    // waiting for OK.
    FinalSequence = Finalcheck->isChecked() ? kTrue : kFalse;
}

// ---- Lost focus ----

bool SPECIFY::eventFilter(QObject* watched, QEvent* event)
{
    // Acts only when a watched control loses the focus, so a text typed as "Empty" turns green on
    // leaving the box and not while typing.
    if (event->type() == QEvent::FocusOut) {
        const auto deselect = [this](QComboBox* box) {
            if (box->lineEdit())
                box->lineEdit()->deselect();
            ColourByRule(box);
        };
        if (watched == Classbox) {
            deselect(Classbox);
        } else if (std::find(Drivbox.begin(), Drivbox.end(), watched) != Drivbox.end()) {
            // Leaving one box refreshes its whole column, so rows whose text was set by a load or
            // a clear get their colour as well.
            for (QComboBox* box : Drivbox)
                deselect(box);
        } else if (std::find(Teambox.begin(), Teambox.end(), watched) != Teambox.end()) {
            for (QComboBox* box : Teambox)
                deselect(box);
        } else if (watched == drvname) {
            drvname->selectAll();
        }
    }
    // The event is passed on in every case, so the controls still do their own focus handling.
    return QDialog::eventFilter(watched, event);
}
