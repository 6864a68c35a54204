// Complete Word at scale: 400 real C sources and headers (about 50 MB) open,
// the Windows catalogue in use, Ctrl+Enter after a three-letter prefix, from
// the key press to the list shown; beside the component's own search doing
// the same scan, and `rg -o -w 'PREFIX\w*' | sort` over the same files.
#include "real_corpus.h"

#include "app/frame_window.h"
#include "app/window_list.h"
#include "files/open_file.h"
#include "navigation/word_completion.h"
#include "views/commands.h"
#include "views/document_record.h"
#include "views/view_window.h"

#include <QApplication>
#include <QTest>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

const char* const kPrefixes[] = {"get", "str", "set"};

struct Workspace {
    q32::bench::RealCorpus corpus;
    std::unique_ptr<q32::FrameWindow> frame;
    q32::ViewWindow* asking = nullptr; // a .c view with the caret after the prefix
};

Workspace& workspace() {
    static Workspace* w = [] {
        auto* ws = new Workspace;
        q32::bench::makeRealCorpus(ws->corpus, 400, 50u * 1024 * 1024);
        ws->frame = std::make_unique<q32::FrameWindow>();
        ws->frame->resize(1000, 700);
        ws->frame->show();
        QApplication::processEvents();
        for (const std::string& path : ws->corpus.paths)
            q32::openFile(path, true);
        q32::rebuildWindowList();
        ws->asking = q32::activeView(); // the last file: a header, C family
        QApplication::processEvents();
        return ws;
    }();
    return *w;
}

// The asking view ends with a line holding just the prefix, caret after it.
void typePrefix(const char* prefix) {
    q32::Editor* e = workspace().asking->editor();
    e->send(QsciScintillaBase::SCI_AUTOCCANCEL);
    e->gotoPos(e->length());
    e->addText(std::string("\n") + prefix);
}

void removePrefix(const char* prefix) {
    q32::Editor* e = workspace().asking->editor();
    e->send(QsciScintillaBase::SCI_AUTOCCANCEL);
    const long end = e->length();
    e->send(QsciScintillaBase::SCI_DELETERANGE, end - static_cast<long>(std::strlen(prefix)) - 1,
            static_cast<long>(std::strlen(prefix)) + 1);
}

void BM_CtrlEnter(benchmark::State& state) {
    const char* prefix = kPrefixes[state.range(0)];
    Workspace& ws = workspace();
    typePrefix(prefix);
    q32::Editor* e = ws.asking->editor();
    for (auto _ : state) {
        QTest::keyClick(e, Qt::Key_Return, Qt::ControlModifier);
        QApplication::processEvents();
        state.PauseTiming();
        if (!e->send(QsciScintillaBase::SCI_AUTOCACTIVE))
            state.SkipWithError("no completion list");
        e->send(QsciScintillaBase::SCI_AUTOCCANCEL);
        state.ResumeTiming();
    }
    state.SetLabel(prefix);
    removePrefix(prefix);
}
BENCHMARK(BM_CtrlEnter)->DenseRange(0, 2)->Iterations(5)->Unit(benchmark::kMillisecond);

// The candidates alone, by each scan.
void BM_Candidates(benchmark::State& state) {
    const char* prefix = kPrefixes[state.range(0)];
    const auto scan = state.range(1) ? q32::CandidateScan::Direct : q32::CandidateScan::Component;
    Workspace& ws = workspace();
    size_t words = 0;
    for (auto _ : state) {
        const std::string list = q32::completionCandidates(prefix, -1, ws.asking, scan);
        words = static_cast<size_t>(std::count(list.begin(), list.end(), ' ')) - 1;
    }
    state.counters["candidates"] = static_cast<double>(words);
    state.SetLabel(std::string(prefix) + (state.range(1) ? " direct" : " component"));
}
BENCHMARK(BM_Candidates)
    ->ArgsProduct({{0, 1, 2}, {0, 1}})
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond);

void BM_RipgrepAndSort(benchmark::State& state) {
    const char* prefix = kPrefixes[state.range(0)];
    const std::string folder = workspace().corpus.dir.path().toStdString();
    const std::string command = "rg -o -w --no-filename '" + std::string(prefix) + "\\w*' '" +
                                folder + "' | sort > /dev/null";
    if (std::system("rg --version > /dev/null 2>&1") != 0) {
        state.SkipWithError("ripgrep is not installed");
        return;
    }
    for (auto _ : state)
        if (std::system(command.c_str()) != 0)
            state.SkipWithError("rg failed");
    state.SetLabel(prefix);
}
BENCHMARK(BM_RipgrepAndSort)->DenseRange(0, 2)->Iterations(5)->Unit(benchmark::kMillisecond);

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
