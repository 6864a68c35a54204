// The file reader over odd inputs: any bytes, read in pieces of any size or
// whole under any limit, come back exactly, and the first line end and the
// longest line told from the pieces are those of the whole text.
// fuzz-sources: platform/file_io.cpp support/line_ends.cpp
#include "platform/file_io.h"
#include "support/line_ends.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

namespace {

q32::LineEnd plainFirstLineEnd(const std::string& text) {
    const size_t at = text.find_first_of("\r\n");
    if (at == std::string::npos)
        return q32::LineEnd::None;
    if (text[at] == '\n')
        return q32::LineEnd::Lf;
    return at + 1 < text.size() && text[at + 1] == '\n' ? q32::LineEnd::CrLf : q32::LineEnd::Cr;
}

size_t plainLongestLine(const std::string& text) {
    size_t longest = 0, current = 0;
    for (const char c : text) {
        current = c == '\r' || c == '\n' ? 0 : current + 1;
        longest = std::max(longest, current);
    }
    return longest;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    const size_t piece = input.ConsumeIntegralInRange<size_t>(1, 300);
    const size_t limit = input.ConsumeIntegralInRange<size_t>(0, 4096);
    const std::string bytes = input.ConsumeRemainingBytesAsString();

    // A regular file in memory, reached by a path as any file is.
    const int fd = ::memfd_create("quillet32-fuzz", MFD_CLOEXEC);
    if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
        __builtin_trap();
    const std::string path = "/proc/self/fd/" + std::to_string(fd);

    q32::FileResult opened;
    q32::InputFile file = q32::InputFile::open(path, opened);
    if (!opened.ok || file.size() != bytes.size())
        __builtin_trap();
    std::string got;
    q32::LineEndScan lineEnds;
    q32::LongestLine lines;
    const q32::FileResult read = file.readPieces(piece, [&](std::string_view p) {
        if (p.empty() || p.size() > piece)
            __builtin_trap();
        got.append(p);
        lineEnds.feed(p);
        lines.feed(p);
        return true;
    });
    if (!read.ok || got != bytes || lineEnds.first() != plainFirstLineEnd(bytes) ||
        q32::firstLineEnd(bytes) != lineEnds.first() || lines.longest() != plainLongestLine(bytes))
        __builtin_trap();

    const q32::ReadResult whole = q32::readWholeFile(path, limit);
    if (bytes.size() > limit
            ? (whole.ok || whole.error != std::strerror(EFBIG))
            : (!whole.ok || whole.bytes() != bytes || whole.data[whole.size] != '\0'))
        __builtin_trap();
    ::close(fd);
    return 0;
}
