/*
 * Writes the shared class list to its own file as keyed lines, and adds to that list the classes
 * named in the "CLAS" items of another file.
 */
#include "setup/class_names.h"

#include "core/lists.h"
#include "core/shared.h"
#include "files/text_items.h"
#include "files/text_writer.h"
#include "platform/wall_clock.h"
#include "sequences/sequence_file.h"

#include <QFileInfo>

QByteArray ClassNamesFileBytes()
{
    KeyedLineWriter out;
    out.AddText(QStringLiteral("REC "), SequenceRecordDate(WallClockNow()));
    out.AddLine(QStringLiteral("TYPE Class Names"));
    // Every slot is written, including empty ones; keys count from 1, so ClassNames[0] is CLS1.
    for (int i = 0; i < kClassListSlots; ++i)
        out.AddText(QStringLiteral("CLS%1 ").arg(i + 1), ClassNames[i]);
    return out.Bytes();
}

bool WriteClassNamesFile()
{
    return ReplaceFile(ClassNamesPath, ClassNamesFileBytes());
}

NamesRead ExtractClassNames(const QString& path)
{
    ItemReader in;
    if (!QFileInfo(path).isFile() || !in.Open(path))
        return NamesRead::NotFound;
    // The count starts from names already in the list, so they also count towards the result at
    // the end.
    int count = CompactNames(ClassNames.data(), nullptr, kClassListSlots);
    while (!in.AtEnd()) {
        const QString item = in.Read();
        if (item.section(QLatin1Char(' '), 0, 0) != QLatin1String("CLAS"))
            continue;
        const QString cls = FromColumn(item, 5).trimmed();
        if (cls.isEmpty())
            continue;
        const NameAdd added = AddNewName(ClassNames.data(), nullptr, count, kClassListSlots, cls);
        // Filling the last slot ends the read with Overflow too, even if no further name follows.
        if (added == NameAdd::Full || (added == NameAdd::Added && count >= kClassListSlots))
            return NamesRead::Overflow;
    }
    return count > 0 ? NamesRead::Read : NamesRead::NoneFound;
}
