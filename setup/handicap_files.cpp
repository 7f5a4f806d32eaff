/*
 * Moves the driver handicap list between its shared arrays and text files, and collects driver
 * names for it. Load and Retrieve parse into a separate HandicapFileList first and touch the
 * shared list only once the file is accepted, so a refused file leaves the list as it was. The two
 * name readers append directly instead: both feed one loop, which closes gaps, skips names already
 * listed and keeps HandicapCount up to date. HandicapsWithoutTime runs alongside with upper-cased
 * names, and clearing, loading or retrieving takes names out of it as their handicaps are
 * replaced.
 */
#include "setup/handicap_files.h"

#include "core/names_numbers.h"
#include "core/rounding.h"
#include "files/text_items.h"
#include "files/text_writer.h"
#include "setup/typed_entry.h"

#include <QFileInfo>
#include <QStringList>
#include <algorithm>
#include <cmath>

namespace {

bool OpenPlainFile(ItemReader& in, const QString& path)
{
    return QFileInfo(path).isFile() && in.Open(path);
}

int32_t Whole32Held(double value)
{
    // std::clamp passes NaN through, and casting NaN to an integer is undefined, so it is turned
    // into 0 first.
    if (std::isnan(value))
        return 0;
    const double rounded = RoundHalfEven(std::clamp(value, double(kInt32Min), double(kInt32Max)));
    return static_cast<int32_t>(rounded);
}

// Adds the names that next() yields until it returns false.
template <typename Next> NamesRead AddNamesToHandicapList(Next next)
{
    CompactHandicapList();
    int count = 0;
    // Counted afresh because CompactHandicapList leaves HandicapCount alone when no slot is blank;
    // count is then the full kHandicapEditorSlots.
    while (count < kHandicapEditorSlots && !BlankName(HandicapNames[count]))
        ++count;
    QString name;
    while (next(name)) {
        const NameAdd added = AddNewName(HandicapNames.data(), HandicapValues.data(), count,
                                         kHandicapEditorSlots, name);
        HandicapCount = static_cast<int16_t>(count);
        // Repeats of listed names do not trip the limit: with 87 listed, the next new name is kept
        // as the 88th and ends the read, while repeats are simply read past.
        if (added == NameAdd::Full || (added == NameAdd::Added && count >= kHandicapOverflowAt))
            return NamesRead::Overflow;
    }
    HandicapCount = static_cast<int16_t>(count);
    // count includes entries that were listed before, so a file without new names still gives Read
    // when the list was not empty.
    return count > 0 ? NamesRead::Read : NamesRead::NoneFound;
}

}  // namespace

void ClearHandicapList()
{
    for (int i = 0; i < kHandicapEditorSlots; ++i) {
        HandicapNames[i].clear();
        HandicapValues[i] = 0;
    }
    HandicapsWithoutTime.clear();
}

QString HandicapsWithoutTimeNote()
{
    if (HandicapsWithoutTime.isEmpty())
        return QString();
    QStringList names;
    QSet<QString> named;
    for (int i = 0; i < kHandicapEditorSlots; ++i) {
        const QString name = HandicapNames[i].trimmed();
        const QString key = name.toUpper();
        // HandicapsWithoutTime may still hold names that have since left the list or got a
        // handicap, so the list decides; named keeps a driver in two slots from being told twice.
        if (name.isEmpty() || HandicapValues[i] != 0 || !HandicapsWithoutTime.contains(key) || named.contains(key))
            continue;
        named.insert(key);
        names.append(name);
    }
    if (names.isEmpty())
        return QString();
    // Both texts go into one arg call, which fills the places in a single pass, so a name that
    // itself contains %2 is left as it is.
    return QStringLiteral("H/Cap 0 for %1: no sure %2 lap")
        .arg(names.join(QStringLiteral(", ")),
             HandicapsWithoutTimeFromBest == kTrue ? QStringLiteral("best") : QStringLiteral("average"));
}

void CompactHandicapList()
{
    const int count = CompactNames(HandicapNames.data(), HandicapValues.data(),
                                   kHandicapEditorSlots);
    if (count < kHandicapEditorSlots)
        HandicapCount = static_cast<int16_t>(count);
}

void ApplyNameRuleToHandicapList()
{
    const int count = std::clamp<int>(HandicapCount, 0, kHandicapEditorSlots);
    for (int i = 0; i < count; ++i) {
        QString name = HandicapNames[i];
        HandicapNames[i] = ProperName(name);
    }
}

QByteArray HandicapFileBytes(int& count)
{
    count = 0;
    while (count < kHandicapEditorSlots - 1 && !BlankName(HandicapNames[count]))
        ++count;
    if (count == 0)
        return {};
    KeyedLineWriter out;
    out.AddNumber(QStringLiteral("QTY"), count);
    for (int i = 0; i < count; ++i) {
        QString name = HandicapNames[i];
        out.AddText(QStringLiteral("DRV "), ProperName(name));
        out.AddLine(QStringLiteral("CAP ") + QString::number(HandicapValues[i]));
    }
    return out.Bytes();
}

bool WriteHandicapFile(const QString& path, QWidget* parent)
{
    int count = 0;
    const QByteArray bytes = HandicapFileBytes(count);
    HandicapCount = static_cast<int16_t>(count);
    if (count == 0) {
        ReportSetupError(QStringLiteral("No Driver's Specified"), parent);
        return false;
    }
    if (!ReplaceFile(path, bytes)) {
        ReportSetupError(QStringLiteral("Unable to Create File"), parent);
        return false;
    }
    return true;
}

HandicapFileRead ReadHandicapFile(const QString& path, HandicapFileList& list)
{
    ItemReader in;
    if (!OpenPlainFile(in, path))
        return HandicapFileRead::NotFound;
    double quantity = 0;
    while (!in.AtEnd()) {
        const QString item = in.Read();
        // A TrackFile item marks the lane handicap format that ReadLaneHandicapFile takes, and one
        // anywhere in the file refuses it.
        if (item.startsWith(QLatin1String("TrackFile")))
            return HandicapFileRead::Refused;
        if (item.startsWith(QLatin1String("QTY")))
            quantity = RoundHalfEven(ReadNumber(FromColumn(item, 5)));
    }
    // Written as a negated test so that NaN is refused too; a QTY of 0.5 rounds to 0 and fails as
    // well.
    if (!(quantity >= 1))
        return HandicapFileRead::Refused;

    HandicapFileList read;
    in.Seek(0);
    int entry = 0;
    while (entry < kHandicapEditorSlots && !in.AtEnd()) {
        const QString item = in.Read();
        // DRV fills the current entry and only CAP closes it, so of two DRV items in a row the
        // later name stands.
        if (item.startsWith(QLatin1String("DRV"))) {
            // The name as the file can hold it: a quote, which no stored name keeps,
            // leaves a name of quotes alone blank, as a blank name is.
            read.names[entry] = SafeFileText(FromColumn(item, 5));
        } else if (item.startsWith(QLatin1String("CAP"))) {
            read.values[entry] = Whole32Held(ReadNumber(FromColumn(item, 5)));
            ++entry;
        }
    }

    // A damaged file can leave an entry without a name (a CAP with no DRV before it,
    // or fewer pairs than its QTY): such an entry is dropped and the entries after it
    // close up, so the count covers named entries only. The count is the named entries
    // among the first QTY the file holds.
    const int counted = static_cast<int>(std::min<double>(quantity, kHandicapEditorSlots));
    list = HandicapFileList{};
    int kept = 0;
    // With a QTY of 3 and four pairs of which the second has no name, the entries at 0, 2 and 3
    // move to slots 0, 1 and 2, and count becomes 2, because the fourth lies past the QTY.
    for (int i = 0; i < kHandicapEditorSlots; ++i) {
        if (BlankName(read.names[i]))
            continue;
        list.names[kept] = read.names[i];
        list.values[kept] = read.values[i];
        ++kept;
        if (i < counted)
            ++list.count;
    }
    return list.count > 0 ? HandicapFileRead::Read : HandicapFileRead::Refused;
}

namespace {

bool ReadReported(const QString& path, HandicapFileList& list, QWidget* parent)
{
    switch (ReadHandicapFile(path, list)) {
    case HandicapFileRead::Read:
        return true;
    case HandicapFileRead::NotFound:
        ReportSetupError(QStringLiteral("Handicap File not found"), parent);
        return false;
    case HandicapFileRead::Refused:
        ReportSetupError(QStringLiteral("No Driver's Found"), parent);
        return false;
    }
    return false;
}

}  // namespace

bool LoadHandicapFile(const QString& path, QWidget* parent)
{
    HandicapFileList file;
    if (!ReadReported(path, file, parent))
        return false;
    // Clearing also empties HandicapsWithoutTime, so no loaded 0 is reported as a missing lap
    // time. All editor slots are then copied, including named entries past count.
    ClearHandicapList();
    for (int i = 0; i < kHandicapEditorSlots; ++i) {
        HandicapNames[i] = file.names[i];
        HandicapValues[i] = file.values[i];
    }
    HandicapCount = static_cast<int16_t>(file.count);
    return true;
}

void MergeRetrievedHandicaps(const HandicapFileList& file)
{
    const int count = std::clamp<int>(HandicapCount, 0, kHandicapEditorSlots);
    for (int i = 0; i < count; ++i) {
        const QString name = HandicapNames[i].trimmed();
        for (int j = 0; j < file.count; ++j) {
            if (file.names[j].trimmed() == name) {
                HandicapValues[i] = file.values[j];
                // The names are matched with case, but this set is keyed by upper-cased names.
                HandicapsWithoutTime.remove(name.toUpper());
            }
        }
    }
}

bool RetrieveHandicapFile(const QString& path, QWidget* parent)
{
    HandicapFileList file;
    if (!ReadReported(path, file, parent))
        return false;
    MergeRetrievedHandicaps(file);
    return true;
}

NamesRead ImportHandicapNames(const QString& path)
{
    ItemReader in;
    if (!OpenPlainFile(in, path))
        return NamesRead::NotFound;
    // The reader is captured by reference, so each call goes on from the item after the last name
    // given.
    return AddNamesToHandicapList([&in](QString& name) {
        while (!in.AtEnd()) {
            name = in.Read();
            if (!BlankName(name))
                return true;
        }
        return false;
    });
}

NamesRead ExtractHandicapNames(const QString& path, const QString& classFilter)
{
    ItemReader in;
    if (!OpenPlainFile(in, path))
        return NamesRead::NotFound;
    const QString filter = classFilter.trimmed().toUpper();
    // Driver items before the first CLAS item are taken whatever the filter; after that each CLAS
    // decides for the drivers that follow it.
    bool taking = true;
    return AddNamesToHandicapList([&](QString& name) {
        while (!in.AtEnd()) {
            const QString item = in.Read();
            const QString key = item.section(QLatin1Char(' '), 0, 0);
            if (key == QLatin1String("CLAS")) {
                taking = filter.isEmpty() || FromColumn(item, 6).trimmed().toUpper() == filter;
            } else if (key == QLatin1String("DRV") && taking) {
                name = FromColumn(item, 5);
                if (!BlankName(name))
                    return true;
            }
        }
        return false;
    });
}
