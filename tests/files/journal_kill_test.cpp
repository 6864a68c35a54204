// An editor killed at random instants of a typing session: what the next
// start recovers is always a state the document really had, and never older
// than two seconds before the kill.
//
// The typist is this test program again, run with one disabled test: it
// opens a file, journals it, and types, reporting after every key the length
// and checksum of its text with the time. The parent kills it and rebuilds
// the text from its journal.
#include "frame_fixture.h"

#include "files/recovery_journal.h"
#include "files/recovery_keeper.h"
#include "files/journal_recovery.h"
#include "platform/polite_signals.h"

#include <QElapsedTimer>
#include <QTest>
#include <QTimer>

#include <chrono>
#include <cstring>
#include <sstream>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <random>
#include <filesystem>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace q32::test {
namespace {

using Clock = std::chrono::steady_clock;

struct Report {
    double seconds; // since the child started typing, as the parent saw it
    std::uint64_t length;
    std::uint64_t checksum;
};

// With QUILLET_JOURNAL_FULL_DISK set (and root to mount it), the journals go
// to a tmpfs of 1 MiB that the test fills and frees at random while the
// editor types.
bool fullDiskMode() {
    const char* on = std::getenv("QUILLET_JOURNAL_FULL_DISK");
    return on && *on && *on != '0';
}

// The small disk: filled to the last byte, or freed.
struct SmallDisk {
    explicit SmallDisk(const std::string& at) : path(at) {
        if (::mkdir(path.c_str(), 0700) == 0 &&
            ::mount("quillet32-test", path.c_str(), "tmpfs", MS_NOSUID | MS_NODEV,
                    "size=1m,mode=0700") == 0)
            mounted = true;
    }
    ~SmallDisk() {
        if (mounted)
            ::umount2(path.c_str(), MNT_DETACH);
    }
    void fill() {
        const int fd = ::open((path + "/filler").c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC,
                              0600);
        const std::string block(4096, 'f');
        while (fd >= 0 && ::write(fd, block.data(), block.size()) > 0) {
        }
        if (fd >= 0)
            ::close(fd);
        full = true;
    }
    void free() {
        ::unlink((path + "/filler").c_str());
        full = false;
    }
    std::string path;
    bool mounted = false;
    bool full = false;
};

int kills() {
    const char* n = std::getenv("QUILLET_JOURNAL_KILLS");
    return n && std::atoi(n) > 0 ? std::atoi(n) : 12;
}

std::string fileText(std::size_t size, int seed) {
    std::string text;
    std::mt19937 random(static_cast<unsigned>(seed));
    while (text.size() < size)
        text += "static int value_" + std::to_string(random() % 100000) + " = " +
                std::to_string(random() % 1000) + ";\n";
    return text;
}

using JournalTypist = FrameFixture;

// Run only as the child of the test below.
TEST_F(JournalTypist, DISABLED_Types) {
    const char* file = std::getenv("QUILLET_TYPIST_FILE");
    const char* state = std::getenv("QUILLET_TYPIST_STATE");
    ASSERT_NE(file, nullptr);
    ASSERT_NE(state, nullptr);
    qputenv("XDG_STATE_HOME", state); // the test program set its own
    ASSERT_TRUE(startRecoveryJournals());
    if (std::getenv("QUILLET_TYPIST_POLITE")) {
        ASSERT_TRUE(catchPoliteSignals(&keepJournalsAndEnd));
    }
    open(file);
    ASSERT_NE(active(), nullptr);
    Editor* editor = active()->editor();
    std::mt19937 random(static_cast<unsigned>(::getpid()));
    editor->gotoPos(static_cast<long>(random() % static_cast<unsigned>(editor->length())));
    const std::string keys = "abcdefghijklmnopqrstuvwxyz (){};=+";
    // The toolkit's own end (the display gone) after so many keys.
    const int exitAfter = std::getenv("QUILLET_TYPIST_EXIT") ? std::atoi(std::getenv("QUILLET_TYPIST_EXIT")) : 0;
    for (int typed = 0;; ++typed) {
        if (exitAfter > 0 && typed == exitAfter)
            std::exit(1);
        const unsigned what = random() % 100;
        if (what < 80)
            QTest::keyClick(editor, keys[random() % keys.size()]);
        else if (what < 88)
            QTest::keyClick(editor, Qt::Key_Return);
        else if (what < 95)
            QTest::keyClick(editor, Qt::Key_Backspace);
        else if (what < 97)
            QTest::keyClick(editor, Qt::Key_Z, Qt::ControlModifier);
        else
            QTest::keyClick(editor, Qt::Key_Up);
        const std::string text = editor->text();
        const std::string line = std::to_string(text.size()) + " " +
                                 std::to_string(checksum64(text)) + "\n";
        if (::write(STDOUT_FILENO, line.data(), line.size()) < 0)
            return;
        QTest::qWait(8); // the event loop runs: the journal's timer fires
    }
}

// A typist child (the test above), its reports read as they come.
struct Typist {
    Typist(const std::string& file, const std::string& state, bool polite, int exitAfter = 0) {
        // Everything the child needs is made before the fork: between fork
        // and exec it only moves descriptors.
        std::vector<std::string> environment;
        for (char** e = environ; *e; ++e)
            environment.emplace_back(*e);
        environment.push_back("QUILLET_TYPIST_FILE=" + file);
        environment.push_back("QUILLET_TYPIST_STATE=" + state);
        environment.push_back("QT_QPA_PLATFORM=offscreen");
        if (polite)
            environment.push_back("QUILLET_TYPIST_POLITE=1");
        if (exitAfter > 0)
            environment.push_back("QUILLET_TYPIST_EXIT=" + std::to_string(exitAfter));
        std::vector<char*> envp;
        for (std::string& e : environment)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        char program[] = "test_files";
        char filter[] = "--gtest_filter=JournalTypist.DISABLED_Types";
        char disabled[] = "--gtest_also_run_disabled_tests";
        char* argv[] = {program, filter, disabled, nullptr};
        const int quiet = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        int out[2] = {-1, -1};
        if (::pipe2(out, O_CLOEXEC) != 0)
            return;
        pid = ::fork();
        if (pid == 0) {
            ::dup2(out[1], STDOUT_FILENO);
            ::dup2(quiet, STDERR_FILENO);
            ::execve("/proc/self/exe", argv, envp.data());
            ::_exit(127);
        }
        ::close(quiet);
        ::close(out[1]);
        readEnd = out[0];
        start = Clock::now();
    }
    ~Typist() {
        if (readEnd >= 0)
            ::close(readEnd);
    }
    // Reads what the child reported, waiting at most so long for the first.
    void drain(int timeoutMs) {
        pollfd p{readEnd, POLLIN, 0};
        while (::poll(&p, 1, timeoutMs) > 0) {
            char buffer[4096];
            const ssize_t n = ::read(readEnd, buffer, sizeof buffer);
            if (n <= 0)
                return;
            const double now = std::chrono::duration<double>(Clock::now() - start).count();
            partial.append(buffer, static_cast<std::size_t>(n));
            for (std::size_t nl; (nl = partial.find('\n')) != std::string::npos;) {
                std::istringstream line(partial.substr(0, nl));
                Report r{now, 0, 0};
                line >> r.length >> r.checksum;
                reports.push_back(r);
                partial.erase(0, nl + 1);
            }
            timeoutMs = 0;
        }
    }

    pid_t pid = -1;
    int readEnd = -1;
    Clock::time_point start;
    std::vector<Report> reports;
    std::string partial;
};

// The scans read the children's folders; this program's own comes back
// afterwards.
struct KeepStateHome {
    QByteArray saved = qgetenv("XDG_STATE_HOME");
    ~KeepStateHome() { qputenv("XDG_STATE_HOME", saved); }
};

TEST(JournalKill, RecoveredTextIsARealStateAtMostTwoSecondsOld) {
    KeepStateHome keep;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string root = dir.path().toStdString();
    const bool fullDisk = fullDiskMode();
    std::unique_ptr<SmallDisk> disk;
    if (fullDisk) {
        disk = std::make_unique<SmallDisk>(root + "/disk");
        if (!disk->mounted)
            GTEST_SKIP() << "a disk that fills needs root to mount a tmpfs";
    }
    // Once the disk has room again, the journal is written whole within the
    // retry (2 s) and the idle write (1 s) after the next change.
    const double allowed = fullDisk ? 4.0 : 2.0;
    std::mt19937 random(20261217);
    int recovered = 0, nothing = 0, worst = 0, fills = 0;
    double oldest = 0;
    for (int kill = 0; kill < kills(); ++kill) {
        // A small file is journaled whole, a large one as edits.
        const std::string file = root + "/typed" + std::to_string(kill) + ".c";
        const std::string base = fileText(kill % 2 ? 300 * 1024 : 4 * 1024, kill);
        std::ofstream(file, std::ios::binary) << base;
        const std::string state =
            (fullDisk ? disk->path : root) + "/state" + std::to_string(kill);

        Typist typist(file, state, false);
        const auto start = typist.start;
        const double lifetime =
            0.8 + std::uniform_real_distribution<double>(0, fullDisk ? 7.0 : 2.4)(random);
        double roomSince = 0, nextToggle = 0.3;
        while (std::chrono::duration<double>(Clock::now() - start).count() < lifetime) {
            typist.drain(5);
            const double now = std::chrono::duration<double>(Clock::now() - start).count();
            if (fullDisk && now >= nextToggle) {
                if (disk->full) {
                    disk->free();
                    roomSince = now;
                } else {
                    disk->fill();
                    ++fills;
                }
                nextToggle = now + std::uniform_real_distribution<double>(0.2, 3.0)(random);
            }
        }
        const pid_t child = typist.pid;
        std::vector<Report>& reports = typist.reports;
        ::kill(child, SIGKILL);
        const double killedAt = std::chrono::duration<double>(Clock::now() - start).count();
        ::waitpid(child, nullptr, 0);
        typist.drain(0);

        // What the next start would recover: the journal, rebuilt.
        qputenv("XDG_STATE_HOME", QByteArray::fromStdString(state));
        JournalScan scan = scanJournals();
        ASSERT_TRUE(scan.refused.empty()) << scan.refused[0].second;
        ASSERT_LE(scan.found.size(), 1u);
        std::size_t index = 0; // reports[index - 1] is the state recovered; 0: the file
        if (!scan.found.empty()) {
            std::string error;
            const auto text = rebuildText(scan.found[0].content, base, error);
            ASSERT_TRUE(text) << error;
            const std::uint64_t sum = checksum64(*text);
            bool found = false;
            for (std::size_t i = reports.size(); i > 0 && !found; --i)
                if (reports[i - 1].length == text->size() && reports[i - 1].checksum == sum) {
                    index = i;
                    found = true;
                }
            ASSERT_TRUE(found || *text == base)
                << "kill " << kill << ": the recovered text is no state the document had";
            ++recovered;
        } else {
            ++nothing;
        }
        releaseScannedJournals(scan);
        // Every state reported more than two seconds before the kill is in
        // (on a disk that filled: once it had room long enough).
        std::size_t due = 0;
        const bool roomLongEnough =
            !fullDisk || (!disk->full && roomSince <= killedAt - allowed);
        while (roomLongEnough && due < reports.size() && reports[due].seconds <= killedAt - allowed)
            ++due;
        EXPECT_GE(index, due) << "kill " << kill << " at " << killedAt << " s lost more than "
                              << allowed << " s";
        if (fullDisk) {
            disk->free();
            std::filesystem::remove_all(state);
        }
        const double age = index < reports.size() ? killedAt - reports[index].seconds : 0;
        oldest = std::max(oldest, age);
        worst = std::max(worst, static_cast<int>(reports.size() - index));
    }
    std::printf("%d kills: %d recovered a journal, %d had none yet; at most %d keys and %.2f s "
                "lost%s\n",
                kills(), recovered, nothing, worst, oldest,
                fullDisk ? (", the disk filled " + std::to_string(fills) + " times").c_str() : "");
}

// What the next start recovers from the journals in `state` is the state
// the typist reported last.
void expectLastStateRecovered(const std::string& state, const std::string& base,
                              const Report& last) {
    qputenv("XDG_STATE_HOME", QByteArray::fromStdString(state));
    JournalScan scan = scanJournals();
    ASSERT_EQ(scan.found.size(), 1u);
    std::string error;
    const auto text = rebuildText(scan.found[0].content, base, error);
    EXPECT_TRUE(text) << error;
    if (text) {
        EXPECT_EQ(text->size(), last.length);
        EXPECT_EQ(checksum64(*text), last.checksum) << "the last state typed";
    }
    releaseScannedJournals(scan);
}

// Asked to end (a logout, a shutdown, a closed terminal, Ctrl+C) while
// typing goes on: the editor writes and syncs its journals first, so the
// next start recovers the very last state, not one from half a second
// before.
TEST(JournalKill, PoliteSignalsLoseNothing) {
    KeepStateHome keep;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string root = dir.path().toStdString();
    for (int signal : {SIGTERM, SIGHUP, SIGINT}) {
        SCOPED_TRACE(strsignal(signal));
        const std::string file = root + "/typed" + std::to_string(signal) + ".c";
        const std::string base = fileText(signal == SIGHUP ? 300 * 1024 : 4 * 1024, signal);
        std::ofstream(file, std::ios::binary) << base;
        const std::string state = root + "/state" + std::to_string(signal);
        Typist typist(file, state, true);
        ASSERT_GT(typist.pid, 0);
        while (typist.reports.size() < 40 &&
               Clock::now() - typist.start < std::chrono::seconds(20))
            typist.drain(5);
        ASSERT_GE(typist.reports.size(), 40u) << "the typist did not type";
        ::kill(typist.pid, signal);
        int status = 0;
        ::waitpid(typist.pid, &status, 0);
        typist.drain(0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 128 + signal)
            << "ended by itself, not by the signal: " << status;

        expectLastStateRecovered(state, base, typist.reports.back());
    }
}

// The toolkit ends the process itself when the display goes ("The X11
// connection broke", then exit): the journals are written first, to the
// last key.
TEST(JournalKill, AnExitFromTheToolkitLosesNothing) {
    KeepStateHome keep;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string root = dir.path().toStdString();
    const std::string file = root + "/typed.c";
    const std::string base = fileText(4 * 1024, 7);
    std::ofstream(file, std::ios::binary) << base;
    const std::string state = root + "/state";
    Typist typist(file, state, false, 60);
    ASSERT_GT(typist.pid, 0);
    int status = 0;
    while (::waitpid(typist.pid, &status, WNOHANG) == 0)
        typist.drain(20);
    typist.drain(0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
    ASSERT_GE(typist.reports.size(), 60u); // and the test program's own lines first

    expectLastStateRecovered(state, base, typist.reports.back());
}

} // namespace
} // namespace q32::test
