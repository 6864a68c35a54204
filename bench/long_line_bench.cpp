// Laying out one long line: the editing component lays out a whole line at
// a time, the first time it is shown and again after each change on it. The
// time for lines of 64 KB to 16 MB sets the line length above which opening
// a file asks first (kAskBeforeOpeningLinesAbove).
#include "platform/editor.h"

#include "qt_main.h"

#include <QApplication>
#include <benchmark/benchmark.h>

#include <string>

namespace {

void BM_LayOutOneLine(benchmark::State& state) {
    const std::string line(static_cast<size_t>(state.range(0)) << 10, 'a');
    q32::Editor editor;
    editor.resize(800, 600);
    editor.show();
    QApplication::processEvents();
    for (auto _ : state) {
        state.PauseTiming();
        editor.clearAll();
        editor.addText(line);
        state.ResumeTiming();
        editor.gotoPos(0); // lays the line out to place the caret
        editor.send(QsciScintillaBase::SCI_ADDTEXT, 1, reinterpret_cast<long>("x"));
        editor.gotoPos(editor.length()); // and again after the change
    }
    state.counters["line_KB"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_LayOutOneLine)
    ->RangeMultiplier(4)
    ->Range(64, 16 << 10)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

} // namespace

int main(int argc, char** argv) {
    return q32::bench::runWithQt(argc, argv);
}
