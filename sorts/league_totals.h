// League points of one stored entry, and the best-or-worst totals of the league,
// class, constructors, statistics and lap sorts.
#pragma once

#include "results/results_scan.h"

#include <algorithm>
#include <cstdint>
#include <vector>

// The entry's league points under the league settings in force now: place points for
// places 1 to 8, lap points (when LapPoints is above 0), lead-lap points and the most
// lead laps bonus, and the best reaction and best lap bonuses when the entry's stored
// RT and BT texts equal the record's XT and FT texts.
int32_t EntryLeaguePoints(const ScanRecord& record, const ScanEntry& entry);

// The remove-worst marker: an entry worth this much or more is never taken as worst.
inline constexpr int kTakenWorst = 1000;

// "Select Best" n: n passes, each adding the largest remaining entry above 0 (the
// first of equal ones). Equals the sum of the largest min(n, positives) entries, added
// largest first; n of 0 or below gives 0.
template <typename T>
T SelectBestTotal(std::vector<T> entries, int n)
{
    T total = 0;
    if (n <= 0)
        return total;
    std::stable_sort(entries.begin(), entries.end(), [](T a, T b) { return a > b; });
    for (size_t i = 0; i < entries.size() && int64_t(i) < n; ++i) {
        if (!(entries[i] > 0))
            break;
        total += entries[i];
    }
    return total;
}

// "Remove Worst" n: the sum of every entry (in entry order), then n passes, each
// subtracting the smallest remaining entry below 1000 (or 1000 once none is left)
// and putting a total below 0 back to 0. n of 0 or below leaves the sum.
template <typename T>
T RemoveWorstTotal(const std::vector<T>& entries, int n)
{
    T total = 0;
    for (T v : entries)
        total += v;
    if (n <= 0)
        return total;
    std::vector<T> worst;
    worst.reserve(entries.size());
    for (T v : entries)
        if (v < kTakenWorst)
            worst.push_back(v);
    std::stable_sort(worst.begin(), worst.end());
    for (int pass = 0; pass < n; ++pass) {
        if (size_t(pass) < worst.size()) {
            total -= worst[pass];
        } else {
            total -= kTakenWorst;
        }
        if (total < 0)
            total = 0;
        // Once no entry is left and the total is 0, further passes change nothing.
        if (size_t(pass) >= worst.size() && total == 0)
            break;
    }
    return total;
}

// Per-row lists of single entry values, in the order the entries were met; the rows
// follow the sort's result rows.
template <typename T>
struct RowEntryLists {
    std::vector<std::vector<T>> rows;

    void Add(size_t row, T value)
    {
        if (rows.size() <= row)
            rows.resize(row + 1);
        rows[row].push_back(value);
    }
    // The totals of every row for the best-or-worst choice (bestMode -1 Select Best).
    std::vector<T> Totals(int16_t bestMode, int n) const
    {
        std::vector<T> out(rows.size());
        for (size_t i = 0; i < rows.size(); ++i)
            out[i] = bestMode != 0 ? SelectBestTotal(rows[i], n) : RemoveWorstTotal(rows[i], n);
        return out;
    }
};
