// Pieces the results-file benchmarks share: the seconds one piece of work takes, the
// plain pass every figure is compared with (one ItemReader read of the whole results
// file the sorts and the viewer read), and the sorts' common filter.
#pragma once

#include "core/race_shared.h"
#include "core/result_rows.h"
#include "core/shared.h"
#include "files/text_items.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <functional>

inline double Seconds(const std::function<void()>& work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

inline void PlainPass()
{
    ItemReader reader;
    reader.Open(ActiveResultsPath);
    TextItem item;
    int64_t n = 0;
    while (reader.Read(item))
        ++n;
    benchmark::DoNotOptimize(n);
}

// The common filter: the whole date range, every lane, no driver, car or class test.
inline void DefaultFilter()
{
    SetResultRowDefaults();
    HeatNumber = 0;
    RangeStartDate = "01/01/2019";
    RangeEndDate = "31/12/2030";
    StartDateFilterSet = kTrue;
    EndDateFilterSet = kTrue;
    DriverFilter = " ";
    CarFilter = " ";
    CurrentClassName = " ";
    TrackLength = 303;
    ViewCount = 24;
}
