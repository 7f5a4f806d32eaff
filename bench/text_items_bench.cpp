// The item reader's cost on a damaged file that is one line of 1 MiB against a file
// of the same size in short lines. Reading is linear, so the two cost about the
// same; the ratio of their times is printed at the end (a reader that scans back to
// the line start per item makes it grow with the line's length).
#include "files/text_items.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include "ratio_reporter.h"

#include <cstdio>
#include <map>
#include <string>

namespace {

constexpr int kFileSize = 1 << 20;

// Items "N1234," until the file holds kFileSize bytes; with short lines a line end
// follows every second item, as in the settings file.
QByteArray ItemBytes(bool oneLine)
{
    QByteArray bytes;
    bytes.reserve(kFileSize + 16);
    for (int n = 0; bytes.size() < kFileSize; ++n) {
        bytes += "\"N" + QByteArray::number(n % 10000) + "\"";
        bytes += (oneLine || n % 2 == 0) ? "," : "\r\n";
    }
    bytes.truncate(kFileSize);
    return bytes;
}

QString WriteFile(const QTemporaryDir& dir, const char* name, const QByteArray& bytes)
{
    const QString path = dir.path() + "/" + name;
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        std::fprintf(stderr, "cannot write %s\n", name);
    return path;
}

void ReadAllItems(benchmark::State& state, bool oneLine)
{
    QTemporaryDir dir;
    const QString path = WriteFile(dir, oneLine ? "one_line.txt" : "short_lines.txt",
                                   ItemBytes(oneLine));
    int64_t items = 0;
    for (auto _ : state) {
        ItemReader in;
        if (!in.Open(path)) {
            state.SkipWithError("cannot open the file");
            return;
        }
        TextItem item;
        while (in.Read(item))
            ++items;
        benchmark::DoNotOptimize(item);
    }
    state.SetBytesProcessed(state.iterations() * int64_t(kFileSize));
    state.counters["items"] = benchmark::Counter(double(items) / double(state.iterations()));
}

void BM_OneLineOf1MiB(benchmark::State& state) { ReadAllItems(state, true); }
void BM_ShortLinesOf1MiB(benchmark::State& state) { ReadAllItems(state, false); }

BENCHMARK(BM_OneLineOf1MiB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShortLinesOf1MiB)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto oneLine = reporter.times.find("BM_OneLineOf1MiB");
    const auto shortLines = reporter.times.find("BM_ShortLinesOf1MiB");
    if (oneLine != reporter.times.end() && shortLines != reporter.times.end()
        && shortLines->second > 0)
        std::printf("one line / short lines: %.2f\n", oneLine->second / shortLines->second);
    benchmark::Shutdown();
    return 0;
}
