/*
 * Fills and tidies name lists in arrays that belong to the caller, with an optional array of
 * values kept in step. CompactNames gives the count at which AddNewName appends, so it has to run
 * first on a list with gaps. ReportNamesRead turns the outcome of a whole read into a message.
 */
#include "setup/name_lists.h"

#include "core/alert.h"
#include "core/names_numbers.h"
#include "platform/messagebox.h"
#include "setup/typed_entry.h"

bool BlankName(const QString& name)
{
    return name.trimmed().isEmpty();
}

int CompactNames(QString* names, int32_t* values, int slotCount)
{
    bool moved = false;
    int to = 0;
    for (int from = 0; from < slotCount; ++from) {
        if (BlankName(names[from]))
            continue;
        if (from != to) {
            names[to] = names[from];
            if (values)
                values[to] = values[from];
            moved = true;
        }
        ++to;
    }
    // For the slots A, blank, B the entry B moves to slot 1 and to ends at 2, so slot 2 is
    // cleared; without this B would be listed twice.
    if (moved) {
        for (int i = to; i < slotCount; ++i) {
            names[i].clear();
            if (values)
                values[i] = 0;
        }
    }
    for (int i = 0; i < slotCount; ++i) {
        if (BlankName(names[i]))
            return i;
    }
    return slotCount;
}

NameAdd AddNewName(QString* names, int32_t* values, int& count, int capacity, const QString& raw)
{
    QString name = raw.trimmed();
    const QString key = name.toUpper();
    if (key.isEmpty())
        return NameAdd::Listed;
    for (int i = 0; i < count; ++i) {
        if (names[i].trimmed().toUpper() == key)
            return NameAdd::Listed;
    }
    // Tested after the search, so a name that is already listed gives Listed even in a full list.
    if (count >= capacity)
        return NameAdd::Full;
    names[count] = ProperName(name);
    if (values)
        values[count] = 0;
    ++count;
    return NameAdd::Added;
}

void ReportNamesRead(NamesRead outcome, const QString& notFound, const QString& noneFound,
                     QWidget* parent)
{
    switch (outcome) {
    case NamesRead::Read:
        return;
    case NamesRead::NotFound:
        ReportSetupError(notFound, parent);
        return;
    case NamesRead::Overflow:
        ReportSetupError(QStringLiteral("Overflow Detected"), parent);
        return;
    case NamesRead::NoneFound:
        PlayAlertSound();
        ShowMessage(noneFound, QStringLiteral("Sort Error"), MsgButtons::Ok, MsgIcon::Information,
                    parent);
        return;
    }
}
