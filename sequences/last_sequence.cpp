#include "sequences/last_sequence.h"

#include "core/alert.h"
#include "core/names_numbers.h"
#include "core/shared.h"
#include "files/text_items.h"
#include "platform/messagebox.h"
#include "sequences/sequence_lookups.h"
#include "sequences/sequence_model.h"

#include <QComboBox>
#include <QPalette>
#include <QSet>
#include <QStringList>

namespace {

// The box's texts in black, as every list filler leaves them.
void SetTextBlack(QComboBox& box)
{
    QPalette pal = box.palette();
    pal.setColor(QPalette::Text, Qt::black);
    pal.setColor(QPalette::WindowText, Qt::black);
    pal.setColor(QPalette::ButtonText, Qt::black);
    box.setPalette(pal);
}

// Offers every driver (kind -1) or car name of the file to the box, each text once.
// The texts already listed and those taken are kept in a set and the new ones added
// in one step, so a damaged file of many thousands of names fills the box in time
// proportional to its size.
void FillNamesFromSequenceFile(QComboBox& box, int16_t kind, ItemReader& reader)
{
    NamesRead = 0;
    reader.Seek(0);
    const QLatin1String key = kind == -1 ? QLatin1String("DRV") : QLatin1String("CAR");
    QSet<QString> listed;
    listed.reserve(box.count());
    for (int i = 0; i < box.count(); ++i)
        listed.insert(box.itemText(i));
    QStringList added;
    bool offered = false;
    TextItem item;
    while (reader.Read(item)) {
        if (!item.text.startsWith(key))
            continue;
        const int column = NamesRead <= 8 ? 6 : NamesRead <= 98 ? 7 : 8;
        const QString name = FromColumn(item.text, column);
        offered = true;
        if (!listed.contains(name)) {
            listed.insert(name);
            added << name;
        }
        if (NamesRead < INT16_MAX)
            ++NamesRead;
    }
    if (offered)
        SetTextBlack(box);
    if (added.isEmpty())
        return;
    // Adding to an empty box would make the first new item its value; the box keeps
    // the text (or the choice) it had.
    const QString shown = box.currentText();
    const int chosen = box.currentIndex();
    box.addItems(added);
    if (box.isEditable())
        box.setEditText(shown);
    else
        box.setCurrentIndex(chosen);
}

}  // namespace

bool FillNamesFromLastSequence(QComboBox& box, int16_t kind)
{
    ItemReader automatic, manual;
    const bool a = OpenLastAutomaticSequence(automatic);
    const bool m = OpenLastManualSequence(manual);
    if (!a && !m) {
        PlayAlertSound();
        ShowMessage(QStringLiteral("No Last Sequence File Found"), QStringLiteral("Retrive Error"),
                    MsgButtons::Ok, MsgIcon::Information, &box);
        return false;
    }
    bool useManual = m;
    if (a && m)
        useManual = CompareLastSequenceDates(automatic, manual);
    FillNamesFromSequenceFile(box, kind, useManual ? manual : automatic);
    return true;
}
