// The main of a benchmark that needs a QApplication (editors, the frame):
// headless unless a platform is asked for.
#pragma once

#include <QApplication>
#include <benchmark/benchmark.h>

namespace q32::bench {

inline int runWithApplication(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace q32::bench
