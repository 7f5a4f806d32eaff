/*
 * Appends the temporary results file's records to the master and swaps day and month in a results
 * file's record dates. Both jobs read their source whole into memory first, so a missing or
 * unreadable source ends them before anything is written. The append then makes one write at the
 * master's end, while the swap builds the complete new text line by line and replaces the file
 * once.
 */
#include "setup/results_tools.h"

#include "core/names_numbers.h"
#include "files/text_items.h"
#include "files/text_writer.h"

#include <QFile>
#include <QFileInfo>

namespace {

bool PlainFile(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() && info.isFile();
}

bool ReadWhole(const QString& path, QByteArray& bytes)
{
    if (!PlainFile(path))
        return false;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    bytes = f.readAll();
    return true;
}

}  // namespace

bool SameFile(const QString& first, const QString& second)
{
    if (QFileInfo(first).absoluteFilePath() == QFileInfo(second).absoluteFilePath())
        return true;
    // The canonical path resolves links and is empty for a file that does not exist, so without
    // the empty test two different missing files would count as one.
    const QString a = QFileInfo(first).canonicalFilePath();
    return !a.isEmpty() && a == QFileInfo(second).canonicalFilePath();
}

AppendOutcome AppendResultsFile(const QString& tempPath, const QString& masterPath)
{
    if (SameFile(tempPath, masterPath))
        return AppendOutcome::SameFile;
    QByteArray temp;
    if (!ReadWhole(tempPath, temp))
        return AppendOutcome::TempMissing;

    ItemReader in(temp);
    TextItem item;
    int64_t from = -1;
    while (in.Read(item)) {
        if (item.text.startsWith(QLatin1String("REC"))) {
            from = item.lineStart;
            break;
        }
    }
    if (from < 0)
        return AppendOutcome::Appended;  // no record: nothing to copy

    QByteArray records = temp.mid(from);
    QFile master(masterPath);
    // Only the last byte decides: a master whose last line has no line end gets a CRLF first, so
    // that the first new record does not run on in that line. A new or empty master gets none.
    if (master.exists() && master.size() > 0 && master.open(QIODevice::ReadOnly)) {
        master.seek(master.size() - 1);
        const QByteArray last = master.read(1);
        if (last != "\n" && last != "\r")
            records.prepend("\r\n");
        master.close();
    }
    return AppendToFile(masterPath, records) ? AppendOutcome::Appended : AppendOutcome::WriteFailed;
}

// The flags are raised but not cleared, so they add up over many calls, and they describe the
// fields before the swap: 17/12/2001 raises only firstOver12.
QString SwapDayAndMonth(const QString& date, bool& firstOver12, bool& secondOver12)
{
    const qsizetype slash1 = date.indexOf(QLatin1Char('/'));
    if (slash1 < 0)
        return date;
    const qsizetype slash2 = date.indexOf(QLatin1Char('/'), slash1 + 1);
    if (slash2 < 0)
        return date;
    const QString first = date.left(slash1);
    const QString second = date.mid(slash1 + 1, slash2 - slash1 - 1);
    const QString tail = date.mid(slash2);
    if (ReadNumber(second) > 12)
        secondOver12 = true;
    if (ReadNumber(first) > 12)
        firstOver12 = true;
    return second + QLatin1Char('/') + first + tail;
}

SwapOutcome SwapResultsDates(const QString& path)
{
    SwapOutcome outcome;
    QByteArray bytes;
    if (!ReadWhole(path, bytes))
        return outcome;

    QByteArray result;
    result.reserve(bytes.size());
    qsizetype pos = 0;
    while (pos < bytes.size()) {
        qsizetype end = bytes.indexOf('\n', pos);
        end = end < 0 ? bytes.size() : end + 1;
        QByteArray line = bytes.mid(pos, end - pos);
        pos = end;

        // The line end is cut off for matching and put back from the original bytes, so LF, CRLF
        // and a last line without either survive.
        qsizetype bodyEnd = line.size();
        while (bodyEnd > 0 && (line[bodyEnd - 1] == '\n' || line[bodyEnd - 1] == '\r'))
            --bodyEnd;
        const QString text = DecodeTextBytes(line.left(bodyEnd));
        qsizetype lead = 0;
        while (lead < text.size()
               && (text[lead] == QLatin1Char(' ') || text[lead] == QLatin1Char('\t')))
            ++lead;
        const QString body = text.mid(lead);
        if (body.startsWith(QLatin1String("REC")) || body.startsWith(QLatin1String("EDT"))) {
            // The record's first item ends at a comma; its date follows the key and a blank.
            qsizetype itemEnd = body.indexOf(QLatin1Char(','));
            if (itemEnd < 0)
                itemEnd = body.size();
            const QString item = body.left(itemEnd);
            // The first four characters are kept: "REC 17/12/2001" keeps "REC " and only the rest
            // is swapped.
            const QString swapped = item.left(4)
                + SwapDayAndMonth(item.mid(4), outcome.firstOver12, outcome.secondOver12);
            // Equal fields, as in 05/05/2001, leave the original bytes in place; a changed line is
            // encoded again as UTF-8.
            if (swapped != item) {
                line = (text.left(lead) + swapped + body.mid(itemEnd)).toUtf8() + line.mid(bodyEnd);
            }
        }
        result += line;
    }
    if (!ReplaceFile(path, result)) {
        outcome.status = SwapOutcome::WriteFailed;
        return outcome;
    }
    outcome.status = SwapOutcome::Swapped;
    return outcome;
}
