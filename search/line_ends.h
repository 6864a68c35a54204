// Line ends in a document's bytes, found by a byte search.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace q32 {

// The lines of a document's bytes as the editor has them: each ends at CR,
// LF or CR LF. Asked for positions that only grow, it reads each byte once.
class LineEnds {
public:
    LineEnds(const char* bytes, long length) : bytes_(bytes), length_(length) {}

    // The same bytes at a new address (the editor's text moved).
    void moved(const char* bytes) { bytes_ = bytes; }

    // Where the line holding pos ends (its end characters' start).
    long endOf(long pos) {
        if (pos > lf_ || pos < lfFrom_) {
            lfFrom_ = pos;
            lf_ = next('\n', pos);
        }
        if (pos > cr_ || pos < crFrom_) {
            crFrom_ = pos;
            cr_ = next('\r', pos);
        }
        return std::min(lf_, cr_);
    }
    // The start of the line after the one that ends at lineEnd.
    long nextStart(long lineEnd) const {
        return bytes_[lineEnd] == '\r' && lineEnd + 1 < length_ && bytes_[lineEnd + 1] == '\n'
                   ? lineEnd + 2
                   : lineEnd + 1;
    }
    long startOf(long pos) const {
        while (pos > 0 && bytes_[pos - 1] != '\n' && bytes_[pos - 1] != '\r')
            --pos;
        return pos;
    }
    // The same for a pos past the end of the line last asked for (endOf):
    // the last line end before pos is found in the bytes between.
    long startAfter(long lineEnd, long pos) const {
        if (pos <= lineEnd)
            return startOf(pos);
        const auto span = static_cast<std::size_t>(pos - lineEnd);
        const void* lf = memrchr(bytes_ + lineEnd, '\n', span);
        long start = lf ? static_cast<const char*>(lf) - bytes_ + 1 : lineEnd;
        // A CR there, when any, is at or after the one endOf found.
        if (cr_ < pos) {
            const void* cr = memrchr(bytes_ + lineEnd, '\r', span);
            if (cr)
                start = std::max(start, static_cast<const char*>(cr) - bytes_ + 1);
        }
        return start;
    }

private:
    long next(char c, long from) const {
        const void* hit =
            from < length_ ? std::memchr(bytes_ + from, c, static_cast<std::size_t>(length_ - from))
                           : nullptr;
        return hit ? static_cast<const char*>(hit) - bytes_ : length_;
    }

    const char* bytes_;
    long length_;
    // The next LF and CR from where each was last looked for: the answer
    // for any place from there to it.
    long lfFrom_ = -1, lf_ = -1;
    long crFrom_ = -1, cr_ = -1;
};

} // namespace q32
