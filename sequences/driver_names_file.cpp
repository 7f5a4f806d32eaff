/*
 * Stores and loads the driver names text of one race through shared working entries. Writing takes
 * the given texts into the entries first, checks them, then builds the lines and hands them to the
 * writer. Reading makes two passes over the same reader: the first settles lane count, class and
 * final flag, and the second fills the names only if that count is above zero.
 */
#include "sequences/driver_names_file.h"

#include "core/alert.h"
#include "core/names_numbers.h"
#include "core/rounding.h"
#include "files/text_items.h"
#include "files/text_writer.h"
#include "platform/messagebox.h"
#include "sequences/sequence_model.h"
#include "sequences/store_guard.h"

#include <algorithm>
#include <cmath>

EntryNames EntryDrivers;
EntryNames EntryCars;
QString EntryClass;
int16_t EntryLaneCount = 0;
QString DriverNamesPath;
Flag SpecifyCancelled = kFalse;

namespace {

void Report(const char* text)
{
    PlayAlertSound();
    ShowMessage(QString::fromLatin1(text), QStringLiteral("Error Detected"), MsgButtons::Ok,
                MsgIcon::Information);
}

QString Entry(const QString& text)
{
    QString t = text;
    return SafeFileText(ProperName(t));
}

}  // namespace

QString DefaultDriverNamesPath()
{
    return AppFolder + QStringLiteral("drvfile1.txt");
}

bool WriteDriverNamesFile(const EntryNames& driverTexts, const EntryNames& carTexts,
                          const QString& classText)
{
    // The entries change before the checks below, so a refused call still leaves the new texts in
    // them.
    for (int i = 0; i < kEntryLanes; ++i) {
        EntryDrivers[i] = Entry(driverTexts[i]);
        EntryCars[i] = Entry(carTexts[i]);
    }
    EntryClass = Entry(classText);

    const int lanes = std::clamp<int>(EntryLaneCount, 0, kEntryLanes);
    int named = 0;
    // Counting stops at the first blank lane, and only a blank lane 1 refuses the file: with lanes
    // 1 and 3 named, named ends at 1.
    while (named < lanes && !EntryDrivers[named].trimmed().isEmpty())
        ++named;
    if (named == 0) {
        Report("No Driver's Specified");
        return false;
    }
    if (EntryClass.trimmed().isEmpty()) {
        Report("Class Name not Specified");
        return false;
    }
    if (IsProgramDataFile(DriverNamesPath)) {
        ReportUnableToCreateFile();
        return false;
    }

    KeyedLineWriter out;
    out.AddNumber(QStringLiteral("TRK"), lanes);
    out.AddText(QStringLiteral("CLS "), EntryClass);
    out.AddNumber(QStringLiteral("FIN "), FinalSequence ? 1 : 0);
    for (int i = 0; i < lanes; ++i) {
        out.AddText(QStringLiteral("DRV "), EntryDrivers[i]);
        out.AddText(QStringLiteral("CAR "), EntryCars[i]);
    }
    if (!out.WriteTo(DriverNamesPath)) {
        ReportUnableToCreateFile();
        return false;
    }
    return true;
}

void ReadDriverNamesHeader(ItemReader& file)
{
    // Each key is tested only at its own turn in a group of three items; a value not found stays
    // as it was.
    file.Seek(0);
    TextItem item;
    for (;;) {
        if (!file.Read(item))
            return;
        if (item.text.startsWith(QLatin1String("TRK"))) {
            // From the sign position: "TRK 4 " and "TRK-3 " both read whole.
            const double v = RoundHalfEven(ReadNumber(FromColumn(item.text, 4)));
            // NaN is caught first because clamp would pass it on and its cast to an integer is
            // undefined; -3 becomes 0.
            EntryLaneCount = static_cast<int16_t>(std::isnan(v) ? 0 : std::clamp(v, 0.0, 8.0));
        }
        if (!file.Read(item))
            return;
        if (item.text.startsWith(QLatin1String("CLS")))
            EntryClass = FromColumn(item.text, 5);
        if (!file.Read(item))
            return;
        if (item.text.startsWith(QLatin1String("FIN"))) {
            FinalSequence = ReadNumber(FromColumn(item.text, 4)) != 0 ? kTrue : kFalse;
            return;
        }
    }
}

bool ReadDriverNames(ItemReader& file)
{
    ReadDriverNamesHeader(file);
    if (EntryLaneCount <= 0) {
        EntryLaneCount = 0;
        Report("No Driver's Found");
        return false;
    }
    file.Seek(0);
    int lane = 0;
    TextItem item;
    // CAR closes a lane and moves to the next; the table size, not EntryLaneCount, bounds the
    // loop.
    while (lane < kEntryLanes && file.Read(item)) {
        if (item.text.startsWith(QLatin1String("DRV"))) {
            EntryDrivers[lane] = FromColumn(item.text, 5);
        } else if (item.text.startsWith(QLatin1String("CAR"))) {
            EntryCars[lane] = FromColumn(item.text, 5);
            ++lane;
        }
    }
    return true;
}
