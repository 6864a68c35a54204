// Search at scale: Replace All beside `sed -i` on the same 10.5 MB file; the
// find phrase completion on a 50 MB document beside the plain procedure; and
// what guarding a costly regular expression costs.
#include "app/frame_window.h"
#include "files/open_file.h"
#include "platform/editor.h"
#include "search/guarded_search.h"
#include "search/pair_matching.h"
#include "search/phrase_completion.h"
#include "search/replace.h"
#include "search/search_state.h"
#include "views/document_record.h"
#include "views/view_window.h"

#include "qt_main.h"
#include "real_corpus.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace {

// The headers under /usr/include in path order, `bytes` of them.
std::string headerText(std::size_t bytes) {
    std::vector<std::filesystem::path> paths;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(
             "/usr/include", std::filesystem::directory_options::skip_permission_denied))
        if (entry.is_regular_file() && entry.path().extension() == ".h")
            paths.push_back(entry.path());
    std::sort(paths.begin(), paths.end());
    std::string text;
    for (const auto& path : paths) {
        text += q32::bench::readAll(path.string());
        if (text.size() >= bytes)
            break;
    }
    text.resize(std::min(text.size(), bytes));
    return text;
}

void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

long occurrences(const std::string& text, const std::string& phrase) {
    long n = 0;
    for (std::size_t p = text.find(phrase); p != std::string::npos;
         p = text.find(phrase, p + phrase.size()))
        ++n;
    return n;
}

constexpr std::size_t kReplaceBytes = 10u * 1024 * 1024 + 512 * 1024; // 10.5 MB
const char* const kFind = "GLAPI";
const char* const kReplacement = "GL_API_EXPORT";

const std::string& replaceText() {
    static const std::string text = headerText(kReplaceBytes);
    return text;
}

// Replace All over the whole document in a view of the frame, caret at the
// start, undone (untimed) after each run: plain text with Match case (a byte
// search), a regular expression, and plain text without regard to case.
void BM_ReplaceAll(benchmark::State& state) {
    QTemporaryDir dir;
    const std::string path = dir.path().toStdString() + "/headers.txt";
    writeFile(path, replaceText());
    q32::FrameWindow frame;
    q32::openFile(path, true);
    q32::ViewWindow* view = q32::activeView();
    if (!view) {
        state.SkipWithError("no view");
        return;
    }
    q32::resetSearchState();
    q32::setSearchBuffer(q32::searchState.findText, kFind);
    q32::setSearchBuffer(q32::searchState.searchText, kFind);
    q32::setSearchBuffer(q32::searchState.replacementText, kReplacement);
    q32::searchState.regularExpression = static_cast<int>(state.range(0));
    q32::searchState.matchCase = static_cast<int>(state.range(1));
    long replaced = 0;
    for (auto _ : state) {
        view->editor()->gotoPos(0);
        replaced = q32::ReplaceAll(false);
        state.PauseTiming();
        view->editor()->undo();
        state.ResumeTiming();
    }
    state.counters["replacements"] = static_cast<double>(replaced);
    state.counters["doc_MB"] = static_cast<double>(replaceText().size()) / (1024 * 1024);
    view->record()->modified = 0;
    view->close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    q32::resetSearchState();
}
BENCHMARK(BM_ReplaceAll)
    ->ArgNames({"regex", "match_case"})
    ->Args({0, 1})
    ->Args({1, 1})
    ->Args({0, 0})
    ->Unit(benchmark::kMillisecond);

// sed -i on a fresh copy of the same file: read, replace, write, rename.
void BM_SedInPlace(benchmark::State& state) {
    QTemporaryDir dir;
    const std::string path = dir.path().toStdString() + "/headers.txt";
    // Arg 1: without regard to case, as Replace All without Match case.
    const std::string script =
        std::string("s/") + kFind + "/" + kReplacement + (state.range(0) ? "/gI" : "/g");
    std::vector<char*> argv = {const_cast<char*>("sed"), const_cast<char*>("-i"),
                               const_cast<char*>(script.c_str()), const_cast<char*>(path.c_str()),
                               nullptr};
    for (auto _ : state) {
        state.PauseTiming();
        writeFile(path, replaceText());
        state.ResumeTiming();
        pid_t pid = 0;
        if (posix_spawnp(&pid, "sed", nullptr, nullptr, argv.data(), environ) != 0) {
            state.SkipWithError("sed did not start");
            return;
        }
        int status = 0;
        waitpid(pid, &status, 0);
    }
    state.counters["replacements"] =
        static_cast<double>(occurrences(q32::bench::readAll(path), kReplacement));
}
BENCHMARK(BM_SedInPlace)->ArgName("ignore_case")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Replace All at any density: a 10 MB C file (the largest headers one after
// another) in a shown view, each phrase replaced by something longer, shorter
// or as long, in the modes of the Replace dialog, one replacement at a time
// or in one pass; without the paint that follows (paint 0), to the end of
// the first paint of the view, left at the caret after the last match (paint
// 1; what the event loop does after that paint in the same turn is not
// counted), or until the colouring of the text after the first change has
// also ended in the background (paint 2); beside `sed -i` doing the same in
// the same run. Times are wall-clock, since sed runs in a process of its
// own. The file's colouring after opening, and after each undo, ends before
// the timing.
struct DenseCase {
    const char* label;
    const char* find;
    const char* replacement;
    int flags; // 1: regular expression, 2: match case, 4: whole word
    const char* sedScript;
};
const DenseCase kDenseCases[] = {
    {"void>VOID_T", "void", "VOID_T", 2, "s/void/VOID_T/g"},
    {"void>v", "void", "v", 2, "s/void/v/g"},
    {"int>long", "int", "long", 2, "s/int/long/g"},
    {"e>E", "e", "E", 2, "s/e/E/g"},
    {"void>VOID_T/ignore_case", "void", "VOID_T", 0, "s/void/VOID_T/gI"},
    {"void>VOID_T/whole_word", "void", "VOID_T", 6, "s/\\bvoid\\b/VOID_T/g"},
    {"regex", "\\(const\\) \\([a-z]+\\)", "\\2 \\1", 3, "s/\\(const\\) \\([a-z]\\+\\)/\\2 \\1/g"},
    {"void>VOID_T/whole_word/ignore_case", "void", "VOID_T", 4, "s/\\bvoid\\b/VOID_T/gI"},
    {"regex/tags/dense", "\\([a-z]+\\) \\([a-z]+\\)", "\\2 \\1", 3,
     "s/\\([a-z]\\+\\) \\([a-z]\\+\\)/\\2 \\1/g"},
    {"regex/tags/sparse", "\\(size_t\\) \\([a-z_]+\\)", "\\2 \\1", 3,
     "s/\\(size_t\\) \\([a-z_]\\+\\)/\\2 \\1/g"},
    {"regex/tags/ignore_case", "\\(const\\) \\([a-z]+\\)", "\\2 \\1", 1,
     "s/\\(const\\) \\([a-z]\\+\\)/\\2 \\1/gI"},
    {"regex/^", "^", "// ", 3, "s/^/\\/\\/ /"},
    {"regex/trailing_blanks$", "[ \\t]+$", "", 3, "s/[ \\t]\\+$//"},
};

const std::string& denseFolder() {
    static const QTemporaryDir* dir = new QTemporaryDir; // lives as long as the process
    static const std::string path = dir->path().toStdString();
    return path;
}

const std::string& denseText() {
    static const std::string text =
        q32::bench::readAll(q32::bench::makeBigCFile(denseFolder(), 10u * 1024 * 1024));
    return text;
}

void BM_ReplaceAllDense(benchmark::State& state) {
    const DenseCase& c = kDenseCases[state.range(0)];
    QTemporaryDir dir;
    const std::string path = dir.path().toStdString() + "/dense.c";
    writeFile(path, denseText());
    q32::FrameWindow frame;
    frame.resize(1000, 700);
    frame.show();
    QApplication::processEvents();
    q32::openFile(path, true);
    q32::ViewWindow* view = q32::activeView();
    if (!view) {
        state.SkipWithError("no view");
        return;
    }
    q32::Editor* e = view->editor();
    const auto colourToTheEnd = [e] {
        QApplication::processEvents();
        e->colourInBackground();
        while (e->colouringInBackground())
            QApplication::processEvents();
    };
    colourToTheEnd();
    q32::resetSearchState();
    q32::setSearchBuffer(q32::searchState.findText, c.find);
    q32::setSearchBuffer(q32::searchState.searchText, c.find);
    q32::setSearchBuffer(q32::searchState.replacementText, c.replacement);
    q32::searchState.regularExpression = (c.flags & 1) != 0;
    q32::searchState.matchCase = (c.flags & 2) != 0;
    q32::searchState.wholeWord = (c.flags & 4) != 0;
    long replaced = 0;
    const int paint = static_cast<int>(state.range(2));
    double screenColoured = 1;
    for (auto _ : state) {
        e->gotoPos(0);
        const auto started = std::chrono::steady_clock::now();
        replaced = state.range(1) ? q32::ReplaceAll(false) : q32::ReplaceAllOneByOne(false);
        auto ended = std::chrono::steady_clock::now();
        if (paint == 1) {
            q32::bench::PaintWatch watch;
            e->viewport()->installEventFilter(&watch);
            while (!watch.painted)
                QApplication::processEvents(QEventLoop::WaitForMoreEvents);
            e->viewport()->removeEventFilter(&watch);
            ended = watch.paintEnded;
        } else if (paint == 2) {
            while (e->colouringInBackground())
                QApplication::processEvents();
            QApplication::processEvents();
            ended = std::chrono::steady_clock::now();
        }
        state.SetIterationTime(std::chrono::duration<double>(ended - started).count());
        state.PauseTiming();
        if (paint == 1 && e->send(QsciScintillaBase::SCI_GETENDSTYLED) <
                              e->positionFromLine(e->firstVisibleLine()))
            screenColoured = 0;
        colourToTheEnd();
        e->undo();
        colourToTheEnd();
        state.ResumeTiming();
    }
    if (paint == 1)
        state.counters["screen_coloured_in_order"] = screenColoured;
    state.SetLabel(c.label);
    state.counters["replacements"] = static_cast<double>(replaced);
    view->record()->modified = 0;
    view->close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    q32::resetSearchState();
}
BENCHMARK(BM_ReplaceAllDense)
    ->ArgNames({"case", "one_pass", "paint"})
    ->ArgsProduct({benchmark::CreateDenseRange(0, static_cast<int>(std::size(kDenseCases)) - 1, 1),
                   {0, 1},
                   {0, 1, 2}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void BM_SedDense(benchmark::State& state) {
    const DenseCase& c = kDenseCases[state.range(0)];
    QTemporaryDir dir;
    const std::string path = dir.path().toStdString() + "/dense.c";
    std::vector<char*> argv = {const_cast<char*>("sed"), const_cast<char*>("-i"),
                               const_cast<char*>(c.sedScript), const_cast<char*>(path.c_str()),
                               nullptr};
    for (auto _ : state) {
        state.PauseTiming();
        writeFile(path, denseText());
        state.ResumeTiming();
        pid_t pid = 0;
        if (posix_spawnp(&pid, "sed", nullptr, nullptr, argv.data(), environ) != 0) {
            state.SkipWithError("sed did not start");
            return;
        }
        int status = 0;
        waitpid(pid, &status, 0);
    }
    state.SetLabel(c.label);
}
BENCHMARK(BM_SedDense)
    ->ArgName("case")
    ->DenseRange(0, static_cast<int>(std::size(kDenseCases)) - 1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

constexpr std::size_t kCompletionBytes = 50u * 1024 * 1024;
const char* const kPhrases[] = {"extern", "pthread_mutex", "zqxj", "int"};

// One view on 50 MB of headers (a plain text file: no colouring needed),
// kept for the rest of the run. The file goes once it is read.
q32::ViewWindow* completionView() {
    static q32::ViewWindow* view = [] {
        QTemporaryDir dir;
        const std::string path = dir.path().toStdString() + "/big.txt";
        writeFile(path, headerText(kCompletionBytes));
        new q32::FrameWindow; // lives as long as the process
        q32::openFile(path, true);
        return q32::activeView();
    }();
    return view;
}

// An edit moves the editor's gap to its place: at the very start, a reader
// that wants the text in one piece has to move the whole text first; in the
// middle, half of it.
void editAt(q32::Editor& e, long pos) {
    e.gotoPos(pos);
    e.addText("x");
    e.send(QsciScintillaBase::SCI_DELETEBACK);
}

void BM_CompleteFindPhrase(benchmark::State& state) {
    q32::ViewWindow* view = completionView();
    QComboBox combo;
    combo.setEditable(true);
    const QString phrase = QString::fromLatin1(kPhrases[state.range(0)]);
    for (auto _ : state) {
        if (state.range(1)) {
            state.PauseTiming();
            q32::Editor& e = *view->editor();
            editAt(e, state.range(1) == 1 ? 0 : e.length() / 2);
            state.ResumeTiming();
        }
        combo.setEditText(phrase);
        combo.lineEdit()->end(false);
        q32::CompleteFindPhrase(&combo, true);
    }
    state.SetLabel(kPhrases[state.range(0)]);
    state.counters["candidates"] = combo.count();
}
BENCHMARK(BM_CompleteFindPhrase)
    ->ArgNames({"phrase", "after_edit"}) // 1: at the start, 2: in the middle
    ->ArgsProduct({{0, 1, 2, 3}, {0, 1, 2}})
    ->Unit(benchmark::kMillisecond);

template <typename Candidates>
void candidatesBenchmark(benchmark::State& state, Candidates candidates) {
    completionView();
    std::size_t n = 0;
    for (auto _ : state)
        n = candidates(kPhrases[state.range(0)], true).size();
    state.SetLabel(kPhrases[state.range(0)]);
    state.counters["candidates"] = static_cast<double>(n);
}

void BM_PhraseCandidates(benchmark::State& state) {
    candidatesBenchmark(state, [](std::string_view phrase, bool currentFileOnly) {
        return q32::phraseCandidateList(phrase, currentFileOnly);
    });
}
BENCHMARK(BM_PhraseCandidates)->ArgName("phrase")->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

void BM_PhraseCandidatesPlain(benchmark::State& state) {
    candidatesBenchmark(state, q32::phraseCandidatesPlain);
}
BENCHMARK(BM_PhraseCandidatesPlain)
    ->ArgName("phrase")
    ->DenseRange(0, 3)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

// `.*x` over one line without an x: the engine's own search (its work grows
// with the square of the line), and the guarded search that hands such a line
// to a forked copy; then the fork's fixed cost on a line where the match is
// found at once.
q32::Editor& lineEditor(long bytes, bool withX) {
    static q32::Editor* editor = new q32::Editor; // lives as long as the process
    editor->clearAll();
    editor->addText((withX ? "x" : "") + std::string(static_cast<std::size_t>(bytes), 'a') + "\n");
    editor->send(QsciScintillaBase::SCI_SETSEARCHFLAGS, QsciScintillaBase::SCFIND_REGEXP);
    return *editor;
}

void costlySearch(benchmark::State& state, bool guarded, bool withX) {
    q32::Editor& e = lineEditor(state.range(0) * 1024, withX);
    for (auto _ : state) {
        q32::setTarget(e, 0, e.length());
        benchmark::DoNotOptimize(guarded ? q32::searchInTarget(e, ".*x")
                                         : q32::searchTargetDirect(e, ".*x"));
    }
}
void BM_CostlyRegexDirect(benchmark::State& state) {
    costlySearch(state, false, false);
}
void BM_CostlyRegexGuarded(benchmark::State& state) {
    costlySearch(state, true, false);
}
void BM_GuardedMatchAtOnce(benchmark::State& state) {
    costlySearch(state, true, true);
}
BENCHMARK(BM_CostlyRegexDirect)
    ->ArgName("KB")
    ->Arg(8)
    ->Arg(16)
    ->Arg(32)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);
BENCHMARK(BM_CostlyRegexGuarded)
    ->ArgName("KB")
    ->Arg(8)
    ->Arg(16)
    ->Arg(32)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);
BENCHMARK(BM_GuardedMatchAtOnce)->ArgName("KB")->Arg(64)->Unit(benchmark::kMillisecond);

// Pair matching from the { of a function whose body holds many } in strings
// and comments: the walk that reuses its searches, and the plain walk that
// searches for both texts again at every token.
void BM_MatchPair(benchmark::State& state) {
    static q32::Editor* editor = [] {
        auto* e = new q32::Editor; // lives as long as the process
        std::string text = "int main() {\n";
        for (int i = 0; i < 2000; ++i)
            text += "    call(\"}\"); /* } */\n";
        text += "}\n";
        e->addText(text);
        e->send(QsciScintillaBase::SCI_SETLEXER, 3); // C family: strings and comments apart
        e->send(QsciScintillaBase::SCI_COLOURISE, 0, -1);
        return e;
    }();
    long partner = -1;
    for (auto _ : state)
        partner = q32::findPartner(*editor, 11, state.range(0) != 0);
    state.counters["partner"] = static_cast<double>(partner);
}
BENCHMARK(BM_MatchPair)
    ->ArgName("reuse")
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

} // namespace

int main(int argc, char** argv) {
    return q32::bench::runWithQt(argc, argv);
}
