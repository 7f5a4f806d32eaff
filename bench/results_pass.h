// Timing pieces the results-file benchmarks share: the seconds one piece of work takes,
// and the plain pass every figure is compared with (one ItemReader read of the whole
// results file the sorts and the viewer read).
#pragma once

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
