// Files on disk, read side: opening without ever blocking, regular files
// only; reads bounded by the size the file had when it was opened, in pieces
// or whole; the identity of a file as it was last seen. Failures carry the
// operating system's own text, or a sentence of ours where the system has
// none (a named pipe is not an error to it).
#pragma once

#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace q32 {

struct FileResult {
    bool ok = false;
    std::string error; // why it failed (strerror or our own sentence); empty on success
};

// What says whether a file on disk is still the one we read or wrote: its
// device and inode (replaced by another file), size and modification time
// (rewritten in place), and the inode's change time, which the kernel sets
// on every write and which, unlike the modification time, no program can
// put back.
struct FileStamp {
    bool known = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};
    timespec changed{};
};
bool sameStamp(const FileStamp& a, const FileStamp& b);
// The stamp of the file a path names now (links followed); unknown when it
// cannot be examined (gone, for instance).
FileStamp stampOf(const std::string& path);
FileStamp stampOfDescriptor(int fd);
// Whether nothing is at path any more (or its folder is gone), as against a
// file that is there but cannot be examined.
bool fileIsGone(const std::string& path);

// Why a file that exists cannot be read or written as a text file: the
// system's text for a folder, a sentence of ours for a named pipe, a device
// or a socket. Empty for a regular file.
std::string notRegularReason(mode_t mode);

// A regular file opened for reading; closed when it goes.
class InputFile {
public:
    InputFile() = default;
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;
    InputFile(InputFile&& other) noexcept;
    InputFile& operator=(InputFile&& other) noexcept;
    ~InputFile();

    // Opens path without blocking (a named pipe with no writer would block
    // forever) and refuses anything but a regular file.
    static InputFile open(const std::string& path, FileResult& result);

    bool isOpen() const { return fd_ >= 0; }
    // The size when opened. Files of the kernel's own file systems say 0
    // and still have bytes: sizeKnown() is false for them.
    size_t size() const { return size_; }
    bool sizeKnown() const { return sizeKnown_; }
    const FileStamp& stamp() const { return stamp_; }

    // Reads the file from its start in pieces of at most `piece` bytes and
    // hands each to `sink`, which returns false to stop. Never reads more
    // than size() bytes (a file that grows meanwhile is cut at the size it
    // had); a file of unknown size is read to its end but to no more than
    // `unknownSizeLimit` bytes, and fails with "File too large" beyond.
    FileResult readPieces(size_t piece, const std::function<bool(std::string_view)>& sink,
                          size_t unknownSizeLimit = kUnknownSizeLimit);

    static constexpr size_t kUnknownSizeLimit = 64u << 20;

private:
    int fd_ = -1;
    size_t size_ = 0;
    bool sizeKnown_ = true;
    FileStamp stamp_;
};

struct ReadResult : FileResult {
    std::unique_ptr<char[]> data; // not zero-filled first, which matters for large files
    size_t size = 0;
    FileStamp stamp;
    std::string_view bytes() const { return {data.get(), size}; }
};

// Reads a whole regular file into one buffer of its size. A file larger than
// `limit` bytes, or one the memory cannot hold, fails with the reason.
ReadResult readWholeFile(const std::string& path, size_t limit = SIZE_MAX);

} // namespace q32
