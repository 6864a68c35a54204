// What the recovery journal costs a keystroke: a 50 MB file of real C,
// already modified, typed into at its end (a character and Backspace, each
// with the paint it causes) with the journal off and on. The process's CPU
// time is measured, so the writer thread's work counts: with the journal's
// own timer (these keys come faster than its delay), and written after
// every pair of keys as for a slow typist.
#include "qt_main.h"
#include "real_corpus.h"

#include "app/frame_window.h"
#include "files/open_file.h"
#include "files/recovery_keeper.h"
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
};

BigView& bigView() {
    static BigView* shared = [] {
        auto* b = new BigView;
        qputenv("XDG_STATE_HOME", (b->dir.path() + QStringLiteral("/state")).toLocal8Bit());
        const std::string path =
            q32::bench::makeBigCFile(b->dir.path().toStdString(), 50u * 1024 * 1024);
        b->frame = std::make_unique<q32::FrameWindow>();
        b->frame->resize(1000, 700);
        b->frame->show();
        b->frame->activateWindow();
        QApplication::processEvents();
        q32::openFile(path, true);
        b->view = q32::activeView();
        b->view->editor()->setFocus();
        QApplication::processEvents();
        return b;
    }();
    return *shared;
}

void BM_KeystrokeWithJournal(benchmark::State& state) {
    Editor* e = bigView().view->editor();
    const bool journal = state.range(0) != 0;
    if (journal)
        q32::startRecoveryJournals();
    else
        q32::stopRecoveryJournals();
    // From the saved state, modified for good: the keys below never bring it
    // back there, which would drop the journal each time. The journal's
    // first write (the saved file read for its checksum) is done before the
    // keys are timed.
    while (e->isModified())
        e->undo();
    e->gotoPos(0);
    QTest::keyClick(e, Qt::Key_Slash);
    QApplication::processEvents();
    q32::flushRecoveryJournals();
    e->gotoPos(e->length());
    e->send(QsciScintillaBase::SCI_SCROLLCARET);
    QApplication::processEvents();
    // A typist slower than the journal's delay has every change written
    // on its own: `flush_each` writes (and syncs) after every pair of keys.
    const bool flushEach = state.range(1) != 0;
    for (auto _ : state) {
        QTest::keyClick(e, Qt::Key_X);
        QApplication::processEvents();
        QTest::keyClick(e, Qt::Key_Backspace);
        QApplication::processEvents();
        if (flushEach)
            q32::flushRecoveryJournals();
    }
    q32::flushRecoveryJournals();
    state.counters["doc_MB"] = static_cast<double>(e->length()) / (1024 * 1024);
}
BENCHMARK(BM_KeystrokeWithJournal)
    ->ArgNames({"journal", "flush_each"})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({1, 1})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({1, 1})
    ->Iterations(600)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return q32::bench::runWithQt(argc, argv);
}
