/*
 * Checks whole-file reads and saves against a fresh temporary folder: bytes survive a round trip,
 * failures carry the system's error text, a save broken midway by an injected fault leaves the old
 * file and no extra file, a save through a symlink keeps the link and the target's mode, and
 * folder permissions decide between refusal and writing in place. TearDown clears any injected
 * fault, so a fault set in one test cannot reach the next.
 */
#include "platform/file_save.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sys/stat.h>
#include <unistd.h>

namespace q32 {
namespace {

std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class FileIo : public ::testing::Test {
protected:
    void TearDown() override { clearWriteFault(); }
    std::string path(const char* name) const { return dir.path().toStdString() + "/" + name; }
    QTemporaryDir dir;
};

// The explicit length of 13 keeps the embedded NUL, which a plain C string would end at; CRLF,
// lone CR and LF, and bytes above 0x7f must all come back unchanged.
const std::string kAwkwardBytes = std::string("a\0b\r\nc\rd\ne\xff\x80\xe9", 13);

TEST_F(FileIo, RoundTripKeepsEveryByte) {
    const std::string p = path("bytes.bin");
    ASSERT_TRUE(writeWholeFile(p, kAwkwardBytes).ok);
    const ReadResult r = readWholeFile(p);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.bytes(), kAwkwardBytes);
    EXPECT_EQ(slurp(p), kAwkwardBytes);
}

TEST_F(FileIo, ReadFailuresCarryTheSystemText) {
    const ReadResult missing = readWholeFile(path("missing.txt"));
    EXPECT_FALSE(missing.ok);
    EXPECT_EQ(missing.error, std::strerror(ENOENT));
    const ReadResult folder = readWholeFile(dir.path().toStdString());
    EXPECT_FALSE(folder.ok);
    EXPECT_EQ(folder.error, std::strerror(EISDIR));
}

TEST_F(FileIo, FailureMidwayLeavesTheOldFileWhole) {
    const std::string p = path("keep.txt");
    ASSERT_TRUE(writeWholeFile(p, "old contents\n").ok);
    // The 100000-byte save must fail with ENOSPC, and the file must still hold its old contents.
    injectWriteFault(ENOSPC, 4);
    const FileResult r = writeWholeFile(p, std::string(100000, 'x'));
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, std::strerror(ENOSPC));
    EXPECT_EQ(slurp(p), "old contents\n");
    // No temporary file is left behind.
    int entries = 0;
    // Hidden files are counted too, so a leftover temporary file, hidden or not, would raise the
    // count above the one saved file.
    for (const auto& e : QDir(dir.path()).entryList(QDir::Files | QDir::Hidden)) {
        (void)e;
        ++entries;
    }
    EXPECT_EQ(entries, 1);
}

TEST_F(FileIo, SaveKeepsPermissionsAndWritesThroughLinks) {
    const std::string target = path("real.txt");
    const std::string link = path("link.txt");
    ASSERT_TRUE(writeWholeFile(target, "one").ok);
    ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
    // The relative target resolves inside the link's folder, so the link points at real.txt there.
    ASSERT_EQ(::symlink("real.txt", link.c_str()), 0);

    ASSERT_TRUE(writeWholeFile(link, "two").ok);
    struct stat st {};
    ASSERT_EQ(::lstat(link.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode)) << "the link itself stays a link";
    EXPECT_EQ(slurp(target), "two");
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    // Masking with 07777 compares only the permission and special bits; the save must keep 0640.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
}

TEST_F(FileIo, MissingFolderFailsWithItsText) {
    const FileResult r = writeWholeFile(path("no/such/folder.txt"), "x");
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, std::strerror(ENOENT));
}

TEST_F(FileIo, ReadOnlyFileInReadOnlyFolderIsRefused) {
    // Root passes permission checks, so the refusal this test expects would not happen.
    if (::geteuid() == 0)
        GTEST_SKIP() << "root may write anything; covered by the injected fault instead";
    const std::string p = path("locked.txt");
    ASSERT_TRUE(writeWholeFile(p, "locked").ok);
    ASSERT_EQ(::chmod(p.c_str(), 0444), 0);
    ASSERT_EQ(::chmod(dir.path().toStdString().c_str(), 0555), 0);
    const FileResult r = writeWholeFile(p, "changed");
    ::chmod(dir.path().toStdString().c_str(), 0755);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, std::strerror(EACCES));
    EXPECT_EQ(slurp(p), "locked");
}

} // namespace
} // namespace q32

namespace q32 {
namespace {

// The folder refuses new entries but the file itself is writable, so the save must succeed and
// leave the new bytes in the same file.
TEST_F(FileIo, WritableFileInLockedFolderIsWrittenInPlace) {
    if (::geteuid() == 0)
        GTEST_SKIP() << "root ignores the folder's permissions";
    const std::string p = path("open.txt");
    ASSERT_TRUE(writeWholeFile(p, "before").ok);
    ASSERT_EQ(::chmod(dir.path().toStdString().c_str(), 0555), 0);
    const FileResult r = writeWholeFile(p, "after");
    ::chmod(dir.path().toStdString().c_str(), 0755);
    EXPECT_TRUE(r.ok) << r.error;
    EXPECT_EQ(slurp(p), "after");
}

} // namespace
} // namespace q32
