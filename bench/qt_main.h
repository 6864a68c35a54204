// The main function of a benchmark that needs Qt: the offscreen platform
// unless another is asked for, one application object, then the benchmarks.
#pragma once

#include <QApplication>
#include <QEvent>
#include <QObject>
#include <benchmark/benchmark.h>

#include <chrono>

namespace q32::bench {

// Notes the first paint of the widget it filters (a view's text area), and
// when that paint ended: the widget paints within the filter, so that what
// the same turn of the event loop does after the paint (a step of the
// background colouring, say) is not taken for part of it.
class PaintWatch : public QObject {
public:
    bool painted = false;
    std::chrono::steady_clock::time_point paintEnded;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Paint || inPaint_)
            return false;
        inPaint_ = true;
        QCoreApplication::sendEvent(watched, event);
        inPaint_ = false;
        if (!painted)
            paintEnded = std::chrono::steady_clock::now();
        painted = true;
        return true;
    }

private:
    bool inPaint_ = false;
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
