// Ctrl+S on a 20 MB C file: the save as the program does it now (the
// language stays, so the document is not coloured again) beside the same
// save followed by the full set-up that used to run after every save; and
// the save of the file after a key, with its recovery journal kept (the
// journal learns what the save is to write before it writes).
#include "app/frame_window.h"
#include "app/view_commands.h"
#include "files/open_file.h"
#include "files/recovery_keeper.h"
#include "files/save_file.h"
#include "languages/language_setup.h"
#include "views/commands.h"
#include "views/document_record.h"
#include "views/view_window.h"
#include "platform/editor.h"

#include "qt_main.h"

#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <fstream>
#include <string>

namespace {

constexpr size_t kFileBytes = 20u << 20;

std::string writeSample(const QTemporaryDir& dir) {
    const std::string path = dir.path().toStdString() + "/big.c";
    const std::string line = "static int value_of(int alpha) { return alpha * 2; } /* note */\n";
    std::string text;
    while (text.size() < kFileBytes)
        text += line;
    std::ofstream(path, std::ios::binary).write(text.data(), std::streamsize(text.size()));
    return path;
}

void save(benchmark::State& state, bool colourAgain) {
    QTemporaryDir dir;
    const std::string path = writeSample(dir);
    q32::FrameWindow frame;
    frame.resize(800, 600);
    q32::openFile(path, true);
    q32::ViewWindow* view = q32::activeView();
    for (auto _ : state) {
        q32::runViewCommand(view, q32::CmdSave);
        if (colourAgain)
            q32::setupLanguage(view);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * int64_t(kFileBytes));
}

void BM_SaveKeepingTheLanguage(benchmark::State& state) {
    save(state, false);
}
void BM_SaveThenColourAgain(benchmark::State& state) {
    save(state, true);
}

void BM_SaveAfterAKeyWithJournal(benchmark::State& state) {
    QTemporaryDir dir, stateFolder;
    qputenv("XDG_STATE_HOME", stateFolder.path().toLocal8Bit());
    const std::string path = writeSample(dir);
    q32::FrameWindow frame;
    frame.resize(800, 600);
    const bool journals = q32::startRecoveryJournals();
    q32::openFile(path, true);
    q32::ViewWindow* view = q32::activeView();
    for (auto _ : state) {
        state.PauseTiming();
        view->editor()->gotoPos(view->editor()->length() / 2);
        view->editor()->sendPtr(QsciScintillaBase::SCI_REPLACESEL, 0, "x");
        q32::flushRecoveryJournals();
        state.ResumeTiming();
        q32::runViewCommand(view, q32::CmdSave);
    }
    state.counters["journals"] = journals ? 1 : 0;
    q32::stopRecoveryJournals();
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * int64_t(kFileBytes));
}

BENCHMARK(BM_SaveAfterAKeyWithJournal)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_SaveKeepingTheLanguage)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_SaveThenColourAgain)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv) {
    return q32::bench::runWithQt(argc, argv);
}
