// Editing in the real window: a 50 MB file of real C opened through the
// program's own open, in a shown, focused and coloured view, driven by key
// events, each followed by the paint it causes. A keystroke (a character and
// Backspace) and caret moves near the start against near the end, with and
// without an assistive technology listening.
#include "qt_main.h"
#include "real_corpus.h"
#include "shown_frame.h"

#include "app/frame_window.h"
#include "files/open_file.h"
#include "platform/editor.h"
#include "views/document_record.h"
#include "views/view_window.h"

#include <QAccessible>
#include <QApplication>
#include <QEventLoop>
#include <QTest>
#include <QTimer>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>

namespace {

using q32::Editor;
using q32::bench::BigView;
using q32::bench::bigView;

// Delivers what a key caused, the paint included.
void settle() {
    QApplication::processEvents();
}

void key(Editor* e, Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QTest::keyClick(e, k, mods);
    settle();
}

// A jump, and what follows it before a person's next key: the paint, the
// scroll bars it shows or hides, the repaint these ask for.
void placeCaret(Editor* e, int percent) {
    e->gotoPos(e->length() * percent / 100);
    e->send(QsciScintillaBase::SCI_SCROLLCARET);
    for (int turn = 0; turn < 3; ++turn)
        settle();
}

// With an assistive technology listening (the second argument 1), or not:
// as a screen reader would, the editor's accessibility interface is asked for
// the caret, so that it exists. The CPU time is the whole process's: on a
// real platform the accessibility bridge works in threads of its own.
void listen(benchmark::State& state, Editor* e, bool on) {
    QAccessible::setActive(on);
    if (on) {
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(e);
        if (iface && iface->textInterface())
            benchmark::DoNotOptimize(iface->textInterface()->cursorPosition());
        // 1 when the document's character index is kept; 1 when the
        // platform has a bridge to an assistive technology (not offscreen).
        state.counters["char_index"] = e->characterIndexReady();
        state.counters["platform_bridge"] = QAccessible::isActive();
    }
    settle();
}

void BM_Keystroke(benchmark::State& state) {
    Editor* e = bigView().view->editor();
    listen(state, e, state.range(1) != 0);
    placeCaret(e, static_cast<int>(state.range(0)));
    for (auto _ : state) {
        key(e, Qt::Key_X);
        key(e, Qt::Key_Backspace);
    }
    e->emptyUndoBuffer();
    listen(state, e, false);
    state.counters["doc_MB"] = static_cast<double>(e->length()) / (1024 * 1024);
}
BENCHMARK(BM_Keystroke)
    ->MeasureProcessCPUTime()
    ->ArgNames({"at_percent", "listening"})
    ->ArgsProduct({{0, 100}, {0, 1}})
    ->Iterations(40)
    ->Unit(benchmark::kMillisecond);

void BM_RightArrow(benchmark::State& state) {
    Editor* e = bigView().view->editor();
    listen(state, e, state.range(1) != 0);
    // Just before the end, so that every press moves the caret.
    placeCaret(e, static_cast<int>(state.range(0)));
    if (state.range(0) == 100)
        e->gotoPos(e->length() - 200);
    for (auto _ : state)
        key(e, Qt::Key_Right);
    listen(state, e, false);
}
BENCHMARK(BM_RightArrow)
    ->MeasureProcessCPUTime()
    ->ArgNames({"at_percent", "listening"})
    ->ArgsProduct({{0, 100}, {0, 1}})
    ->Iterations(100)
    ->Unit(benchmark::kMillisecond);

// Ctrl+End (landing at the end) against Ctrl+Home (landing at the start);
// the move back is not timed.
void BM_CaretJump(benchmark::State& state) {
    Editor* e = bigView().view->editor();
    listen(state, e, state.range(1) != 0);
    const bool toEnd = state.range(0) == 100;
    for (auto _ : state) {
        state.PauseTiming();
        key(e, toEnd ? Qt::Key_Home : Qt::Key_End, Qt::ControlModifier);
        state.ResumeTiming();
        key(e, toEnd ? Qt::Key_End : Qt::Key_Home, Qt::ControlModifier);
    }
    listen(state, e, false);
}
BENCHMARK(BM_CaretJump)
    ->MeasureProcessCPUTime()
    ->ArgNames({"to_percent", "listening"})
    ->ArgsProduct({{0, 100}, {0, 1}})
    ->Iterations(20)
    ->Unit(benchmark::kMillisecond);

long statusKiB(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::size_t n = std::strlen(field);
    while (std::getline(status, line))
        if (line.compare(0, n, field) == 0)
            return std::stol(line.substr(n));
    return 0;
}

// The first keystroke after opening the 50 MB file (or its first megabyte),
// against a later one: each
// round opens the file into a view of its own, puts the caret at the start or
// at the end and, as the first argument says, does nothing more (0), types a
// character and rubs it out (1), or moves the caret by a key and back (2),
// all untimed; then one character is typed, with its paint. The peak
// resident memory is reset before the keystroke: `peak_rise_MB` is how far it
// rose above the memory in use before it.
void BM_FirstKeystroke(benchmark::State& state) {
    const long before = state.range(0);
    const int percent = static_cast<int>(state.range(1));
    BigView& b = bigView();
    // A copy of the file (the shared view keeps the first), and of its
    // first megabyte: what a first keystroke costs in any view just opened.
    static const std::string copy = [&] {
        const std::string path = b.dir.path().toStdString() + "/first.c";
        std::ifstream in(b.path, std::ios::binary);
        std::ofstream(path, std::ios::binary) << in.rdbuf();
        return path;
    }();
    static const std::string small = [&] {
        const std::string path = b.dir.path().toStdString() + "/small.c";
        std::string bytes = q32::bench::readAll(b.path);
        bytes.resize(std::size_t{1} << 20);
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }();
    const std::string& file = state.range(2) == 50 ? copy : small;
    double rise = 0;
    for (auto _ : state) {
        state.PauseTiming();
        q32::openFile(file, true);
        q32::ViewWindow* view = q32::activeView();
        Editor* e = view->editor();
        e->setFocus();
        placeCaret(e, percent);
        // The colouring that goes on in the background after opening ends
        // first: a keystroke during it is timed by BM_KeystrokeWhileColouring.
        while (e->colouringInBackground())
            settle();
        if (before == 1) {
            key(e, Qt::Key_X);
            key(e, Qt::Key_Backspace);
        } else if (before == 2) {
            key(e, percent ? Qt::Key_Left : Qt::Key_Right);
            key(e, percent ? Qt::Key_Right : Qt::Key_Left);
        }
        std::ofstream("/proc/self/clear_refs") << "5";
        const long inUse = statusKiB("VmRSS:");
        state.ResumeTiming();
        key(e, Qt::Key_X);
        state.PauseTiming();
        rise = std::max(rise, static_cast<double>(statusKiB("VmHWM:") - inUse) / 1024);
        view->record()->modified = 0;
        view->close();
        // The view goes now, not in the next round's keystroke: deletions
        // asked for outside an event loop wait for one to run.
        QEventLoop loop;
        QTimer::singleShot(0, &loop, &QEventLoop::quit);
        loop.exec();
        state.ResumeTiming();
    }
    state.counters["peak_rise_MB"] = rise;
}
BENCHMARK(BM_FirstKeystroke)
    ->ArgNames({"after", "at_percent", "MB"})
    ->ArgsProduct({{0, 1, 2}, {100, 0}, {50, 1}})
    ->Iterations(4)
    ->Unit(benchmark::kMillisecond);

// Keystrokes at the start of the 50 MB file while its colouring goes on in
// the background, just after opening: each key (a character, then
// Backspace) with the turn of the event loop that delivers it and its paint,
// in which at most one step of the colouring runs. `coloured_MB` is how far
// the colouring had gone when the last key was typed.
void BM_KeystrokeWhileColouring(benchmark::State& state) {
    BigView& b = bigView();
    static const std::string copy = [&] {
        const std::string path = b.dir.path().toStdString() + "/colouring.c";
        std::ifstream in(b.path, std::ios::binary);
        std::ofstream(path, std::ios::binary) << in.rdbuf();
        return path;
    }();
    q32::openFile(copy, true);
    q32::ViewWindow* view = q32::activeView();
    Editor* e = view->editor();
    e->setFocus();
    settle();
    bool colouring = true;
    for (auto _ : state) {
        colouring = colouring && e->colouringInBackground();
        key(e, Qt::Key_X);
        key(e, Qt::Key_Backspace);
    }
    state.counters["coloured_MB"] =
        static_cast<double>(e->send(QsciScintillaBase::SCI_GETENDSTYLED)) / (1024 * 1024);
    state.counters["all_while_colouring"] = colouring ? 1 : 0;
    view->record()->modified = 0;
    view->close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
BENCHMARK(BM_KeystrokeWhileColouring)->Iterations(20)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return q32::bench::runWithQt(argc, argv);
}
