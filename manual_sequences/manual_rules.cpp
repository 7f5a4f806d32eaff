/*
 * Checks a manually entered heat grid and carries its contents between the grid, which shows
 * names, and HeatTable, which holds slot numbers into SequenceDriverNames. Grid rows are
 * positions, lanes first and marshals below them, and columns are heats; both count from 1, while
 * HeatTable counts from 0. CheckManualSequence leaves its verdict in SequenceCheckFailed and asks
 * the operator about doubtful cells. When quantities grow, ResizeHeatTable needs the grid still in
 * its old shape. The remaining functions are small rules for lane rotation, elimination lists and
 * row shifts, which keep no state.
 */
#include "manual_sequences/manual_rules.h"

#include "core/alert.h"
#include "core/names_numbers.h"
#include "core/rounding.h"
#include "core/typed_number.h"
#include "platform/grid.h"
#include "platform/messagebox.h"
#include "sequences/sequence_checks.h"
#include "sequences/sequence_model.h"

#include <QApplication>
#include <QGuiApplication>
#include <algorithm>
#include <cmath>

namespace {

// The hourglass pointer while a check walks the grid, restored however it ends.
class Hourglass {
public:
    // Qt stacks override cursors, so each set needs exactly one restore; a copy would restore
    // twice, hence no copying.
    Hourglass() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~Hourglass() { QGuiApplication::restoreOverrideCursor(); }
    Hourglass(const Hourglass&) = delete;
    Hourglass& operator=(const Hourglass&) = delete;
};

void ShowError(const QString& text, const QString& title = QStringLiteral("Error Detected"))
{
    PlayAlertSound();
    ShowMessage(text, title, MsgButtons::Ok, MsgIcon::Information);
}

// A question of the check: true when the operator answers Yes.
bool Ask(const QString& text)
{
    PlayAlertSound();
    return ShowMessage(text, QString::fromLatin1(kContinueTitle), MsgButtons::YesNo,
                       MsgIcon::None) == MsgResult::Yes;
}

bool IsPlaceholder(const QString& text)
{
    return text == QLatin1String(kFillerDriverName) || text.startsWith(QLatin1String("Moveup"));
}

void SetCell(int position, int heat, int16_t value)
{
    // Takes grid numbering from 1 and drops anything outside the table, so callers may pass ranges
    // that run past its edge.
    if (position >= 1 && position <= kHeatTablePlaces && heat >= 1 && heat <= kHeatTableHeats)
        HeatTable[position - 1][heat - 1] = value;
}

void ClearCells(int firstPosition, int lastPosition, int firstHeat, int lastHeat)
{
    for (int h = firstHeat; h <= lastHeat; ++h)
        for (int p = firstPosition; p <= lastPosition; ++p)
            SetCell(p, h, kEmptyCell);
}

// The check's steps after the class and the heat limit; false when it failed.
bool CheckCells(const Grid& g, int lanes, int positions, int heats, Flag laneNotation)
{
    // The steps run in a fixed order, and a Yes does not mean the same in each: after a lane hole
    // or an unknown name the check goes on, but where the answer is returned directly, Yes passes
    // the whole sequence and the later steps are not run.
    const auto cell = [&g](int r, int h) { return g.TextMatrix(r, h); };
    const QString n = QStringLiteral("%1");

    // Holes on the lanes: each one asks, Yes goes on.
    for (int h = 1; h <= heats; ++h)
        for (int r = 1; r <= lanes; ++r)
            if (cell(r, h).isEmpty() &&
                !Ask(QStringLiteral("Holes in Driver's Definitions at Heat %1 Row %2").arg(h).arg(r)))
                return false;

    // Names of heat 1 that the entry table lacks: only the first is reported.
    for (int r = 1; r <= positions; ++r) {
        const QString t = cell(r, 1);
        bool known = false;
        for (int s = 0; s < 120 && !known; ++s)
            known = SequenceDriverNames[s] == t;
        if (!known) {
            if (!Ask(t + QStringLiteral(" at row") + n.arg(r) + QStringLiteral(" not found in Entry Table")))
                return false;
            break;
        }
    }

    // A driver on two lanes of a heat: the answer ends the check.
    for (int h = 1; h <= heats; ++h) {
        for (int r = 1; r <= lanes; ++r) {
            const QString t = cell(r, h);
            // On the lanes only the filler name may repeat; a repeated Moveup name still asks,
            // unlike in the marshal rows below.
            if (t.isEmpty() || t == QLatin1String(kFillerDriverName))
                continue;
            for (int k = 1; k <= lanes; ++k)
                if (k != r && cell(k, h) == t)
                    return Ask(QStringLiteral("Duplicates in Driver Definitions at Heat %1 at row %2")
                                   .arg(h).arg(r));
        }
    }

    // Holes in the marshal positions.
    for (int h = 1; h <= heats; ++h)
        for (int r = lanes + 1; r <= positions; ++r)
            if (cell(r, h).isEmpty())
                return Ask(QStringLiteral("Holes in Marshalls's Definitions at Heat %1 Row %2").arg(h).arg(r));

    // A marshal twice in a heat (placeholders may stand in several marshal rows).
    for (int h = 1; h <= heats; ++h) {
        for (int r = lanes + 1; r <= positions; ++r) {
            const QString t = cell(r, h);
            if (t.isEmpty() || IsPlaceholder(t))
                continue;
            for (int k = lanes + 1; k <= positions; ++k)
                if (k != r && cell(k, h) == t)
                    return Ask(QStringLiteral("Duplicates in Marshall Definitions at Heat %1 at row %2")
                                   .arg(h).arg(r));
        }
    }

    // In lane notation the later heats hold lane names: nothing more to compare.
    if (laneNotation == kTrue)
        return true;

    // A marshal who also drives in the same heat: Yes goes on with the next test.
    [&] {
        // The lambda lets return leave all three loops at the first match without leaving
        // CheckCells. A No gets out through SequenceCheckFailed, which must therefore be kFalse
        // when CheckCells is called.
        for (int h = 1; h <= heats; ++h) {
            for (int r = lanes + 1; r <= positions; ++r) {
                const QString t = cell(r, h);
                if (t.isEmpty() || IsPlaceholder(t))
                    continue;
                for (int k = 1; k <= lanes; ++k) {
                    if (cell(k, h) == t) {
                        if (!Ask(QStringLiteral("Duplicates Driver & Marshall Definitions at Heat %1 at row %2")
                                     .arg(h).arg(r)))
                            SequenceCheckFailed = kTrue;
                        return;
                    }
                }
            }
        }
    }();
    if (SequenceCheckFailed == kTrue)
        return false;

    // Every name of a later heat must stand somewhere in heat 1.
    for (int h = 2; h <= heats; ++h) {
        // An empty lane cell accepted earlier is compared like a name here, so it passes only if
        // heat 1 has an empty cell too.
        for (int r = 1; r <= positions; ++r) {
            const QString t = cell(r, h);
            bool inFirst = false;
            for (int k = 1; k <= positions && !inFirst; ++k)
                inFirst = cell(k, 1) == t;
            if (!inFirst)
                return Ask(QStringLiteral("Driver ") + t + QStringLiteral(" in Heat %1 at row %2 not in first column")
                               .arg(h).arg(r));
        }
    }
    return true;
}

}  // namespace

double ReadQuantity(const QString& text)
{
    // Text that yields no number counts as 0, and halves go to the even neighbour: 2.5 gives 2,
    // 3.5 gives 4.
    return RoundHalfEven(TypedText(text).value_or(0.0));
}

QString QuantityLimitMessage(double lanes, double heats, double marshals)
{
    // The first limit broken decides the message; an empty result means the quantities are
    // acceptable. NaN fails every comparison, so it needs its own test, and one NaN makes the
    // whole sum NaN.
    if (lanes > kManualMaxLanes)
        return QStringLiteral("Maximum Tracks > 8");
    if (heats > kManualMaxSize)
        return QStringLiteral("Maximum Heats > Max_size");
    if (lanes + marshals > kManualMaxSize)
        return QStringLiteral("Maximum Tracks + Marshalls > Max_size");
    if (lanes < 0 || heats < 0 || marshals < 0 || std::isnan(lanes + heats + marshals))
        return QStringLiteral("Negative Quantity Specified");
    return {};
}

int NoDriverSlot()
{
    // Also the index NameIndexOf gives for a name it cannot find.
    return ScreenAtLeast1024 ? 99 : 55;
}

int16_t NameIndexOf(const QString& name)
{
    // The loop does not stop at a match, so the highest slot wins: a name in slots 3 and 40 gives
    // 40. The comparison is exact, case included.
    int found = -1;
    for (int s = 0; s < 120; ++s)
        if (SequenceDriverNames[s] == name)
            found = s;
    return static_cast<int16_t>(found >= 0 ? found : NoDriverSlot());
}

void StoreGridInHeatTable(const Grid& mangrid, int heats, int positions)
{
    // Only slot numbers are stored, so a name missing from the table comes back as whatever the
    // no-driver slot holds, not as the text typed.
    heats = std::clamp(heats, 0, kHeatTableHeats);
    positions = std::clamp(positions, 0, kHeatTablePlaces);
    for (int h = 1; h <= heats; ++h) {
        for (int r = 1; r <= positions; ++r) {
            const QString t = mangrid.TextMatrix(r, h);
            SetCell(r, h, t.isEmpty() ? kEmptyCell : NameIndexOf(t));
        }
    }
}

void ShowHeatTableInGrid(Grid& mangrid, int heats, int positions)
{
    heats = std::clamp(heats, 0, kHeatTableHeats);
    positions = std::clamp(positions, 0, kHeatTablePlaces);
    for (int h = 1; h <= heats; ++h) {
        for (int r = 1; r <= positions; ++r) {
            // The range test comes before the lookup, so an empty or out-of-range number shows as
            // a blank cell instead of indexing outside the names.
            const int v = HeatTable[r - 1][h - 1];
            mangrid.SetTextMatrix(r, h, v >= 0 && v < kNameEntries && v != kEmptyCell
                                            ? SequenceDriverNames[v] : QString());
        }
    }
}

void ResizeHeatTable(const Grid& mangrid, int oldLanes, int oldHeats, int oldMarshals,
                     int oldPositions, int newLanes, int newHeats, int newMarshals)
{
    // Each step acts only on a quantity that grows. From 4 lanes and 2 marshals to 6 lanes and 3
    // marshals, rows 5 and 6 move to 7 and 8, rows 5 and 6 are cleared for the new lanes, and row
    // 9 for the new marshal.
    const int L0 = oldLanes, H0 = oldHeats, M0 = oldMarshals, P0 = oldPositions;
    const int L1 = newLanes, H1 = newHeats, M1 = newMarshals;
    if (H1 > H0)
        ClearCells(1, P0, H0 + 1, H1);
    if (L1 > L0) {
        const int d = L1 - L0;
        for (int h = 1; h <= std::min(H0, kHeatTableHeats); ++h) {
            // From the bottom up, so no cell is overwritten before it is read; the
            // grid still shows the old layout, so its cells are the source anyway.
            for (int p = P0; p >= L0 + 1; --p) {
                if (p + d > kHeatTablePlaces)
                    continue;  // past the last position: no grid shows it
                const QString t = mangrid.TextMatrix(p, h);
                SetCell(p + d, h, t.isEmpty() ? kEmptyCell : NameIndexOf(t));
            }
        }
        // Must follow the move, since these rows held the first marshals until then.
        ClearCells(L0 + 1, L1, 1, H1);
    }
    if (M1 > M0)
        ClearCells(L1 + M0 + 1, L1 + M1, 1, H1);
    // The first clearing of the added heats covered only the old rows; this one reaches down to
    // the new last position.
    if (H1 > H0)
        ClearCells(1, L1 + M1, H0 + 1, H1);
}

void CheckManualSequence(const Grid& mangrid, const QString& classText,
                         const QString& holdoffText, int gridPositions, Flag laneNotation)
{
    // The class and holdoff tests come first, and the cells are not looked at if they fail.
    Hourglass hourglass;
    SequenceCheckFailed = kFalse;
    if (!CheckHoldoffOverride(holdoffText))
        return;
    CheckClassAndHandicap(classText, holdoffText);
    if (SequenceCheckFailed == kTrue)
        return;
    SequenceCheckFailed = kFalse;
    // These shared counts are set before the heat limit and the cells are tested, so they change
    // even when the check then fails.
    HeatCount = ManualHeatCount;
    PositionsPerHeat = static_cast<int16_t>(gridPositions);
    if (ManualHeatCount > kManualMaxSize) {
        SequenceCheckFailed = kTrue;
        ShowError(QStringLiteral("Maximum Heats > Max_size"));
        return;
    }
    const int lanes = std::clamp<int>(ManualTrackCount, 0, kManualMaxLanes);
    const int positions = std::clamp(gridPositions, 0, kHeatTablePlaces);
    const int heats = std::clamp<int>(ManualHeatCount, 0, kHeatTableHeats);
    if (!CheckCells(mangrid, lanes, positions, heats, laneNotation))
        SequenceCheckFailed = kTrue;
}

Flag CheckGridQuantities(const QString& trackText, const QString& heatText,
                         const QString& marshalText)
{
    // Both sides are compared as whole numbers, since ReadQuantity rounds: a typed 4.4 matches 4
    // tracks. Only the first mismatch is reported.
    if (ReadQuantity(trackText) != ManualTrackCount) {
        ShowError(QStringLiteral("Tracks on the Grid do not match Specified Quantity"));
        return kFalse;
    }
    if (ReadQuantity(heatText) != ManualHeatCount) {
        ShowError(QStringLiteral("Heats on the Grid do not match Specified Quantity"));
        return kFalse;
    }
    if (ReadQuantity(marshalText) != ManualMarshalCount) {
        ShowError(QStringLiteral("Marshalls on the Grid do not match Specified Quantity"));
        return kFalse;
    }
    return kTrue;
}

int LaneCircuitNext(int lanes, int lane)
{
    // The circuit visits each lane once: with 6 lanes 1, 3, 5, 6, 4, 2 and back to 1, with 5 lanes
    // 1, 3, 5, 4, 2. A lane outside the range is returned unchanged.
    if (lanes < 2 || lane < 1 || lane > lanes)
        return lane;
    if (lane % 2 == 1) {  // odd lanes go up; the last odd lane goes to the last even one
        if (lane + 2 <= lanes)
            return lane + 2;
        return lanes % 2 == 0 ? lanes : lanes - 1;
    }
    return lane == 2 ? 1 : lane - 2;  // even lanes go down, lane 2 back to lane 1
}

int FourByFourNext(int lane)
{
    // Entry 0 only pads the table so that lanes index it directly. The lanes form two separate
    // circuits, 1, 5, 7, 3 and 2, 6, 8, 4.
    static constexpr int kNext[9] = {0, 5, 6, 1, 2, 7, 8, 3, 4};
    return lane >= 1 && lane <= 8 ? kNext[lane] : lane;
}

QStringList ArrangeEliminationList(const QStringList& startNames, int lanes, int moveUp)
{
    QStringList out;
    const int n = static_cast<int>(startNames.size());
    // Places in a heat that start names fill; the other moveUp places are kept for placeholders.
    const int staying = lanes - moveUp;
    int insertAt = staying;
    for (int k = 0; k < n; ++k) {
        // The last moveUp names get no placeholders before them, so they fill the final heat.
        // Seven names A to G with 4 lanes and 1 moving up give A B C, MoveupName(1), then D E F G.
        if (out.size() == insertAt && k < n - moveUp) {
            for (int i = 1; i <= moveUp; ++i)
                out << MoveupName(i);
            insertAt = static_cast<int>(out.size()) + staying;
        }
        out << startNames[k];
    }
    // Fills the last heat up to full size; without the test, zero lanes would divide by zero.
    if (lanes > 0)
        while (out.size() % lanes != 0)
            out << QString::fromLatin1(kFillerDriverName);
    return out;
}

int ShiftedRow(int r, int d, int positions)
{
    if (positions <= 0)
        return r;
    // The remainder of a negative number is negative in C++, so positions is added and the
    // remainder taken again. With 6 positions, row 1 shifted by -1 gives row 6, and row 6 shifted
    // by 1 gives row 1.
    const int i = ((r - 1 + d) % positions + positions) % positions;
    return i + 1;
}

QString MarshalLabel(int number)
{
    return QStringLiteral("Marshall %1").arg(number);
}
