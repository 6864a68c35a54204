#include "platform/file_io.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace q32 {
namespace {

class FileRead : public ::testing::Test {
protected:
    std::string path(const char* name) const { return dir.path().toStdString() + "/" + name; }
    std::string make(const char* name, const std::string& bytes) const {
        const std::string p = path(name);
        std::ofstream(p, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
        return p;
    }
    QTemporaryDir dir;
};

std::string readAll(InputFile& file, size_t piece, FileResult* result = nullptr) {
    std::string out;
    const FileResult r = file.readPieces(piece, [&](std::string_view p) {
        out.append(p);
        return true;
    });
    if (result)
        *result = r;
    return out;
}

// Anything but a regular file is refused at once, before a byte is read and
// without waiting: a named pipe with no writer would block open() forever,
// and /dev/zero never ends.
TEST_F(FileRead, OnlyRegularFilesAndNeverBlocking) {
    const std::string fifo = path("pipe");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string socketPath = path("sock");
    const int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, socketPath.c_str(), sizeof address.sun_path - 1);
    ASSERT_EQ(::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);

    struct Case {
        std::string path;
        std::string reason;
    };
    const Case cases[] = {
        {fifo, "This is a named pipe (FIFO), not a regular file."},
        {"/dev/zero", "This is a character device, not a regular file."},
        {"/dev/null", "This is a character device, not a regular file."},
        {socketPath, "This is a socket, not a regular file."},
        {dir.path().toStdString(), std::strerror(EISDIR)},
        {path("missing"), std::strerror(ENOENT)},
    };
    for (const Case& c : cases) {
        const auto start = std::chrono::steady_clock::now();
        FileResult r;
        const InputFile file = InputFile::open(c.path, r);
        EXPECT_FALSE(r.ok) << c.path;
        EXPECT_FALSE(file.isOpen());
        EXPECT_EQ(r.error, c.reason) << c.path;
        const ReadResult whole = readWholeFile(c.path);
        EXPECT_FALSE(whole.ok);
        EXPECT_EQ(whole.error, c.reason);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2)) << c.path;
    }
    ::close(s);
    // A link to a pipe is a pipe.
    ASSERT_EQ(::symlink(fifo.c_str(), path("link-to-pipe").c_str()), 0);
    FileResult r;
    InputFile::open(path("link-to-pipe"), r);
    EXPECT_EQ(r.error, "This is a named pipe (FIFO), not a regular file.");
}

TEST_F(FileRead, PiecesOfAnySizeMakeTheWholeFile) {
    std::string bytes;
    for (int i = 0; i < 100000; ++i)
        bytes += static_cast<char>(i * 7 % 256);
    const std::string p = make("bytes.bin", bytes);
    for (const size_t piece :
         {size_t{1}, size_t{3}, size_t{4096}, size_t{65536}, size_t{1} << 20}) {
        FileResult r;
        InputFile file = InputFile::open(p, r);
        ASSERT_TRUE(r.ok) << r.error;
        EXPECT_EQ(file.size(), bytes.size());
        EXPECT_TRUE(file.sizeKnown());
        EXPECT_EQ(readAll(file, piece, &r), bytes) << piece;
        EXPECT_TRUE(r.ok);
    }
    const ReadResult whole = readWholeFile(p);
    ASSERT_TRUE(whole.ok);
    EXPECT_EQ(whole.bytes(), bytes);
    EXPECT_TRUE(sameStamp(whole.stamp, stampOf(p)));
}

// The size at opening bounds the read: a file that grows meanwhile (a log
// being written) is read as it was, and one that shrinks ends early.
TEST_F(FileRead, ReadsAreBoundedByTheSizeAtOpening) {
    const std::string p = make("growing.log", std::string(10000, 'a'));
    FileResult r;
    InputFile file = InputFile::open(p, r);
    ASSERT_TRUE(r.ok);
    std::string got;
    r = file.readPieces(1000, [&](std::string_view piece) {
        got.append(piece);
        std::ofstream(p, std::ios::binary | std::ios::app) << std::string(5000, 'b');
        return true;
    });
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(got, std::string(10000, 'a'));

    const std::string q = make("shrinking.log", std::string(10000, 'a'));
    InputFile shrinking = InputFile::open(q, r);
    got.clear();
    r = shrinking.readPieces(1000, [&](std::string_view piece) {
        got.append(piece);
        ::truncate(q.c_str(), 2500);
        return true;
    });
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(got, std::string(2500, 'a'));
}

// The kernel's own files say size 0 and have bytes: read to their end, but
// never without bound.
TEST_F(FileRead, FilesOfUnknownSizeAreReadToTheirEndWithinALimit) {
    FileResult r;
    InputFile status = InputFile::open("/proc/self/status", r);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_FALSE(status.sizeKnown());
    const std::string text = readAll(status, 100, &r);
    EXPECT_TRUE(r.ok);
    EXPECT_NE(text.find("VmRSS"), std::string::npos);

    InputFile again = InputFile::open("/proc/self/status", r);
    std::string got;
    r = again.readPieces(
        10,
        [&](std::string_view p) {
            got.append(p);
            return true;
        },
        50);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, std::strerror(EFBIG));

    // An empty file is simply empty.
    InputFile empty = InputFile::open(make("empty", ""), r);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(readAll(empty, 10, &r), "");
    EXPECT_TRUE(r.ok);
}

TEST_F(FileRead, WholeReadsRefuseFilesAboveTheirLimit) {
    const std::string p = make("big", std::string(1000, 'x'));
    const ReadResult r = readWholeFile(p, 999);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, std::strerror(EFBIG));
    EXPECT_TRUE(readWholeFile(p, 1000).ok);
}

// A stamp tells a file rewritten in place (size or time) and a file
// replaced by another (inode) from the one that was read.
TEST_F(FileRead, StampsTellRewrittenAndReplacedFiles) {
    const std::string p = make("a.txt", "one");
    const FileStamp first = stampOf(p);
    ASSERT_TRUE(first.known);
    EXPECT_TRUE(sameStamp(first, stampOf(p)));

    make("a.txt", "two"); // same size, new time
    timespec times[2] = {{0, UTIME_OMIT}, {first.modified.tv_sec + 5, 0}};
    ::utimensat(AT_FDCWD, p.c_str(), times, 0);
    EXPECT_FALSE(sameStamp(first, stampOf(p)));

    const FileStamp second = stampOf(p);
    const std::string other = make("b.txt", "two");
    ::utimensat(AT_FDCWD, other.c_str(), times, 0);
    ASSERT_EQ(::rename(other.c_str(), p.c_str()), 0); // same size and time, another inode
    const FileStamp third = stampOf(p);
    EXPECT_NE(third.inode, second.inode);
    EXPECT_FALSE(sameStamp(second, third));

    EXPECT_FALSE(stampOf(path("missing")).known);
    EXPECT_TRUE(fileIsGone(path("missing")));
    EXPECT_TRUE(fileIsGone(path("missing/below")));
    EXPECT_FALSE(fileIsGone(p));

    // Rewritten in place, same size, its modification time put back: only
    // the inode's change time, which no program can set back, tells.
    const FileStamp fourth = stampOf(p);
    const int fd = ::open(p.c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::pwrite(fd, "TWO", 3, 0), 3);
    ::close(fd);
    const timespec back[2] = {{0, UTIME_OMIT}, fourth.modified};
    ASSERT_EQ(::utimensat(AT_FDCWD, p.c_str(), back, 0), 0);
    const FileStamp fifth = stampOf(p);
    EXPECT_EQ(fifth.size, fourth.size);
    EXPECT_EQ(fifth.modified.tv_sec, fourth.modified.tv_sec);
    EXPECT_EQ(fifth.modified.tv_nsec, fourth.modified.tv_nsec);
    EXPECT_FALSE(sameStamp(fourth, fifth));
}

} // namespace
} // namespace q32
