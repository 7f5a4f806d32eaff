#include "sequences/sequence_lookups.h"

#include "core/alert.h"
#include "core/names_numbers.h"
#include "files/text_items.h"
#include "platform/messagebox.h"
#include "sequences/sequence_file.h"
#include "sequences/sequence_model.h"
#include "setup/handicap_list.h"

#include <QFileInfo>
#include <algorithm>
#include <utility>
#include <vector>

namespace {

constexpr int kHandicapLookupEntries = 88;  // the lookups read entries 0 to 87

void Report(const QString& text, const char* title)
{
    PlayAlertSound();
    ShowMessage(text, QString::fromLatin1(title), MsgButtons::Ok, MsgIcon::Information);
}

bool Blank(const QString& text) { return text.trimmed().isEmpty(); }

}  // namespace

bool OpenSequenceSource(const QString& path, ItemReader& file)
{
    file = ItemReader();
    if (path.trimmed().isEmpty() || !QFileInfo(path).isFile())
        return false;
    return file.Open(path);
}

bool LoadLastSequence()
{
    const QString& path = FinalFromManual ? LastManualSequencePath : LastAutoSequencePath;
    ItemReader probe;
    if (!OpenSequenceSource(path, probe)) {
        Report(QStringLiteral("Last Sequence Not Found"), "Error Detected");
        return false;
    }
    ReadSequenceFile(path);
    return true;
}

bool OpenLastAutomaticSequence(ItemReader& file)
{
    return OpenSequenceSource(LastAutoSequencePath, file);
}

bool OpenLastManualSequence(ItemReader& file)
{
    return OpenSequenceSource(LastManualSequencePath, file);
}

QString LastRecordDate(ItemReader& file)
{
    file.Seek(0);
    QString date;
    TextItem item;
    while (file.Read(item))
        if (item.text.startsWith(QLatin1String("REC")))
            date = FromColumn(item.text, 5);
    file.Seek(0);
    return date;
}

bool CompareLastSequenceDates(ItemReader& automatic, ItemReader& manual)
{
    const QString a = LastRecordDate(automatic);
    const QString m = LastRecordDate(manual);
    // 2: the automatic copy's date is the earlier one.
    return CompareDates(a, m) == 2;
}

void TidyDriverList(int n)
{
    n = std::clamp(n, 0, kNameEntries - 1);
    auto& drivers = SequenceDriverNames;
    auto& cars = SequenceCarNames;
    drivers[n].clear();
    cars[n].clear();

    // Duplicates: every later copy of a name loses its driver, its car stays.
    for (int i = 0; i <= n; ++i) {
        if (Blank(drivers[i]))
            continue;
        for (int j = 0; j <= n; ++j)
            if (j != i && drivers[j] == drivers[i])
                drivers[j].clear();
    }

    // Gaps: the entrants with a driver close up in their order; every gap closes.
    std::vector<std::pair<QString, QString>> kept;
    for (int i = 0; i <= n; ++i)
        if (!Blank(drivers[i]))
            kept.emplace_back(drivers[i], cars[i]);
    for (int i = 0; i <= n; ++i) {
        if (i < int(kept.size())) {
            drivers[i] = kept[i].first;
            cars[i] = kept[i].second;
        } else {
            drivers[i].clear();
            cars[i].clear();
        }
    }

    // Sort by the trimmed name in upper case, by character code; stable.
    for (bool swapped = true; swapped;) {
        swapped = false;
        for (int i = 0; i <= n - 2; ++i) {
            const QString a = drivers[i].trimmed();
            const QString b = drivers[i + 1].trimmed();
            if (!b.isEmpty() && b.toUpper() < a.toUpper()) {
                drivers[i] = b;
                drivers[i + 1] = a;
                std::swap(cars[i], cars[i + 1]);
                swapped = true;
            }
        }
    }

    drivers[n] = QString::fromLatin1(kFillerDriverName);
    cars[n] = QString::fromLatin1(kFillerCarName);
}

bool CountHandicapList()
{
    HandicapCount = 0;
    while (HandicapCount < kHandicapLookupEntries && !Blank(HandicapNames[HandicapCount]))
        ++HandicapCount;
    if (HandicapCount > 0)
        return true;
    HandicapCheckFailed = kTrue;
    Report(QStringLiteral("No Handicap's Specified"), "Error Detected");
    return false;
}

void LookupDriverHandicaps(Flag manual)
{
    if (!CountHandicapList())
        return;

    const int places = std::clamp<int>(PositionsPerHeat, 0, kHeatTablePlaces);
    for (int p = 0; p < places; ++p) {
        const int x = manual ? HeatTable[p][0] : StartList[p] - 1;
        if (x < 0 || x >= kHandicapEntries) {
            HandicapCheckFailed = kTrue;
            Report(QStringLiteral(" not found in Handicap List"), "Error Detected");
            return;
        }
        const QString name = SequenceDriverNames[x];
        const QString key = name.toUpper();
        HandicapCheckFailed = kTrue;
        for (int i = 0; i < HandicapCount; ++i) {
            if (HandicapNames[i].toUpper() == key) {
                HandicapCheckFailed = kFalse;
                SequenceDriverHandicaps[x] = QString::number(HandicapValues[i]);
            }
        }
        if (manual && (name.left(6) == QLatin1String("Moveup") ||
                       name == QLatin1String(kFillerDriverName)))
            HandicapCheckFailed = kFalse;
        if (HandicapCheckFailed) {
            Report(name + QStringLiteral(" not found in Handicap List"), "Error Detected");
            return;
        }
    }
}
