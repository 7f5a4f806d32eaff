/*
 * Adds the names of an import file to the shared name tables, and takes placeholder entries out of
 * a merge list in place.
 */
#include "manual_sequences/manual_files.h"

#include "core/names_numbers.h"
#include "files/text_items.h"
#include "sequences/sequence_model.h"

#include <algorithm>

ImportResult ReadImportNames(const QString& path, int entryCapacity, int16_t* namesRead)
{
    ItemReader in;
    if (!in.Open(path))
        return ImportResult::Missing;
    // A name is stored before the count is tested, so slot entryCapacity itself is written on
    // Overflow; the clamp keeps that index at most kNameEntries - 2.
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
    return *namesRead > 0 ? ImportResult::Read : ImportResult::NoneFound;
}

void DropPlaceholderMergeNames(MergeList& merge)
{
    // kept never passes i, so copying down overwrites only entries already looked at.
    int kept = 0;
    for (int i = 0; i < merge.count; ++i) {
        if (merge.drivers[i].trimmed().startsWith(QLatin1String("Moveup")))
            continue;
        merge.drivers[kept] = merge.drivers[i];
        merge.cars[kept] = merge.cars[i];
        ++kept;
    }
    for (int i = kept; i < merge.count; ++i) {
        merge.drivers[i].clear();
        merge.cars[i].clear();
    }
    merge.count = kept;
}
