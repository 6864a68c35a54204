#include "navigation/word_scan.h"

#include "platform/editor.h"
#include "support/ascii.h"

#include <immintrin.h>

#include <algorithm>
#include <cstring>

namespace q32 {
namespace {

using Sci = QsciScintillaBase;

// How often each byte occurs in C headers, per 100,000 bytes (measured over
// the headers of a Debian system). The scan looks first for the word's two
// rarest bytes.
constexpr unsigned short kByteFrequency[128] = {
    0,     0,    0,    0,    0,    0,    0,    0,   0,    389,  2431, 0,   0,    0,    0,    0,
    0,     0,    0,    0,    0,    0,    0,    0,   0,    0,    0,    0,   0,    0,    0,    0,
    15229, 24,   107,  533,  2,    6,    90,   54,  1261, 1262, 1493, 31,  1009, 616,  412,  880,
    644,   447,  300,  173,  121,  265,  124,  65,  123,  241,  229,  531, 144,  171,  138,  4,
    49,    1044, 378,  1134, 567,  1668, 484,  487, 210,  1192, 43,   260, 1170, 558,  1186, 1180,
    1011,  104,  1150, 2063, 1359, 404,  291,  93,  441,  186,  35,   41,  98,   40,   2,    4792,
    9,     2577, 574,  2261, 2044, 6051, 1522, 785, 1157, 3384, 49,   840, 1879, 1004, 3628, 2790,
    1522,  75,   2802, 3516, 4424, 1344, 538,  319, 508,  748,  111,  118, 33,   117,  4,    0,
};

bool isAsciiLetter(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Characters whose case folding, as the component does it in UTF-8, gives
// nothing but ASCII letters: the sharp s (small and capital), the long s, the
// Kelvin sign and the Latin ligatures ff, fi, fl, ffi, ffl, long st and st. A
// search without case finds a word of ASCII letters in them too.
bool foldsToAscii(const unsigned char* p, const unsigned char* end) {
    const long left = end - p;
    switch (p[0]) {
    case 0xC3: // U+00DF
        return left >= 2 && p[1] == 0x9F;
    case 0xC5: // U+017F
        return left >= 2 && p[1] == 0xBF;
    case 0xE1: // U+1E9E
        return left >= 3 && p[1] == 0xBA && p[2] == 0x9E;
    case 0xE2: // U+212A
        return left >= 3 && p[1] == 0x84 && p[2] == 0xAA;
    case 0xEF: // U+FB00 to U+FB06
        return left >= 3 && p[1] == 0xAC && p[2] >= 0x80 && p[2] <= 0x86;
    default:
        return false;
    }
}

// The first byte at or after `from` that is outside ASCII; `end` when none.
const unsigned char* nextHighByte(const unsigned char* from, const unsigned char* end) {
    while (end - from >= 16) {
        const int mask = _mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(from)));
        if (mask != 0)
            return from + __builtin_ctz(static_cast<unsigned>(mask));
        from += 16;
    }
    while (from < end && *from < 0x80)
        ++from;
    return from;
}

// One byte of the word to look for; `fold` makes an ASCII letter match in
// either case.
struct Anchor {
    size_t offset;
    unsigned char byte;
    bool fold;
};

// The scalar end of a candidate search: the first start p in [from, last]
// with both anchors in place, or -1.
long findCandidateTail(const unsigned char* bytes, long from, long last, const Anchor& a,
                       const Anchor& b) {
    for (long p = from; p <= last; ++p) {
        const unsigned char x = bytes[p + a.offset], y = bytes[p + b.offset];
        if ((a.fold ? (x | 0x20) : x) == a.byte && (b.fold ? (y | 0x20) : y) == b.byte)
            return p;
    }
    return -1;
}

// The same, 16 starts at a time. Without case a letter is compared with its
// 0x20 bit set, which maps exactly its two cases onto the lower one.
long findCandidateSse2(const unsigned char* bytes, long from, long last, const Anchor& a,
                       const Anchor& b) {
    const __m128i byteA = _mm_set1_epi8(static_cast<char>(a.byte));
    const __m128i byteB = _mm_set1_epi8(static_cast<char>(b.byte));
    const __m128i foldA = _mm_set1_epi8(a.fold ? 0x20 : 0);
    const __m128i foldB = _mm_set1_epi8(b.fold ? 0x20 : 0);
    long p = from;
    for (; p + 15 <= last; p += 16) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + p + a.offset));
        const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + p + b.offset));
        const __m128i both = _mm_and_si128(_mm_cmpeq_epi8(_mm_or_si128(x, foldA), byteA),
                                           _mm_cmpeq_epi8(_mm_or_si128(y, foldB), byteB));
        const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(both));
        if (mask != 0)
            return p + __builtin_ctz(mask);
    }
    return findCandidateTail(bytes, p, last, a, b);
}

// The same, 32 starts at a time.
__attribute__((target("avx2"))) long findCandidateAvx2(const unsigned char* bytes, long from,
                                                       long last, const Anchor& a,
                                                       const Anchor& b) {
    const __m256i byteA = _mm256_set1_epi8(static_cast<char>(a.byte));
    const __m256i byteB = _mm256_set1_epi8(static_cast<char>(b.byte));
    const __m256i foldA = _mm256_set1_epi8(a.fold ? 0x20 : 0);
    const __m256i foldB = _mm256_set1_epi8(b.fold ? 0x20 : 0);
    long p = from;
    for (; p + 31 <= last; p += 32) {
        const __m256i x =
            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + p + a.offset));
        const __m256i y =
            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + p + b.offset));
        const __m256i both = _mm256_and_si256(_mm256_cmpeq_epi8(_mm256_or_si256(x, foldA), byteA),
                                              _mm256_cmpeq_epi8(_mm256_or_si256(y, foldB), byteB));
        const unsigned mask = static_cast<unsigned>(_mm256_movemask_epi8(both));
        if (mask != 0)
            return p + __builtin_ctz(mask);
    }
    return findCandidateTail(bytes, p, last, a, b);
}

bool haveAvx2() {
    static const bool have = __builtin_cpu_supports("avx2");
    return have;
}

} // namespace

WholeWordScan::WholeWordScan(const Editor& editor, std::string_view word, bool matchCase,
                             ScanMethod method)
    : editor_(editor), word_(word), matchCase_(matchCase) {
    length_ = editor.length();
    byComponent_ = method == ScanMethod::Component;
    if (byComponent_ || word_.empty())
        return;

    const int codePage = editor.codePage();
    utf8_ = codePage == Sci::SC_CP_UTF8;
    const bool wordIsAscii =
        std::all_of(word_.begin(), word_.end(), [](char c) { return (c & 0x80) == 0; });
    if (!wordIsAscii || (codePage != 0 && !utf8_)) {
        byComponent_ = true;
        return;
    }

    bytes_ = reinterpret_cast<const unsigned char*>(editor.characterPointer());
    if (!bytes_) {
        byComponent_ = true;
        return;
    }
    if (!matchCase_) {
        // Folding outside ASCII is the component's business: in UTF-8 a few
        // characters fold to ASCII letters; in a one-byte encoding the folding
        // of the upper half depends on the character set.
        const unsigned char* end = bytes_ + length_;
        for (const unsigned char* p = nextHighByte(bytes_, end); p < end;
             p = nextHighByte(p + 1, end))
            if (!utf8_ || foldsToAscii(p, end)) {
                byComponent_ = true;
                return;
            }
    }

    readCharClasses(editor, classes_);
    folded_ = word_;
    if (!matchCase_)
        std::transform(folded_.begin(), folded_.end(), folded_.begin(),
                       [](char c) { return static_cast<char>(asciiLower(c)); });

    // The two rarest bytes of the word (a letter without case counts with
    // both its cases).
    const auto frequency = [&](size_t i) {
        const unsigned char c = static_cast<unsigned char>(folded_[i]);
        const unsigned f = kByteFrequency[c];
        return !matchCase_ && isAsciiLetter(c) ? f + kByteFrequency[c - 32] : f;
    };
    for (size_t i = 1; i < folded_.size(); ++i)
        if (frequency(i) < frequency(anchor1_))
            anchor1_ = i;
    anchor2_ = anchor1_ == 0 ? folded_.size() - 1 : 0;
    for (size_t i = 0; i < folded_.size(); ++i)
        if (i != anchor1_ && frequency(i) < frequency(anchor2_))
            anchor2_ = i;
}

long WholeWordScan::next(long from) const {
    from = std::max(0L, from);
    if (from >= length_)
        return -1;
    if (word_.empty())
        return from; // the component reports an empty word wherever it starts looking
    if (byComponent_)
        return nextByComponent(from, length_);
    return nextDirect(from);
}

long WholeWordScan::nextByComponent(long from, long to) const {
    const int flags = Sci::SCFIND_WHOLEWORD | (matchCase_ ? Sci::SCFIND_MATCHCASE : 0);
    const long pos = editor_.findText(flags, from, to, word_.c_str());
    return pos >= 0 && pos < length_ ? pos : -1;
}

bool WholeWordScan::matchesAt(long pos) const {
    const unsigned char* at = bytes_ + pos;
    if (matchCase_)
        return std::memcmp(at, folded_.data(), folded_.size()) == 0;
    for (size_t i = 0; i < folded_.size(); ++i)
        if (asciiLower(at[i]) != static_cast<unsigned char>(folded_[i]))
            return false;
    return true;
}

bool WholeWordScan::confirmWholeWord(long pos) const {
    const long end = pos + static_cast<long>(word_.size());
    // At the ends of the document, and beside a character of several bytes,
    // the component's own answer is taken.
    if (pos == 0 || end == length_ || (utf8_ && (bytes_[pos - 1] >= 0x80 || bytes_[end] >= 0x80)))
        return nextByComponent(pos, end) == pos;
    const unsigned char first = classes_[bytes_[pos]];
    const unsigned char last = classes_[bytes_[end - 1]];
    const bool startsWord =
        (first == ClassWord || first == ClassPunctuation) && first != classes_[bytes_[pos - 1]];
    const bool endsWord =
        (last == ClassWord || last == ClassPunctuation) && last != classes_[bytes_[end]];
    return startsWord && endsWord;
}

long WholeWordScan::nextDirect(long from) const {
    const long lastStart = length_ - static_cast<long>(folded_.size());
    const auto anchor = [&](size_t offset) {
        const unsigned char c = static_cast<unsigned char>(folded_[offset]);
        return Anchor{offset, c, !matchCase_ && isAsciiLetter(c)};
    };
    const Anchor a = anchor(anchor1_);
    const Anchor b = anchor(anchor2_);
    for (long p = from; p <= lastStart; ++p) {
        p = haveAvx2() ? findCandidateAvx2(bytes_, p, lastStart, a, b)
                       : findCandidateSse2(bytes_, p, lastStart, a, b);
        if (p < 0)
            return -1;
        if (matchesAt(p) && confirmWholeWord(p))
            return p;
    }
    return -1;
}

} // namespace q32
