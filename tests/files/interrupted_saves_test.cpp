// Saves that a killed process left unfinished, as the user meets them on the
// next start or when opening the file: the damaged file is offered back as
// it was, byte for byte, and nothing is left behind.
#include "child_process.h"
#include "frame_fixture.h"

#include "files/interrupted_saves.h"
#include "platform/file_save.h"
#include "views/commands.h"

#include <QDir>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <sys/mman.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace q32::test {
namespace {

const std::string kOld = std::string(300000, 'o') + "end of the old text\n";
const std::string kNew = std::string(500000, 'n') + "end of the new text\n";

std::string question(const std::string& path) {
    return "The last save of " + path +
           " was interrupted and the file may be damaged. Restore the copy of its old contents?";
}

// Version v of a file that a child saves over and over: each one differs
// from the next in its bytes and mostly in its size.
std::string version(int v) {
    const size_t size = 200000 + static_cast<size_t>((v * 7919) % 5) * 150000;
    return "version " + std::to_string(v) + "\n" + std::string(size, char('a' + v % 26));
}

// How many kills the random-instant tests make: QUILLET_KILLS, else a few
// dozen (scripts/kill_saves.sh asks for more).
int killCount() {
    const char* text = std::getenv("QUILLET_KILLS");
    const int n = text ? std::atoi(text) : 0;
    return n > 0 ? n : 30;
}

// What the saving child tells the test: the version it is saving now, and
// the last one it finished.
struct Progress {
    std::atomic<int> saving;
    std::atomic<int> saved;
};

class InterruptedSaves : public FrameFixture {
protected:
    void SetUp() override {
        FrameFixture::SetUp();
        ASSERT_TRUE(cache.isValid());
        ::setenv("XDG_CACHE_HOME", cache.path().toUtf8().constData(), 1);
        void* shared = ::mmap(nullptr, sizeof(Progress), PROT_READ | PROT_WRITE,
                              MAP_SHARED | MAP_ANONYMOUS, -1, 0);
        ASSERT_NE(shared, MAP_FAILED);
        progress = new (shared) Progress{};
    }
    void TearDown() override {
        ::munmap(progress, sizeof(Progress));
        ::unsetenv("XDG_CACHE_HOME");
        FrameFixture::TearDown();
    }
    QStringList cacheEntries() const {
        return QDir(QString::fromStdString(keptCopyFolder()))
            .entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }
    static QStringList entriesOf(const std::string& folder) {
        return QDir(QString::fromStdString(folder))
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                       QDir::Name);
    }
    // p holds kOld and a second name (so that saves write it in place); a
    // child saving kNew is killed once 100,000 bytes are written.
    std::string damagedFile(const std::string& name) {
        const std::string p = makeFile(name, kOld);
        EXPECT_EQ(::link(p.c_str(), (p + ".link").c_str()), 0);
        const ChildEnd end = runInChild([&] {
            injectKillDuringWrite(100000);
            writeWholeFile(p, kNew);
            return 0;
        });
        EXPECT_EQ(end.signal, SIGKILL);
        EXPECT_NE(readFile(p), kOld);
        EXPECT_NE(readFile(p), kNew);
        return p;
    }
    // How a saving child dies: killed by the test at a random instant
    // (copying, describing, syncing, writing, cleaning up: wherever the time
    // goes), or killing itself at a random byte of the new bytes of one of
    // its saves (the instants that damage the file, which are few).
    enum class Death { AtRandomInstant, AtRandomByte };

    // A child saving versions from+1, from+2, ... to p, killed once it has
    // begun; returns what it was saving then, and whether that save had
    // ended.
    std::pair<int, bool> saveUntilKilled(const std::string& p, int from, std::mt19937& random,
                                         bool unnamedTempFiles, Death death) {
        progress->saving = from;
        progress->saved = from;
        const int dyingSave = from + 1 + int(random() % 3);
        const size_t dyingByte = random() % version(dyingSave).size();
        const pid_t pid = ::fork();
        if (pid == 0) {
            disableUnnamedTempFiles(!unnamedTempFiles);
            for (int v = from + 1;; ++v) {
                if (death == Death::AtRandomByte && v == dyingSave)
                    injectKillDuringWrite(dyingByte);
                progress->saving = v;
                if (!writeWholeFile(p, version(v)).ok)
                    ::_exit(1);
                progress->saved = v;
            }
        }
        EXPECT_GT(pid, 0);
        if (death == Death::AtRandomInstant) {
            for (int waited = 0; progress->saving <= from && waited < 100000; ++waited)
                std::this_thread::sleep_for(std::chrono::microseconds(100));
            std::this_thread::sleep_for(std::chrono::microseconds(random() % 20000));
            ::kill(pid, SIGKILL);
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "the child failed a save";
        return {progress->saving.load(), progress->saved.load() == progress->saving.load()};
    }

    QTemporaryDir cache;
    Progress* progress = nullptr;
};

// On the next start the damaged file is named in the question; Yes puts
// the old bytes back through both its names and leaves nothing behind.
TEST_F(InterruptedSaves, TheNextStartOffersTheOldBytesBack) {
    const std::string p = damagedFile("notes.txt");
    replaceFrame();
    prompter.answer(BoxAnswer::Yes);
    repairInterruptedSaves();
    ASSERT_EQ(prompter.boxes().size(), 1u);
    EXPECT_EQ(prompter.boxes()[0].text, question(p));
    EXPECT_EQ(prompter.boxes()[0].caption, "Quillet32");
    EXPECT_EQ(prompter.boxes()[0].icon, BoxIcon::Warning);
    EXPECT_EQ(prompter.boxes()[0].buttons, BoxButtons::YesNoCancel);
    EXPECT_EQ(prompter.boxes()[0].owner, frame.get());
    EXPECT_EQ(readFile(p), kOld);
    EXPECT_EQ(readFile(p + ".link"), kOld);
    EXPECT_EQ(frame->statusText(0), "Restored...");
    EXPECT_TRUE(cacheEntries().isEmpty());
    repairInterruptedSaves(); // nothing more to ask about
    EXPECT_EQ(prompter.boxes().size(), 1u);
}

// Opening the damaged file asks first, and the view shows what the answer
// leaves: the old bytes (Yes), the damaged ones and no copy (No), or the
// damaged ones with the copy kept for another run (Cancel).
TEST_F(InterruptedSaves, OpeningTheDamagedFileAsksFirst) {
    struct Case {
        BoxAnswer answer;
        bool restored;
        bool copyKept;
    };
    const Case cases[] = {
        {BoxAnswer::Yes, true, false},
        {BoxAnswer::No, false, false},
        {BoxAnswer::Cancel, false, true},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.answer));
        const std::string p = damagedFile("file" + std::to_string(++n) + ".txt");
        const std::string damaged = readFile(p);
        prompter.clearRecord();
        prompter.answer(c.answer);
        ViewWindow* view = open(p);
        ASSERT_EQ(prompter.boxes().size(), 1u);
        EXPECT_EQ(prompter.boxes()[0].text, question(p));
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->record()->path, p);
        const std::string shown = c.restored ? kOld : damaged;
        EXPECT_EQ(readFile(p), shown);
        EXPECT_TRUE(view->editor()->text() == shown) << "the view shows what is on disk";
        EXPECT_EQ(cacheEntries().size(), c.copyKept ? 2 : 0);
        // Put off: not asked again in this run.
        repairInterruptedSaves();
        EXPECT_EQ(prompter.boxes().size(), 1u);
        frame->command(CmdClose);
        settle();
    }
}

// A copy that cannot be put back (its file is a folder now) stays, and
// the notice says where it is.
TEST_F(InterruptedSaves, ACopyThatCannotBePutBackStays) {
    const std::string p = damagedFile("gone.txt");
    ASSERT_EQ(::unlink(p.c_str()), 0);
    ASSERT_EQ(::mkdir(p.c_str(), 0700), 0);
    prompter.answer(BoxAnswer::Yes);
    prompter.expectNotice();
    repairInterruptedSaves();
    ASSERT_EQ(prompter.boxes().size(), 2u);
    ASSERT_EQ(cacheEntries().size(), 2);
    const std::string copy = keptCopyFolder() + "/" + cacheEntries()[0].toStdString();
    EXPECT_EQ(prompter.boxes()[1].caption, "Could not restore");
    EXPECT_EQ(prompter.boxes()[1].text, p + "\n\n" + std::strerror(EISDIR) +
                                            ". The copy of its old contents stays in " + copy +
                                            ".");
    EXPECT_EQ(readFile(copy), kOld);
}

// kill -9 at random instants of a child saving in place over and over:
// every time the file is damaged, the next start (or opening the file)
// offers the copy, and the restore gives the old bytes exactly; a file left
// whole (old or new) is not mentioned; no copy is ever left behind.
TEST_F(InterruptedSaves, KilledAtRandomInstantsEveryDamagedFileIsRestoredExactly) {
    const std::string p = makeFile("victim.txt", version(0));
    ASSERT_EQ(::link(p.c_str(), (p + ".link").c_str()), 0);
    const unsigned seed = std::random_device{}();
    std::mt19937 random(seed);
    const int kills = killCount();
    int current = 0;
    int damaged[2] = {}, wholeOld[2] = {}, wholeNew[2] = {};
    for (int i = 0; i < kills; ++i) {
        SCOPED_TRACE("kill " + std::to_string(i) + ", seed " + std::to_string(seed));
        const int how = (i / 2) % 2;
        const auto [saving, ended] = saveUntilKilled(
            p, current, random, true, how ? Death::AtRandomByte : Death::AtRandomInstant);
        const std::string before = version(saving - 1), after = version(saving);
        const std::string found = readFile(p);
        const bool isDamaged = found != before && found != after;
        prompter.clearRecord();
        if (isDamaged)
            prompter.answer(BoxAnswer::Yes);
        if (i % 2 == 0) { // the next start
            repairInterruptedSaves();
        } else { // opening the file
            ViewWindow* view = open(p);
            ASSERT_NE(view, nullptr);
            EXPECT_TRUE(view->editor()->text() == readFile(p));
            frame->command(CmdClose);
            settle();
        }
        EXPECT_EQ(prompter.boxes().size(), isDamaged ? 1u : 0u);
        if (isDamaged) {
            ++damaged[how];
            EXPECT_TRUE(readFile(p) == before) << "the old bytes exactly";
            current = saving - 1;
        } else if (found == before) {
            ++wholeOld[how];
            current = saving - 1;
        } else {
            ++wholeNew[how];
            current = saving;
        }
        if (ended) {
            EXPECT_TRUE(found == after) << "a save that ended left its bytes";
        }
        EXPECT_TRUE(readFile(p + ".link") == readFile(p)) << "still one file";
        ASSERT_TRUE(cacheEntries().isEmpty()) << cacheEntries().join(", ").toStdString();
    }
    for (int how = 0; how < 2; ++how)
        std::printf("%d kills %s while saving in place: %d damaged files offered back and "
                    "restored, %d left whole with the old bytes, %d with the new\n",
                    damaged[how] + wholeOld[how] + wholeNew[how],
                    how ? "at a random byte" : "at a random instant", damaged[how], wholeOld[how],
                    wholeNew[how]);
    RecordProperty("damaged", damaged[0] + damaged[1]);
    EXPECT_GT(damaged[1], 0) << "no kill landed while the file was being written";
}

// kill -9 at random instants of a child saving by renaming, on a file system
// without unnamed temporary files: the file is always whole, and the named
// temporary files the dead child left go once the folder is opened from.
TEST_F(InterruptedSaves, KilledAtRandomInstantsNamedTemporaryFilesAreSwept) {
    const std::string folder = pathIn("named");
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    const std::string p = folder + "/replaced.txt";
    writeWholeFile(p, version(0));
    const unsigned seed = std::random_device{}();
    std::mt19937 random(seed);
    const int kills = killCount();
    int current = 0, leftovers = 0;
    for (int i = 0; i < kills; ++i) {
        SCOPED_TRACE("kill " + std::to_string(i) + ", seed " + std::to_string(seed));
        const auto [saving, ended] = saveUntilKilled(
            p, current, random, false, i % 2 ? Death::AtRandomByte : Death::AtRandomInstant);
        const std::string found = readFile(p);
        ASSERT_TRUE(found == version(saving - 1) || found == version(saving));
        current = found == version(saving) ? saving : saving - 1;
        leftovers += entriesOf(folder).size() - 1;
        open(p);
        frame->command(CmdClose);
        settle();
        ASSERT_EQ(entriesOf(folder), QStringList{"replaced.txt"});
    }
    std::printf("%d kills while saving by renaming: %d named temporary files left, all removed\n",
                kills, leftovers);
    RecordProperty("leftovers", leftovers);
    EXPECT_TRUE(cacheEntries().isEmpty());
}

} // namespace
} // namespace q32::test
