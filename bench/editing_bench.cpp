// Editing cost against document size: a keystroke at the start, middle and
// end of a 50 MB document, with the editor's modification mask as the program
// sets it and, for comparison, with every modification reported; and loading
// a 50 MB file through openFile.
#include "app/frame_window.h"
#include "files/open_file.h"
#include "platform/editor.h"
#include "platform/prompter.h"
#include "views/document_record.h"
#include "views/view_window.h"

#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <fstream>
#include <memory>
#include <string>

namespace {

constexpr size_t kDocumentBytes = 50u * 1024 * 1024;

// Source-like lines, 50 MB in all.
const std::string& bigText() {
    static const std::string text = [] {
        const std::string line = "    result = compute_value(alpha, beta) + offset; // comment\n";
        std::string t;
        t.reserve(kDocumentBytes + line.size());
        while (t.size() < kDocumentBytes)
            t += line;
        t.resize(kDocumentBytes);
        return t;
    }();
    return text;
}

q32::Editor& bigEditor() {
    static std::unique_ptr<q32::Editor> editor = [] {
        auto e = std::make_unique<q32::Editor>();
        e->addText(bigText());
        e->emptyUndoBuffer();
        e->setSavePoint();
        return e;
    }();
    return *editor;
}

// One typed character and its removal with Backspace, at a fraction of the document.
void typeAt(benchmark::State& state, bool reportEverything) {
    q32::Editor& e = bigEditor();
    if (reportEverything)
        e.send(QsciScintillaBase::SCI_SETMODEVENTMASK, QsciScintillaBase::SC_MODEVENTMASKALL);
    else
        e.updateModificationMask();
    const long pos = static_cast<long>(e.length() * state.range(0) / 100);
    for (auto _ : state) {
        e.gotoPos(pos);
        e.send(QsciScintillaBase::SCI_ADDTEXT, 1, reinterpret_cast<long>("x"));
        e.send(QsciScintillaBase::SCI_DELETEBACK);
    }
    e.emptyUndoBuffer();
    e.updateModificationMask();
    state.counters["doc_MB"] = static_cast<double>(e.length()) / (1024 * 1024);
}

void BM_Keystroke(benchmark::State& state) {
    typeAt(state, false);
}
void BM_KeystrokeEveryChangeReported(benchmark::State& state) {
    typeAt(state, true);
}

BENCHMARK(BM_Keystroke)->Arg(0)->Arg(50)->Arg(100)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_KeystrokeEveryChangeReported)
    ->Arg(0)
    ->Arg(50)
    ->Arg(100)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

// Opening a 50 MB file: read, hand to the editor, set up the view. As a .c
// file the set-up colours the whole document; as .txt it has no lexer.
void BM_OpenFile50MB(benchmark::State& state) {
    QTemporaryDir dir;
    const std::string path = dir.path().toStdString() + (state.range(0) ? "/big.c" : "/big.txt");
    {
        std::ofstream out(path, std::ios::binary);
        out.write(bigText().data(), static_cast<std::streamsize>(bigText().size()));
    }
    q32::FrameWindow frame;
    frame.resize(800, 600);
    for (auto _ : state) {
        q32::openFile(path, true);
        state.PauseTiming();
        if (q32::ViewWindow* view = q32::activeView()) {
            view->close();
            QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(bigText().size()));
}
BENCHMARK(BM_OpenFile50MB)
    ->ArgName("coloured")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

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
