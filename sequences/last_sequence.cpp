#include "sequences/last_sequence.h"

#include "core/alert.h"
#include "core/lists.h"
#include "core/names_numbers.h"
#include "core/shared.h"
#include "files/text_items.h"
#include "platform/messagebox.h"
#include "sequences/sequence_model.h"

#include <QComboBox>
#include <QFileInfo>

namespace {

bool OpenSequence(ItemReader& reader, const QString& path)
{
    const QFileInfo info(path);
    return info.exists() && info.isFile() && reader.Open(path);
}

// The text from position 5 of the last REC item.
QString LastRecordDate(ItemReader& reader)
{
    reader.Seek(0);
    QString date;
    TextItem item;
    while (reader.Read(item))
        if (item.text.startsWith(QLatin1String("REC")))
            date = FromColumn(item.text, 5);
    return date;
}

// True when the manual file is the later one; an equal or unreadable date keeps the
// automatic file.
bool CompareLastSequenceDates(ItemReader& automatic, ItemReader& manual)
{
    const int16_t result = CompareDates(LastRecordDate(automatic), LastRecordDate(manual));
    DateCompareResult = result;
    return result == 2;
}

void FillNamesFromSequenceFile(QComboBox& box, int16_t kind, ItemReader& reader)
{
    NamesRead = 0;
    reader.Seek(0);
    const QLatin1String key = kind == -1 ? QLatin1String("DRV") : QLatin1String("CAR");
    TextItem item;
    while (reader.Read(item)) {
        if (!item.text.startsWith(key))
            continue;
        const int column = NamesRead <= 8 ? 6 : NamesRead <= 98 ? 7 : 8;
        AddItemIfNew(box, FromColumn(item.text, column));
        if (NamesRead < INT16_MAX)
            ++NamesRead;
    }
}

}  // namespace

bool FillNamesFromLastSequence(QComboBox& box, int16_t kind)
{
    ItemReader automatic, manual;
    const bool a = OpenSequence(automatic, LastAutoSequencePath);
    const bool m = OpenSequence(manual, LastManualSequencePath);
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
