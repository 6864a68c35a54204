// Find in Open Files over 400 real C headers (about 50 MB) open at once, side
// by side with rg -n over the same files.
//
//   FindInOpenFiles/<case>  the command as Return in its dialog runs it: every
//                           document searched, the list filled, brought up to
//                           date as the search goes, and given the keyboard.
//                           Counters: matches; rg_ms, rg -n over the same
//                           files, its output read to the end (threads as rg
//                           picks them), run once after each run of the
//                           search (untimed), five times at least: the
//                           median; ratio, the median time of this search
//                           over rg's, both taken under the same load of the
//                           machine; first_ms, from the start
//                           to the first rows in the list; held_bytes, what
//                           the results keep, and per_line_text, that over the
//                           size of the matched lines' text (each line once);
//                           colouring, 1 when a document was still being
//                           coloured in the background as the case started.
//   Search/<case>           the search alone, document by document, without
//                           the list.
//
// Cases: Plain (Match case), WholeWord (Match case, whole word), CaseBlind,
// Regexp (the component's syntax; a phrase rg reads the same way), Many, a
// phrase with about 100,000 matches, ManyBlind, the same without Match case,
// and more regular expressions:
// RegexpBlind (case-blind), RegexpClass (no text every match holds) and
// RegexpStruct (a repeat in the middle).
#include "qt_main.h"
#include "real_corpus.h"
#include "shown_frame.h"

#include "app/frame_window.h"
#include "files/open_file.h"
#include "platform/editor.h"
#include "platform/prompter.h"
#include "search/find_in_open_files.h"
#include "search/open_files_search.h"
#include "search/search_state.h"
#include "views/document_record.h"
#include "views/view_window.h"

#include <QApplication>
#include <QElapsedTimer>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <set>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

using Sci = QsciScintillaBase;

constexpr size_t kFiles = 400;
constexpr uintmax_t kTotalBytes = 50'000'000;

struct Case {
    const char* phrase;
    int flags;
    std::vector<std::string> rg;
};

const Case kPlain{"size_t", Sci::SCFIND_MATCHCASE, {"-F", "-s"}};
const Case kWholeWord{"int", Sci::SCFIND_MATCHCASE | Sci::SCFIND_WHOLEWORD, {"-F", "-s", "-w"}};
const Case kCaseBlind{"error", 0, {"-F", "-i"}};
const Case kRegexp{"^#define [A-Z_]+", Sci::SCFIND_REGEXP | Sci::SCFIND_MATCHCASE, {"-s"}};
const Case kMany{"const", Sci::SCFIND_MATCHCASE, {"-F", "-s"}};
const Case kManyBlind{"const", 0, {"-F", "-i"}};
// More regular expressions: case-blind, without a text every match holds,
// and one with a repeat in the middle.
const Case kRegexpBlind{"^#define [a-z_]+", Sci::SCFIND_REGEXP, {"-i"}};
const Case kRegexpClass{"[0-9]+", Sci::SCFIND_REGEXP | Sci::SCFIND_MATCHCASE, {"-s"}};
const Case kRegexpStruct{"struct [a-z_]+ \\*[a-z]", Sci::SCFIND_REGEXP | Sci::SCFIND_MATCHCASE,
                         {"-s"}};

struct Corpus {
    q32::bench::RealCorpus files;
    q32::FrameWindow* frame = nullptr; // left to the end of the process
};

Corpus& openCorpus() {
    static Corpus c = [] {
        Corpus k;
        q32::bench::makeRealCorpus(k.files, kFiles, kTotalBytes);
        static q32::bench::SilentPrompter silent;
        q32::setPrompter(&silent);
        k.frame = new q32::FrameWindow;
        k.frame->resize(1000, 700);
        k.frame->show();
        QApplication::processEvents();
        for (const std::string& path : k.files.paths)
            q32::openFile(path, true);
        QApplication::processEvents();
        // The colouring that goes on in the background after opening ends
        // first, as after a while in the editor: else a step of it (a few
        // milliseconds) would run at each time a search lets events through.
        while (q32::Editor::anyColouringInBackground())
            QApplication::processEvents();
        return k;
    }();
    return c;
}

// rg -n over the corpus folder, its output read through a pipe to the end
// (rg stops at a file's first match when it writes to /dev/null). Returns
// milliseconds, or -1 when rg cannot be run.
double ripgrepOnce(const Case& c, const std::string& folder) {
    std::vector<std::string> args = {"rg", "-n", "--no-config", "--no-ignore", "-a"};
    args.insert(args.end(), c.rg.begin(), c.rg.end());
    args.insert(args.end(), {"-e", c.phrase, "--", folder});
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    int fds[2];
    if (pipe(fds) != 0)
        return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, "rg", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (spawned != 0) {
        close(fds[0]);
        return -1;
    }
    static char buffer[1 << 16];
    while (read(fds[0], buffer, sizeof buffer) > 0) {
    }
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

double median(std::vector<double> runs) {
    if (runs.empty())
        return 0;
    std::sort(runs.begin(), runs.end());
    const std::size_t n = runs.size();
    return n % 2 ? runs[n / 2] : (runs[n / 2 - 1] + runs[n / 2]) / 2;
}

void setPhrase(const Case& c) {
    q32::setSearchBuffer(q32::searchState.findText, c.phrase);
    q32::searchState.matchCase = (c.flags & Sci::SCFIND_MATCHCASE) ? 1 : 0;
    q32::searchState.wholeWord = (c.flags & Sci::SCFIND_WHOLEWORD) ? 1 : 0;
    q32::searchState.regularExpression = (c.flags & Sci::SCFIND_REGEXP) ? 1 : 0;
    q32::searchState.useEscapeSymbols = 0;
}

void BM_FindInOpenFiles(benchmark::State& state, const Case& c) {
    Corpus& k = openCorpus();
    const std::string folder = k.files.dir.path().toStdString();
    setPhrase(c);
    QElapsedTimer clock;
    double first = 0;
    bool seen = false;
    q32::afterDocumentSearched() = [&](int) {
        if (!seen && q32::resultsPanel() && q32::resultsPanel()->model().rowCount() > 0) {
            seen = true;
            first += static_cast<double>(clock.nsecsElapsed()) / 1e6;
        }
    };
    const bool colouringAtStart = q32::Editor::anyColouringInBackground();
    std::vector<double> ours, theirs;
    for (auto _ : state) {
        seen = false;
        clock.start();
        q32::findInOpenFiles();
        ours.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e6);
        state.PauseTiming();
        theirs.push_back(ripgrepOnce(c, folder));
        state.ResumeTiming();
    }
    while (theirs.size() < 5)
        theirs.push_back(ripgrepOnce(c, folder));
    q32::afterDocumentSearched() = nullptr;
    const bool rgRan = std::none_of(theirs.begin(), theirs.end(), [](double t) { return t < 0; });
    const double rg = rgRan ? median(theirs) : -1;
    q32::ResultsPanel* panel = q32::resultsPanel();
    std::size_t held = 0, lineText = 0;
    for (const q32::FileResults& f : panel->model().files()) {
        held += f.matches.bytesHeld();
        q32::ViewWindow* view = panel->viewOf(f);
        for (const auto& line : f.matches.lines())
            lineText += static_cast<std::size_t>(view->editor()->lineEndPosition(line.number) -
                                                 line.start);
    }
    const double runs = static_cast<double>(std::max<benchmark::IterationCount>(1, state.iterations()));
    state.counters["matches"] = static_cast<double>(panel->model().matchCount());
    state.counters["colouring"] = colouringAtStart ? 1 : 0;
    state.counters["rg_ms"] = rg;
    state.counters["ratio"] = rg > 0 ? median(ours) / rg : 0;
    state.counters["first_ms"] = first / runs;
    state.counters["held_bytes"] = static_cast<double>(held);
    state.counters["per_line_text"] = lineText ? static_cast<double>(held) / lineText : 0;
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * k.files.bytes));
}

void BM_Search(benchmark::State& state, const Case& c) {
    Corpus& k = openCorpus();
    std::vector<q32::Editor*> editors;
    std::set<const q32::DocumentRecord*> seen;
    for (q32::ViewWindow* view : q32::ViewTable)
        if (view && seen.insert(view->record()).second)
            editors.push_back(view->editor());
    std::size_t matches = 0;
    for (auto _ : state) {
        matches = 0;
        for (q32::Editor* e : editors)
            matches += q32::findMatches(*e, {c.phrase, c.flags}).size();
    }
    state.counters["matches"] = static_cast<double>(matches);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * k.files.bytes));
}

#define CASES(name)                                                                          \
    BENCHMARK_CAPTURE(name, Plain, kPlain)->Unit(benchmark::kMillisecond)->UseRealTime();    \
    BENCHMARK_CAPTURE(name, WholeWord, kWholeWord)                                           \
        ->Unit(benchmark::kMillisecond)                                                      \
        ->UseRealTime();                                                                     \
    BENCHMARK_CAPTURE(name, CaseBlind, kCaseBlind)                                           \
        ->Unit(benchmark::kMillisecond)                                                      \
        ->UseRealTime();                                                                     \
    BENCHMARK_CAPTURE(name, Regexp, kRegexp)->Unit(benchmark::kMillisecond)->UseRealTime();  \
    BENCHMARK_CAPTURE(name, Many, kMany)->Unit(benchmark::kMillisecond)->UseRealTime();   \
    BENCHMARK_CAPTURE(name, ManyBlind, kManyBlind)                                           \
        ->Unit(benchmark::kMillisecond)                                                      \
        ->UseRealTime();                                                                     \
    BENCHMARK_CAPTURE(name, RegexpBlind, kRegexpBlind)                                       \
        ->Unit(benchmark::kMillisecond)                                                      \
        ->UseRealTime();                                                                     \
    BENCHMARK_CAPTURE(name, RegexpClass, kRegexpClass)                                       \
        ->Unit(benchmark::kMillisecond)                                                      \
        ->UseRealTime();                                                                     \
    BENCHMARK_CAPTURE(name, RegexpStruct, kRegexpStruct)                                     \
        ->Unit(benchmark::kMillisecond)                                                      \
        ->UseRealTime();

CASES(BM_FindInOpenFiles)
CASES(BM_Search)

} // namespace

int main(int argc, char** argv) {
    return q32::bench::runWithQt(argc, argv);
}
