// Saves by one user of files that belong to another: run as root, with the
// saving itself done by an unprivileged user in a child process.
#include "child_process.h"
#include "file_helpers.h"
#include "platform/file_save.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace q32 {
namespace {

using test::kUnprivilegedGroup;
using test::kUnprivilegedUser;

using test::put;
using test::slurp;
using test::statOf;

class SavePrivileges : public ::testing::Test {
protected:
    void SetUp() override {
        if (::geteuid() != 0)
            GTEST_SKIP() << "only root can make files that belong to another user";
        ASSERT_TRUE(dir.isValid());
        // The unprivileged user reaches the folder, and has a cache of its own.
        ASSERT_EQ(::chmod(dir.path().toUtf8().constData(), 0755), 0);
        cacheFolder = path("cache");
        ASSERT_EQ(::mkdir(cacheFolder.c_str(), 0700), 0);
        ASSERT_EQ(::chown(cacheFolder.c_str(), kUnprivilegedUser, kUnprivilegedGroup), 0);
        ::setenv("XDG_CACHE_HOME", cacheFolder.c_str(), 1);
    }
    void TearDown() override { ::unsetenv("XDG_CACHE_HOME"); }
    std::string path(const char* name) const { return dir.path().toStdString() + "/" + name; }
    // A folder with the given mode, owned by root.
    std::string folder(const char* name, mode_t mode) const {
        const std::string f = path(name);
        EXPECT_EQ(::mkdir(f.c_str(), 0700), 0);
        EXPECT_EQ(::chmod(f.c_str(), mode), 0);
        return f;
    }
    // The unprivileged user saves `bytes` to p; the child's exit code says
    // how: 0 saved, 1 failed, 2 saved but not in place. `error` gets the
    // reason of a failure, or the warning of a save.
    int saveAsUnprivilegedUser(const std::string& p, const std::string& bytes,
                               std::string* error = nullptr) {
        int pipeEnds[2];
        EXPECT_EQ(::pipe(pipeEnds), 0);
        const test::ChildEnd end = test::runAsUnprivilegedUser([&] {
            ::close(pipeEnds[0]);
            const SaveResult r = writeWholeFile(p, bytes);
            const std::string& text = r.ok ? r.warning : r.error;
            (void)!::write(pipeEnds[1], text.data(), text.size());
            return r.ok ? (r.inPlace ? 0 : 2) : 1;
        });
        ::close(pipeEnds[1]);
        char text[512];
        const ssize_t n = ::read(pipeEnds[0], text, sizeof text);
        ::close(pipeEnds[0]);
        if (error)
            *error = std::string(text, n > 0 ? size_t(n) : 0);
        EXPECT_TRUE(end.exited);
        return end.code;
    }

    QTemporaryDir dir;
    std::string cacheFolder;
};

// A writable file of someone else's in a sticky folder (/tmp, a shared
// folder): replacing it is not allowed, writing it is. Saved in place; it
// stays root's.
TEST_F(SavePrivileges, SomeoneElsesFileInAStickyFolderIsWrittenInPlace) {
    const std::string shared = folder("shared", 01777);
    const std::string p = shared + "/notes.txt";
    put(p, "root's old text\n");
    ASSERT_EQ(::chmod(p.c_str(), 0666), 0);
    const ino_t inode = statOf(p).st_ino;
    std::string error;
    EXPECT_EQ(saveAsUnprivilegedUser(p, "new text by another user\n", &error), 0) << error;
    EXPECT_EQ(slurp(p), "new text by another user\n");
    EXPECT_EQ(statOf(p).st_ino, inode);
    EXPECT_EQ(statOf(p).st_uid, 0u);
    EXPECT_EQ(statOf(p).st_mode & 07777, 0666u);
    // The rename alone would have been refused.
    EXPECT_EQ(test::runAsUnprivilegedUser([&] {
                  const std::string other = shared + "/other.txt";
                  put(other, "x");
                  return ::rename(other.c_str(), p.c_str()) == 0 ? 0 : errno;
              }).code,
              EPERM);
}

// A shared writable file in an open folder: replacing it would make it the
// saver's; written in place, it keeps its owner and group.
TEST_F(SavePrivileges, ANonOwnersSaveKeepsOwnerAndGroup) {
    const std::string open = folder("open", 0777);
    const std::string p = open + "/shared.txt";
    put(p, "old\n");
    ASSERT_EQ(::chmod(p.c_str(), 0666), 0);
    ASSERT_EQ(::chown(p.c_str(), 0, 0), 0);
    EXPECT_EQ(saveAsUnprivilegedUser(p, "new\n"), 0);
    EXPECT_EQ(slurp(p), "new\n");
    EXPECT_EQ(statOf(p).st_uid, 0u);
    EXPECT_EQ(statOf(p).st_gid, 0u);
    // The user's own file there is replaced as usual.
    const std::string own = open + "/own.txt";
    put(own, "mine\n");
    ASSERT_EQ(::chown(own.c_str(), kUnprivilegedUser, kUnprivilegedGroup), 0);
    EXPECT_EQ(saveAsUnprivilegedUser(own, "still mine\n"), 2);
    EXPECT_EQ(statOf(own).st_uid, kUnprivilegedUser);
}

// Root saving another user's set-group-ID program: owner, group and mode
// all stay (setting the owner after the mode would clear the bit).
TEST_F(SavePrivileges, RootKeepsAnotherUsersSetGroupIdFile) {
    const std::string p = path("tool");
    put(p, "#!/bin/sh\n");
    ASSERT_EQ(::chown(p.c_str(), kUnprivilegedUser, kUnprivilegedGroup), 0);
    ASSERT_EQ(::chmod(p.c_str(), 02755), 0);
    const SaveResult r = writeWholeFile(p, "#!/bin/sh\necho new\n");
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_FALSE(r.inPlace);
    EXPECT_EQ(statOf(p).st_mode & 07777, 02755u);
    EXPECT_EQ(statOf(p).st_uid, kUnprivilegedUser);
    EXPECT_EQ(statOf(p).st_gid, kUnprivilegedGroup);
}

// The owner's set-user-ID program keeps both bits whichever way it is
// saved: writing clears them, so they are set again once the bytes are on
// disk. Someone else's can only lose them (the kernel clears them, and
// refuses to set them again), and the save says so.
TEST_F(SavePrivileges, SetIdBitsSurviveTheOwnersSaveAndTheirLossIsTold) {
    const std::string own = folder("own", 0755);
    ASSERT_EQ(::chown(own.c_str(), kUnprivilegedUser, kUnprivilegedGroup), 0);
    struct Case {
        const char* what;
        std::string file;
        bool hardLinked;
        uid_t owner;
        mode_t mode;
        int how; // saveAsUnprivilegedUser's exit code
        mode_t after;
        std::string warning;
    };
    const std::string nonOwnerWarning =
        "The file was saved, but the system cleared its set-user-ID and set-group-ID bits: it "
        "does so when someone other than the file's owner writes the file, and only the owner "
        "(or root) can set them again.";
    const std::vector<Case> cases = {
        {"owner, replaced", own + "/tool", false, kUnprivilegedUser, 06755, 2, 06755, ""},
        {"owner, in place", own + "/linked-tool", true, kUnprivilegedUser, 06755, 0, 06755, ""},
        {"another user's, in place", folder("shared", 01777) + "/root-tool", false, 0, 06777, 0,
         0777, nonOwnerWarning},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        put(c.file, "#!/bin/sh\necho old\n");
        if (c.hardLinked) {
            ASSERT_EQ(::link(c.file.c_str(), (c.file + ".second").c_str()), 0);
        }
        ASSERT_EQ(::chown(c.file.c_str(), c.owner, c.owner), 0);
        ASSERT_EQ(::chmod(c.file.c_str(), c.mode), 0);
        std::string warning;
        EXPECT_EQ(saveAsUnprivilegedUser(c.file, "#!/bin/sh\necho new\n", &warning), c.how)
            << warning;
        EXPECT_EQ(slurp(c.file), "#!/bin/sh\necho new\n");
        EXPECT_EQ(statOf(c.file).st_mode & 07777, c.after);
        EXPECT_EQ(statOf(c.file).st_uid, c.owner);
        EXPECT_EQ(warning, c.warning);
    }
}

// A file whose mode forbids writing: root writes it only when told to, and
// it stays read-only; anyone else is refused.
TEST_F(SavePrivileges, ReadOnlyFilesNeedRootsExplicitConsent) {
    const std::string p = path("frozen.txt");
    put(p, "frozen\n");
    ASSERT_EQ(::chmod(p.c_str(), 0444), 0);
    EXPECT_EQ(inspectSaveTarget(p).readOnly, true);
    SaveResult r = writeWholeFile(p, "thawed\n");
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, std::strerror(EACCES));
    EXPECT_EQ(slurp(p), "frozen\n");
    r = writeWholeFile(p, "thawed\n", SaveOptions{.overwriteReadOnly = true});
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(slurp(p), "thawed\n");
    EXPECT_EQ(statOf(p).st_mode & 07777, 0444u);

    ASSERT_EQ(::chown(p.c_str(), kUnprivilegedUser, kUnprivilegedGroup), 0);
    std::string error;
    EXPECT_EQ(saveAsUnprivilegedUser(p, "refused\n", &error), 1);
    EXPECT_EQ(error, std::strerror(EACCES));
    EXPECT_EQ(slurp(p), "thawed\n");
}

} // namespace
} // namespace q32
