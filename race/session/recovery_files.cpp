#include "race/session/recovery_files.h"

#include "core/names_numbers.h"
#include "core/race_shared.h"
#include "core/rounding.h"
#include "files/file_access.h"
#include "files/text_items.h"
#include "files/text_writer.h"
#include "race/engine/race_rules.h"
#include "sequences/sequence_model.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// A whole number of 16 bits from the item's column, or nullopt for a bad item.
std::optional<int16_t> WholeFrom(const QString& item, int column)
{
    const double v = ParseNumber(FromColumn(item, column));
    if (!std::isfinite(v))
        return std::nullopt;
    const double r = RoundHalfEven(v);
    if (r < std::numeric_limits<int16_t>::min() || r > std::numeric_limits<int16_t>::max())
        return std::nullopt;
    return static_cast<int16_t>(r);
}

std::optional<double> RealFrom(const QString& item, int column)
{
    const double v = ParseNumber(FromColumn(item, column));
    if (!std::isfinite(v))
        return std::nullopt;
    return v;
}

}  // namespace

QString ComparableClassName(const QString& name)
{
    QString safe = SafeFileText(name);
    return ProperName(safe);
}

std::optional<int16_t> FirstStoredScheme(const QString& path)
{
    ItemReader in;
    if (!in.Open(path))
        return std::nullopt;
    while (!in.AtEnd()) {
        const QString item = in.Read();
        if (item.startsWith("SCH")) {
            if (const auto v = WholeFrom(item, 5))
                return *v;
        }
    }
    return int16_t{0};
}

std::optional<StoredHeats> ReadStoredHeats(const QString& path)
{
    ItemReader in;
    if (!in.Open(path))
        return std::nullopt;
    StoredHeats s;
    int16_t recordOffset = 50;
    QString stamp;
    while (!in.AtEnd()) {
        const QString item = in.Read();
        if (item.startsWith("REC")) {
            recordOffset = 50;
            stamp = FromColumn(item, 5).trimmed();
        } else if (item.startsWith("SIZE")) {
            recordOffset = 100;
        } else if (item.startsWith("SCH")) {
            if (const auto v = WholeFrom(item, 5))
                s.scheme = *v;
        } else if (item.startsWith("CLAS")) {
            s.className = ComparableClassName(FromColumn(item, 6));
        } else if (item.startsWith("HT")) {
            if (const auto v = WholeFrom(item, 4)) {
                s.heat = *v;
                s.finalOffset = recordOffset;
                s.heatFound = true;
                s.stamps[SequenceHeatOf(s)] = stamp;
            }
        }
    }
    return s;
}

int16_t SequenceHeatOf(const StoredHeats& stored)
{
    if (stored.heat > stored.finalOffset)
        return static_cast<int16_t>(stored.heat - stored.finalOffset);
    return stored.heat;
}

std::optional<StoredBest> ReadStoredBest(const QString& path, int basis)
{
    if (basis < 0 || basis > 2)
        return std::nullopt;
    ItemReader in;
    if (!in.Open(path))
        return std::nullopt;
    // The key of the basis's lane value and the column its value starts in.
    const QString key = basis == 0 ? "BT " : basis == 1 ? "AT " : "LAPS";
    const int column = basis == 2 ? 6 : 4;
    StoredBest best;
    best.value = basis == 2 ? 0.0 : 1000.0;
    std::optional<QString> driver;  // the driver of the lane group being read
    while (!in.AtEnd()) {
        const QString item = in.Read();
        if (item.startsWith("REC")) {
            driver.reset();
        } else if (item.startsWith("DRV")) {
            driver = FromColumn(item, 5);
        } else if (driver && item.startsWith(key)) {
            const std::optional<double> v = RealFrom(item, column);
            if (v && (basis == 2 ? *v > best.value : *v < best.value)) {
                best.value = *v;
                best.driver = *driver;
            }
        }
    }
    return best;
}

bool ResultsHoldRecords(const QByteArray& results, const QByteArray& records)
{
    if (records.isEmpty())
        return false;
    for (qsizetype at = results.indexOf(records); at >= 0; at = results.indexOf(records, at + 1)) {
        if (at == 0 || results[at - 1] == '\n')
            return true;
    }
    return false;
}

bool ResultsFileHoldsRecords(const QString& path, const QByteArray& records)
{
    QByteArray results;
    return ReadRegularFile(path, results) == FileRead::Read && ResultsHoldRecords(results, records);
}

std::optional<TotalsFileCover> ReadTotalsFileCover(const QString& path)
{
    ItemReader in;
    if (!in.Open(path))
        return std::nullopt;
    TotalsFileCover cover;
    while (!in.AtEnd()) {
        const QString item = in.Read();
        if (item.startsWith("HEATS") && !cover.heatsLine) {
            cover.heatsLine = true;
            if (const auto v = WholeFrom(item, 7))
                cover.heats = *v;
        } else if (item.startsWith("BEFORE")) {
            cover.before = true;
        }
    }
    return cover;
}

bool TotalsSectionShape::Whole(int entrants, bool eliminating) const
{
    if (broken || groups != entrants)
        return false;
    return !eliminating || (elimination && flags >= std::min(entrants, 121));
}

bool ReadSequenceTotalsFile(const QString& path, TotalsSection section, TotalsSectionShape* shape)
{
    ItemReader in;
    if (!in.Open(path))
        return false;
    TotalsSectionShape seen;
    // The latest totals stand before the "BEFORE" line, the earlier ones after it.
    bool reading = section == TotalsSection::Latest;
    int p = 0;
    int q = 0;
    int line = 0;  // the group's next line: 0 TLAPS, 1 SLAPS, 2 TPOTS, 3 TTIMS, 4 TPOS
    // One line of an entrant's group: in its place and readable, or the section is
    // broken (the value, where readable, is still taken).
    const auto groupLine = [&](int place, bool readable) {
        if (line != place || !readable)
            seen.broken = true;
        line = place + 1;
    };
    while (!in.AtEnd()) {
        const QString item = in.Read();
        if (item.startsWith("BEFORE")) {
            if (reading)
                break;
            reading = true;
            continue;
        }
        if (!reading)
            continue;
        const bool entrant = p < kEntrantSlots;
        if (item.startsWith("TLAPS")) {
            const auto v = RealFrom(item, 7);
            groupLine(0, v.has_value());
            if (v && entrant)
                EntrantTotalLaps[p] = *v;
        } else if (item.startsWith("SLAPS")) {
            const auto v = RealFrom(item, 7);
            groupLine(1, v.has_value());
            if (v && entrant)
                FractionalLapTotals[p] = *v;
        } else if (item.startsWith("TPOTS")) {
            const auto v = WholeFrom(item, 7);
            groupLine(2, v.has_value());
            if (v && entrant)
                EntrantTotalPoints[p] = *v;
        } else if (item.startsWith("TTIMS")) {
            const auto v = RealFrom(item, 7);
            groupLine(3, v.has_value());
            if (v && entrant)
                EntrantTotalTimes[p] = *v;
        } else if (item.startsWith("TPOS")) {
            const auto v = WholeFrom(item, 6);
            groupLine(4, v.has_value());
            if (v) {
                if (entrant) {
                    EntrantOverallPositions[p] = *v;
                    EntrantPositions[p] = *v;
                }
                ++p;
            }
            if (!seen.broken)
                ++seen.groups;
            line = 0;
        } else if (item.startsWith("ELIM")) {
            if (const auto v = WholeFrom(item, 6)) {
                EliminationSequence = *v != 0 ? kTrue : kFalse;
                seen.elimination = true;
            }
        } else if (item.startsWith("EFLG")) {
            if (const auto v = WholeFrom(item, 6)) {
                if (q < kHeatTableHeats && q < 121)
                    EliminationHeats[q] = *v != 0 ? kTrue : kFalse;
                ++q;
                ++seen.flags;
            }
        }
    }
    if (line != 0)
        seen.broken = true;  // a group cut short at the end of the section
    if (shape)
        *shape = seen;
    return true;
}

std::optional<EliminationBackup> ReadEliminationBackup(const QString& path)
{
    ItemReader in;
    if (!in.Open(path))
        return std::nullopt;
    EliminationBackup backup;
    EliminationBackupStep* step = &backup.latest;
    while (!in.AtEnd()) {
        const QString item = in.Read();
        if (item.startsWith("BEFORE")) {
            if (backup.before)
                break;
            backup.before.emplace();
            step = &*backup.before;
        } else if (item.startsWith("REC")) {
            step->step.stamp = FromColumn(item, 5).trimmed();
        } else if (item.startsWith("HEAT")) {
            if (const auto v = WholeFrom(item, 6)) {
                step->step.heat = *v;
                step->heatRead = true;
            }
        } else if (item.startsWith("DRV")) {
            if (step->names < static_cast<int>(step->step.order.size()))
                step->step.order[size_t(step->names)] = FromColumn(item, 5);
            ++step->names;
        }
    }
    return backup;
}

