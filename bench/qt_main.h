// The main function of a benchmark that needs Qt: the offscreen platform
// unless another is asked for, one application object, then the benchmarks.
#pragma once

#include <QApplication>
#include <QEvent>
#include <QObject>
#include <benchmark/benchmark.h>

namespace q32::bench {

// Notes the first paint of the widget it filters (a view's text area).
class PaintWatch : public QObject {
public:
    bool painted = false;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            painted = true;
        return false;
    }
};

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
