// Finding an ASCII text in a document's bytes without regard to ASCII case,
// sixteen bytes at a time, and the editor's case-blind search built on that.
#pragma once

#include "support/ascii.h"

#include <string>
#include <string_view>

// A 32-byte scan is built beside the 16-byte one and chosen at run time
// where the processor has it.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(Q32_SCAN_AVX2)
#define Q32_SCAN_AVX2 1
#endif

namespace q32 {

class Editor;

// No character takes more than this many bytes for each byte of ASCII it
// folds to: a match of an ASCII phrase of n bytes spans at most this times n.
constexpr long kFoldReach = 4;

class PhraseScanner {
public:
    // phrase: ASCII bytes only (word characters in practice), not empty.
    explicit PhraseScanner(std::string_view phrase);

    struct Result {
        long match;    // first match wholly made of ASCII bytes before `stop`, or -1
        long nonAscii; // first byte >= 0x80 at or after `from`, or the limit
    };
    // Scans bytes[from, limit) up to its first byte outside ASCII: the first
    // position there where the phrase stands (its bytes equal to the phrase's
    // after lowering A-Z), or where the ASCII run ends.
    Result scan(const char* bytes, long from, long limit) const;

    // Every match that scan would give from `from` on, one after another:
    // puts in `out` (room for startLimit - from of them) each position in
    // [from, startLimit) where the phrase stands wholly in ASCII bytes before
    // the first byte outside ASCII, reading no byte at or after `limit`.
    // Says how many, and where it stopped: at that byte (nonAscii), or at
    // startLimit having looked at every start before it.
    struct Collected {
        long stop;
        bool nonAscii;
        long found;
    };
    Collected collect(const char* bytes, long from, long startLimit, long limit, long* out) const;

    std::size_t size() const { return folded_.size(); }

private:
    // Whether the n bytes at p, A-Z lowered, are the n bytes of `folded`.
    static bool matchesFolded(const char* folded, std::size_t n, const char* p) {
        for (std::size_t i = 0; i < n; ++i)
            if (asciiLower(p[i]) != folded[i])
                return false;
        return true;
    }
    bool matchesAt(const char* p) const { return matchesFolded(folded_.data(), folded_.size(), p); }
#if defined(Q32_SCAN_AVX2)
    long scanWide(const char* bytes, long& i, long limit) const;
    template <bool kExact>
    long collectWide(const char* bytes, long& i, long startLimit, long limit, long*& out) const;
#endif

    std::string folded_;
    // The wide loops' test (first, middle and last bytes with bit 5 set)
    // decides a match by itself: a phrase of at most 3 letters.
    bool exactTest_ = false;
};

// The first byte >= 0x80 in bytes[from, limit), or limit.
long findNonAscii(const char* bytes, long from, long limit);

// Whether text can go to CaseBlindFinder: not empty, ASCII, no NUL.
bool isAsciiText(std::string_view text);

// The editor's search without regard to case (search flags 0) for an ASCII
// text, at memory speed: runs of ASCII text are scanned here; around bytes
// outside ASCII, where a character may fold onto ASCII letters (the Kelvin
// sign onto k), the editor's own search decides over a window that holds
// every match that could start there. The matches are the editor's.
class CaseBlindFinder {
public:
    // `bytes` holds the document's bytes from `base` to `limit`, and stays
    // valid while the finder is used (no change to the text meanwhile).
    CaseBlindFinder(const Editor& editor, std::string_view text, const char* bytes, long base,
                    long limit);

    struct Match {
        long start = -1;
        long end = -1;
    };
    // The first match at or after `from` that ends by the limit.
    Match next(long from) const;

    unsigned char byteAt(long pos) const { return static_cast<unsigned char>(bytes_[pos - base_]); }
    std::string_view bytesFrom(long pos, long count) const {
        return {bytes_ + (pos - base_), static_cast<std::size_t>(count)};
    }

private:
    const Editor& editor_;
    std::string text_;
    PhraseScanner scanner_;
    const char* bytes_;
    long base_;
    long limit_;
    long reach_;
};

} // namespace q32
