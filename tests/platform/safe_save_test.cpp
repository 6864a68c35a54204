// Saves that never lose the old bytes: killed midway, on a full disk, in
// place, through links, onto things that are not files.
#include "child_process.h"
#include "file_helpers.h"
#include "platform/file_save.h"
#include "platform/save_leftovers.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace q32 {
namespace {

using test::runInChild;

using test::put;
using test::slurp;
using test::statOf;

class SafeSave : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid() && cache.isValid());
        ::setenv("XDG_CACHE_HOME", cache.path().toUtf8().constData(), 1);
    }
    void TearDown() override {
        clearFileFaults();
        ::unsetenv("XDG_CACHE_HOME");
    }
    std::string path(const char* name) const { return dir.path().toStdString() + "/" + name; }
    // Every name in the folder, hidden ones included.
    QStringList entries() const {
        return QDir(dir.path())
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                       QDir::Name);
    }
    // The copies of old bytes that in-place saves left in the cache folder
    // (without their descriptions).
    QStringList keptCopies() const {
        QStringList copies = cacheEntries();
        copies.removeIf([](const QString& name) { return name.endsWith(".about"); });
        return copies;
    }
    // Everything in the cache folder: copies and their descriptions.
    QStringList cacheEntries() const {
        return QDir(QString::fromStdString(keptCopyFolder()))
            .entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }
    std::string keptCopy(int i) const {
        return keptCopyFolder() + "/" + keptCopies().at(i).toStdString();
    }

    QTemporaryDir dir;
    QTemporaryDir cache;
};

const std::string kOld = std::string(480000, 'o') + "end of the old text\n";
const std::string kNew = std::string(800000, 'n') + "end of the new text\n";

TEST_F(SafeSave, ReplacingKeepsEveryByteAndLeavesNothingBehind) {
    const std::string p = path("a.txt");
    put(p, kOld);
    const ino_t before = statOf(p).st_ino;
    const SaveResult r = writeWholeFile(p, kNew);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_FALSE(r.inPlace);
    EXPECT_EQ(slurp(p), kNew);
    EXPECT_NE(statOf(p).st_ino, before) << "replaced by a new file";
    EXPECT_TRUE(sameStamp(r.stamp, stampOf(p)));
    EXPECT_EQ(entries(), QStringList{"a.txt"});
    EXPECT_TRUE(cacheEntries().isEmpty());
}

// A save killed midway (a crash, kill -9) leaves the old file whole, and,
// with an unnamed temporary file, nothing else; the named fallback of file
// systems without unnamed files leaves its hidden file.
TEST_F(SafeSave, KilledMidwayLeavesTheOldFileAndNoLitter) {
    for (const bool named : {false, true}) {
        const std::string p = path("killed.txt");
        put(p, kOld);
        const test::ChildEnd end = runInChild([&] {
            disableUnnamedTempFiles(named);
            injectKillDuringWrite(kNew.size() / 2);
            writeWholeFile(p, kNew);
            return 0;
        });
        EXPECT_EQ(end.signal, SIGKILL);
        EXPECT_EQ(slurp(p), kOld);
        const QStringList names = entries();
        if (!named) {
            EXPECT_EQ(names, QStringList{"killed.txt"});
        } else {
            ASSERT_EQ(names.size(), 2) << names.join(",").toStdString();
            const QString tag = QString(".quillet32-save-%1-%2-")
                                    .arg(end.pid)
                                    .arg(QString::fromStdString(currentBootId()));
            EXPECT_TRUE(names[0].startsWith(tag)) << names[0].toStdString();
            // The next save in the folder removes what the dead process left.
            ASSERT_TRUE(writeWholeFile(p, kOld).ok);
            EXPECT_EQ(entries(), QStringList{"killed.txt"});
        }
    }
}

// More than one name for the file: writing in place keeps them all one file.
TEST_F(SafeSave, HardLinkedFilesAreWrittenInPlace) {
    const std::string p = path("one.txt"), q = path("two.txt");
    put(p, kOld);
    ASSERT_EQ(::link(p.c_str(), q.c_str()), 0);
    const ino_t inode = statOf(p).st_ino;
    const SaveResult r = writeWholeFile(p, "short\n");
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_TRUE(r.inPlace);
    EXPECT_EQ(slurp(q), "short\n");
    EXPECT_EQ(statOf(p).st_ino, inode);
    EXPECT_EQ(statOf(p).st_nlink, 2u);
    EXPECT_TRUE(sameStamp(r.stamp, stampOf(p)));
    EXPECT_TRUE(cacheEntries().isEmpty()) << "the copy goes once the new bytes are on disk";
    EXPECT_EQ(entries(), (QStringList{"one.txt", "two.txt"}));
}

// Killed while writing in place, the old bytes are in the cache folder.
TEST_F(SafeSave, InPlaceKilledMidwayKeepsACopyOfTheOldBytes) {
    const std::string p = path("one.txt"), q = path("two.txt");
    put(p, kOld);
    ASSERT_EQ(::link(p.c_str(), q.c_str()), 0);
    const test::ChildEnd end = runInChild([&] {
        injectKillDuringWrite(1000);
        writeWholeFile(p, kNew);
        return 0;
    });
    EXPECT_EQ(end.signal, SIGKILL);
    ASSERT_EQ(keptCopies().size(), 1);
    EXPECT_TRUE(keptCopies()[0].startsWith("one.txt."));
    // Named after the dead process, and described once whole.
    EXPECT_TRUE(keptCopies()[0].contains(
        QString(".q32-%1-%2-").arg(end.pid).arg(QString::fromStdString(currentBootId()))));
    EXPECT_EQ(cacheEntries(), (QStringList{keptCopies()[0], keptCopies()[0] + ".about"}));
    EXPECT_EQ(slurp(keptCopy(0)), kOld);
    EXPECT_EQ(statOf(keptCopy(0)).st_mode & 0777, 0600u) << "private to the user";
}

// A full disk fails the reservation, before any byte of the file changes.
TEST_F(SafeSave, InPlaceOnAFullDiskFailsBeforeChangingAnything) {
    const std::string p = path("full.txt"), q = path("link.txt");
    put(p, kOld);
    ASSERT_EQ(::link(p.c_str(), q.c_str()), 0);
    injectFault(FaultAt::Reserve, ENOSPC);
    const SaveResult r = writeWholeFile(p, kNew);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, std::strerror(ENOSPC));
    EXPECT_EQ(slurp(p), kOld);
    EXPECT_EQ(statOf(p).st_size, off_t(kOld.size()));
    EXPECT_TRUE(cacheEntries().isEmpty());
}

// Writing fails midway: the old bytes go back, and the copy with them; if
// they cannot go back, the copy stays and the message says where.
TEST_F(SafeSave, InPlaceWriteFailureRestoresOrSaysWhereTheCopyIs) {
    const std::string p = path("f.txt"), q = path("g.txt");
    put(p, kOld);
    ASSERT_EQ(::link(p.c_str(), q.c_str()), 0);
    injectFault(FaultAt::Write, EIO, 3000);
    SaveResult r = writeWholeFile(p, kNew);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, std::string(std::strerror(EIO)) + ". The file was left as it was.");
    EXPECT_EQ(slurp(p), kOld);
    EXPECT_TRUE(cacheEntries().isEmpty());
    EXPECT_TRUE(r.keptCopy.empty());

    injectFault(FaultAt::Restore, EIO);
    r = writeWholeFile(p, kNew);
    EXPECT_FALSE(r.ok);
    ASSERT_EQ(keptCopies().size(), 1);
    EXPECT_EQ(r.keptCopy, keptCopy(0));
    EXPECT_NE(r.error.find("its old contents are kept in " + keptCopy(0) + "."), std::string::npos)
        << r.error;
    EXPECT_EQ(slurp(keptCopy(0)), kOld);
    EXPECT_NE(slurp(p), kOld) << "the file itself is damaged: the copy is all there is";
}

// The folder takes no new file, or refuses the rename (a sticky folder
// lets only the owner replace a file): written in place, safely.
TEST_F(SafeSave, RefusedNewFileOrRenameFallsBackToInPlace) {
    for (const FaultAt where : {FaultAt::TempFile, FaultAt::Rename}) {
        clearFileFaults();
        const std::string p = path("r.txt");
        put(p, kOld);
        const ino_t inode = statOf(p).st_ino;
        injectFault(where, EPERM);
        const SaveResult r = writeWholeFile(p, kNew);
        ASSERT_TRUE(r.ok) << r.error;
        EXPECT_TRUE(r.inPlace);
        EXPECT_EQ(slurp(p), kNew);
        EXPECT_EQ(statOf(p).st_ino, inode);
        EXPECT_EQ(entries(), QStringList{"r.txt"});
        EXPECT_TRUE(cacheEntries().isEmpty());
    }
    // A new file in such a folder cannot be written at all.
    injectFault(FaultAt::TempFile, EACCES);
    EXPECT_EQ(writeWholeFile(path("new.txt"), "x").error, std::strerror(EACCES));
}

// The rename is made durable: a failing sync of the folder is reported.
TEST_F(SafeSave, TheFolderIsSyncedAfterTheRename) {
    const std::string p = path("d.txt");
    put(p, kOld);
    injectFault(FaultAt::FolderSync, EIO);
    const SaveResult r = writeWholeFile(p, "new");
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, std::strerror(EIO));
}

// Saving onto what is not a regular file is refused; nothing is replaced.
TEST_F(SafeSave, OnlyRegularFilesAreWritten) {
    const std::string fifo = path("pipe");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string a = path("loop-a"), b = path("loop-b");
    ASSERT_EQ(::symlink("loop-b", a.c_str()), 0);
    ASSERT_EQ(::symlink("loop-a", b.c_str()), 0);
    struct Case {
        std::string path;
        std::string error;
        mode_t type;
    };
    std::vector<Case> cases = {
        {fifo, "This is a named pipe (FIFO), not a regular file.", S_IFIFO},
        {a, std::strerror(ELOOP), S_IFLNK},
        {dir.path().toStdString(), std::strerror(EISDIR), S_IFDIR},
    };
    if (::geteuid() == 0) { // a device node of our own, as root would replace /dev/null
        const std::string device = path("null");
        ASSERT_EQ(::mknod(device.c_str(), S_IFCHR | 0666, makedev(1, 3)), 0);
        cases.push_back({device, "This is a character device, not a regular file.", S_IFCHR});
    }
    for (const Case& c : cases) {
        EXPECT_EQ(inspectSaveTarget(c.path).error, c.error);
        const SaveResult r = writeWholeFile(c.path, "bytes");
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.error, c.error) << c.path;
        EXPECT_EQ(statOf(c.path).st_mode & S_IFMT, c.type) << c.path;
    }
    // A link to a regular file writes that file; a dangling one makes it.
    ASSERT_EQ(::symlink("made.txt", path("dangling").c_str()), 0);
    ASSERT_TRUE(writeWholeFile(path("dangling"), "made").ok);
    EXPECT_EQ(slurp(path("made.txt")), "made");
    EXPECT_TRUE(S_ISLNK(statOf(path("dangling")).st_mode));
}

// The new file is what the old one was: mode with its set-user-ID and
// set-group-ID bits, extended attributes, the access ACL.
TEST_F(SafeSave, ReplacingKeepsModeAttributesAndAcl) {
    const std::string p = path("tool");
    put(p, kOld);
    ASSERT_EQ(::chmod(p.c_str(), 06750), 0);
    const std::string value("\x00tag\xff", 5);
    const bool userAttributes =
        ::setxattr(p.c_str(), "user.origin", value.data(), value.size(), 0) == 0;
    // An access ACL granting user 65534 read and write: header, then
    // (tag, permissions, id) entries.
    auto entry = [](uint16_t tag, uint16_t perm, uint32_t id) {
        std::string e(8, '\0');
        std::memcpy(e.data(), &tag, 2);
        std::memcpy(e.data() + 2, &perm, 2);
        std::memcpy(e.data() + 4, &id, 4);
        return e;
    };
    const uint32_t version = 2, none = 0xFFFFFFFF;
    std::string acl(4, '\0');
    std::memcpy(acl.data(), &version, 4);
    acl += entry(0x01, 7, none) + entry(0x02, 6, 65534) + entry(0x04, 5, none) +
           entry(0x10, 7, none) + entry(0x20, 0, none);
    const bool acls =
        ::setxattr(p.c_str(), "system.posix_acl_access", acl.data(), acl.size(), 0) == 0;
    const struct stat before = statOf(p);

    const SaveResult r = writeWholeFile(p, kNew);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_FALSE(r.inPlace);
    const struct stat after = statOf(p);
    EXPECT_NE(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mode & 07777, before.st_mode & 07777);
    EXPECT_EQ(after.st_mode & 06000, 06000u);
    char got[256];
    if (userAttributes) {
        const ssize_t n = ::getxattr(p.c_str(), "user.origin", got, sizeof got);
        EXPECT_EQ(std::string(got, n > 0 ? size_t(n) : 0), value);
    }
    if (acls) {
        const ssize_t n = ::getxattr(p.c_str(), "system.posix_acl_access", got, sizeof got);
        EXPECT_EQ(std::string(got, n > 0 ? size_t(n) : 0), acl);
    }
    if (!userAttributes || !acls)
        GTEST_SKIP() << "this file system keeps no extended attributes or ACLs";
}

// A real full disk: a small file system of its own, where the machine lets
// us mount one.
TEST_F(SafeSave, ARealFullDiskNeverCostsTheOldFile) {
    const std::string mountPoint = path("small");
    ASSERT_EQ(::mkdir(mountPoint.c_str(), 0755), 0);
    if (::geteuid() != 0 || ::mount("tmpfs", mountPoint.c_str(), "tmpfs", 0, "size=1m") != 0)
        GTEST_SKIP() << "no small file system can be mounted here";
    struct Unmount {
        std::string at;
        ~Unmount() { ::umount(at.c_str()); }
    } unmount{mountPoint};
    const std::string p = mountPoint + "/text.txt", q = mountPoint + "/link.txt";
    put(p, kOld);
    put(mountPoint + "/filler", std::string(1 << 20, 'f')); // the rest of the disk
    for (const bool hardLinked : {false, true}) {
        if (hardLinked) {
            ASSERT_EQ(::link(p.c_str(), q.c_str()), 0);
        }
        const SaveResult r = writeWholeFile(p, kNew);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.error, std::strerror(ENOSPC)) << "hard linked: " << hardLinked;
        EXPECT_EQ(r.inPlace, hardLinked);
        EXPECT_EQ(slurp(p), kOld);
        EXPECT_TRUE(cacheEntries().isEmpty());
    }
    EXPECT_EQ(QDir(QString::fromStdString(mountPoint))
                  .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)
                  .size(),
              3);
}

} // namespace
} // namespace q32
