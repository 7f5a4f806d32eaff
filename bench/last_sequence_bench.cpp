// The name lists filled from the last sequence copy ("seqback.txt") when the copy holds
// far more names than any sequence writes, as a damaged file can: 1,000 to 50,000
// distinct names, each once more at the end. The time per name should stay about the
// same from the smallest list to the largest; the whole 50,000-name fill should take
// well under a second.
#include "core/shared.h"
#include "sequences/last_sequence.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

void WriteCopy(const QString& path, int names)
{
    QByteArray bytes = "REC 01/03/2024 10:00\r\n";
    for (int i = 0; i < 2 * names; ++i) {
        const int key = i < 99 ? i + 1 : 100 + i % 900;
        bytes += "DRV" + QByteArray::number(key) + " N" + QByteArray::number(i % names) + "\r\n";
    }
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
}

void BM_FillNamesFromLastSequence(benchmark::State& state)
{
    const int names = int(state.range(0));
    QTemporaryDir dir;
    LastAutoSequencePath = dir.path() + "/seqback.txt";
    LastManualSequencePath = dir.path() + "/manback.txt";
    WriteCopy(LastAutoSequencePath, names);
    for (auto _ : state) {
        QComboBox box;
        FillNamesFromLastSequence(box, -1);
        benchmark::DoNotOptimize(box.count());
    }
    state.SetItemsProcessed(state.iterations() * 2 * names);
}

}  // namespace

BENCHMARK(BM_FillNamesFromLastSequence)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
