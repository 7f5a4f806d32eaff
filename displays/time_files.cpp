/*
 * Writes two text files from the rows of the sorted time list, a class's lane handicaps and the
 * lap records, and words the messages for a handicap file that failed. Both writers take their row
 * limit from ListedRows, look at any file already in place, gather their lines in a
 * KeyedLineWriter and call WriteTo last. The lane writer answers with a LaneFileResult for
 * ReportLaneFileResult to show; the record writer only returns true or false. The rows must
 * already be ordered fastest first, because the first row met for a lane supplies its handicap.
 */
#include "displays/time_files.h"

#include "core/alert.h"
#include "core/names_numbers.h"
#include "core/result_rows.h"
#include "core/shared.h"
#include "displays/display_common.h"
#include "displays/time_display.h"
#include "files/text_items.h"
#include "files/text_writer.h"
#include "platform/messagebox.h"

#include <QFileInfo>
#include <QSet>
#include <cmath>
#include <vector>

namespace {

// The last row index that can be read in the four arrays checked: RowCount, cut to the shortest
// size less one because index 0 is unused. A RowCount of 12 with an array of size 10 gives 9; an
// empty array gives 0, so loops from 1 do not run.
int ListedRows()
{
    int n = std::max(RowCount, 0);
    for (size_t s : {RowTimeValues.size(), RowLaneNames.size(), RowClasses.size(), RowDrivers.size()})
        n = std::min<int>(n, int(s) - 1);
    return std::max(n, 0);
}

// Classes are compared without outer blanks or case, so "gt " and "GT" are one class. The key is
// for matching only and is not written out.
QString ClassKey(const QString& name)
{
    return name.trimmed().toUpper();
}

// One class's lines of an old record file: from its "Class" line to its "Time" line.
struct RecordGroup {
    QString classKey;
    QStringList lines;
};

// False when an old file is there but cannot be read: its records must not be lost.
bool ReadRecordGroups(const QString& path, std::vector<RecordGroup>& groups)
{
    // No file yet counts as success with no groups, so the first record file comes from the list
    // alone.
    if (!QFileInfo::exists(path))
        return true;
    ItemReader in;
    if (!QFileInfo(path).isFile() || !in.Open(path))
        return false;
    // True between a "Class" line and its "Time" line. Lines outside such a group are skipped and
    // so do not reach the rewritten file.
    bool open = false;
    QString line;
    while (in.ReadLine(line)) {
        const QString item = line.trimmed();
        if (item.startsWith(QLatin1String("Class"))) {
            // "Class " fills six characters, so the name starts at column 7. The untrimmed line is
            // stored, to be written back as it stood.
            groups.push_back({ClassKey(FromColumn(item, 7)), {line}});
            open = true;
        } else if (open) {
            groups.back().lines.append(line);
            if (item.startsWith(QLatin1String("Time")))
                open = false;
        }
    }
    return true;
}

}  // namespace

QString WholeNumberText(double value)
{
    // Rounds the magnitude and puts the sign back: -2.5 gives -3, where floor(-2.5 + 0.5) would
    // give -2.
    const double r = value < 0 ? -std::floor(-value + 0.5) : std::floor(value + 0.5);
    return QString::number(static_cast<long long>(r));
}

QString PrintFormNumber(double value)
{
    // Working on the magnitude lets the "0." test serve negative values too: -0.45 becomes "-.45
    // ".
    QString digits = FormatDecimal(std::fabs(value), 0);
    if (digits.startsWith(QLatin1String("0.")))
        digits.remove(0, 1);
    return (value < 0 ? QStringLiteral("-") : QStringLiteral(" ")) + digits + QLatin1Char(' ');
}

int LaneNumberOfName(const QString& name)
{
    for (int i = 0; i < 8; ++i)
        if (LaneNames[i] == name)
            return i + 1;
    return 0;
}

QString LaneHandicapFileName(const QString& classText)
{
    QString text = classText;
    const QString name = FirstSpaceToUnderscore(text);
    // The name is joined to AppFolder, so a separator in it would lead into another folder.
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")
        || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')))
        return QString();
    return name + QStringLiteral(".txt");
}

LaneFileResult WriteLaneHandicapFile(const QString& classText)
{
    const QString fileName = LaneHandicapFileName(classText);
    if (fileName.isEmpty())
        return LaneFileResult::BadName;
    const QString path = AppFolder + fileName;
    // Never overwrite a file of another kind that carries the class's name (the class
    // names file, a sequence file...).
    if (QFileInfo::exists(path)) {
        ItemReader old;
        if (!QFileInfo(path).isFile() || !old.Open(path)
            || !old.Read().startsWith(QLatin1String("TrackFile")))
            return LaneFileResult::NotAHandicapFile;
    }
    const int rows = ListedRows();
    // Slowest and mean cover all rows, not just those that get a lane line. Times 4.500 on Red,
    // 4.620 on Blue and 4.700 on Red give handicaps of 200 for Red and 80 for Blue, and a mean of
    // 4607.
    double slowest = 0;
    double sum = 0;
    for (int k = 1; k <= rows; ++k) {
        if (RowTimeValues[k] > slowest)
            slowest = RowTimeValues[k];
        sum += RowTimeValues[k];
    }
    // Collected before anything is written, as the "QTY" line with their number stands ahead of
    // them.
    QStringList laneLines;
    for (int lane = 1; lane <= 8; ++lane) {
        for (int k = 1; k <= rows; ++k) {
            if (LaneNumberOfName(RowLaneNames[k]) == lane) {
                laneLines.append(RowLaneNames[k] + QLatin1Char(' ')
                                 + WholeNumberText((slowest - RowTimeValues[k]) * 1000));
                break;
            }
        }
    }
    KeyedLineWriter out;
    out.AddLine(QStringLiteral("TrackFile ") + WholeNumberText(rows > 0 ? sum / rows * 1000 : 0));
    out.AddNumber(QStringLiteral("QTY"), laneLines.size());
    for (const QString& line : laneLines)
        out.AddLine(line);
    return out.WriteTo(path) ? LaneFileResult::Written : LaneFileResult::WriteFailed;
}

bool WriteLapRecordFile()
{
    const int rows = ListedRows();
    KeyedLineWriter out;
    QSet<QString> listed;
    for (int i = 1; i <= rows; ++i) {
        out.AddText(QStringLiteral("Class "), RowClasses[i]);
        out.AddText(QStringLiteral("DRV "), RowDrivers[i]);
        out.AddLine(QStringLiteral("Time ") + PrintFormNumber(RowTimeValues[i]));
        listed.insert(ClassKey(RowClasses[i]));
    }
    // A list filtered to some classes keeps the records of every other class.
    std::vector<RecordGroup> old;
    // The old records must be read before WriteTo replaces their file; when that fails, nothing is
    // written.
    if (!ReadRecordGroups(LapRecordsPath, old))
        return false;
    for (const RecordGroup& group : old) {
        // A listed class loses its old group whichever time is faster, as the times are not
        // compared.
        if (listed.contains(group.classKey))
            continue;
        for (const QString& line : group.lines)
            out.AddLine(line);
    }
    return out.WriteTo(LapRecordsPath);
}

void ReportLaneFileResult(LaneFileResult result, QWidget* parent)
{
    // There is no default case, so a compiler that warns about unhandled enum values can point
    // here when a result is added.
    switch (result) {
    case LaneFileResult::Written:
        return;
    case LaneFileResult::WriteFailed:
        ReportFileNotCreated(parent);
        return;
    case LaneFileResult::BadName:
        PlayAlertSound();
        ShowMessage(QStringLiteral("Invalid Class Name for a Handicap File"), QStringLiteral("Error Detected"),
                    MsgButtons::Ok, MsgIcon::Information, parent);
        return;
    case LaneFileResult::NotAHandicapFile:
        PlayAlertSound();
        ShowMessage(QStringLiteral("File exists and is not a Handicap File"), QStringLiteral("Error Detected"),
                    MsgButtons::Ok, MsgIcon::Information, parent);
        return;
    }
}
