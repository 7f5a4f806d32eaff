#include "manual_sequences/manual_files.h"

#include "core/names_numbers.h"
#include "files/text_items.h"
#include "sequences/sequence_model.h"

#include <algorithm>

namespace {

// A sequence file never holds more name records than this; a larger count is no
// sequence file, and reading stops there.
constexpr int kMaxMergeRecords = 10000;

// The name of a DRV or CAR record: after the key, its digits and one blank.
QString RecordName(const QString& item)
{
    int i = 3;
    while (i < item.size() && item[i].isDigit())
        ++i;
    if (i < item.size() && item[i] == QLatin1Char(' '))
        ++i;
    return item.mid(i);
}

bool IsFiller(const QString& name)
{
    const QString t = name.trimmed();
    return t.isEmpty() || t == QLatin1String(kFillerDriverName) ||
           t.startsWith(QLatin1String("Moveup"));
}

}  // namespace

ImportResult ReadImportNames(const QString& path, int entryCapacity, int16_t* namesRead)
{
    ItemReader in;
    if (!in.Open(path))
        return ImportResult::Missing;
    entryCapacity = std::clamp(entryCapacity, 0, kNameEntries - 2);
    TextItem item;
    while (in.Read(item)) {
        QString f = item.text;
        const QString upper = f.toUpper();
        bool known = false;
        for (int s = 0; s < *namesRead && !known; ++s)
            known = SequenceDriverNames[s].toUpper() == upper;
        if (known)
            continue;
        SequenceDriverNames[*namesRead] = ProperName(f);
        SequenceCarNames[*namesRead] = QString();
        ++*namesRead;
        if (*namesRead > entryCapacity)
            return ImportResult::Overflow;
    }
    return *namesRead > 0 ? ImportResult::Read : ImportResult::Empty;
}

bool ReadMergeNames(const QString& path, QStringList* drivers, QStringList* cars)
{
    drivers->clear();
    cars->clear();
    ItemReader in;
    if (!in.Open(path))
        return false;
    QString driver;
    bool haveDriver = false;
    TextItem item;
    while (in.Read(item) && drivers->size() < kMaxMergeRecords) {
        const QString& t = item.text;
        if (t.startsWith(QLatin1String("DRV"))) {
            driver = RecordName(t);
            haveDriver = true;
        } else if (t.startsWith(QLatin1String("CAR")) && haveDriver) {
            if (!IsFiller(driver)) {
                drivers->append(driver);
                cars->append(RecordName(t));
            }
            haveDriver = false;
        }
    }
    return true;
}

void DropKnownMergeNames(QStringList* drivers, QStringList* cars, int entryCapacity)
{
    entryCapacity = std::clamp(entryCapacity, 0, kNameEntries - 1);
    QStringList keptDrivers, keptCars;
    for (qsizetype j = 0; j < drivers->size(); ++j) {
        const QString& d = drivers->at(j);
        bool known = false;
        for (int s = 0; s <= entryCapacity && !known; ++s)
            known = SequenceDriverNames[s] == d;
        if (known || IsFiller(d))
            continue;
        keptDrivers << d;
        keptCars << cars->value(j);
    }
    *drivers = keptDrivers;
    *cars = keptCars;
}
