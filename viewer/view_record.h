// The record the records viewer shows: how it is read from a results file with the
// viewer's filters, written back after an edit, and how the results file is rewritten
// around it without touching any other record.
//
// A record keeps its identity: the byte span from its REC line to the next REC item's
// line (or the end of the file) and the bytes of that span. The rewrite finds the
// record again by those bytes, so a file changed on disk, or two records with one date
// text, never make it replace the wrong record.
#pragma once

#include "core/rounding.h"
#include "core/shared.h"

#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>

#include <cmath>
#include <limits>

class ItemReader;

// A value rounded half to even into a whole-number field of type T; false (out left
// alone) when it is not finite or does not fit.
template <typename T>
bool FitWhole(double value, T& out)
{
    if (!std::isfinite(value))
        return false;
    const double r = RoundHalfEven(value);
    // The bounds as doubles, both exact: the type's minimum, and one past its maximum
    // (the maximum itself, 2^63 - 1 for 64 bits, rounds up to 2^63 as a double).
    const double below = double(std::numeric_limits<T>::min());
    const double past = std::ldexp(1.0, std::numeric_limits<T>::digits);
    if (r < below || r >= past)
        return false;
    out = T(r);
    return true;
}

// The record's values that are not texts: what the reader carries from record to
// record while it looks for one to accept (the texts are decoded only on acceptance).
struct ViewRecordNumbers {
    int16_t FinalHeatOffset = 50;
    int16_t HeatOffsetAtHeat = 50;    // the final offset in force at the heat line
    int16_t HeatNumber = 0;
    Flag FinalSequence = kFalse;
    int16_t HeatCount = 0;            // not reset at REC
    Flag RecordHasHeatCount = kFalse;
    Flag RecordHasScheme = kFalse;    // the record has an SCH line
    int64_t RecordScheme = 0;
    Flag RecordIsHandicap = kFalse;
    int16_t RecordHandicapKind = 0;
    Flag RecordHasFuel = kFalse;
    int16_t RecordSessionType = 0;
    double TrackLengthOfRecord = 0;
    int32_t RecordRaceLength = 0;     // laps or minutes, as the race's 32-bit setting
    Flag RecordRaceByLaps = kFalse;   // not reset at REC
    double RecordFastestLap = 0;
    int16_t RecordLaneCount = 0;
    Flag RecordHasReactionTimes = kFalse;
    Flag RecordHasLeadLaps = kFalse;

    // Per lane (index 0 = first DRV block).
    std::array<int32_t, 9> RowPositions{};
    std::array<double, 9> RowLaps{};
    std::array<int32_t, 9> RecordLeadLaps{};
    std::array<double, 9> RowReactionTimes{};
    std::array<double, 9> RowAverageTimes{};
    std::array<double, 9> RowBestTimes{};
    std::array<double, 9> RowDistances{};
    std::array<double, 9> LaneFuelLevels{};
    std::array<double, 9> RecordFuelUsed{};
    std::array<int16_t, 9> LanePitStops{};

    // Identity in the file it was read from.
    int64_t SpanStart = -1;           // first byte of the REC line
    int64_t SpanEnd = -1;             // first byte of the next REC line, or the file's end
    int64_t RecordEndPosition = -1;   // just after the record's last item
};

struct ViewRecord : ViewRecordNumbers {
    // Record texts.
    QString RecordDateText;
    QString RecordEditDate;
    QString RecordTypeText;
    QString RecordSessionName;
    QString RecordClassName;          // after ProperName, for display
    QString RecordClassStored;        // as stored
    QString RecordElapsedText;

    // Per lane (index 0 = first DRV block).
    std::array<QString, 9> RowDrivers;       // after ProperName
    std::array<QString, 9> StoredDrivers;    // as stored
    std::array<QString, 9> RowCars;
    std::array<QString, 9> StoredCars;

    // The bytes of the record's span in the file it was read from.
    QByteArray SpanBytes;
};

// Reads on from the reader's position to the first whole record that passes the
// viewer's filters (the shared filter variables of the records viewer sort) and
// fills record with it; record changes only when one is accepted (the values that a
// record does not reset, HeatCount and RecordRaceByLaps, carry on from it). The
// reader is left just after the accepted record's last item. False at the end of
// the data without one.
bool ReadViewRecord(ItemReader& in, ViewRecord& record);

// Copies the accepted record into the shared variables the other windows read: the
// result rows of the drivers, cars, laps, average times and distances, the fuel
// tables, SessionType and TrackLengthOfRecord.
void PublishViewRecord(const ViewRecord& record);

// The record's lines as an update writes them, edited stamp first after REC; recLine
// is the REC item as it stands in the file, editStamp the edit date text. A text that
// holds a comma or ends in a blank is written as a quoted item, so that what is
// written reads back as the record held.
QByteArray WriteViewRecord(const ViewRecord& record, const QString& recLine, const QString& editStamp);

// The edit date stamp of now: "mm/dd/yyyy hh:mm" when DateOrder is 1, else
// "dd/mm/yyyy hh:mm".
QString ViewEditStamp();

enum class RewriteResult { Done, NotFound, WriteFailed };

// Rewrites the results file at path with the record replaced by replacement (Update)
// or left out (Delete, replacement null). The file is read afresh and the record found
// by its bytes: at its span, else at the single REC line where those bytes stand.
// Everything else stays byte for byte; the new file goes through ReplaceFile. On
// Done the record's span points into the new file (empty after a delete).
RewriteResult RewriteViewRecord(const QString& path, ViewRecord& record, const QByteArray* replacement);

// The REC item text of the record's first line (for WriteViewRecord).
QString RecordRecItem(const ViewRecord& record);
