// Files on disk: whole-file reads as bytes, and saves that never damage the
// old file when they fail. Failures carry the operating system's own text.
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace q32 {

struct FileResult {
    bool ok = false;
    std::string error; // the system's text for the failure (strerror), empty on success
};

struct ReadResult : FileResult {
    // The file's bytes; the buffer is not zero-filled first, which matters
    // for large files.
    std::unique_ptr<char[]> data;
    size_t size = 0;
    std::string_view bytes() const { return {data.get(), size}; }
};

// Reads the whole file in one piece.
ReadResult readWholeFile(const std::string& path);

// Writes bytes to path. The text goes to a temporary file beside the target,
// which replaces the target only once everything is on disk; a save through a
// symbolic link writes the file the link points to, and the old file's
// permissions are kept. Where the folder allows no temporary file but the file
// itself is writable, the file is written in place.
FileResult writeWholeFile(const std::string& path, std::string_view bytes);

// Test hook: make the next writes fail with errnoValue after `afterBytes`
// bytes have been written (or at open time when afterBytes is 0). Cleared by
// clearWriteFault().
void injectWriteFault(int errnoValue, size_t afterBytes);
void clearWriteFault();

} // namespace q32
