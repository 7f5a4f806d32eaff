// The main of the benchmarks that race with the window shown: a QApplication on the
// offscreen platform unless QT_QPA_PLATFORM names another (the table scripts run
// them under an X server with xcb), then the benchmarks asked for.
#pragma once

#include <QApplication>
#include <benchmark/benchmark.h>

inline int RunWindowBenchmarks(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
