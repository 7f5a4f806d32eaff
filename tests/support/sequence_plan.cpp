/*
 * Writes lane names and a computed heat plan straight into the sequence model's globals, without
 * running its checks.
 */
#include "support/sequence_plan.h"

#include "core/shared.h"
#include "sequences/sequence_model.h"

void SetTestLaneNames()
{
    const char* lanes[] = {"Red", "White", "Blue", "Yellow", "Green", "Orange", "Purple", "Black"};
    for (int i = 0; i < 8; ++i)
        LaneNames[i] = QString::fromLatin1(lanes[i]);
}

void PlanRotatingHeats(int lanes, int positions, int heats, int shift)
{
    ManualTrackCount = static_cast<int16_t>(lanes);
    ManualMarshalCount = static_cast<int16_t>(positions - lanes);
    PositionsPerHeat = static_cast<int16_t>(positions);
    HeatCount = ManualHeatCount = static_cast<int16_t>(heats);
    for (int p = 0; p < positions; ++p) {
        SequenceDriverNames[p] = QStringLiteral("P%1").arg(p + 1);
        SequenceCarNames[p] = QStringLiteral("T%1").arg(p + 1);
        // With 3 positions and shift 1, entrant 2 moves to (2 + 1) % 3 = 0 in the second heat.
        // Within a heat each position gets exactly one entrant.
        for (int h = 0; h < heats; ++h)
            HeatTable[(p + h * shift) % positions][h] = static_cast<int16_t>(p);
    }
}
