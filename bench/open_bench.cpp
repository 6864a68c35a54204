// Opening real C sources and headers: 400 files (about 50 MB) into views
// through the program's own open, to the last view shown, and one 50 MB file,
// each beside the floor of reading, loading and colouring the same bytes into
// bare editors. And the memory of three views of one 50 MB document against
// one.
#include "qt_main.h"
#include "real_corpus.h"

#include "app/command_line.h"
#include "app/frame_window.h"
#include "files/open_file.h"
#include "languages/keyword_sets.h"
#include "platform/editor.h"
#include "platform/file_io.h"
#include "views/commands.h"
#include "views/document_record.h"
#include "views/view_window.h"

#include <QApplication>
#include <benchmark/benchmark.h>

#include <fstream>
#include <memory>

namespace {

constexpr std::uintmax_t kCorpusBytes = 50u * 1024 * 1024;

q32::bench::RealCorpus& corpus400() {
    static auto* corpus = [] {
        auto* c = new q32::bench::RealCorpus;
        q32::bench::makeRealCorpus(*c, 400, kCorpusBytes);
        return c;
    }();
    return *corpus;
}

const std::string& bigFile() {
    static QTemporaryDir dir;
    static const std::string path =
        q32::bench::makeBigCFile(dir.path().toStdString(), kCorpusBytes);
    return path;
}

// Opens the files as the command line does, until the last view is shown.
// The frame is handed back so that closing it falls outside the timing.
std::shared_ptr<void> openIntoViews(const std::vector<std::string>& paths) {
    auto frame = std::make_shared<q32::FrameWindow>();
    frame->resize(1000, 700);
    frame->show();
    QApplication::processEvents();
    q32::openCommandLineFiles(paths);
    QApplication::processEvents();
    benchmark::DoNotOptimize(q32::activeView());
    for (q32::ViewWindow* view : q32::ViewTable)
        if (view && view->record())
            view->record()->modified = 0;
    return frame;
}

// The floor: read, load and colour the same files into editors that belong to
// no window.
std::shared_ptr<void> openIntoBareEditors(const std::vector<std::string>& paths) {
    auto editors = std::make_shared<std::vector<std::unique_ptr<q32::Editor>>>();
    for (const std::string& path : paths) {
        q32::ReadResult file = q32::readWholeFile(path);
        auto e = std::make_unique<q32::Editor>();
        e->loadText(file.bytes());
        e->send(QsciScintillaBase::SCI_SETLEXER, 3);
        e->SendScintilla(QsciScintillaBase::SCI_SETPROPERTY, "lexer.cpp.track.preprocessor", "0");
        e->sendPtr(QsciScintillaBase::SCI_SETKEYWORDS, 0, q32::CppKeywords);
        e->send(QsciScintillaBase::SCI_COLOURISE, 0, -1);
        editors->push_back(std::move(e));
    }
    benchmark::DoNotOptimize(editors->data());
    return editors;
}

// Opens the files into views or into bare editors, as the benchmark's first
// argument says.
// One untimed round first: the first round in a process pays for memory the
// allocator has not handed out before, and would otherwise fall to whichever
// arm runs first.
void openEach(benchmark::State& state, const std::vector<std::string>& paths) {
    auto open = [&] { return state.range(0) ? openIntoViews(paths) : openIntoBareEditors(paths); };
    // Closing is not part of opening: both arms close outside the timing.
    auto close = [](std::shared_ptr<void> opened) {
        opened.reset();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    };
    close(open());
    for (auto _ : state) {
        std::shared_ptr<void> opened = open();
        state.PauseTiming();
        close(std::move(opened));
        state.ResumeTiming();
    }
}

void BM_Open400Files(benchmark::State& state) {
    openEach(state, corpus400().paths);
    state.counters["files"] = static_cast<double>(corpus400().paths.size());
    state.counters["MB"] = static_cast<double>(corpus400().bytes) / (1024 * 1024);
}
BENCHMARK(BM_Open400Files)
    ->ArgName("views")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond);

void BM_OpenOne50MBFile(benchmark::State& state) {
    openEach(state, {bigFile()});
}
BENCHMARK(BM_OpenOne50MBFile)
    ->ArgName("views")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

// The same bytes as bigFile() under a name no language claims: plain text,
// which nothing colours.
const std::string& bigTextFile() {
    static const std::string path = [] {
        const std::string copy = bigFile().substr(0, bigFile().rfind('.')) + ".txt";
        std::ifstream in(bigFile(), std::ios::binary);
        std::ofstream(copy, std::ios::binary) << in.rdbuf();
        return copy;
    }();
    return path;
}

// The first usable screen of the 50 MB C file: the program's open, then the
// event loop until the view's text has been painted once, its lines coloured.
// Beside it, the same open and paint of the same bytes named .txt (no lexer:
// loading alone), and the C file coloured whole before the paint, as
// opening did before its colouring went to the background. `screen_coloured`
// is 1 when the painted lines were all coloured at the paint.
void BM_FirstScreen50MB(benchmark::State& state) {
    const int arm = static_cast<int>(state.range(0)); // 0 plain, 1 C, 2 C coloured whole
    const std::string& path = arm == 0 ? bigTextFile() : bigFile();
    q32::FrameWindow frame;
    frame.resize(1000, 700);
    frame.show();
    QApplication::processEvents();
    double coloured = 1;
    for (auto _ : state) {
        q32::openFile(path, true);
        q32::ViewWindow* view = q32::activeView();
        q32::Editor* e = view->editor();
        if (arm == 2)
            e->send(QsciScintillaBase::SCI_COLOURISE, 0, -1);
        q32::bench::PaintWatch watch;
        e->viewport()->installEventFilter(&watch);
        while (!watch.painted)
            QApplication::processEvents(QEventLoop::WaitForMoreEvents);
        state.PauseTiming();
        e->viewport()->removeEventFilter(&watch);
        const long shownEnd = e->positionFromLine(e->firstVisibleLine() +
                                                  e->send(QsciScintillaBase::SCI_LINESONSCREEN));
        if (arm != 0 && e->send(QsciScintillaBase::SCI_GETENDSTYLED) < shownEnd)
            coloured = 0;
        view->record()->modified = 0;
        view->close();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
        state.ResumeTiming();
    }
    state.SetLabel(arm == 0 ? "plain text" : arm == 1 ? "C" : "C coloured whole first");
    state.counters["screen_coloured"] = coloured;
}
BENCHMARK(BM_FirstScreen50MB)
    ->ArgName("arm")
    ->DenseRange(0, 2)
    ->Iterations(5)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// Colouring the whole 50 MB C file in a shown view: in the background, step
// by step with the event loop turning, until its end is coloured; beside
// colouring it all at once. The view is opened and painted before the timing.
void BM_ColourWhole50MB(benchmark::State& state) {
    const bool background = state.range(0) != 0;
    q32::FrameWindow frame;
    frame.resize(1000, 700);
    frame.show();
    QApplication::processEvents();
    double steps = 0;
    for (auto _ : state) {
        state.PauseTiming();
        q32::openFile(bigFile(), true);
        q32::ViewWindow* view = q32::activeView();
        q32::Editor* e = view->editor();
        if (background) {
            // Back to the start, with the view shown and painted.
            e->send(QsciScintillaBase::SCI_STARTSTYLING, 0, 0);
            e->colourInBackground();
            e->viewport()->repaint();
        }
        state.ResumeTiming();
        if (background) {
            steps = 0;
            while (e->colouringInBackground()) {
                QApplication::processEvents();
                ++steps;
            }
        } else {
            e->send(QsciScintillaBase::SCI_COLOURISE, 0, -1);
            QApplication::processEvents();
        }
        state.PauseTiming();
        view->record()->modified = 0;
        view->close();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
        state.ResumeTiming();
    }
    state.SetLabel(background ? "in the background" : "all at once");
    state.counters["turns"] = steps;
}
BENCHMARK(BM_ColourWhole50MB)
    ->ArgName("background")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

long residentKiB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stol(line.substr(6));
    return 0;
}

void BM_MemoryThreeViewsOfOneDocument(benchmark::State& state) {
    for (auto _ : state) {
        q32::FrameWindow frame;
        frame.resize(1000, 700);
        frame.show();
        QApplication::processEvents();
        const long before = residentKiB();
        q32::openFile(bigFile(), true);
        QApplication::processEvents();
        const long one = residentKiB();
        frame.command(q32::CmdOpenCopy);
        frame.command(q32::CmdOpenCopy);
        QApplication::processEvents();
        const long three = residentKiB();
        state.counters["one_view_MB"] = static_cast<double>(one - before) / 1024;
        state.counters["three_views_MB"] = static_cast<double>(three - before) / 1024;
        state.counters["ratio"] =
            static_cast<double>(three - before) / static_cast<double>(one - before);
    }
}
BENCHMARK(BM_MemoryThreeViewsOfOneDocument)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return q32::bench::runWithQt(argc, argv);
}
