/*
 * Drives the sequence model through its global tables: fills entrants and start slots, runs the
 * definition check, and reads heats back as names. The order is entrants, check, accept, then
 * transfer to the race window, as the last function does.
 */
#include "support/sequence_fixture.h"

#include "race/race.h"
#include "sequences/auto_editor_logic.h"
#include "sequences/sequence_checks.h"
#include "sequences/sequence_model.h"

#include <set>

QString TestEntrantName(int index)
{
    static const char* const names[] = {"Ann", "Bob", "Cat", "Dan", "Eve",
                                        "Fay", "Gus", "Hal", "Ivy", "Jon"};
    if (index < 10)
        return QString::fromLatin1(names[index]);
    return QStringLiteral("D%1").arg(index + 1);
}

// A laneOrder that is not empty must hold at least `lanes` entries. Slots hold numbers from 1,
// while the name tables are indexed from 0.
void SetUpEntrants(int count, int lanes, const std::vector<int>& laneOrder)
{
    ResetSequenceModel();
    for (int i = 0; i < count; ++i) {
        SequenceDriverNames[i] = TestEntrantName(i);
        SequenceCarNames[i] = QStringLiteral("Car%1").arg(i + 1);
    }
    std::set<int> onLanes;
    for (int i = 0; i < lanes; ++i) {
        const int x = laneOrder.empty() ? i + 1 : laneOrder[i];
        LaneStartSlots[i] = static_cast<int16_t>(x);
        onLanes.insert(x);
    }
    // With 5 entrants, 2 lanes and order {4, 1}, the marshal slots become 2, 3, 5.
    int m = 0;
    for (int x = 1; x <= count; ++x)
        if (!onLanes.count(x))
            MarshalStartSlots[m++] = static_cast<int16_t>(x);
}

bool CheckScheme(int scheme)
{
    SequencePending = kTrue;
    FinalFromManual = kFalse;
    StartDriverCount = 0;
    ValidateSequenceDefinition(QStringLiteral("Open"), QString::number(scheme), QString());
    return SequenceCheckFailed == 0;
}

QStringList HeatRow(int h)
{
    QStringList row;
    for (int p = 0; p < PositionsPerHeat; ++p) {
        // The table is indexed by position first, then heat.
        const int cell = HeatTable[p][h];
        row << (cell == kEmptyCell ? QStringLiteral("(empty)") : SequenceDriverNames[cell]);
    }
    return row;
}

// A failed check or accept returns before the race window is touched, though the model has already
// been reset and refilled.
bool ReadySequenceInRaceWindow(Race& race, int entrants, int lanes)
{
    SetUpEntrants(entrants, lanes);
    if (!CheckScheme(1))
        return false;
    AcceptOptions accept;
    accept.scheme = 1;
    if (!AcceptSequence(accept))
        return false;
    race.Seqbox_Click();
    SequencePending = kTrue;
    race.ResetAfterSequenceEdit();
    return true;
}
