// The main function of a benchmark that needs Qt: the offscreen platform
// unless another is asked for, one application object, then the benchmarks.
#pragma once

#include <QApplication>
#include <benchmark/benchmark.h>

namespace q32::bench {

inline int runWithQt(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace q32::bench
