#include "sequences/sequence_lookups.h"

#include "core/alert.h"
#include "core/names_numbers.h"
#include "core/setup_shared.h"
#include "files/text_items.h"
#include "platform/messagebox.h"
#include "sequences/sequence_file.h"
#include "sequences/sequence_model.h"

#include <QDateTime>
#include <QFileInfo>
#include <algorithm>
#include <optional>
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

bool Digit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

// The time of day after the date of a REC text ("dd/mm/yyyy hh:mm", the time's
// separator ":" or "." as the regional format gave it) in minutes; nullopt when no
// time of day follows the date.
std::optional<int> RecordMinuteOfDay(const QString& text)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && text[i].isSpace())
        ++i;
    while (i < n && !text[i].isSpace())  // the date
        ++i;
    while (i < n && text[i].isSpace())
        ++i;
    const auto number = [&](int& value) {
        const qsizetype from = i;
        value = 0;
        while (i < n && Digit(text[i]) && i - from < 2)
            value = value * 10 + text[i++].digitValue();
        return i > from;
    };
    int hours = 0, minutes = 0;
    if (!number(hours) || i >= n || (text[i] != QLatin1Char(':') && text[i] != QLatin1Char('.')))
        return std::nullopt;
    ++i;
    if (!number(minutes) || hours > 23 || minutes > 59)
        return std::nullopt;
    return hours * 60 + minutes;
}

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
    DateCompareResult = CompareDates(a, m);
    if (DateCompareResult != 0)
        return DateCompareResult == 2;  // 2: the automatic copy's day is the earlier one
    // Both written on the same day: the later time of day, then the later write.
    const std::optional<int> aTime = RecordMinuteOfDay(a);
    const std::optional<int> mTime = RecordMinuteOfDay(m);
    if (aTime && mTime && *aTime != *mTime)
        return *mTime > *aTime;
    const QDateTime aWritten = QFileInfo(LastAutoSequencePath).lastModified();
    const QDateTime mWritten = QFileInfo(LastManualSequencePath).lastModified();
    return aWritten.isValid() && mWritten.isValid() && mWritten > aWritten;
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

    HandicapCheckFailed = kFalse;
    const int places = std::clamp<int>(PositionsPerHeat, 0, kHeatTablePlaces);
    for (int p = 0; p < places; ++p) {
        // A manual first heat may leave a place empty (105) or hold a move-up place
        // (104): nobody races there, so there is no name to look up.
        if (manual && (HeatTable[p][0] == kEmptyCell || HeatTable[p][0] == kNoDriverCell))
            continue;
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
