// Editing in the real window: a 50 MB file of real C opened through the
// program's own open, in a shown, focused and coloured view, driven by key
// events, each followed by the paint it causes. A keystroke (a character and
// Backspace) and caret moves near the start against near the end.
#include "real_corpus.h"

#include "app/frame_window.h"
#include "files/open_file.h"
#include "platform/editor.h"
#include "views/document_record.h"
#include "views/view_window.h"

#include <QApplication>
#include <QTest>
#include <benchmark/benchmark.h>

#include <memory>

namespace {

using q32::Editor;

struct BigView {
    QTemporaryDir dir;
    std::unique_ptr<q32::FrameWindow> frame;
    q32::ViewWindow* view = nullptr;
    std::string path;
};

BigView& bigView() {
    static BigView* shared = [] {
        auto* b = new BigView;
        b->path = q32::bench::makeBigCFile(b->dir.path().toStdString(), 50u * 1024 * 1024);
        b->frame = std::make_unique<q32::FrameWindow>();
        b->frame->resize(1000, 700);
        b->frame->show();
        b->frame->activateWindow();
        QApplication::processEvents();
        q32::openFile(b->path, true);
        b->view = q32::activeView();
        b->view->editor()->setFocus();
        QApplication::processEvents();
        return b;
    }();
    return *shared;
}

// Delivers what a key caused, the paint included.
void settle() {
    QApplication::processEvents();
}

void key(Editor* e, Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QTest::keyClick(e, k, mods);
    settle();
}

void placeCaret(Editor* e, int percent) {
    e->gotoPos(e->length() * percent / 100);
    e->send(QsciScintillaBase::SCI_SCROLLCARET);
    settle();
}

void BM_Keystroke(benchmark::State& state) {
    Editor* e = bigView().view->editor();
    placeCaret(e, static_cast<int>(state.range(0)));
    for (auto _ : state) {
        key(e, Qt::Key_X);
        key(e, Qt::Key_Backspace);
    }
    e->emptyUndoBuffer();
    state.counters["doc_MB"] = static_cast<double>(e->length()) / (1024 * 1024);
}
BENCHMARK(BM_Keystroke)
    ->ArgName("at_percent")
    ->Arg(0)
    ->Arg(100)
    ->Iterations(40)
    ->Unit(benchmark::kMillisecond);

void BM_RightArrow(benchmark::State& state) {
    Editor* e = bigView().view->editor();
    // Just before the end, so that every press moves the caret.
    placeCaret(e, static_cast<int>(state.range(0)));
    if (state.range(0) == 100)
        e->gotoPos(e->length() - 200);
    for (auto _ : state)
        key(e, Qt::Key_Right);
}
BENCHMARK(BM_RightArrow)
    ->ArgName("at_percent")
    ->Arg(0)
    ->Arg(100)
    ->Iterations(100)
    ->Unit(benchmark::kMillisecond);

// Ctrl+End (landing at the end) against Ctrl+Home (landing at the start);
// the move back is not timed.
void BM_CaretJump(benchmark::State& state) {
    Editor* e = bigView().view->editor();
    const bool toEnd = state.range(0) == 100;
    for (auto _ : state) {
        state.PauseTiming();
        key(e, toEnd ? Qt::Key_Home : Qt::Key_End, Qt::ControlModifier);
        state.ResumeTiming();
        key(e, toEnd ? Qt::Key_End : Qt::Key_Home, Qt::ControlModifier);
    }
}
BENCHMARK(BM_CaretJump)
    ->ArgName("to_percent")
    ->Arg(0)
    ->Arg(100)
    ->Iterations(20)
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
