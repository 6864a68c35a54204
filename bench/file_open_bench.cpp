// Opening large files: the time and the peak memory of openFile, which reads
// a file in pieces straight into the editor, beside reading the whole file
// into one buffer first and handing that over (how files were opened
// before). Peak memory is the rise of the process's resident high-water mark
// (reset before each open through /proc/self/clear_refs) over the resident
// size just before; "file_MB" is the file's size.
//
// The question asked above kAskBeforeOpeningAbove is answered Yes.
#include "app/frame_window.h"
#include "files/open_file.h"
#include "languages/language_setup.h"
#include "platform/file_io.h"
#include "platform/prompter.h"
#include "views/document_record.h"
#include "views/view_window.h"

#include "qt_main.h"

#include <QApplication>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <malloc.h>
#include <string>
#include <sys/stat.h>

namespace {

// Answers every question Yes.
class YesPrompter : public q32::Prompter {
public:
    q32::BoxAnswer message(const q32::MessageBox&) override { return q32::BoxAnswer::Yes; }
    std::optional<std::vector<std::string>> openFileNames(const q32::FileDialog&) override {
        return std::nullopt;
    }
    std::optional<std::string> saveFileName(const q32::FileDialog&) override {
        return std::nullopt;
    }
    int runDialog(QDialog&) override { return 0; }
};

// A file of `megabytes` of source-like lines, made once and kept in /tmp.
std::string sampleFile(long megabytes, const char* extension) {
    const std::string folder = "/tmp/quillet32-bench";
    ::mkdir(folder.c_str(), 0700);
    const std::string path = folder + "/open-" + std::to_string(megabytes) + "MB" + extension;
    const auto want = static_cast<std::streamsize>(megabytes) << 20;
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0 && st.st_size == want)
        return path;
    const std::string line =
        "    result = compute_value(alpha, beta) + offset; /* a comment */ \"text\"\n";
    std::string block;
    while (block.size() < (1u << 20))
        block += line;
    block.resize(1u << 20);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    for (long i = 0; i < megabytes; ++i)
        out.write(block.data(), static_cast<std::streamsize>(block.size()));
    return path;
}

long statusKilobytes(const char* key) {
    std::ifstream status("/proc/self/status");
    std::string word;
    long kb = 0;
    while (status >> word)
        if (word == key && status >> kb)
            return kb;
    return 0;
}

void resetPeak() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

// Opens the file the given way once per iteration and reports the peak.
template <typename Open> void measure(benchmark::State& state, const char* extension, Open open) {
    YesPrompter yes;
    q32::setPrompter(&yes);
    const std::string path = sampleFile(state.range(0), extension);
    double peakMB = 0;
    {
        q32::FrameWindow frame;
        frame.resize(800, 600);
        for (auto _ : state) {
            state.PauseTiming();
            ::malloc_trim(0);
            resetPeak();
            const long before = statusKilobytes("VmRSS:");
            state.ResumeTiming();
            open(path);
            state.PauseTiming();
            peakMB = std::max(peakMB, (statusKilobytes("VmHWM:") - before) / 1024.0);
            if (q32::ViewWindow* view = q32::activeView()) {
                view->record()->modified = 0;
                view->close();
                QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            }
            state.ResumeTiming();
        }
    }
    q32::setPrompter(nullptr);
    state.counters["file_MB"] = static_cast<double>(state.range(0));
    state.counters["peak_MB"] = peakMB;
    state.counters["peak_per_file_byte"] = peakMB / static_cast<double>(state.range(0));
}

// As the program opens files now.
void BM_OpenInPieces(benchmark::State& state) {
    measure(state, ".txt", [](const std::string& path) { q32::openFile(path, true); });
}

// As files were opened before: the whole file read into one buffer, then
// handed to the editor in one call.
void BM_OpenWholeBuffer(benchmark::State& state) {
    measure(state, ".txt", [](const std::string& path) {
        q32::ViewWindow* view = q32::createView();
        q32::ReadResult file = q32::readWholeFile(path);
        view->editor()->loadText(file.bytes());
        file.data.reset();
        view->record()->path = path;
        view->setCaption(path);
        q32::setupLanguage(view);
    });
}

// A C file: the set-up colours the whole document on opening.
void BM_OpenColoured(benchmark::State& state) {
    measure(state, ".c", [](const std::string& path) { q32::openFile(path, true); });
}

BENCHMARK(BM_OpenInPieces)
    ->Arg(64)
    ->Arg(256)
    ->Arg(1024)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK(BM_OpenWholeBuffer)
    ->Arg(64)
    ->Arg(256)
    ->Arg(1024)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK(BM_OpenColoured)->Arg(64)->Arg(256)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv) {
    return q32::bench::runWithQt(argc, argv);
}
