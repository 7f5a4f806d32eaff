// The sequence summary in the race window's caption: who is best in the sequence so
// far by the chosen basis (best lap, best average, most laps in a heat, total laps,
// total points).
#include "core/names_numbers.h"
#include "core/no_time.h"
#include "core/ranking.h"
#include "race/engine/race_engine_state.h"
#include "race/engine/race_rules.h"
#include "race/race.h"
#include "sequences/sequence_model.h"

namespace {
QString WholeNumber(double value)
{
    return FormatPattern(value, u"0");
}
}  // namespace

void Race::ShowSequenceSummary(int kind)
{
    const int lanes = std::clamp<int>(LanesInUse, 0, 8);
    const int entrants = std::clamp<int>(PositionsPerHeat, 0, kEntrantSlots);
    bool fractional = false;
    for (int lane = 0; lane < lanes; ++lane)
        if (ParseNumber(WholeNumber(LapCounts[lane])) != LapCounts[lane])
            fractional = true;
    const auto lapsText = [fractional](double laps) {
        return fractional ? FormatDecimal(laps, 2) : WholeNumber(laps);
    };

    const int basis = BestDriverBasis;
    std::optional<QString> caption;
    if (basis >= 0 && basis <= 2) {
        st.SequenceBestLap = SequenceBestTime;
        if (kind == 0) {
            for (int lane = 0; lane < lanes; ++lane) {
                // A lane without a lap has no time: its stored no-time is the no-lap mark.
                if (basis != 2 && !(LapCounts[lane] > 0))
                    continue;
                const double value = basis == 0   ? BestLapTimes[lane]
                                     : basis == 1 ? RowAverageTimes[lane]
                                                  : LapCounts[lane];
                const bool better = basis == 2 ? value > st.SequenceBestLap
                                               : value < st.SequenceBestLap;
                if (better) {
                    st.SequenceBestLap = value;
                    SequenceBestDriver = RowDrivers[lane];
                }
            }
        }
        // No lap timed in the sequence yet (an aborted first heat): no fastest
        // driver to name, so the caption stays as it is.
        const MaybeTime bestTime = MaybeTime::FromStored(st.SequenceBestLap);
        if (basis == 2 || bestTime.IsTime()) {
            const QString value = basis == 2 ? lapsText(st.SequenceBestLap) : TimeDecimal(bestTime, 3);
            caption = SummaryCaption(basis, SequenceBestDriver, value);
        }
    } else if (basis == 3) {
        const auto total = [](int j) {
            return FractionalLapScoring == kTrue ? FractionalLapTotals[j] : EntrantTotalLaps[j];
        };
        QString name;
        double best = 0;
        if (st.TotalLapsView) {
            int chosen = 0;
            for (int j = entrants - 1; j >= 0; --j)
                if (st.DriverOverallPositions[j] == 1)
                    chosen = j;
            best = total(chosen);
            name = OverallRankNames[chosen];
        } else {
            for (int j = 0; j < entrants; ++j) {
                if (total(j) > best) {
                    best = total(j);
                    name = EntrantName(j);
                }
            }
        }
        caption = SummaryCaption(3, name, lapsText(best));
    } else if (basis == 4 && SessionType == 0) {
        QString name;
        int best = 0;
        for (int j = 0; j < entrants; ++j) {
            if (EntrantTotalPoints[j] > best) {
                best = EntrantTotalPoints[j];
                name = EntrantName(j);
            }
        }
        caption = SummaryCaption(4, name, WholeNumber(best));
    }
    if (caption)
        setWindowTitle(*caption);
}
