// Definition lookup at the scale programmers work at: 398 real C headers
// (about 50 MB) and a small C file open at once, F4 pressed in the small file.
//
//   F4/...            from the key press to the new view shown, for a word
//                     defined only in the last file, one that exists only as a
//                     prototype, and one that is nowhere (the box is answered);
//   ShiftEnter/...    Show Definition in Calltip from the key press to the
//                     call tip shown, for the same words and one known only to
//                     the Windows catalogue (the search finds nothing first);
//   Search/...        the search alone, by the plain procedure (the
//                     component's search, occurrence by occurrence) and by the
//                     direct scan;
//   FindDefinitions/CommonWord
//                     every definition of a name used on many lines, as F4
//                     lists them (each occurrence judged by the rules and the
//                     further shapes), beside Ripgrep/CommonWord;
//   WholeWordScan/... every whole-word occurrence in the 400 documents, by the
//                     component's search and by the direct scan;
//   Ripgrep/...       rg -w -F NAME over the same files (threads as rg picks
//                     them, and one thread).
//
// The files are the largest headers under /usr/include, copied to a temporary
// folder and repeated within themselves up to 50 MB in all (real_corpus.h).
#include "qt_main.h"
#include "real_corpus.h"
#include "shown_frame.h"

#include "app/frame_window.h"
#include "files/open_file.h"
#include "navigation/definition_lookup.h"
#include "navigation/word_scan.h"
#include "platform/editor.h"
#include "platform/prompter.h"
#include "views/commands.h"
#include "views/document_record.h"
#include "views/view_window.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMdiArea>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

// With main.c, 399 files fill all but one of the 400 view slots: the last
// one is for the view a lookup opens.
constexpr size_t kFiles = 398;
constexpr uintmax_t kTotalBytes = 50'000'000;

// Defined only at the end of the last file; declared only in the middle one;
// absent.
const char* const kDefined = "quillet_bench_defined";
const char* const kDeclared = "quillet_bench_declared";
const char* const kNowhere = "quillet_bench_nowhere";
// Only in the catalogue of C-family files.
const char* const kCatalogued = "CreateWindowEx";
// A name used on many lines of real headers: the rules and the further
// shapes judge each of them.
const char* const kCommon = "size_t";

struct Corpus {
    q32::bench::RealCorpus files; // main.c first
    // Made once and left to the end of the process: the application object
    // goes before the statics do, and a window may not outlive it.
    q32::FrameWindow* frame = nullptr;
    q32::ViewWindow* main = nullptr;
};

Corpus& corpus() {
    static Corpus c = [] {
        Corpus k;
        q32::bench::makeRealCorpus(k.files, kFiles, kTotalBytes);
        // The prototype in the middle file, the definition at the end of the
        // last one.
        std::ofstream(k.files.paths[k.files.paths.size() / 2], std::ios::app)
            << "\nint " << kDeclared << "(int a);\n";
        std::ofstream(k.files.paths.back(), std::ios::app)
            << "\nint " << kDefined << "(int a)\n{\n    return a;\n}\n";
        const std::string main = k.files.dir.path().toStdString() + "/main.c";
        std::ofstream(main) << "int main(void)\n{\n    int a = " << kDefined
                            << " + 1;\n    int b = " << kDeclared
                            << " + 2;\n    int c = " << kNowhere
                            << " + 3;\n    int d = " << kCatalogued << " + 4;\n}\n";
        k.files.paths.insert(k.files.paths.begin(), main);
        k.files.bytes = 0;
        for (const std::string& path : k.files.paths)
            k.files.bytes += fs::file_size(path);
        return k;
    }();
    return c;
}

// The files open in a frame, main.c active.
Corpus& openCorpus() {
    Corpus& c = corpus();
    if (!c.frame) {
        static q32::bench::SilentPrompter silent;
        q32::setPrompter(&silent);
        c.frame = new q32::FrameWindow;
        c.frame->resize(1000, 700);
        c.frame->show();
        QApplication::processEvents();
        for (const std::string& path : c.files.paths)
            q32::openFile(path, true);
        c.main = q32::ViewTable[0];
        c.frame->mdiArea()->setActiveSubWindow(c.main);
        QApplication::processEvents();
    }
    return c;
}

// A key pressed in the widget, as the user presses it: the accelerators see
// it first.
void press(QWidget* widget, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QKeyEvent down(QEvent::KeyPress, key, modifiers);
    QApplication::sendEvent(widget, &down);
    QKeyEvent up(QEvent::KeyRelease, key, modifiers);
    QApplication::sendEvent(widget, &up);
}

void settle() {
    QApplication::processEvents();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The caret on line `line` of main.c, inside the called name.
void caretOnCall(Corpus& c, int line) {
    c.frame->mdiArea()->setActiveSubWindow(c.main);
    q32::Editor* e = c.main->editor();
    e->gotoPos(e->positionFromLine(line) + 14); // "    int a = quil|let_..."
}

void pressF4(benchmark::State& state, int line, bool shift) {
    Corpus& c = openCorpus();
    for (auto _ : state) {
        state.PauseTiming();
        caretOnCall(c, line);
        settle();
        state.ResumeTiming();
        press(c.main->editor(), Qt::Key_F4, shift ? Qt::ShiftModifier : Qt::NoModifier);
        QApplication::processEvents(); // the new view shown and painted
        state.PauseTiming();
        if (q32::activeView() != c.main)
            press(q32::activeView()->editor(), Qt::Key_Escape);
        else if (q32::lookupRecord.foundView)
            state.SkipWithError("found, but no view opened");
        settle();
        state.ResumeTiming();
    }
    if (q32::lookupRecord.foundView)
        state.SetLabel(
            q32::lookupRecord.foundView->record()->path.substr(c.files.dir.path().size() + 1));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * c.files.bytes));
    state.counters["files"] = static_cast<double>(c.files.paths.size());
    state.counters["MB"] = static_cast<double>(c.files.bytes) / 1e6;
}

void BM_F4_DefinedInLastFile(benchmark::State& state) {
    pressF4(state, 2, false);
}
void BM_F4_OnlyAPrototype(benchmark::State& state) {
    pressF4(state, 3, false);
}
void BM_F4_Nowhere(benchmark::State& state) {
    pressF4(state, 4, false);
}
void BM_ShiftF4_OnlyAPrototype(benchmark::State& state) {
    pressF4(state, 3, true);
}

// Shift+Enter on the call of line `line` of main.c: the search through every
// document, then the catalogue, and the call tip shown and painted.
void pressShiftEnter(benchmark::State& state, int line, const char* expected) {
    Corpus& c = openCorpus();
    q32::Editor* e = c.main->editor();
    for (auto _ : state) {
        state.PauseTiming();
        caretOnCall(c, line);
        e->send(QsciScintillaBase::SCI_CALLTIPCANCEL);
        settle();
        state.ResumeTiming();
        press(e, Qt::Key_Return, Qt::ShiftModifier);
        QApplication::processEvents();
        state.PauseTiming();
        if (!e->send(QsciScintillaBase::SCI_CALLTIPACTIVE))
            state.SkipWithError("no call tip");
        state.ResumeTiming();
    }
    e->send(QsciScintillaBase::SCI_CALLTIPCANCEL);
    // What the search left: a line found in a file (1) or not (0).
    state.counters["found_in_file"] = q32::lookupRecord.foundPosition >= 0 ? 1 : 0;
    state.counters["prototype"] = q32::lookupRecord.prototypeMode;
    state.SetLabel(expected);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * c.files.bytes));
}

void BM_ShiftEnter_DefinedInLastFile(benchmark::State& state) {
    pressShiftEnter(state, 2, "definition in the last file");
}
void BM_ShiftEnter_OnlyAPrototype(benchmark::State& state) {
    pressShiftEnter(state, 3, "prototype after a search for a definition");
}
void BM_ShiftEnter_OnlyInTheCatalogue(benchmark::State& state) {
    pressShiftEnter(state, 5, "catalogue entry after both searches");
}
void BM_ShiftEnter_Nowhere(benchmark::State& state) {
    pressShiftEnter(state, 4, "Definition not found");
}

void search(benchmark::State& state, const char* word, q32::ScanMethod method) {
    Corpus& c = openCorpus();
    caretOnCall(c, 2);
    settle();
    for (auto _ : state) {
        q32::LookupRecord record;
        record.setWord(word);
        q32::searchOpenDocuments(record, method);
        benchmark::DoNotOptimize(record.foundPosition);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * c.files.bytes));
}

void BM_Search_Plain_DefinedInLastFile(benchmark::State& state) {
    search(state, kDefined, q32::ScanMethod::Component);
}
void BM_Search_Direct_DefinedInLastFile(benchmark::State& state) {
    search(state, kDefined, q32::ScanMethod::Direct);
}
void BM_Search_Plain_Nowhere(benchmark::State& state) {
    search(state, kNowhere, q32::ScanMethod::Component);
}
void BM_Search_Direct_Nowhere(benchmark::State& state) {
    search(state, kNowhere, q32::ScanMethod::Direct);
}

// What F4 searches: every definition of a name, as F4 lists them to step
// through.
void BM_FindDefinitions_CommonWord(benchmark::State& state) {
    Corpus& c = openCorpus();
    caretOnCall(c, 2);
    settle();
    size_t found = 0;
    for (auto _ : state) {
        q32::LookupRecord record;
        record.setWord(kCommon);
        found = q32::findDefinitions(record).size();
    }
    state.counters["found"] = static_cast<double>(found);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * c.files.bytes));
}

void scan(benchmark::State& state, q32::ScanMethod method) {
    Corpus& c = openCorpus();
    long occurrences = 0;
    for (auto _ : state) {
        occurrences = 0;
        for (q32::ViewWindow* view : q32::ViewTable) {
            if (!view)
                continue;
            const q32::WholeWordScan words(*view->editor(), kDefined, true, method);
            for (long pos = words.next(0); pos >= 0; pos = words.next(pos + 1))
                ++occurrences;
        }
    }
    state.counters["occurrences"] = static_cast<double>(occurrences);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * c.files.bytes));
}

void BM_WholeWordScan_Component(benchmark::State& state) {
    scan(state, q32::ScanMethod::Component);
}
void BM_WholeWordScan_Direct(benchmark::State& state) {
    scan(state, q32::ScanMethod::Direct);
}

// rg over the folder, its output thrown away.
void ripgrep(benchmark::State& state, bool oneThread, const char* word = kDefined) {
    Corpus& c = corpus();
    const std::string folder = c.files.dir.path().toStdString();
    std::vector<std::string> args = {"rg", "-w", "-F", "--no-config"};
    if (oneThread)
        args.push_back("-j1");
    args.insert(args.end(), {"--", word, folder});
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    int status = 0;
    double cpu = 0; // the child's user and system time
    for (auto _ : state) {
        pid_t pid = 0;
        if (posix_spawnp(&pid, "rg", &actions, nullptr, argv.data(), environ) != 0) {
            state.SkipWithError("rg is not installed");
            break;
        }
        rusage usage{};
        wait4(pid, &status, 0, &usage);
        cpu += static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
               static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    }
    posix_spawn_file_actions_destroy(&actions);
    state.counters["exit"] = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    state.counters["rg_cpu_ms"] =
        state.iterations() ? cpu * 1000 / static_cast<double>(state.iterations()) : 0;
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * c.files.bytes));
}

void BM_Ripgrep(benchmark::State& state) {
    ripgrep(state, false);
}
void BM_Ripgrep_OneThread(benchmark::State& state) {
    ripgrep(state, true);
}
void BM_Ripgrep_CommonWord(benchmark::State& state) {
    ripgrep(state, false, kCommon);
}

BENCHMARK(BM_Ripgrep)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
BENCHMARK(BM_Ripgrep_OneThread)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
BENCHMARK(BM_Ripgrep_CommonWord)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
BENCHMARK(BM_FindDefinitions_CommonWord)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(1.0);
BENCHMARK(BM_F4_DefinedInLastFile)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
BENCHMARK(BM_F4_OnlyAPrototype)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
BENCHMARK(BM_ShiftF4_OnlyAPrototype)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
BENCHMARK(BM_F4_Nowhere)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
BENCHMARK(BM_ShiftEnter_DefinedInLastFile)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(1.0);
BENCHMARK(BM_ShiftEnter_OnlyAPrototype)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
BENCHMARK(BM_ShiftEnter_OnlyInTheCatalogue)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(1.0);
BENCHMARK(BM_ShiftEnter_Nowhere)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
BENCHMARK(BM_Search_Direct_DefinedInLastFile)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(1.0);
BENCHMARK(BM_Search_Direct_Nowhere)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
BENCHMARK(BM_Search_Plain_DefinedInLastFile)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);
BENCHMARK(BM_Search_Plain_Nowhere)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_WholeWordScan_Direct)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
BENCHMARK(BM_WholeWordScan_Component)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace

int main(int argc, char** argv) {
    return q32::bench::runWithQt(argc, argv);
}
