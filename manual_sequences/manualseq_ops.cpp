// The manual sequence editor's operations on a whole plan: check and accept, the
// handicap frame, files and merges, the generators, shift, sort, clear and the
// lane-notation conversions.
#include "manual_sequences/manualseq.h"

#include "core/alert.h"
#include "core/lists.h"
#include "core/menu_state.h"
#include "core/names_numbers.h"
#include "core/race_shared.h"
#include "core/rounding.h"
#include "core/setup_shared.h"
#include "files/text_items.h"
#include "manual_sequences/manual_files.h"
#include "manual_sequences/manual_rules.h"
#include "platform/file_dialog.h"
#include "platform/grid.h"
#include "platform/messagebox.h"
#include "platform/popup_menu.h"
#include "platform/wave_player.h"
#include "sequences/sequence_file.h"
#include "sequences/sequence_lookups.h"
#include "sequences/sequence_model.h"
#include "sequences/sequence_openers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <algorithm>
#include <functional>

namespace {

// The alert sound comes before the box opens. The result is void, which lets GenerateElimination
// write "return Message(...)" for its refusals.
void Message(QWidget* parent, const QString& text, const QString& title = QStringLiteral("Error Detected"))
{
    PlayAlertSound();
    ShowMessage(text, title, MsgButtons::Ok, MsgIcon::Information, parent);
}

// An entry listed with just a caption and a handler is enabled; the Special menu passes a third
// value to grey out "Four by Four".
struct MenuEntry {
    QString caption;
    std::function<void()> run;
    bool enabled = true;
};

// Pops up the window's menu of that name at the mouse and runs the entry chosen.
void PopupAndRun(QWidget* parent, const char* menuName, const QList<MenuEntry>& entries)
{
    PopupMenuRequest request;
    request.menuName = QString::fromLatin1(menuName);
    for (const MenuEntry& m : entries) {
        PopupEntry e;
        e.caption = m.caption;
        e.enabled = m.enabled;
        request.entries.append(e);
    }
    // The request is filled in the order of the list, so the index that comes back picks the same
    // entry here. A result outside the list runs nothing, and a disabled entry is refused here as
    // well.
    const int choice = ShowPopupMenu(request, parent);
    if (choice >= 0 && choice < entries.size() && entries[choice].enabled)
        entries[choice].run();
}

// The filler name must match in full, but Moveup names carry a number, so the start of the text
// decides. An entrant whose own name starts with "Moveup" therefore counts as a placeholder too.
bool IsPlaceholder(const QString& name)
{
    return name == QLatin1String(kFillerDriverName) || name.startsWith(QLatin1String("Moveup"));
}

// Everything a sequence file read may change, so that a file that turns out to hold
// no sequence leaves the editor as it was.
struct ModelSnapshot {
    // The default initialisers copy the globals while the object is constructed, so declaring a
    // ModelSnapshot is what takes the snapshot. It has to be declared before the first change that
    // should be undone.
    int16_t type = SequenceType, scheme = SequenceScheme, startDrivers = StartDriverCount,
            heatCount = HeatCount, lanes = SequenceLanes, fileLanes = SequenceFileLanes,
            namesRead = NamesRead, tracks = ManualTrackCount, marshals = ManualMarshalCount,
            heats = ManualHeatCount;
    QString cls = SequenceClass, holdoff = SequenceHoldoff, fileName = SequenceFileName,
            path = CurrentSequencePath;
    Flag found = SequenceFound, large = SequenceLargeFormat, elim = EliminationSequence,
         final = FinalSequence, convert = SequenceConvert, manual = SequenceIsManual;
    std::array<int16_t, 9> laneSlots = LaneStartSlots;
    std::array<int16_t, kMarshalSlots> marshalSlots = MarshalStartSlots;
    std::array<QString, kNameEntries> drivers = SequenceDriverNames, cars = SequenceCarNames;
    HeatGrid table = HeatTable;

    // Restore puts back exactly the fields listed above. A global added to the snapshot needs a
    // line in both places, or a failed load will leave it changed.
    void Restore() const
    {
        SequenceType = type; SequenceScheme = scheme; StartDriverCount = startDrivers;
        HeatCount = heatCount; SequenceLanes = lanes; SequenceFileLanes = fileLanes;
        NamesRead = namesRead; ManualTrackCount = tracks; ManualMarshalCount = marshals;
        ManualHeatCount = heats; SequenceClass = cls; SequenceHoldoff = holdoff;
        SequenceFileName = fileName; CurrentSequencePath = path; SequenceFound = found;
        SequenceLargeFormat = large; EliminationSequence = elim; FinalSequence = final;
        SequenceConvert = convert; SequenceIsManual = manual; LaneStartSlots = laneSlots;
        MarshalStartSlots = marshalSlots; SequenceDriverNames = drivers; SequenceCarNames = cars;
        HeatTable = table;
    }
};

}  // namespace

// ---- Check and accept ----

void Manualseq::acceptbox_Click()
{
    // Accepting goes through check, store, handicaps, race variables and file, in that order. Each
    // step that can fail returns before QDialog::accept, so the window stays open and the plan can
    // be corrected.
    RowDrivers.fill(QString());
    RowCars.fill(QString());
    StartDriverCount = 0;
    SequenceCheckFailed = kFalse;
    DisableEditor();
    // Heats 2 onwards may hold lane names, so they are turned back into driver names before the
    // grid is checked and stored. The conversion runs its own check and reports a failure through
    // SequenceCheckFailed.
    if (LaneNotation == kTrue) {
        ConvertToDriverNames();
        if (SequenceCheckFailed == kTrue)
            return;
    }
    RunCheck();
    if (SequenceCheckFailed == kTrue)
        return;
    StoreGridInHeatTable(*mangrid, ManualHeatCount, GridPositions);
    // LookupDriverHandicaps returns nothing that is used here; its outcome is read from this flag,
    // which therefore has to be reset first. The handicaps of the eight lanes are zeroed as well,
    // so nothing from an earlier race remains when a choice is off.
    HandicapCheckFailed = kFalse;
    std::fill(LaneDriverHandicaps.begin(), LaneDriverHandicaps.begin() + 8, 0);
    std::fill(LaneTotalHandicaps.begin(), LaneTotalHandicaps.begin() + 8, 0);
    if (DriverHandicapChoice == kTrue) {
        LookupDriverHandicaps(kTrue);
        if (HandicapCheckFailed == kTrue)
            return;
    }
    CurrentClassName = SequenceClass;
    SequencePending = kTrue;
    SessionType = SequenceType;
    LanesInUse = ManualTrackCount;
    const int lanes = std::clamp<int>(ManualTrackCount, 0, 8);
    // The race starts with heat 1, which is column 0 of the heat table, and its first rows are the
    // lanes. Each cell holds an index into the name tables; an index outside them gives an empty
    // driver and car.
    for (int i = 0; i < lanes; ++i) {
        const int n = HeatTable[i][0];
        const QString driver = n >= 0 && n < kNameEntries ? SequenceDriverNames[n] : QString();
        RowDrivers[i] = driver;
        RowCars[i] = n >= 0 && n < kNameEntries ? SequenceCarNames[n] : QString();
        if (DriverHandicapChoice == kTrue) {
            // A placeholder, or an entrant past the handicap texts, races without one.
            if (IsPlaceholder(driver) || n < 0 || n >= kHandicapEntries) {
                LaneDriverHandicaps[i] = 0;
            } else {
                // Halves go to the even neighbour, so 2.5 becomes 2 and 3.5 becomes 4. The clamp
                // must come before the cast, because converting a double that does not fit into
                // int32_t is undefined behaviour.
                const double v = RoundHalfEven(ReadNumber(SequenceDriverHandicaps[n]));
                LaneDriverHandicaps[i] = static_cast<int32_t>(std::clamp(v, -2147483648.0, 2147483647.0));
            }
        }
    }
    HeatNumber = 1;
    DriverHandicapRace = DriverHandicapChoice;
    LaneHandicapsEnabled = LaneHandicapChoice;
    SequenceFileName = Seq1name->currentText();
    SequenceScheme = 7;
    SequenceHoldoff = holdbox->text().trimmed();
    if (DriverHandicapChoice == kTrue)
        for (int i = 0; i < 8; ++i)
            LaneTotalHandicaps[i] = LaneDriverHandicaps[i];
    // This replaces the totals set just above when both handicaps are on: a lane handicap of 3 and
    // a driver handicap of 5 give 8. With driver handicaps off, LaneDriverHandicaps still holds
    // the zeros from the start, so the lane value stands alone.
    if (LaneHandicapChoice == kTrue)
        for (int i = 0; i < 8; ++i)
            LaneTotalHandicaps[i] = LaneHandicaps[i] + LaneDriverHandicaps[i];
    // The plan goes to the path that "Last Sequence Used" loads from, not to the file named in the
    // box.
    if (!WriteSequenceWithHeats(LastManualSequencePath)) {
        // The race must not run a sequence that was not kept.
        SequencePending = kFalse;
        Message(this, QStringLiteral("Unable to Create File"));
        return;
    }
    QDialog::accept();
}

void Manualseq::capbox_Click()
{
    PopupAndRun(this, "hcapmenu",
                {{"Transfer all Drivers", [this] { transferall_Click(); }},
                 {"Transfer Only Used Drivers", [this] { transferused_Click(); }}});
}

void Manualseq::transferall_Click() { TransferHandicapDrivers(false); }
void Manualseq::transferused_Click() { TransferHandicapDrivers(true); }

void Manualseq::TransferHandicapDrivers(bool usedOnly)
{
    // Both menu entries end here. The grid must pass the check and be stored first, because the
    // "used" list is read from the heat table and not from the grid cells.
    StartDriverCount = 0;
    SequenceCheckFailed = kFalse;
    DisableEditor();
    RunCheck();
    if (SequenceCheckFailed == kTrue)
        return;
    StoreGridInHeatTable(*mangrid, ManualHeatCount, GridPositions);
    HandicapListCount = 0;
    constexpr int kListEnd = kHandicapSlots - 1;  // slots 0 to 109 take names
    // Names beyond the last usable slot are dropped without a message, so HandicapListCount stays
    // at or below kListEnd.
    const auto append = [](const QString& name) {
        if (HandicapListCount < kListEnd)
            HandicapNames[HandicapListCount++] = name;
    };
    // The used drivers are taken from heat 1 alone, lanes and marshal positions alike, with
    // placeholders left out. The other branch walks the entry table and skips its blank slots,
    // whether or not a driver appears in the heats.
    if (usedOnly) {
        const int places = std::clamp<int>(PositionsPerHeat, 0, kHeatTablePlaces);
        for (int p = 0; p < places; ++p) {
            const int n = HeatTable[p][0];
            const QString name = n >= 0 && n < kNameEntries ? SequenceDriverNames[n] : QString();
            if (!IsPlaceholder(name))
                append(name);
        }
    } else {
        for (int s = 0; s < EntryCapacity; ++s)
            if (!SequenceDriverNames[s].trimmed().isEmpty())
                append(SequenceDriverNames[s]);
    }
    // The slots behind the new list are emptied, or names from a longer earlier transfer would
    // still be in the handicap editor.
    for (int i = HandicapListCount; i < kListEnd; ++i)
        HandicapNames[i].clear();
    QString cls = Class1text->currentText();
    CurrentClassName = ProperName(cls);
    OpenDriverHandicapEditor(this);
}

void Manualseq::trkbox_Click()
{
    QString cls = Class1text->currentText();
    CurrentClassName = ProperName(cls);
    LanesInUse = ManualTrackCount;
    OpenLaneHandicapWindow(this);
}

// ---- Files ----

void Manualseq::FillSequenceFileList()
{
    // The list offers MSeq1.txt to MSeq20.txt in the program folder without testing that they
    // exist. Load, store and merge read the box's current text, so a typed or browsed path works
    // just as well.
    Seq1name->clear();
    for (int n = 1; n <= 20; ++n)
        Seq1name->addItem(AppFolder + QStringLiteral("MSeq%1.txt").arg(n));
    CurrentSequencePath = AppFolder + QStringLiteral("MSeq1.txt");
    Seq1name->setEditText(CurrentSequencePath);
}

void Manualseq::browse1_Click()
{
    FileDialogRequest request;
    request.title = QStringLiteral("Select Sequence File");
    request.filter = QStringLiteral("TXT (*.txt)|*.txt|CSV (*.csv)|*.csv|All (*.*)|*.*");
    request.defaultSuffix = QStringLiteral("txt");
    request.mustExist = true;
    request.fileName = CurrentSequencePath;
    request.folder = QFileInfo(CurrentSequencePath).absolutePath();
    const QString path = AskFile(request, this);
    // An empty path means that no file was chosen; the box then keeps its text. A chosen file is
    // only named here, and loading it takes a separate click.
    if (path.isEmpty()) {
        SystemBeep();
        return;
    }
    Seq1name->setEditText(path);
}

void Manualseq::load1_Click()
{
    PopupAndRun(this, "Load_Menu",
                {{"&Last Sequence Used", [this] { Last_seq_Click(); }},
                 {"&Sequence Specified", [this] { Spec_seq_Click(); }},
                 {"&Final Sequence", [this] { Final_seq_Click(); }}});
}

void Manualseq::Last_seq_Click() { LoadFrom(LastManualSequencePath, false); }
void Manualseq::Spec_seq_Click() { LoadFrom(Seq1name->currentText(), false); }
void Manualseq::Final_seq_Click() { LoadFrom(ManualFinalPath, true); }

void Manualseq::LoadFrom(const QString& path, bool final)
{
    CurrentSequencePath = path;
    // A missing file, a folder or an unreadable file is turned away before the editor's plan is
    // touched, so the grid and the entry table stay as they are.
    const QFileInfo info(path);
    if (path.isEmpty() || !info.isFile() || !info.isReadable()) {
        Message(this, final ? QStringLiteral("Final Sequence Not Found") : QStringLiteral("Sequence Not Found"));
        return;
    }
    LaneNotation = kFalse;
    LoadManualSequence(path);
}

void Manualseq::LoadManualSequence(const QString& path)
{
    SequenceScheme = 7;
    LanesCapped = kFalse;
    DisableEditor();
    // The snapshot has to stand before ResetHeaderModel and the clearing of the names, since both
    // destroy what a failed read must bring back. SequenceScheme and LanesCapped are set earlier
    // and so keep their new values after a failure.
    const ModelSnapshot before;
    CurrentSequencePath = Seq1name->currentText();
    SequenceFound = kFalse;
    // The header is reset and names 0 to 99 cleared before the file fills them; the
    // controls show the header only once the file has read as a sequence.
    ResetHeaderModel();
    for (int s = 0; s < 100; ++s) {
        SequenceDriverNames[s].clear();
        SequenceCarNames[s].clear();
    }
    const SequenceReadResult read = ReadSequenceFile(path);
    // Two things must hold: the read itself succeeded, and SequenceFound, cleared above, was set
    // again. Otherwise the model is restored, and only then is the current path set, because
    // Restore would overwrite it.
    if (read != SequenceReadResult::Read || SequenceFound == kFalse) {
        before.Restore();
        CurrentSequencePath = path;
        Message(this, QStringLiteral("Sequence Not Found"));
        return;
    }
    holdbox->clear();
    Finalcheck->setChecked(FinalSequence != 0);
    // Any non-zero value read counts as final; it is reduced to kTrue or kFalse because flags are
    // compared with these constants elsewhere.
    FinalSequence = FinalSequence != 0 ? kTrue : kFalse;
    holdbox->setText(SequenceHoldoff);
    if (SequenceLargeFormat == kTrue && ScreenAtLeast1024 == kFalse) {
        Message(this, QStringLiteral("Additional Drivers Discarded and Load Aborted"),
                QStringLiteral("Sequence Created on Large Format Display"));
        SequenceDriverNames[kLargeFormatFillerEntry] = QString::fromLatin1(kFillerDriverName);
        SequenceCarNames[kLargeFormatFillerEntry] = QString::fromLatin1(kFillerCarName);
    }
    ShowEntryTable();
    ShowSequenceHeader();
    Gridseq1->setEnabled(true);
    clrbox->setEnabled(true);

    // The race uses the group marks of an elimination file only.
    const bool eliminating = SequenceIsManual == kTrue && EliminationSequence == kTrue;
    MarkEliminationStages(eliminating ? ManualTrackCount : 0, ManualHeatCount);

    if (SequenceIsManual == kTrue) {
        // The boxes are set from the file before the grid is laid out, and the heat table is
        // written into the cells last, when the grid has its new size.
        SetQuantityBox(Trackbox, ManualTrackCount);
        SetQuantityBox(heatbox, ManualHeatCount);
        SetQuantityBox(Marshbox, ManualMarshalCount);
        LayoutHeatGrid();
        ShowHeatTableInGrid(*mangrid, ManualHeatCount, GridPositions);
    } else {
        // An automatic sequence still fills the header and the entry table but has no heats to
        // show, so the grid, its buttons and the colour boxes are hidden and the label points to
        // Set Grid.
        ClearHeatGrid();
        for (QLineEdit* b : Boxcolors)
            b->hide();
        mangrid->hide();
        HideGridButtons(true);
        Start_label->setText(QStringLiteral("Only Automatic Sequence Found - Press Set Grid"));
        Start_label->show();
    }
    // When lanes were cut off, the message takes the place of the conversion, so such a plan stays
    // in driver names even if the file asks for lane names.
    if (LanesCapped == kTrue)
        Message(this, QStringLiteral("Additional Lane Numbers Discarded"),
                QStringLiteral("Lanes Stored Greater Than Available"));
    else if (SequenceConvert == kTrue && SequenceIsManual == kTrue)
        ConvertToLaneNames();
}

void Manualseq::Store1_Click()
{
    // The grid is checked and stored in driver names. If it was in lane notation, LaneNotation is
    // set back before the file is written, while the cells still show drivers, and the cells
    // follow after the write, whether or not it succeeded.
    bool convertBack = false;
    if (!CheckInDriverNamesAndStore(&convertBack))
        return;
    CurrentSequencePath = Seq1name->currentText();
    SequenceFileName = Seq1name->currentText();
    SequenceHoldoff = holdbox->text().trimmed();
    if (convertBack)
        LaneNotation = kTrue;
    const bool written = WriteSequenceWithHeats(CurrentSequencePath);
    if (convertBack)
        ConvertToLaneNames();
    if (!written)
        Message(this, QStringLiteral("Unable to Create File"));
}

void Manualseq::importbox_Click()
{
    PopupAndRun(this, "Merge_Menu",
                {{"Merge Text File", [this] { MergeText_Click(); }},
                 {"Merge Sequence File", [this] { MergeSeq_Click(); }}});
}

void Manualseq::MergeText_Click()
{
    DisableEditor();
    // NamesRead must tell how many slots are taken before the import starts. The table is tidied
    // and the first blank slot gives the count: with names in slots 0 to 11 it is 12, and with no
    // blank slot it equals EntryCapacity.
    NamesRead = 0;
    NamesImportPath = Seq1name->currentText();
    ShowSequenceHeader();
    SortEntryTable();
    NamesRead = EntryCapacity;
    for (int s = 0; s < EntryCapacity; ++s) {
        if (SequenceDriverNames[s].trimmed().isEmpty()) {
            NamesRead = static_cast<int16_t>(s);
            break;
        }
    }
    Gridseq1->setEnabled(true);
    // Qt keeps override cursors on a stack, so each set needs its restore. It is restored before
    // the messages, which would otherwise appear under the wait cursor.
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    const ImportResult result = ReadImportNames(NamesImportPath, EntryCapacity, &NamesRead);
    QGuiApplication::restoreOverrideCursor();
    switch (result) {
    case ImportResult::Missing:
        Message(this, QStringLiteral("Import File not found"));
        break;
    case ImportResult::Overflow:
        Message(this, QStringLiteral("Overflow Detected"));
        ShowEntryTable();
        break;
    case ImportResult::NoneFound:
        Message(this, QStringLiteral("No Driver's Found"), QStringLiteral("Sort Error"));
        break;
    case ImportResult::Read:
        ShowEntryTable();
        break;
    }
    SortEntryTable();
}

void Manualseq::MergeSeq_Click()
{
    DisableEditor();
    // The table is tidied first because CopyMergeNames is given FirstFreeSlot as its starting
    // point. The file is opened before LaneNotation or the merge list changes, so a missing file
    // leaves both alone.
    SortEntryTable();
    FirstFreeSlot = static_cast<int16_t>(FirstFreeEntry(EntryCapacity));
    CurrentSequencePath = Seq1name->currentText();
    ItemReader file;
    if (CurrentSequencePath.isEmpty() || !QFileInfo(CurrentSequencePath).isFile() ||
        !file.Open(CurrentSequencePath)) {
        Message(this, QStringLiteral("Sequence Not Found"));
        return;
    }
    LaneNotation = kFalse;
    // The merge list is read, stripped of placeholders and filtered before it is copied into the
    // free slots. MergeCount is taken before the copy, and the copy itself reports how many names
    // were discarded.
    ReadMergeNames(file, MergeNames);
    DropPlaceholderMergeNames(MergeNames);
    FilterMergeNames(MergeNames, EntryCapacity);
    MergeCount = static_cast<int16_t>(MergeNames.count);
    const int discarded = CopyMergeNames(MergeNames, FirstFreeSlot, EntryCapacity);
    SortEntryTable();
    if (discarded > 0)
        Message(this, QStringLiteral("%1 additional Drivers Discarded").arg(discarded),
                QStringLiteral("Warning - To Many Names"));
}

// ---- Group and four-by-four generators ----

QString Manualseq::Cell(int row, int heat) const
{
    // The generators count rows and heats from 1, while the heat table counts both from 0; grid
    // cell (1, 1) belongs to HeatTable[0][0].
    return mangrid->TextMatrix(row, heat);
}

void Manualseq::SetCell(int row, int heat, const QString& text)
{
    mangrid->SetTextMatrix(row, heat, text);
}

void Manualseq::RotateLaneDrivers(int a, int b, int d)
{
    // The drivers in the lanes of heat a move one step along the lane circuit into heat b, with d
    // added to the target row. With d = 0 they stay in the lanes; with 4 lanes and 3 groups d is
    // 8, and they land in rows 9 to 12, the last marshal group. Two lanes simply swap.
    const int T = ManualTrackCount;
    for (int k = 1; k <= T; ++k) {
        const int next = TwoLaneRotation == kTrue ? (k == 1 ? 2 : 1) : LaneCircuitNext(T, k);
        SetCell(d + next, b, Cell(k, a));
    }
}

void Manualseq::MoveFirstMarshalGroupToLanes(int a, int b)
{
    // With 4 lanes, rows 5 to 8 of heat a become lanes 1 to 4 of heat b in the same order.
    const int T = ManualTrackCount;
    for (int k = 1; k <= T; ++k)
        SetCell(k, b, Cell(T + k, a));
}

void Manualseq::CopyPositionRows(int a, int b, int u, int s, int e)
{
    // Rows s + lanes + 1 to e move up by u rows. With 4 lanes and 12 positions, u = 0 and s = 0
    // keeps marshal rows 5 to 12 in place, while u = 4 and s = 4 moves rows 9 to 12 to rows 5 to
    // 8.
    for (int i = s + ManualTrackCount + 1; i <= e; ++i)
        SetCell(i - u, b, Cell(i, a));
}

void Manualseq::FourByFourStep(int a, int b)
{
    for (int k = 1; k <= 8; ++k)
        SetCell(FourByFourNext(k), b, Cell(k, a));
}

void Manualseq::sp_com_Click()
{
    PopupAndRun(this, "Special_Menu",
                {{"Group Size = 2", [this] { Group_2_Click(); }},
                 {"Group Size = Track Qty", [this] { Group_Trk_Click(); }},
                 {"Four by Four", [this] { Fourbyfour_Click(); }, FourByFourEnabled}});
}

void Manualseq::Group_2_Click()
{
    // A plain group sequence is no elimination, so the mark goes first. GenerateElimination calls
    // the generator directly and sets the mark itself afterwards.
    EliminationSequence = kFalse;
    GenerateGroupSequence(2);
}

void Manualseq::Group_Trk_Click()
{
    EliminationSequence = kFalse;
    GenerateGroupSequence(ManualTrackCount);
}

void Manualseq::Group_4_Click()
{
    EliminationSequence = kFalse;
    GenerateGroupSequence(4);
}

void Manualseq::Group_6_Click()
{
    EliminationSequence = kFalse;
    GenerateGroupSequence(6);
}

void Manualseq::Group_8_Click()
{
    EliminationSequence = kFalse;
    GenerateGroupSequence(8);
}

void Manualseq::Fourbyfour_Click()
{
    EliminationSequence = kFalse;
    GenerateFourByFour();
}

bool Manualseq::GenerateGroupSequence(int g)
{
    // Heat 1 is the seed, and each later heat is derived from the one before. The group in the
    // lanes rotates and stays for g heats; then the first marshal group takes the lanes and the
    // old lane group joins the end of the queue.
    LaneNotation = kFalse;
    Finalcheck->setChecked(false);
    FinalSequence = kFalse;
    TwoLaneRotation = kFalse;
    if (!CheckGridQuantities(Trackbox->currentText(), heatbox->currentText(), Marshbox->currentText()))
        return false;
    const int T = ManualTrackCount;
    const int M = ManualMarshalCount;
    if (T < 3)
        TwoLaneRotation = kTrue;
    if (T != 2 && T != 4 && T != 6 && T != 8) {
        Message(this, QStringLiteral("Start Driver's must be 2,4,6 or 8"));
        return false;
    }
    for (int r = 1; r <= M + T; ++r) {
        if (Cell(r, 1).isEmpty()) {
            Message(this, QStringLiteral("Move Ups or Blanks Already in First Column"),
                    QStringLiteral("Sequence Creation Aborted"));
            return false;
        }
    }
    // Marshals are rounded up so that the positions form whole groups. With 4 lanes and 6 marshals
    // the rest is 2, so there are 8 marshals, 12 positions and 3 groups. The size limit is tested
    // on the rounded number, before any box changes.
    const int rest = M % T;
    const bool rounded = rest != 0;
    const int marshals = rounded ? M + (T - rest) : M;
    if (T + marshals > Max_size) {
        SequenceCheckFailed = kTrue;
        Message(this, QStringLiteral("Maximum Heats > Max_size"));
        return false;
    }
    ManualMarshalCount = static_cast<int16_t>(marshals);
    if (rounded)
        SetQuantityBox(Marshbox, marshals);
    // There are as many heats as positions. With 12 positions in groups of 4, g = 4 gives each of
    // the 3 groups one turn of 4 heats, and g = 2 gives each group two turns of 2.
    SetQuantityBox(heatbox, marshals + T);
    ApplyResize();
    bool filled = false;
    for (int r = 1; r <= GridPositions; ++r) {
        if (Cell(r, 1).isEmpty()) {
            SetCell(r, 1, QString::fromLatin1(kFillerDriverName));
            filled = true;
        }
    }
    GroupLanes = static_cast<int16_t>(T);
    GroupCount = static_cast<int16_t>((marshals + T) / T);
    if (rounded || filled)
        ShowNoDriverInEntryTable();
    // The rows added by rounding sit at the bottom. With 12 positions and 2 added marshals these
    // are rows 11 and 12, which get the filler name whatever they held.
    if (rounded)
        for (int r = GridPositions - (marshals - M) + 1; r <= GridPositions; ++r)
            SetCell(r, 1, QString::fromLatin1(kFillerDriverName));
    // The heats must be built in ascending order, as each reads the finished column to its left.
    // With g = 4, heats 2 to 4 only rotate the lanes and heat 5 is the first with a new group in
    // them.
    for (int a = 1; a <= ManualHeatCount - 1; ++a) {
        const int b = a + 1;
        if (GroupCount == 1) {
            RotateLaneDrivers(a, b, 0);
        } else if (a % g != 0) {
            RotateLaneDrivers(a, b, 0);
            CopyPositionRows(a, b, 0, 0, GridPositions);
        } else {
            // On a change, heat b gets its lanes from the first marshal group, the other marshal
            // groups move up by one group, and the old lane group fills the last one, rotated one
            // step. With two groups there is nothing in between to copy.
            MoveFirstMarshalGroupToLanes(a, b);
            if (GroupCount == 3)
                CopyPositionRows(a, b, T, 0, GridPositions);
            else if (GroupCount > 3)
                CopyPositionRows(a, b, T, T, GridPositions);
            RotateLaneDrivers(a, b, (GroupCount - 1) * T);
        }
    }
    return true;
}

void Manualseq::GenerateFourByFour()
{
    LaneNotation = kFalse;
    if (!CheckGridQuantities(Trackbox->currentText(), heatbox->currentText(), Marshbox->currentText()))
        return;
    Finalcheck->setChecked(false);
    FinalSequence = kFalse;
    const int T = ManualTrackCount;
    const int M = ManualMarshalCount;
    if (T < 8) {
        Message(this, QStringLiteral("Start Driver's < 8"));
        return;
    }
    // Marshals bring only a notice, yet their rows in the first column must still be filled to
    // pass the next test.
    if (M > 0)
        Message(this, QStringLiteral("Marshalls will be ignored"), QStringLiteral("Marshalls Detected"));
    for (int r = 1; r <= M + T; ++r) {
        const QString t = Cell(r, 1);
        if (t.isEmpty() || t.startsWith(QLatin1String("Moveup"))) {
            Message(this, QStringLiteral("Blanks Already in First Column"),
                    QStringLiteral("Sequence Creation Aborted"));
            return;
        }
    }
    // Eight lanes give 4 heats, so the step at the end runs three times, each time on the heat
    // just filled.
    SetQuantityBox(heatbox, T / 2);
    ApplyResize();
    bool filled = false;
    for (int r = 1; r <= GridPositions; ++r) {
        if (Cell(r, 1).isEmpty()) {
            SetCell(r, 1, QString::fromLatin1(kFillerDriverName));
            filled = true;
        }
    }
    if (filled)
        ShowNoDriverInEntryTable();
    for (int a = 1; a <= ManualHeatCount - 1; ++a)
        FourByFourStep(a, a + 1);
}

// ---- Elimination ----

void Manualseq::Elimbox_Click()
{
    QList<MenuEntry> entries;
    // The number is captured by value because the handler runs from the popup, after this loop has
    // ended.
    for (int i = 1; i <= 7; ++i)
        entries.append({QStringLiteral("Move Up by %1").arg(i), [this, i] { Move_Click(i); }});
    PopupAndRun(this, "Elim_Menu", entries);
}

void Manualseq::Move_Click(int moveUp)
{
    MoveUpCount = static_cast<int16_t>(moveUp);
    GenerateElimination();
}

void Manualseq::GenerateElimination()
{
    // The tests run from the grid's size to its contents, and each refusal returns before names or
    // grid are changed. The plan needs an even number of lanes, at least one marshal, a race
    // session and a first column of real names.
    if (!CheckGridQuantities(Trackbox->currentText(), heatbox->currentText(), Marshbox->currentText()))
        return;
    const int T = ManualTrackCount;
    const int M = ManualMarshalCount;
    if (T < 2)
        return Message(this, QStringLiteral("Less than 2 tracks available"));
    if (T == 3 || T == 5 || T == 7)
        return Message(this, QStringLiteral("Start Driver's must be 2,4,6 or 8"));
    if (M < 1)
        return Message(this, QStringLiteral("No Marshalls available"));
    if (MoveUpCount >= T)
        return Message(this, QStringLiteral("Move Up >= Max Tracks Specified"),
                       QStringLiteral("Sequence Creation Aborted"));
    if (SequenceType != 0)
        return Message(this, QStringLiteral("Eliminate must be a Race Only"),
                       QStringLiteral("Sequence Creation Aborted"));
    const int N = T + M;
    PositionsPerHeat = static_cast<int16_t>(N);
    // MoveUpCount is below the lane count here, so at least one driver stays: 4 lanes and a move
    // up of 1 leave 3.
    StayingDrivers = static_cast<int16_t>(T - MoveUpCount);
    for (int r = 1; r <= N; ++r) {
        const QString t = Cell(r, 1);
        if (t.isEmpty() || t.startsWith(QLatin1String("Moveup")) ||
            t.left(9) == QLatin1String(kFillerDriverName))
            return Message(this, QStringLiteral("Move Ups or No Drivers Already in First Column"),
                           QStringLiteral("Sequence Creation Aborted"));
    }
    QStringList start;
    for (int k = 0; k < N; ++k) {
        StartListNames[k] = Cell(k + 1, 1);
        start << StartListNames[k];
    }
    ShowNoDriverInEntryTable();
    for (int i = 0; i < MoveUpCount; ++i)
        SequenceDriverNames[kFirstMoveupEntry + i] = MoveupName(i + 1);
    // The list is built whole first, so one too long changes neither grid nor boxes.
    EliminationStartList = ArrangeEliminationList(start, T, MoveUpCount);
    if (EliminationStartList.size() > Max_size) {
        SequenceCheckFailed = kTrue;
        return Message(this, QStringLiteral("Maximum Heats > Max_size"));
    }
    PositionsPerHeat = static_cast<int16_t>(EliminationStartList.size());
    // The grid is first cut to a single heat with room for the whole list, because
    // GenerateGroupSequence starts from a filled first column and sets the final number of heats
    // itself.
    SetQuantityBox(heatbox, 1);
    SetQuantityBox(Marshbox, PositionsPerHeat - T);
    ManualHeatCount = 1;
    ManualMarshalCount = static_cast<int16_t>(PositionsPerHeat - T);
    ApplyResize();
    // The list goes in upside down: of 10 names, the first lands in row 10 and the last in row 1,
    // which is lane 1.
    for (int k = 0; k < PositionsPerHeat; ++k)
        SetCell(PositionsPerHeat - k, 1, EliminationStartList[k]);
    if (!GenerateGroupSequence(T))
        return;
    // The heat count is read back from the box because GenerateGroupSequence has just changed it.
    // The final mark also has to wait until now, since that call clears it.
    HeatCount = static_cast<int16_t>(ReadQuantity(heatbox->currentText()));
    MarkEliminationStages(T, HeatCount);
    EliminationSequence = kTrue;
    Finalcheck->setChecked(true);
    FinalSequence = kTrue;
}

// ---- Shift, sort, clear, conversions ----

void Manualseq::Shiftcom_Click()
{
    QList<MenuEntry> entries;
    for (int i = 1; i <= 4; ++i)
        entries.append({QStringLiteral("Shift Down %1").arg(i), [this, i] { ShiftHeats(i); }});
    for (int i = 1; i <= 4; ++i)
        entries.append({QStringLiteral("Shift Up %1").arg(i), [this, i] { ShiftHeats(-i); }});
    PopupAndRun(this, "Sel_shift", entries);
}

void Manualseq::ShiftHeats(int d)
{
    // Heat 1 is the source of the shifts, so a single heat leaves nothing to fill.
    if (ManualHeatCount < 2)
        return;
    // Each heat is shifted from the one before, so the shifts add up: with d = 1, heat 4 lies
    // three shifts from heat 1. A negative d shifts up.
    for (int a = 1; a <= ManualHeatCount - 1; ++a)
        for (int r = 1; r <= GridPositions; ++r)
            SetCell(ShiftedRow(r, d, GridPositions), a + 1, Cell(r, a));
    // Heat 1 shows driver names even in lane notation, so the copying has spread driver names into
    // the later heats and they must be converted again.
    if (LaneNotation == kTrue)
        ConvertToLaneNames();
}

void Manualseq::SortEntryTable()
{
    DisableEditor();
    TidyDriverList(EntryCapacity);
    ShowEntryTable();
}

void Manualseq::Sortcom_Click() { SortEntryTable(); }

void Manualseq::Newcom_Click()
{
    EliminationSequence = kFalse;
    LaneNotation = kFalse;
    Start_label->hide();
    // The names are cleared only after the new grid was built; if the boxes are refused, the entry
    // table keeps its entrants.
    if (!NewGridFromBoxes())
        return;
    ClearNameSlots();
    ShowEntryTable();
}

void Manualseq::clrbox_Click()
{
    EliminationSequence = kFalse;
    PopupAndRun(this, "Clear_menu",
                {{"Clear All", [this] { Clear_all_Click(); }},
                 {"Clear Heats", [this] { Clear_heat_Click(); }}});
}

void Manualseq::Clear_all_Click()
{
    LaneNotation = kFalse;
    ClearHeatGrid();
    ClearNameSlots();
    ShowEntryTable();
}

void Manualseq::Clear_heat_Click()
{
    LaneNotation = kFalse;
    ClearHeatGrid();
}

void Manualseq::Clrsel_Click()
{
    // A plan with cells taken out by hand no longer counts as an elimination.
    EliminationSequence = kFalse;
    ClearSelectedCells();
}

void Manualseq::Convert_tk_Click() { ConvertToLaneNames(); }
void Manualseq::Convert_drv_Click() { ConvertToDriverNames(); }

bool Manualseq::CheckAndStoreForConversion()
{
    // The flag is reset so that it speaks for this check alone. The conversions stop on the
    // returned value, while acceptbox_Click reads the flag afterwards.
    SequenceCheckFailed = kFalse;
    RunCheck();
    return StoreCheckedGrid();
}

QString Manualseq::PositionLabel(int k) const
{
    // LaneName counts from 0 and MarshalLabel from 1: with 4 lanes, position 4 gives LaneName(3)
    // and position 5 gives MarshalLabel(1).
    return k <= ManualTrackCount ? LaneName(k - 1) : MarshalLabel(k - ManualTrackCount);
}

void Manualseq::RewriteLaterHeats(const std::function<bool(const QString&, int)>& matches,
                                  const std::function<QString(int)>& text)
{
    // Heat 1 is left alone because it is the key for both directions: it ties each position to a
    // driver. Without it, lane names could not be turned back.
    for (int h = 2; h <= ManualHeatCount; ++h) {
        for (int r = 1; r <= GridPositions; ++r) {
            const QString t = Cell(r, h);
            QString shown = t;
            // The test uses the cell's old text t, so a replacement is not matched again. A name
            // that stands in positions 2 and 6 of heat 1, such as the filler, gets the label of
            // position 6.
            for (int k = 1; k <= GridPositions; ++k)  // lanes first; the last match wins
                if (matches(t, k))
                    shown = text(k);
            SetCell(r, h, shown);
        }
    }
}

void Manualseq::ConvertToLaneNames()
{
    if (!CheckAndStoreForConversion())
        return;
    // LaneNotation changes only after the cells are rewritten, so a failed check leaves cells and
    // flag as they were. A cell that already holds a lane name and matches no heat 1 name stays as
    // it is, so repeating the conversion does no harm.
    RewriteLaterHeats([this](const QString& t, int k) { return Cell(k, 1) == t; },
                      [this](int k) { return PositionLabel(k); });
    LaneNotation = kTrue;
}

void Manualseq::ConvertToDriverNames()
{
    if (!CheckAndStoreForConversion())
        return;
    // This is the reverse lookup: a label gives its position k, and heat 1 gives the driver there.
    // A name that stood twice in heat 1 comes back correctly, since both positions hold the same
    // text.
    RewriteLaterHeats([this](const QString& t, int k) { return t == PositionLabel(k); },
                      [this](int k) { return Cell(k, 1); });
    LaneNotation = kFalse;
}
