// What the recovery journal costs a keystroke: a 50 MB file of real C,
// already modified, typed into at its end (a character and Backspace, each
// with the paint it causes) with the journal off and on. The process's CPU
// time is measured, so the writer thread's work counts: with the journal's
// own timer, for keys as fast as the program takes them and at a steady and
// a slow typist's pace (the waits between keys cost nothing themselves).
#include "qt_main.h"
#include "real_corpus.h"
#include "shown_frame.h"

#include "app/frame_window.h"
#include "files/open_file.h"
#include "files/recovery_keeper.h"
#include "platform/editor.h"
#include "views/document_record.h"
#include "views/view_window.h"

#include <QApplication>
#include <QEventLoop>
#include <QTest>
#include <QTimer>
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <thread>

#include <fcntl.h>
#include <string>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#define Q32_HAVE_CALLGRIND 1
#endif

namespace {

using q32::Editor;
using q32::bench::bigView;

// The journals of this benchmark go to a folder of its own.
void useOwnStateFolder() {
    static QTemporaryDir state;
    qputenv("XDG_STATE_HOME", state.path().toLocal8Bit());
}

// Lets the program idle for `ms` as between a typist's keys: its timers
// (the journal's among them) fire, and nothing else runs.
void idleFor(int ms) {
    if (ms <= 0) {
        QApplication::processEvents();
        return;
    }
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Under callgrind (scripts/journal_instructions.sh), the instructions the
// program's thread runs while the keys are typed are counted and dumped
// under the case's name: a count that the rest of a shared machine does not
// disturb. Callgrind zeroes and dumps the calling thread alone; the other
// threads' CPU time is the counter `others_us_per_key`.
void startCounting() {
#ifdef Q32_HAVE_CALLGRIND
    CALLGRIND_ZERO_STATS;
#endif
}
void dumpCount([[maybe_unused]] const std::string& name) {
#ifdef Q32_HAVE_CALLGRIND
    CALLGRIND_DUMP_STATS_AT(name.c_str());
#endif
}

void BM_KeystrokeWithJournal(benchmark::State& state) {
    useOwnStateFolder();
    Editor* e = bigView().view->editor();
    const bool journal = state.range(0) != 0;
    if (journal)
        q32::startRecoveryJournals();
    else
        q32::stopRecoveryJournals();
    // A blinking caret would repaint while the typist pauses.
    e->send(QsciScintillaBase::SCI_SETCARETPERIOD, 0);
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
    // `key_ms` between keys: 0 as fast as the program takes them (the
    // journal is written a few times in all), 150 for a steady typist (a
    // write every few keys), 600 for a slow one (a write every other key;
    // a sync every few seconds).
    const int keyMs = static_cast<int>(state.range(1));
    // A few keys first, at the same pace: the first keys of a process pay
    // for caches filled once, whichever case comes first.
    for (int pair = 0; pair < 5; ++pair) {
        QTest::keyClick(e, Qt::Key_X);
        idleFor(keyMs);
        QTest::keyClick(e, Qt::Key_Backspace);
        idleFor(keyMs);
    }
    rusage before{}, beforeHere{};
    ::getrusage(RUSAGE_SELF, &before);
    ::getrusage(RUSAGE_THREAD, &beforeHere);
    startCounting();
    for (auto _ : state) {
        QTest::keyClick(e, Qt::Key_X);
        idleFor(keyMs);
        QTest::keyClick(e, Qt::Key_Backspace);
        idleFor(keyMs);
    }
    dumpCount("journal=" + std::to_string(state.range(0)) + " key_ms=" + std::to_string(keyMs) +
              " pairs=" + std::to_string(state.iterations()));
    rusage after{}, afterHere{};
    ::getrusage(RUSAGE_SELF, &after);
    ::getrusage(RUSAGE_THREAD, &afterHere);
    const auto micros = [](const timeval& t) {
        return 1e6 * static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec);
    };
    const auto perKey = [&](double us) { return us / static_cast<double>(2 * state.iterations()); };
    // The kernel's share: the journal's writes and syncs are system calls.
    state.counters["sys_us_per_key"] = perKey(micros(after.ru_stime) - micros(before.ru_stime));
    // The other threads' share (the journal's writer among them), which
    // callgrind's count of this thread leaves out.
    const auto cpu = [&](const rusage& r) { return micros(r.ru_utime) + micros(r.ru_stime); };
    state.counters["others_us_per_key"] =
        perKey(cpu(after) - cpu(before) - (cpu(afterHere) - cpu(beforeHere)));
    q32::flushRecoveryJournals();
    state.counters["doc_MB"] = static_cast<double>(e->length()) / (1024 * 1024);
    state.counters["keys"] = static_cast<double>(2 * state.iterations());
}
BENCHMARK(BM_KeystrokeWithJournal)
    ->ArgNames({"journal", "key_ms"})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Iterations(600)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);
// Off and on in turn: a paused program's keystroke varies more with what
// the machine does meanwhile than the journal costs.
BENCHMARK(BM_KeystrokeWithJournal)
    ->ArgNames({"journal", "key_ms"})
    ->Args({0, 150})
    ->Args({1, 150})
    ->Args({0, 150})
    ->Args({1, 150})
    ->Iterations(40)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KeystrokeWithJournal)
    ->ArgNames({"journal", "key_ms"})
    ->Args({0, 600})
    ->Args({1, 600})
    ->Args({0, 600})
    ->Args({1, 600})
    ->Iterations(30)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);

// The kernel's part of a journal's append, which no instruction count of the
// program sees: a record of a typical size written to the end of a file in
// the state folder, with the pause of a slow typist's write before each
// (caches cool meanwhile), and the sync the writer does every few seconds.
// The time is the calling thread's CPU time, kernel included.
void BM_JournalSystemCalls(benchmark::State& state) {
    useOwnStateFolder();
    const std::string file = qEnvironmentVariable("XDG_STATE_HOME").toStdString() + "/append.test";
    const int fd = ::open(file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        state.SkipWithError("cannot open a file in the state folder");
        return;
    }
    const bool sync = state.range(0) != 0;
    const std::string record(60, 'x');
    const auto threadMicros = [] {
        timespec t{};
        ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return 1e6 * static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e3;
    };
    for (auto _ : state) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1200));
        if (sync && ::write(fd, record.data(), record.size()) < 0)
            state.SkipWithError("write failed");
        const double start = threadMicros();
        const bool ok =
            sync ? ::fdatasync(fd) == 0
                 : ::write(fd, record.data(), record.size()) == static_cast<ssize_t>(record.size());
        state.SetIterationTime((threadMicros() - start) / 1e6);
        if (!ok)
            state.SkipWithError("write or sync failed");
    }
    ::close(fd);
    ::unlink(file.c_str());
}
BENCHMARK(BM_JournalSystemCalls)
    ->ArgName("sync")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(20)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    return q32::bench::runWithQt(argc, argv);
}
