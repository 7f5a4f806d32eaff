#include "manual_sequences/manseq_seams.h"

#include "core/alert.h"
#include "platform/messagebox.h"
#include "sequences/sequence_model.h"
#include "setup/handicap_list.h"

#include <algorithm>

int16_t SessionType = 0;
int16_t LanesInUse = 0;
int16_t HeatNumber = 100;
Flag ShowTeams = kFalse;

namespace pending_lookups {

void TidyDriverList(int n)
{
    n = std::clamp(n, 0, kNameEntries - 1);
    SequenceDriverNames[n].clear();
    SequenceCarNames[n].clear();
    for (int i = 0; i <= n; ++i) {
        if (SequenceDriverNames[i].trimmed().isEmpty())
            continue;
        for (int j = 0; j <= n; ++j)
            if (j != i && SequenceDriverNames[j] == SequenceDriverNames[i])
                SequenceDriverNames[j].clear();
    }
    // Close every gap, keeping the order of the names that stay.
    int to = 0;
    for (int i = 0; i < n; ++i) {
        if (SequenceDriverNames[i].trimmed().isEmpty())
            continue;
        SequenceDriverNames[to] = SequenceDriverNames[i].trimmed();
        SequenceCarNames[to] = SequenceCarNames[i];
        ++to;
    }
    for (int i = to; i < n; ++i) {
        SequenceDriverNames[i].clear();
        SequenceCarNames[i].clear();
    }
    std::vector<std::pair<QString, QString>> entries;
    for (int i = 0; i < to; ++i)
        entries.emplace_back(SequenceDriverNames[i], SequenceCarNames[i]);
    std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
        return a.first.toUpper() < b.first.toUpper();
    });
    for (int i = 0; i < to; ++i) {
        SequenceDriverNames[i] = entries[i].first;
        SequenceCarNames[i] = entries[i].second;
    }
    SequenceDriverNames[n] = QString::fromLatin1(kFillerDriverName);
    SequenceCarNames[n] = QString::fromLatin1(kFillerCarName);
}

void LookupDriverHandicaps(Flag manual)
{
    HandicapCount = 0;
    while (HandicapCount < 88 && !HandicapNames[HandicapCount].trimmed().isEmpty())
        ++HandicapCount;
    if (HandicapCount == 0) {
        HandicapCheckFailed = kTrue;
        PlayAlertSound();
        ShowMessage("No Handicap's Specified", "Error Detected");
        return;
    }
    const int places = std::clamp<int>(PositionsPerHeat, 0, kHeatTablePlaces);
    for (int p = 0; p < places; ++p) {
        const int x = manual ? HeatTable[p][0] : StartList[p] - 1;
        if (x < 0 || x >= kNameEntries)
            continue;
        const QString name = SequenceDriverNames[x];
        bool found = manual && (name.startsWith(QLatin1String("Moveup")) ||
                                name == QLatin1String(kFillerDriverName));
        for (int i = 0; i < HandicapCount; ++i) {
            if (HandicapNames[i].toUpper() == name.toUpper()) {
                found = true;
                if (x < kHandicapEntries)
                    SequenceDriverHandicaps[x] = QString::number(HandicapValues[i]);
            }
        }
        if (!found) {
            HandicapCheckFailed = kTrue;
            PlayAlertSound();
            ShowMessage(name + " not found in Handicap List", "Error Detected");
            return;
        }
    }
}

}  // namespace pending_lookups

void OpenHandcap(QWidget* parent)
{
    (void)parent;
    // The driver handicap editor plugs in here: Handcap(parent).exec();
}

void OpenTrackHandicap(QWidget* parent)
{
    (void)parent;
    // The lane handicap window plugs in here: Track_Handicap(parent).exec();
}
