// What saves of a dead process left behind: copies of old bytes offered
// back exactly, unfinished or useless ones removed, named temporary files
// swept; a live process's never touched.
#include "child_process.h"
#include "file_helpers.h"
#include "platform/file_save.h"
#include "platform/kept_copies.h"
#include "platform/save_leftovers.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace q32 {
namespace {

using test::put;
using test::runInChild;
using test::slurp;

const std::string kOld = std::string(300000, 'o') + "end of the old text\n";
const std::string kNew = std::string(500000, 'n') + "end of the new text\n";

// A process that lives until the test is done with it.
struct LiveChild {
    pid_t pid = ::fork();
    LiveChild() {
        if (pid == 0) {
            ::pause();
            ::_exit(0);
        }
    }
    ~LiveChild() { end(); }
    void end() {
        if (pid > 0) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
            pid = 0;
        }
    }
};

// The id of a process that has ended (and was waited for).
pid_t deadPid() {
    return runInChild([] { return 0; }).pid;
}

class SaveLeftovers : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid() && cache.isValid());
        ::setenv("XDG_CACHE_HOME", cache.path().toUtf8().constData(), 1);
    }
    void TearDown() override {
        clearFileFaults();
        ::unsetenv("XDG_CACHE_HOME");
    }
    std::string path(const std::string& name) const {
        return dir.path().toStdString() + "/" + name;
    }
    QStringList entriesOf(const QString& folder) const {
        return QDir(folder).entryList(
            QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    }
    QStringList cacheEntries() const { return entriesOf(QString::fromStdString(keptCopyFolder())); }
    std::string cached(int i) const {
        return keptCopyFolder() + "/" + cacheEntries().at(i).toStdString();
    }
    // p holds kOld and has a second name, so that saves write it in place;
    // a child saving kNew to it is killed once `afterBytes` are written.
    void killedInPlaceSave(const std::string& p, size_t afterBytes) {
        put(p, kOld);
        const std::string second = p + ".link";
        ::unlink(second.c_str());
        ASSERT_EQ(::link(p.c_str(), second.c_str()), 0);
        const test::ChildEnd end = runInChild([&] {
            injectKillDuringWrite(afterBytes);
            writeWholeFile(p, kNew);
            return 0;
        });
        ASSERT_EQ(end.signal, SIGKILL);
        ASSERT_EQ(cacheEntries().size(), 2) << "the copy and its description";
    }
    // Gives the copy in the cache folder, and its description, the tag of
    // another process.
    void retag(pid_t pid, const std::string& bootId) {
        const std::string copy = cached(0);
        const size_t mark = copy.rfind(".q32-");
        const std::string renamed = copy.substr(0, mark) + ".q32-" + std::to_string(pid) + "-" +
                                    bootId + copy.substr(copy.size() - 7);
        ASSERT_EQ(::rename(copy.c_str(), renamed.c_str()), 0);
        ASSERT_EQ(::rename((copy + ".about").c_str(), (renamed + ".about").c_str()), 0);
    }

    QTemporaryDir dir;
    QTemporaryDir cache;
};

// Killed midway through writing in place: the next run finds the copy,
// named after the file, and putting it back gives the old bytes exactly,
// by a save that keeps the file's other name.
TEST_F(SaveLeftovers, AKilledInPlaceSaveIsFoundAndPutBackExactly) {
    const std::string p = path("notes.txt");
    killedInPlaceSave(p, 100000);
    ASSERT_NE(slurp(p), kOld) << "the file is damaged";
    const ino_t inode = test::statOf(p).st_ino;

    std::vector<KeptCopy> found = findInterruptedSaves();
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].target, p);
    EXPECT_EQ(found[0].size, off_t(kOld.size()));
    EXPECT_EQ(slurp(found[0].copyPath), kOld);
    EXPECT_EQ(findInterruptedSaves().size(), 1u) << "looking removes nothing needed";

    const SaveResult r = restoreKeptCopy(found[0]);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(slurp(p), kOld);
    EXPECT_EQ(slurp(p + ".link"), kOld);
    EXPECT_EQ(test::statOf(p).st_ino, inode);
    EXPECT_TRUE(cacheEntries().isEmpty());
}

// What a dead save left, as each kind of death leaves it: a damaged file is
// offered back (a gone one too); a copy never finished, or one whose file
// holds its whole old or new bytes, goes without a word.
TEST_F(SaveLeftovers, WhatDeadSavesLeftIsSortedOut) {
    struct Case {
        const char* what;
        size_t killAfter;
        std::function<void(const std::string& p, const std::string& copy)> then;
        bool offered;
    };
    const auto nothing = [](const std::string&, const std::string&) {};
    const std::vector<Case> cases = {
        {"killed while writing", 1000, nothing, true},
        {"killed before writing a byte", 0, nothing, false},
        {"killed with the new bytes on disk", 1000,
         [](const std::string& p, const std::string&) { put(p, kNew); }, false},
        {"killed while describing the copy", 1000,
         [](const std::string&, const std::string& copy) {
             ASSERT_EQ(::truncate((copy + ".about").c_str(), 30), 0);
         },
         false},
        {"killed before describing the copy", 1000,
         [](const std::string&, const std::string& copy) {
             ASSERT_EQ(::unlink((copy + ".about").c_str()), 0);
         },
         false},
        {"killed while copying", 1000,
         [](const std::string&, const std::string& copy) {
             ASSERT_EQ(::truncate(copy.c_str(), 4096), 0);
         },
         false},
        {"the file deleted since", 1000,
         [](const std::string& p, const std::string&) {
             ::unlink(p.c_str());
             ::unlink((p + ".link").c_str());
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const QString& name : cacheEntries())
            QFile::remove(QString::fromStdString(keptCopyFolder()) + "/" + name);
        const std::string p = path("f.txt");
        killedInPlaceSave(p, c.killAfter);
        c.then(p, cached(0));
        const std::vector<KeptCopy> found = findInterruptedSaves();
        EXPECT_EQ(found.size(), c.offered ? 1u : 0u);
        EXPECT_EQ(cacheEntries().size(), c.offered ? 2 : 0);
        if (c.offered && found.size() == 1) {
            ASSERT_TRUE(restoreKeptCopy(found[0]).ok);
            EXPECT_EQ(slurp(p), kOld);
        }
    }
}

// A copy is a live save's while its process runs on this boot, or while
// anyone holds its lock; another boot's process is gone whatever its id.
TEST_F(SaveLeftovers, ALiveSavesCopyIsNeverTouched) {
    const std::string p = path("live.txt");
    killedInPlaceSave(p, 1000);
    LiveChild live;
    retag(live.pid, currentBootId());
    EXPECT_TRUE(findInterruptedSaves().empty());
    EXPECT_EQ(cacheEntries().size(), 2);

    retag(deadPid(), currentBootId());
    {
        const int held = ::open(cached(0).c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(held, 0);
        ASSERT_EQ(::flock(held, LOCK_EX), 0);
        EXPECT_TRUE(findInterruptedSaves().empty()) << "a locked copy is a live save's";
        ::close(held);
        EXPECT_EQ(cacheEntries().size(), 2);
    }

    retag(::getpid(), std::string(32, 'f'));
    const std::vector<KeptCopy> found = findInterruptedSaves();
    ASSERT_EQ(found.size(), 1u) << "a process of another boot";
    EXPECT_EQ(found[0].target, p);

    // Once the live process is gone, its copy is found too.
    retag(live.pid, currentBootId());
    EXPECT_TRUE(findInterruptedSaves().empty());
    live.end();
    EXPECT_EQ(findInterruptedSaves().size(), 1u);
}

// The named temporary files of saves: a dead process's go when a save (or
// an opening) comes to the folder; a live one's, an untagged one, a locked
// one and anything not a file stay. Once its process is gone, the live
// one's goes too.
TEST_F(SaveLeftovers, NamedSaveFilesOfDeadProcessesAreSwept) {
    LiveChild live;
    const std::string boot = currentBootId();
    const std::string dead = std::to_string(deadPid());
    const std::string prefix = ".quillet32-save-";
    struct Entry {
        std::string name;
        bool removed;
    };
    const std::vector<Entry> table = {
        {prefix + dead + "-" + boot + "-a1b2c3", true},
        {prefix + std::to_string(::getpid()) + "-" + std::string(32, 'e') + "-a1b2c3", true},
        {prefix + std::to_string(live.pid) + "-" + boot + "-a1b2c3", false},
        {prefix + "a1b2c3", false},
        {prefix + dead + "-" + boot + "-locked", false},
        {"keep" + prefix + dead + "-" + boot + "-a1b2c3", false},
        {prefix + dead + "-" + boot + "-", false},
    };
    for (const Entry& e : table)
        put(path(e.name), "bytes of an unfinished save");
    const std::string folderLike = path(prefix + dead + "-" + boot + "-folder");
    ASSERT_EQ(::mkdir(folderLike.c_str(), 0700), 0);
    const int held = ::open(path(table[4].name).c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    // Another user's file named as a dead editor's leftover, in a shared
    // folder: not ours to remove (this needs root to make).
    const std::string others = path(prefix + dead + "-" + boot + "-others");
    put(others, "another user's bytes");
    const bool othersMade = ::geteuid() == 0 && ::chown(others.c_str(), 65534, 65534) == 0;
    if (!othersMade)
        ::unlink(others.c_str());
    const int swept = sweepSaveLeftovers(dir.path().toStdString());
    ::close(held);
    EXPECT_EQ(swept, 2);
    if (othersMade)
        EXPECT_TRUE(QFile::exists(QString::fromStdString(others))) << "another user's file";
    for (const Entry& e : table)
        EXPECT_EQ(QFile::exists(QString::fromStdString(path(e.name))), !e.removed) << e.name;
    EXPECT_TRUE(QFileInfo(QString::fromStdString(folderLike)).isDir());

    live.end();
    put(path("text.txt"), "old");
    ASSERT_TRUE(writeWholeFile(path("text.txt"), "new").ok);
    EXPECT_FALSE(QFile::exists(QString::fromStdString(path(table[2].name))));
    EXPECT_FALSE(QFile::exists(QString::fromStdString(path(table[4].name))))
        << "nobody holds its lock now";
}

// No cache folder to be had, nor the private one among the temporary files:
// the message names the folder last tried, and the file stays as it was.
TEST_F(SaveLeftovers, AnUnusableCacheIsNamedAsTried) {
    const std::string p = path("kept.txt");
    put(p, kOld);
    ASSERT_EQ(::link(p.c_str(), path("other.txt").c_str()), 0);
    const std::string blocker = path("blocker");
    put(blocker, "a file where the folders would be");
    ::setenv("XDG_CACHE_HOME", (blocker + "/cache").c_str(), 1);
    const char* tmp = std::getenv("TMPDIR");
    const std::string savedTmp = tmp ? tmp : "";
    ::setenv("TMPDIR", (blocker + "/tmp").c_str(), 1);
    const SaveResult r = writeWholeFile(p, kNew);
    if (savedTmp.empty())
        ::unsetenv("TMPDIR");
    else
        ::setenv("TMPDIR", savedTmp.c_str(), 1);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, "The old contents could not be kept in " + blocker + "/tmp/quillet32-" +
                           std::to_string(::geteuid()) + ": " + std::strerror(EACCES) +
                           ". The file was left as it was.");
    EXPECT_EQ(slurp(p), kOld);
}

// The copy is on disk, by name too, before the file is touched: a failing
// sync of the cache folder fails the save with the file as it was.
TEST_F(SaveLeftovers, TheCacheFolderIsSyncedBeforeWritingInPlace) {
    const std::string p = path("synced.txt");
    put(p, kOld);
    ASSERT_EQ(::link(p.c_str(), path("other.txt").c_str()), 0);
    injectFault(FaultAt::CopyFolderSync, EIO);
    const SaveResult r = writeWholeFile(p, kNew);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, "The old contents could not be kept in " + keptCopyFolder() + ": " +
                           std::strerror(EIO) + ". The file was left as it was.");
    EXPECT_EQ(slurp(p), kOld);
    EXPECT_TRUE(cacheEntries().isEmpty());
}

// The checksum of the descriptions does not depend on how the bytes are
// cut, and tells apart what differs in one byte or in length.
TEST(ContentChecksum, SameBytesSameSumHoweverCut) {
    const std::string bytes = kOld.substr(0, 1000) + "\x01\xff tail";
    ContentChecksum whole;
    whole.add(bytes);
    for (const size_t piece : {1u, 3u, 7u, 8u, 13u, 999u}) {
        ContentChecksum cut;
        for (size_t at = 0; at < bytes.size(); at += piece)
            cut.add(std::string_view(bytes).substr(at, piece));
        EXPECT_EQ(cut.value(), whole.value()) << piece;
    }
    for (const std::string& other :
         {bytes.substr(1), bytes + '\0', std::string(bytes).replace(500, 1, "p")}) {
        ContentChecksum sum;
        sum.add(other);
        EXPECT_NE(sum.value(), whole.value());
    }
}

} // namespace
} // namespace q32
