#include "search/phrase_scan.h"

#include "platform/editor.h"
#include "support/ascii.h"

#include <algorithm>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(Q32_SCAN_AVX2)
#include <immintrin.h>
#endif

namespace q32 {
namespace {

bool isAscii(char c) {
    return (static_cast<unsigned char>(c) & 0x80) == 0;
}

#if defined(Q32_SCAN_AVX2)
const bool kHasAvx2 = __builtin_cpu_supports("avx2");

// The wide loops' test, 32 positions at a time: a candidate is a position
// whose first, middle and last phrase bytes agree with bit 5 set on both
// sides (which folds A-Z onto a-z).
struct WideTest {
    long mid;
    long lastAt;
    __m256i first;
    __m256i middle;
    __m256i last;
};

__attribute__((target("avx2"))) inline WideTest wideTest(const std::string& folded) {
    const long mid = static_cast<long>(folded.size()) / 2;
    return {mid, static_cast<long>(folded.size()) - 1,
            _mm256_set1_epi8(static_cast<char>(folded.front() | 0x20)),
            _mm256_set1_epi8(static_cast<char>(folded[static_cast<std::size_t>(mid)] | 0x20)),
            _mm256_set1_epi8(static_cast<char>(folded.back() | 0x20))};
}

// The candidates among the 32 positions from p, before the first byte
// outside ASCII among them; `high` gets a bit for each such byte.
__attribute__((target("avx2"), always_inline)) inline std::uint32_t
wideCandidates(const WideTest& t, const char* p, std::uint32_t& high) {
    const __m256i caseBit = _mm256_set1_epi8(0x20);
    const __m256i head = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    const __m256i centre = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + t.mid));
    const __m256i tail = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + t.lastAt));
    const __m256i agree = _mm256_and_si256(
        _mm256_cmpeq_epi8(_mm256_or_si256(head, caseBit), t.first),
        _mm256_and_si256(_mm256_cmpeq_epi8(_mm256_or_si256(centre, caseBit), t.middle),
                         _mm256_cmpeq_epi8(_mm256_or_si256(tail, caseBit), t.last)));
    auto candidates = static_cast<std::uint32_t>(_mm256_movemask_epi8(agree));
    high = static_cast<std::uint32_t>(_mm256_movemask_epi8(head));
    if (high != 0)
        candidates &= (1u << __builtin_ctz(high)) - 1;
    return candidates;
}
#endif

} // namespace

PhraseScanner::PhraseScanner(std::string_view phrase) {
    folded_.reserve(phrase.size());
    for (char c : phrase)
        folded_.push_back(asciiLower(c));
    exactTest_ = folded_.size() <= 3 && std::all_of(folded_.begin(), folded_.end(),
                                                    [](char c) { return c >= 'a' && c <= 'z'; });
}

#if defined(Q32_SCAN_AVX2)
// The same test as scan's, 32 bytes at a time. Returns the first match, or
// the first byte outside ASCII, whichever comes first, or -1 with `i` at the
// place where the narrower loops take over.
__attribute__((target("avx2"))) long PhraseScanner::scanWide(const char* bytes, long& i,
                                                             long limit) const {
    const long n = static_cast<long>(folded_.size());
    const WideTest test = wideTest(folded_);
    for (; i + n - 1 + 32 <= limit; i += 32) {
        std::uint32_t high;
        std::uint32_t candidates = wideCandidates(test, bytes + i, high);
        while (candidates != 0) {
            const long p = i + __builtin_ctz(candidates);
            if (matchesAt(bytes + p))
                return p;
            candidates &= candidates - 1;
        }
        if (high != 0)
            return i + __builtin_ctz(high);
    }
    return -1;
}

// collect's loop 32 bytes at a time over whole blocks before startLimit,
// without starting again after each match. Returns the first byte outside
// ASCII it meets, or -1 with `i` at the place where scan takes over. With
// kExact every candidate is a match, and a block's first is put down without
// a branch (most blocks hold none, a few one).
template <bool kExact>
__attribute__((target("avx2"))) long PhraseScanner::collectWide(const char* bytes, long& i,
                                                                long startLimit, long limit,
                                                                long*& out) const {
    // Kept in locals: the positions written through `put` could otherwise
    // be taken to change `i` or the phrase's length.
    const long n = static_cast<long>(folded_.size());
    const char* const phrase = folded_.data();
    const WideTest test = wideTest(folded_);
    const long lastBlock = std::min(startLimit - 32, limit - n + 1 - 32);
    long* put = out;
    long at = i;
    for (; at <= lastBlock; at += 32) {
        std::uint32_t high;
        std::uint32_t candidates = wideCandidates(test, bytes + at, high);
        if constexpr (kExact) {
            // Written when there is none too: a later position, or one
            // past the last found, which the room for one at each byte
            // before this block leaves free.
            *put = at + __builtin_ctz(candidates | 0x80000000u);
            put += candidates != 0;
            candidates &= candidates - 1;
        }
        for (; candidates != 0; candidates &= candidates - 1) {
            const long p = at + __builtin_ctz(candidates);
            *put = p;
            put += kExact || matchesFolded(phrase, static_cast<std::size_t>(n), bytes + p);
        }
        if (high != 0) {
            out = put;
            i = at;
            return at + __builtin_ctz(high);
        }
    }
    out = put;
    i = at;
    return -1;
}
#endif

PhraseScanner::Result PhraseScanner::scan(const char* bytes, long from, long limit) const {
    const long n = static_cast<long>(folded_.size());
    long i = from;
#if defined(Q32_SCAN_AVX2)
    if (kHasAvx2) {
        const long stop = scanWide(bytes, i, limit);
        if (stop >= 0) {
            if (stop < limit && !isAscii(bytes[stop]))
                return {-1, stop};
            return {stop, -1};
        }
    }
#endif
#if defined(__SSE2__)
    // A candidate is a position whose first, middle and last phrase bytes
    // agree with bit 5 set on both sides (which folds A-Z onto a-z);
    // matchesAt decides.
    const long mid = n / 2;
    const __m128i caseBit = _mm_set1_epi8(0x20);
    const __m128i first = _mm_set1_epi8(static_cast<char>(folded_.front() | 0x20));
    const __m128i middle = _mm_set1_epi8(static_cast<char>(folded_[mid] | 0x20));
    const __m128i last = _mm_set1_epi8(static_cast<char>(folded_.back() | 0x20));
    for (; i + n - 1 + 16 <= limit; i += 16) {
        const __m128i head = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i));
        const __m128i centre = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i + mid));
        const __m128i tail = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i + n - 1));
        const __m128i agree =
            _mm_and_si128(_mm_cmpeq_epi8(_mm_or_si128(head, caseBit), first),
                          _mm_and_si128(_mm_cmpeq_epi8(_mm_or_si128(centre, caseBit), middle),
                                        _mm_cmpeq_epi8(_mm_or_si128(tail, caseBit), last)));
        unsigned candidates = static_cast<unsigned>(_mm_movemask_epi8(agree));
        const unsigned high = static_cast<unsigned>(_mm_movemask_epi8(head));
        if (high != 0)
            candidates &= (1u << __builtin_ctz(high)) - 1; // only before the first non-ASCII byte
        while (candidates != 0) {
            const long p = i + __builtin_ctz(candidates);
            if (matchesAt(bytes + p))
                return {p, -1};
            candidates &= candidates - 1;
        }
        if (high != 0)
            return {-1, i + __builtin_ctz(high)};
    }
#endif
    for (; i < limit; ++i) {
        if (!isAscii(bytes[i]))
            return {-1, i};
        if (i + n <= limit && matchesAt(bytes + i))
            return {i, -1};
    }
    return {-1, limit};
}

PhraseScanner::Collected PhraseScanner::collect(const char* bytes, long from, long startLimit,
                                                long limit, long* out) const {
    long* const start = out;
    // No match that starts before startLimit reads past this.
    const long reach = std::min(limit, startLimit + static_cast<long>(folded_.size()) - 1);
    long i = from;
#if defined(Q32_SCAN_AVX2)
    if (kHasAvx2) {
        const long stop = exactTest_ ? collectWide<true>(bytes, i, startLimit, reach, out)
                                     : collectWide<false>(bytes, i, startLimit, reach, out);
        if (stop >= 0)
            return {stop, true, out - start};
    }
#endif
    while (i < startLimit) {
        const Result r = scan(bytes, i, reach);
        if (r.match < 0)
            return {std::min(r.nonAscii, startLimit), r.nonAscii < reach, out - start};
        *out++ = r.match;
        i = r.match + 1;
    }
    return {startLimit, false, out - start};
}

long findNonAscii(const char* bytes, long from, long limit) {
    long i = from;
#if defined(__SSE2__)
    for (; i + 16 <= limit; i += 16) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i));
        if (const int high = _mm_movemask_epi8(block); high != 0)
            return i + __builtin_ctz(static_cast<unsigned>(high));
    }
#endif
    for (; i < limit; ++i)
        if (!isAscii(bytes[i]))
            return i;
    return limit;
}

bool isAsciiText(std::string_view text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c != '\0' && isAscii(c); });
}

CaseBlindFinder::CaseBlindFinder(const Editor& editor, std::string_view text, const char* bytes,
                                 long base, long limit)
    : editor_(editor), text_(text), scanner_(text), bytes_(bytes), base_(base), limit_(limit),
      reach_(kFoldReach * static_cast<long>(text.size())) {}

CaseBlindFinder::Match CaseBlindFinder::next(long from) const {
    const long length = limit_ - base_;
    long i = std::max(from, base_) - base_;
    while (i < length) {
        const PhraseScanner::Result r = scanner_.scan(bytes_, i, length);
        if (r.match >= 0)
            return {base_ + r.match, base_ + r.match + static_cast<long>(text_.size())};
        const long t = r.nonAscii;
        if (t >= length)
            return {};
        // The stretch of text outside ASCII, with ASCII gaps shorter than a
        // match could span, at most 64 KB at a time.
        long u = t + 1;
        while (u < length && u - t < 65536) {
            const long end = std::min(length, u + reach_);
            const long nx = findNonAscii(bytes_, u, end);
            if (nx >= end)
                break;
            u = nx + 1;
        }
        const long windowStart = base_ + std::max(i, t - reach_);
        const long windowEnd = base_ + std::min(length, u + reach_);
        long matchEnd = -1;
        const long m = editor_.findText(0, windowStart, windowEnd, text_.c_str(), &matchEnd);
        if (m >= 0 && m < base_ + u)
            return {m, matchEnd};
        i = u;
    }
    return {};
}

} // namespace q32
