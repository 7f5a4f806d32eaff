/*
 * Carries the automatic sequence editor's commands on shared tables: entrant names and cars,
 * first-heat slots for lanes and marshals, and the list of drivers for handicaps. A slot holds an
 * entrant's entry plus 1, and 0 means nobody. The slot check turns the names on screen into such
 * numbers; tidy and mix then rearrange the numbers without looking at names again, so the check
 * has to come first. Merging is a chain of read, filter, find a free entry and copy, while the
 * plain name import writes straight into the entrant tables. Accepting builds the sequence, saves
 * it, and only then fills the race window's shared state and generates the heats.
 */
#include "sequences/auto_editor_logic.h"

#include "core/alert.h"
#include "core/menu_state.h"
#include "core/names_numbers.h"
#include "core/race_shared.h"
#include "core/rounding.h"
#include "core/setup_shared.h"
#include "files/text_items.h"
#include "files/text_writer.h"
#include "platform/messagebox.h"
#include "sequences/heat_generation.h"
#include "sequences/sequence_checks.h"
#include "sequences/sequence_file.h"
#include "sequences/sequence_lookups.h"
#include "sequences/sequence_model.h"
#include "sequences/store_guard.h"

#include <QDateTime>
#include <QCursor>
#include <QGuiApplication>
#include <algorithm>
#include <random>

namespace {

// At 96 dots per inch a pixel is 15 twips, so a 768-pixel screen gives 11520 and just passes this
// limit; the next limit needs 894 pixels (13410).
constexpr int kLargeHeightTwips = 11500;
constexpr int kLargerHeightTwips = 13400;
// Row 1 of the third group is entry 66, shown as position 67.
constexpr int kThirdGroupOffset = 65;
constexpr int kNewEntries = 105;          // "&New" empties entries 0 to 104
// Filling looks at entries 0 to 98 at most.
constexpr int kFillLimit = 99;
constexpr int kImportLastEntry = 48;      // the text merge fills entries up to 48
constexpr int kTransferAllEntries = 99;   // "Transfer all Drivers": entries 0 to 98
constexpr int kHandicapNamesCleared = 110;

bool Blank(const QString& text) { return text.trimmed().isEmpty(); }

void Report(const QString& text, const char* title)
{
    PlayAlertSound();
    ShowMessage(text, QString::fromLatin1(title), MsgButtons::Ok, MsgIcon::Information);
}

// The entry whose driver name equals text, the last of equal ones; -1 when none.
int FindSlotEntry(const QString& text)
{
    // The loop runs on after a match, which is what makes the last of equal names win.
    int found = -1;
    for (int e = 0; e < kSlotCheckEntries; ++e)
        if (SequenceDriverNames[e] == text)
            found = e;
    return found;
}

// An empty text counts as an empty slot too, so a list shorter than the number of slots leaves the
// remaining slots empty.
bool IsEmptySlotText(const QString& text)
{
    return text.isEmpty() || text == QLatin1String(kEmptySlot);
}

// Removes slot `at` of table[0..count-1]: later slots move up, the last becomes 0.
template <typename Table>
void RemoveSlot(Table& table, int at, int count)
{
    for (int k = at; k < count - 1; ++k)
        table[k] = table[k + 1];
    table[count - 1] = 0;
}

// Moves used slots up over zeros, keeping their order. With 3, 0, 0, 5, 7 the gap at index 1 is d
// = 2 wide, so the rest shifts by two and gives 3, 5, 7, 0, 0. After a shift table[i] is in use,
// so one pass is enough; if only zeros follow, nothing is left to close.
template <typename Table>
void CloseSlotGaps(Table& table, int count)
{
    for (int i = 0; i < count; ++i) {
        if (table[i] != 0)
            continue;
        int j = i + 1;
        while (j < count && table[j] == 0)
            ++j;
        if (j >= count)
            return;
        const int d = j - i;
        for (int k = i; k < count; ++k)
            table[k] = k + d < count ? table[k + d] : 0;
    }
}

// The clock seed is taken once, on first use. Later calls return the same generator, so successive
// mixes continue one random series.
std::mt19937& MixGenerator()
{
    static std::mt19937 generator(
        static_cast<uint32_t>(QDateTime::currentMSecsSinceEpoch() & 0xffffffffu));
    return generator;
}

// The name of a DRV or CAR item: after the key, the item's own number and one blank.
QString PairName(const QString& item)
{
    // Index 3 is just past the three-letter key. "DRV12 Ann" gives "Ann"; since only one blank is
    // skipped, a name that begins with digits, as in "DRV3 77", stays whole.
    int i = 3;
    while (i < item.size() && item[i].isDigit())
        ++i;
    if (i < item.size() && item[i] == QLatin1Char(' '))
        ++i;
    return item.mid(i);
}

}  // namespace

// ---- Layout ----

EditorLayout ChooseEditorLayout(QSize screenTwips)
{
    EditorLayout layout;
    const int height = screenTwips.height();
    if (!(height > kLargeHeightTwips && ScreenAtLeast1024))
        return layout;
    if (height > kLargerHeightTwips && ScreenAtLeast1280)
        layout.kind = EditorLayoutKind::Large1280;
    else if (height > kLargerHeightTwips && ScreenAtLeast1152)
        layout.kind = EditorLayoutKind::Large1152;
    else
        layout.kind = EditorLayoutKind::Large1024;
    // The capacity is the last entry's index, not a count: three groups of 33 rows hold entries 0
    // to 98. The second group's offset is two less than its first number, because rows count from
    // 1 and entries from 0: row 1 is entry 33, shown as 34.
    layout.EntrantCapacity = 98;
    layout.GroupRows = 33;
    layout.SecondGroupFirstNumber = 34;
    layout.SecondGroupOffset = 32;
    return layout;
}

CellEntry EntryForCell(const EditorLayout& layout, int row, int col)
{
    CellEntry cell;
    if (row < 1 || row >= layout.GridRows() || col < 0 || col >= layout.GridCols() ||
        col % 3 == 0)
        return cell;
    // Columns repeat in threes: number, driver, car. Column 5 in row 2 of a large layout is
    // therefore the car of the second group, entry 2 + 32 = 34.
    cell.car = col % 3 == 2;
    switch (col / 3) {
    case 0: cell.entry = row - 1; break;
    case 1: cell.entry = row + layout.SecondGroupOffset; break;
    default: cell.entry = row + kThirdGroupOffset; break;
    }
    return cell;
}

int FirstPositionNumber(const EditorLayout& layout, int group)
{
    switch (group) {
    case 0: return 1;
    case 1: return layout.SecondGroupFirstNumber;
    default: return kThirdGroupOffset + 2;
    }
}

// ---- Entrants ----

QString EntrantText(const QString& typed)
{
    QString t = typed;
    const QString name = SafeFileText(ProperName(t));
    return name.isEmpty() ? QStringLiteral(" ") : name;
}

bool FillCarNames()
{
    if (Blank(SequenceCarNames[0])) {
        Report(QStringLiteral("No Car Name Found"), "Sort Error");
        return false;
    }
    // Only the unbroken run of drivers from entry 0 counts; the first blank name ends it, and cars
    // behind that gap stay as they are.
    int n = 0;
    while (n < kFillLimit && !Blank(SequenceDriverNames[n]))
        ++n;
    NamesRead = static_cast<int16_t>(n);
    if (n == 0) {
        Report(QStringLiteral("No Driver's Found"), "Sort Error");
        return false;
    }
    QString first = SequenceCarNames[0];
    const QString car = ProperName(first);
    for (int i = 0; i < n; ++i)
        SequenceCarNames[i] = car;
    return true;
}

void ClearEntrants()
{
    for (int i = 0; i < kNewEntries; ++i) {
        SequenceDriverNames[i].clear();
        SequenceCarNames[i].clear();
    }
}

// ---- Slots ----

bool PreStoreCheck(const QStringList& laneTexts, const QStringList& marshalTexts)
{
    // The lane slots are cleared first, so after a failure the lanes before the unknown name are
    // set, that lane and later ones are 0, and the marshal slots still hold their earlier values.
    std::fill(LaneStartSlots.begin(), LaneStartSlots.begin() + kEditorLanes, 0);
    for (int i = 0; i < kEditorLanes; ++i) {
        const QString text = laneTexts.value(i);
        if (IsEmptySlotText(text))
            continue;
        const int e = FindSlotEntry(text);
        if (e < 0) {
            Report(QStringLiteral("Driver's Name Not Found for ") + LaneNames[i] +
                       QStringLiteral(" Lane"),
                   "Name Error Detected");
            return false;
        }
        // Stored from 1 because 0 marks an empty slot: the driver in entry 0 becomes 1.
        LaneStartSlots[i] = static_cast<int16_t>(e + 1);
    }
    std::fill(MarshalStartSlots.begin(), MarshalStartSlots.begin() + kEditorMarshals, 0);
    for (int i = 0; i < kEditorMarshals; ++i) {
        const QString text = marshalTexts.value(i);
        if (IsEmptySlotText(text))
            continue;
        const int e = FindSlotEntry(text);
        if (e < 0) {
            Report(QStringLiteral("Marshall's Name Not Found at Position M") +
                       QString::number(i + 1),
                   "Name Error Detected");
            return false;
        }
        MarshalStartSlots[i] = static_cast<int16_t>(e + 1);
    }
    return true;
}

bool CheckSequence(const QStringList& laneTexts, const QStringList& marshalTexts,
                   const QString& classText, int scheme, const QString& holdoffText)
{
    StartDriverCount = 0;
    // ValidateSequenceDefinition is judged by this shared flag, so it has to be reset before each
    // check. The two earlier checks answer through their return values, and either one failing
    // skips the validation.
    SequenceCheckFailed = kFalse;
    if (!PreStoreCheck(laneTexts, marshalTexts) || !CheckHoldoffOverride(holdoffText))
        return false;
    ValidateSequenceDefinition(classText, QString::number(scheme), holdoffText);
    return SequenceCheckFailed == 0;
}

bool TidySlots()
{
    // Copies to compare with at the end, since both tables are changed in place.
    const auto lanesBefore = LaneStartSlots;
    const auto marshalsBefore = MarshalStartSlots;

    CloseSlotGaps(LaneStartSlots, kEditorLanes);
    for (int n = 0; n < kEditorLanes; ++n) {
        if (LaneStartSlots[n] == 0)
            continue;
        for (int j = n + 1; j < kEditorLanes; ++j) {
            if (LaneStartSlots[j] == LaneStartSlots[n]) {
                RemoveSlot(LaneStartSlots, j, kEditorLanes);
                // The removal pulls the following slots up, so a new value now stands at j. Going
                // back to n makes the loop resume at n + 1 and test it; the zero filled in at the
                // end never matches, as slot n is not 0.
                j = n;  // search for copies of slot n again
            }
        }
    }

    CloseSlotGaps(MarshalStartSlots, kEditorMarshals);
    for (int b = 0; b < kEditorMarshals; ++b) {
        // Slot b is tested again after each removal, because removing b itself brings the next
        // marshal into it. With lanes 3, 5 and marshals 5, 7, 7: the 5 goes because it starts on a
        // lane, then 7 stands in slot 0 and its copy goes, leaving a single 7.
        for (;;) {
            const int16_t value = MarshalStartSlots[b];
            if (value == 0)
                break;
            bool removed = false;
            for (int j = b + 1; j < kEditorMarshals && !removed; ++j) {
                if (MarshalStartSlots[j] == value) {
                    RemoveSlot(MarshalStartSlots, j, kEditorMarshals);
                    removed = true;
                }
            }
            if (!removed) {
                // Lanes are searched only once no later copy of this marshal is left. The lane
                // keeps the entrant and the marshal slot gives way.
                for (int i = 0; i < kEditorLanes; ++i) {
                    if (LaneStartSlots[i] == value) {
                        RemoveSlot(MarshalStartSlots, b, kEditorMarshals);
                        removed = true;
                        break;
                    }
                }
            }
            if (!removed)
                break;
        }
    }
    return LaneStartSlots != lanesBefore || MarshalStartSlots != marshalsBefore;
}

// ---- Mix ----

void SeedMixGenerator(uint32_t seed)
{
    MixGenerator().seed(seed);
}

std::vector<int> RandomOrder(int n)
{
    std::vector<int> order(std::max(0, n), 0);
    if (n <= 0)
        return order;
    std::uniform_real_distribution<float> fraction(0.0f, 1.0f);
    // Scales a fraction to an index: n = 10 and r = 0.37 give 4.7, cut to 4, less 1 is 3. Float
    // rounding can lift the sum to n + 1, hence the clamp.
    const auto pick = [&] {
        const float r = fraction(MixGenerator());
        const int index = static_cast<int>(static_cast<float>(n) * r + 1.0f) - 1;
        return std::clamp(index, 0, n - 1);
    };
    std::vector<bool> used(n, false);
    order[0] = pick();
    used[order[0]] = true;
    for (int k = 1; k < n; ++k) {
        int v = pick();
        // For n = 4 the draws 2, 2, 0, 3 give the order 2, 0, 1, 3. The search always ends, as
        // only k of the n positions are used at this point.
        if (used[v]) {
            v = 0;
            while (used[v])
                ++v;
        }
        order[k] = v;
        used[v] = true;
    }
    return order;
}

std::vector<int> RotatePositions(const std::vector<int>& before, int s)
{
    // With five positions and s = 2, place 3 computes 5, wraps to 0 and takes the first entrant. A
    // negative s shifts the other way. Shifts from -n to n give a true rotation; the index is
    // wrapped once only, and the clamp merely keeps it inside the vector.
    const int n = static_cast<int>(before.size());
    std::vector<int> after(n);
    for (int i = 0; i < n; ++i) {
        int j = i + s;
        if (j >= n)
            j -= n;
        if (j < 0)
            j += n;
        after[i] = before[std::clamp(j, 0, n - 1)];
    }
    return after;
}

bool MixPositions(int mode, int shift, const QString& classText)
{
    // PositionsPerHeat, SequenceLanes and the slot tables are taken as the sequence check left
    // them. Too short a heat returns before SequenceClass or any slot is changed.
    const int n = std::clamp<int>(PositionsPerHeat, 0, kEditorLanes + kEditorMarshals);
    if (n < 4) {
        Report(QStringLiteral("Sequence to Short"), "Error Detected");
        return false;
    }
    SequenceClass = classText;
    const int lanes = std::clamp<int>(SequenceLanes, 0, std::min(n, kEditorLanes));
    const int marshals = n - lanes;
    // Lanes and marshals are joined into one row so that entrants can change between the two. With
    // 4 lanes, 2 marshals and a shift of 1, the first marshal moves to the last lane and the first
    // lane's driver becomes the last marshal.
    std::vector<int> before(n);
    for (int i = 0; i < lanes; ++i)
        before[i] = LaneStartSlots[i];
    for (int i = 0; i < marshals; ++i)
        before[lanes + i] = MarshalStartSlots[i];
    std::vector<int> after;
    if (mode == 0) {
        const std::vector<int> order = RandomOrder(n);
        after.resize(n);
        for (int i = 0; i < n; ++i)
            after[i] = before[order[i]];
    } else {
        after = RotatePositions(before, shift);
    }
    for (int i = 0; i < lanes; ++i)
        LaneStartSlots[i] = static_cast<int16_t>(after[i]);
    for (int i = 0; i < marshals; ++i)
        MarshalStartSlots[i] = static_cast<int16_t>(after[lanes + i]);
    return true;
}

// ---- Merges ----

void ReadMergeNames(ItemReader& file, MergeList& merge)
{
    // Starts from an empty list and the file's beginning, so nothing from an earlier read mixes
    // in.
    merge = MergeList();
    QString driver;
    TextItem item;
    file.Seek(0);
    while (file.Read(item)) {
        if (item.text.startsWith(QLatin1String("DRV"))) {
            driver = PairName(item.text);
        } else if (item.text.startsWith(QLatin1String("CAR"))) {
            // A CAR item completes a pair only if a named DRV item came before it. Of two DRV
            // items in a row the later one counts.
            if (Blank(driver))
                continue;
            if (merge.count < kMergeEntries) {
                merge.drivers[merge.count] = driver;
                merge.cars[merge.count] = PairName(item.text);
                ++merge.count;
            } else {
                ++merge.discarded;
            }
            // Forgetting the driver keeps a second CAR item from making another pair with the same
            // name.
            driver.clear();
        }
    }
}

void FilterMergeNames(MergeList& merge, int capacity)
{
    capacity = std::clamp(capacity, 0, kNameEntries - 1);
    // Closes the list up in place: kept never runs ahead of i, so no name is overwritten before it
    // has been looked at. The comparison is exact, including case, and is made against the entrant
    // tables only, not within the merge list.
    int kept = 0;
    for (int i = 0; i < merge.count; ++i) {
        const QString& name = merge.drivers[i];
        if (Blank(name) || name.trimmed() == QLatin1String(kFillerDriverName))
            continue;
        bool present = false;
        for (int e = 0; e <= capacity && !present; ++e)
            present = SequenceDriverNames[e] == name;
        if (present)
            continue;
        merge.drivers[kept] = name;
        merge.cars[kept] = merge.cars[i];
        ++kept;
    }
    // Empties the places behind the kept names, which still hold old copies after the closing up.
    for (int i = kept; i < merge.count; ++i) {
        merge.drivers[i].clear();
        merge.cars[i].clear();
    }
    merge.count = kept;
}

int FirstFreeEntry(int capacity)
{
    capacity = std::clamp(capacity, 0, kNameEntries - 1);
    for (int e = 0; e <= capacity; ++e)
        if (Blank(SequenceDriverNames[e]))
            return e;
    // A full list gives capacity, and CopyMergeNames stops before that entry, so nothing is copied
    // then.
    return capacity;
}

int CopyMergeNames(const MergeList& merge, int firstFree, int capacity)
{
    // With 60 names, firstFree 50 and capacity 55, entries 50 to 54 are filled and 55 names are
    // reported as left over.
    int m = 0;
    for (int e = firstFree; e < capacity && m < merge.count; ++e, ++m) {
        SequenceDriverNames[e] = merge.drivers[m];
        SequenceCarNames[e] = merge.cars[m];
    }
    return merge.count - m + merge.discarded;
}

ImportResult ReadImportNames(const QString& path)
{
    // NamesRead must already hold the entry to start from: it is both the next place to write and
    // the number of entries searched for duplicates.
    ItemReader file;
    if (!OpenSequenceSource(path, file)) {
        Report(QStringLiteral("Import File not found"), "Error Detected");
        return ImportResult::Missing;
    }
    // Set only after the file has opened, so the early return above needs no restore. From here on
    // the loop is left by break, never by return, so that the cursor is put back before a message
    // appears.
    QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    ImportResult result = ImportResult::Read;
    TextItem item;
    while (file.Read(item)) {
        const QString text = item.text;
        if (Blank(text))
            continue;
        // Compared as read from the file, before ProperName, against stored names that include
        // those imported a moment ago.
        const QString key = text.toUpper();
        bool duplicate = false;
        for (int e = 0; e < NamesRead && !duplicate; ++e)
            duplicate = SequenceDriverNames[e].toUpper() == key;
        if (duplicate)
            continue;
        // Stops before writing if entry 48 is already taken or passed.
        if (NamesRead > kImportLastEntry ||
            (NamesRead == kImportLastEntry && !Blank(SequenceDriverNames[kImportLastEntry]))) {
            result = ImportResult::Overflow;
            break;
        }
        QString name = text;
        SequenceDriverNames[NamesRead] = SafeFileText(ProperName(name));
        SequenceCarNames[NamesRead].clear();
        ++NamesRead;
        // Filling entry 48 counts as an overflow even if the file ends there. The names imported
        // so far stay in the tables.
        if (NamesRead > kImportLastEntry) {
            result = ImportResult::Overflow;
            break;
        }
    }
    QGuiApplication::restoreOverrideCursor();
    if (result == ImportResult::Overflow) {
        Report(QStringLiteral("Overflow Detected"), "Error Detected");
        return result;
    }
    // NamesRead includes the names present before the import, so this message appears only when
    // the whole list is empty.
    if (NamesRead <= 0) {
        Report(QStringLiteral("No Driver's Found"), "Sort Error");
        return ImportResult::NoneFound;
    }
    return ImportResult::Read;
}

// ---- Handicaps and accept ----

void TransferDriversToHandicapList(bool usedOnly, const QString& classText)
{
    HandicapListCount = 0;
    if (usedOnly) {
        const int places = std::clamp<int>(PositionsPerHeat, 0, kHandicapSlots);
        for (int p = 0; p < places; ++p) {
            // StartList counts entrants from 1. A place without a valid entrant is passed on as an
            // empty name, so the list's index stays equal to the place in the first heat; the
            // other branch skips blanks and closes up.
            const int x = StartList[p] - 1;
            HandicapNames[HandicapListCount++] =
                x >= 0 && x < kNameEntries ? SequenceDriverNames[x] : QString();
        }
    } else {
        for (int e = 0; e < kTransferAllEntries; ++e)
            if (!Blank(SequenceDriverNames[e]))
                HandicapNames[HandicapListCount++] = SequenceDriverNames[e];
    }
    // Clears what a longer earlier transfer may have left behind the new names.
    for (int i = HandicapListCount; i < kHandicapNamesCleared; ++i)
        HandicapNames[i].clear();
    QString cls = classText;
    CurrentClassName = ProperName(cls);
}

bool AcceptSequence(const AcceptOptions& options)
{
    // LookupDriverHandicaps reports through this shared flag; resetting it first keeps an old
    // failure from stopping this run.
    HandicapCheckFailed = kFalse;
    if (options.useDriverHandicaps)
        LookupDriverHandicaps(kFalse);
    if (HandicapCheckFailed)
        return false;

    // Scheme and holdoff go into the shared model before the build, which takes no arguments.
    SequenceScheme = static_cast<int16_t>(options.scheme);
    SequenceHoldoff = options.holdoffText.trimmed();
    BuildSequencePositions();
    if (SequenceScheme == 5)
        FillGroupNames();
    // The copy for recovery is written before the race window gets anything: a
    // failed write leaves the race window's sequence as it was.
    if (!WriteSequenceDefinition(LastAutoSequencePath)) {
        ReportUnableToCreateFile();
        return false;
    }

    const int lanes = std::clamp<int>(SequenceLanes, 0, kEditorLanes);
    // Starts at zero, so lanes without a valid entrant and lanes beyond those in use carry no
    // driver handicap.
    LaneTable<int32_t> driverHandicaps{};
    for (int i = 0; i < lanes; ++i) {
        const int e = StartList[i] - 1;
        if (e < 0 || e >= kNameEntries)
            continue;
        RowDrivers[i] = SequenceDriverNames[e];
        RowCars[i] = SequenceCarNames[e];
        // The handicap table has its own length, so the entry is checked against it as well as
        // against the name table.
        if (options.useDriverHandicaps && e < kHandicapEntries)
            driverHandicaps[i] = static_cast<int32_t>(
                RoundToInt(ReadNumber(SequenceDriverHandicaps[e])));
    }
    // The total is the driver's handicap alone unless lane handicaps are on: a lane value of 15
    // and a driver value of 40 then make 55. The driver part is also stored separately.
    LaneTable<int32_t> totals = driverHandicaps;
    if (options.useLaneHandicaps)
        for (int i = 0; i < kEditorLanes; ++i)
            totals[i] = LaneHandicaps[i] + driverHandicaps[i];
    LaneDriverHandicaps = driverHandicaps;
    LaneTotalHandicaps = totals;

    // From here the race window's state is switched over. GenerateHeats takes no arguments, so it
    // has to follow all these assignments.
    SequencePending = kTrue;
    CurrentClassName = SequenceClass;
    LanesInUse = SequenceLanes;
    SessionType = SequenceType;
    HeatNumber = 1;
    DriverHandicapRace = options.useDriverHandicaps ? kTrue : kFalse;
    LaneHandicapsEnabled = options.useLaneHandicaps ? kTrue : kFalse;
    GenerateHeats();
    return true;
}
