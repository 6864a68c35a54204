/*
 * Opens a file for reading only after its path and then its descriptor both show a regular file,
 * reads it with pread from offset zero up to the size seen at open, and records a stamp of device,
 * inode, size and times that later comparisons use to tell whether the file was replaced or
 * rewritten. InputFile owns its descriptor: moves hand it over and leave the source at -1, so
 * exactly one object closes it. readWholeFile chains open and readPieces into a single
 * NUL-terminated buffer.
 */
#include "platform/file_io.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

namespace q32 {
namespace {

std::string systemText(int err) {
    return std::strerror(err);
}

FileStamp stampFrom(const struct stat& st) {
    FileStamp stamp;
    stamp.known = true;
    stamp.device = st.st_dev;
    stamp.inode = st.st_ino;
    stamp.size = st.st_size;
    stamp.modified = st.st_mtim;
    stamp.changed = st.st_ctim;
    return stamp;
}

} // namespace

// Two unknown stamps compare equal, since every field keeps its zero default; a known stamp never
// equals an unknown one, because `known` differs.
bool sameStamp(const FileStamp& a, const FileStamp& b) {
    const auto same = [](const timespec& x, const timespec& y) {
        return x.tv_sec == y.tv_sec && x.tv_nsec == y.tv_nsec;
    };
    return a.known == b.known && a.device == b.device && a.inode == b.inode && a.size == b.size &&
           same(a.modified, b.modified) && same(a.changed, b.changed);
}

FileStamp stampOf(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? stampFrom(st) : FileStamp{};
}

FileStamp stampOfDescriptor(int fd) {
    struct stat st {};
    return ::fstat(fd, &st) == 0 ? stampFrom(st) : FileStamp{};
}

bool fileIsGone(const std::string& path) {
    struct stat st {};
    // errno is read only after stat has failed; any error other than these two, EACCES for one,
    // counts as a file that is still there.
    return ::stat(path.c_str(), &st) != 0 && (errno == ENOENT || errno == ENOTDIR);
}

std::string notRegularReason(mode_t mode) {
    if (S_ISREG(mode))
        return {};
    if (S_ISDIR(mode))
        return systemText(EISDIR);
    if (S_ISFIFO(mode))
        return "This is a named pipe (FIFO), not a regular file.";
    if (S_ISCHR(mode))
        return "This is a character device, not a regular file.";
    if (S_ISBLK(mode))
        return "This is a block device, not a regular file.";
    if (S_ISSOCK(mode))
        return "This is a socket, not a regular file.";
    return "This is not a regular file.";
}

InputFile::InputFile(InputFile&& other) noexcept
    : fd_(other.fd_), size_(other.size_), sizeKnown_(other.sizeKnown_), stamp_(other.stamp_) {
    // Leaving the source at -1 keeps its destructor from closing the descriptor this object now
    // owns.
    other.fd_ = -1;
}

InputFile& InputFile::operator=(InputFile&& other) noexcept {
    // On self-move, closing fd_ first would close the very descriptor about to be taken.
    if (this != &other) {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = other.fd_;
        size_ = other.size_;
        sizeKnown_ = other.sizeKnown_;
        stamp_ = other.stamp_;
        other.fd_ = -1;
    }
    return *this;
}

InputFile::~InputFile() {
    if (fd_ >= 0)
        ::close(fd_);
}

InputFile InputFile::open(const std::string& path, FileResult& result) {
    result = FileResult{};
    InputFile file;
    // Look before opening: opening some devices has effects of its own
    // (a tape rewinds, a modem line goes up).
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        result.error = systemText(errno);
        return file;
    }
    if (!S_ISREG(st.st_mode)) {
        result.error = notRegularReason(st.st_mode);
        return file;
    }
    // Non-blocking: the name may have been replaced by a named pipe since.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        result.error = systemText(errno);
        return file;
    }
    // The path may have been replaced between stat and open, so the type is checked again on what
    // was actually opened.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        // If fstat fails, st still holds the regular mode from the first stat, so the system's
        // text for the fstat error is given.
        result.error = S_ISREG(st.st_mode) ? systemText(errno) : notRegularReason(st.st_mode);
        ::close(fd);
        return file;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    file.fd_ = fd;
    file.size_ = static_cast<size_t>(st.st_size);
    // Files of the kernel's own file systems report neither a size nor any blocks. A truly empty
    // file looks the same and is simply read to its end.
    file.sizeKnown_ = st.st_size > 0 || st.st_blocks > 0;
    file.stamp_ = stampFrom(st);
    result.ok = true;
    return file;
}

FileResult InputFile::readPieces(size_t piece, const std::function<bool(std::string_view)>& sink,
                                 size_t unknownSizeLimit) {
    if (fd_ < 0)
        return {false, systemText(EBADF)};
    if (piece == 0)
        piece = 1;
    const size_t limit = sizeKnown_ ? size_ : unknownSizeLimit;
    // No larger than the file needs: a small file is not read through a
    // buffer of the largest piece.
    if (limit < piece)
        piece = limit + 1;
    std::unique_ptr<char[]> buffer(new (std::nothrow) char[piece]);
    if (!buffer)
        return {false, systemText(ENOMEM)};
    size_t done = 0;
    off_t offset = 0;
    // One byte beyond the limit tells a file of unknown size that is too large.
    while (done < limit || (!sizeKnown_ && done == limit)) {
        const size_t want = done < limit ? std::min(piece, limit - done) : 1;
        const ssize_t n = ::pread(fd_, buffer.get(), want, offset);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return {false, systemText(errno)};
        }
        if (n == 0)
            break; // the file shrank meanwhile, or its size was not known
        // Reached only by that probe read, when it returned data.
        if (done == limit)
            return {false, systemText(EFBIG)};
        done += static_cast<size_t>(n);
        offset += n;
        // A sink that stops early still yields success.
        if (!sink(std::string_view(buffer.get(), static_cast<size_t>(n))))
            break;
    }
    return {true, {}};
}

ReadResult readWholeFile(const std::string& path, size_t limit) {
    ReadResult result;
    FileResult opened;
    InputFile file = InputFile::open(path, opened);
    if (!opened.ok) {
        result.error = opened.error;
        return result;
    }
    const size_t capacity = file.sizeKnown() ? file.size() : InputFile::kUnknownSizeLimit;
    // A file of unknown size reports size() 0 and always passes here; `room` bounds it instead.
    if (file.size() > limit) {
        result.error = systemText(EFBIG);
        return result;
    }
    // One buffer of the file's size; for a size the kernel does not tell,
    // the bound above, and never more than `limit`.
    const size_t room = std::min(capacity, limit);
    // The extra byte holds the terminating NUL written after the read.
    auto data = std::unique_ptr<char[]>(new (std::nothrow) char[room + 1]);
    if (!data) {
        result.error = systemText(ENOMEM);
        return result;
    }
    size_t done = 0;
    const FileResult read = file.readPieces(
        1u << 20,
        [&](std::string_view piece) {
            // Keeps the copy inside the buffer; readPieces is bounded by the same `room`.
            if (piece.size() > room - done)
                return false;
            std::memcpy(data.get() + done, piece.data(), piece.size());
            done += piece.size();
            return true;
        },
        room);
    if (!read.ok) {
        result.error = read.error;
        return result;
    }
    // The NUL lets the bytes be used as a C string, while `size` excludes it.
    data[done] = '\0';
    result.ok = true;
    result.data = std::move(data);
    result.size = done;
    result.stamp = file.stamp();
    return result;
}

} // namespace q32
