#include "search/open_files_search.h"

#include "platform/editor.h"
#include "search/guarded_search.h"
#include "search/line_ends.h"
#include "search/line_regex.h"
#include "search/phrase_scan.h"

#include <algorithm>
#include <bit>
#include <cctype>
#include <cstring>
#include <functional>
#include <optional>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace q32 {
namespace {

using Sci = QsciScintillaBase;

bool isWordRange(const Editor& editor, long start, long end) {
    return editor.send(Sci::SCI_ISRANGEWORD, static_cast<unsigned long>(start), end) != 0;
}

// Match case, plain: the editor compares byte for byte, a character at a
// time; a phrase that does not begin inside a character is found where its
// bytes are.
bool isByteSearchable(const SearchPhrase& phrase) {
    return (phrase.flags & Sci::SCFIND_REGEXP) == 0 &&
           (phrase.flags & Sci::SCFIND_MATCHCASE) != 0 &&
           (static_cast<unsigned char>(phrase.text.front()) & 0xC0) != 0x80;
}

// The first place of `phrase` (two bytes or more) in [from, to) of `bytes`,
// or null. Where both its bytes at `one` and `two` (by default its first
// and its last) stand, 16 places at a time, the whole is compared; a phrase
// found often costs little more than one found seldom.
const char* findBytes(const char* bytes, long from, long to, std::string_view phrase,
                      std::size_t one = 0, std::size_t two = std::string_view::npos) {
    const std::size_t n = phrase.size();
    if (two == std::string_view::npos)
        two = n - 1;
    long at = from;
#if defined(__SSE2__)
    if (n >= 2 && one != two) {
        const __m128i first = _mm_set1_epi8(phrase[one]);
        const __m128i last = _mm_set1_epi8(phrase[two]);
        const long lastBlock = to - static_cast<long>(n) + 1 - 16; // the last place a block starts
        for (; at <= lastBlock; at += 16) {
            const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + at + one));
            const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + at + two));
            auto mask = static_cast<unsigned>(_mm_movemask_epi8(
                _mm_and_si128(_mm_cmpeq_epi8(a, first), _mm_cmpeq_epi8(b, last))));
            while (mask) {
                const long pos = at + std::countr_zero(mask);
                if (std::memcmp(bytes + pos, phrase.data(), n) == 0)
                    return bytes + pos;
                mask &= mask - 1;
            }
        }
    }
#endif
    if (at + static_cast<long>(n) > to)
        return nullptr;
    return static_cast<const char*>(
        memmem(bytes + at, static_cast<std::size_t>(to - at), phrase.data(), n));
}

bool isCaseBlindSearchable(const SearchPhrase& phrase) {
    return (phrase.flags & (Sci::SCFIND_REGEXP | Sci::SCFIND_MATCHCASE)) == 0 &&
           isAsciiText(phrase.text);
}

} // namespace

std::string requiredLiteral(std::string_view pattern) {
    // The longest run of plain characters outside groups: a character that
    // a * or ? follows may be absent, one that a + follows stands at least
    // once (and ends the run). Anything else ends the run, so that what is
    // given back is always in a match.
    std::string best, run;
    int depth = 0;
    auto endRun = [&] {
        if (run.size() > best.size())
            best = run;
        run.clear();
    };
    std::size_t i = 0;
    while (i < pattern.size()) {
        const char c = pattern[i];
        std::size_t next = i + 1;
        bool plain = false;
        char literal = c;
        if (c == '\\') {
            const char e = next < pattern.size() ? pattern[next] : '\0';
            next = i + 2;
            if (e == '(')
                ++depth;
            else if (e == ')')
                --depth;
            else if (e == 'x' && next + 1 < pattern.size() &&
                     std::isxdigit(static_cast<unsigned char>(pattern[next])) &&
                     std::isxdigit(static_cast<unsigned char>(pattern[next + 1])))
                next += 2; // \xHH: a character by its number
            else if (e != '\0' && !std::isalnum(static_cast<unsigned char>(e)) && e != '<' &&
                     e != '>')
                plain = true, literal = e;
        } else if (c == '[') {
            next = bracketExpressionEnd(pattern, i) + 1;
        } else {
            plain = c != '.' && c != '*' && c != '+' && c != '?' && c != '^' && c != '$';
        }
        const char after = next < pattern.size() ? pattern[next] : '\0';
        if (!plain || depth > 0 || after == '*' || after == '?') {
            endRun();
        } else {
            run += literal;
            if (after == '+')
                endRun();
        }
        i = next;
    }
    endRun();
    return best;
}

namespace {

// The bytes of `word` that are zero.
int zeroBytes(std::uint64_t word) {
    constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7FULL;
    // The top bit of each byte that is zero, moved to the bottom and summed
    // in the top byte.
    const std::uint64_t high = ~(((word & kLow7) + kLow7) | word | kLow7);
    return static_cast<int>(((high >> 7) * 0x0101010101010101ULL) >> 56);
}

// The lines that end in [from, to) of the bytes, to a line start: every LF,
// and every CR not followed by LF (a CR LF pair ends one line).
long lineEndsBetween(const char* text, long from, long to) {
    long ends = 0;
    long i = from;
    if (!std::memchr(text + from, '\r', static_cast<std::size_t>(to - from))) {
        // LF alone, 8 bytes at a time.
        constexpr std::uint64_t kLF = 0x0A0A0A0A0A0A0A0AULL;
        for (; i + 8 <= to; i += 8) {
            std::uint64_t word;
            std::memcpy(&word, text + i, 8);
            ends += zeroBytes(word ^ kLF);
        }
    }
    for (; i < to; ++i) {
        const char c = text[i];
        ends += (c == '\n') | ((c == '\r') & (text[i + 1] != '\n'));
    }
    return ends;
}

// Up to this many bytes from the last line's end to a match's line, the
// line's number is counted in the bytes; past it, asked of the editor.
constexpr long kCountedLineGap = 512;

} // namespace

void DocumentMatches::add(const Editor& editor, const char* text, long length, long start,
                          long end) {
    // The line's bounds from its bytes: back to the line end before it, on
    // to its own (CR, LF or CR LF; a match may start between CR and LF). A
    // match on the last line added, up to its end, stands on it.
    long at = start;
    if (at > 0 && at < length && text[at] == '\n' && text[at - 1] == '\r')
        --at;
    if (lines_.empty() || at > lastLineEnd_) {
        long lineStart = at;
        while (lineStart > 0 && text[lineStart - 1] != '\n' && text[lineStart - 1] != '\r')
            --lineStart;
        long lineEnd = at;
        while (lineEnd < length && text[lineEnd] != '\n' && text[lineEnd] != '\r')
            ++lineEnd;
        addLine(editor, text, lineStart, lineEnd, start);
    }
    const Line& line = lines_.back();
    matches_.push_back({static_cast<std::uint32_t>(lines_.size() - 1),
                        static_cast<std::uint32_t>(start - line.start),
                        static_cast<std::uint32_t>(end - start)});
}

void DocumentMatches::addOnLine(const Editor& editor, const char* text, long lineStart,
                                long lineEnd, long start, long end) {
    if (lines_.empty() || lineStart > lastLineEnd_)
        addLine(editor, text, lineStart, lineEnd, start);
    const Line& line = lines_.back();
    matches_.push_back({static_cast<std::uint32_t>(lines_.size() - 1),
                        static_cast<std::uint32_t>(start - line.start),
                        static_cast<std::uint32_t>(end - start)});
}

void DocumentMatches::addLine(const Editor& editor, const char* text, long lineStart, long lineEnd,
                              long start) {
    // Matches come in order: the line ends from the last line's own to this
    // one are counted when they are near, else the editor is asked.
    const long countFrom = lines_.empty() ? 0 : lastLineEnd_;
    long number = 0;
    if (lineStart - countFrom <= kCountedLineGap)
        number = (lines_.empty() ? 0 : lines_.back().number) +
                 lineEndsBetween(text, countFrom, lineStart);
    else
        number = editor.lineFromPosition(start);
    lastLineEnd_ = lineEnd;
    const long from = std::max(0L, start - lineStart - kKeptBeforeMatch);
    const long size = std::clamp(lineEnd - lineStart - from, 0L, kKeptLineBytes);
    lines_.push_back({lineStart, static_cast<std::int32_t>(number),
                      static_cast<std::uint32_t>(from), static_cast<std::uint32_t>(pool_.size()),
                      static_cast<std::uint32_t>(size)});
    pool_.append(text + lineStart + from, static_cast<std::size_t>(size));
}

void DocumentMatches::shrink() {
    pool_.shrink_to_fit();
    lines_.shrink_to_fit();
    matches_.shrink_to_fit();
}

namespace {

// How common a byte is in program text, roughly: a byte search for a rarer
// one stops less often.
int commonness(char c) {
    if (c == ' ')
        return 9;
    if (std::strchr("etaoinsr", c))
        return 8;
    if ((c >= 'a' && c <= 'z') || c == '_' || c == '\t')
        return 7;
    if (std::strchr("();,.=*", c))
        return 6;
    if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
        return 5;
    return 3;
}

// Finds the next byte of a set: a set of a few runs of bytes 16 places at
// a time, any other a byte at a time.
class ByteSetScanner {
public:
    explicit ByteSetScanner(const bool in[256]) {
        std::copy(in, in + 256, in_);
        for (int c = 0; c < 256;) {
            if (!in_[c]) {
                ++c;
                continue;
            }
            int last = c;
            while (last + 1 < 256 && in_[last + 1])
                ++last;
            if (runs_ < kRuns) {
                low_[runs_] = static_cast<unsigned char>(c);
                width_[runs_] = static_cast<unsigned char>(last - c);
            }
            ++runs_;
            c = last + 1;
        }
    }

    // The first place in [from, to) of a byte of the set, or `to`.
    long next(const char* bytes, long from, long to) const {
        long at = from;
#if defined(__SSE2__)
        if (runs_ <= kRuns) {
            __m128i low[kRuns], width[kRuns];
            for (int r = 0; r < runs_; ++r) {
                low[r] = _mm_set1_epi8(static_cast<char>(low_[r]));
                width[r] = _mm_set1_epi8(static_cast<char>(width_[r]));
            }
            const __m128i zero = _mm_setzero_si128();
            for (; at + 16 <= to; at += 16) {
                const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + at));
                __m128i hit = zero;
                for (int r = 0; r < runs_; ++r) {
                    // In the run when its distance from the run's first byte,
                    // taken as unsigned, is no more than the run's width.
                    const __m128i past = _mm_subs_epu8(_mm_sub_epi8(block, low[r]), width[r]);
                    hit = _mm_or_si128(hit, _mm_cmpeq_epi8(past, zero));
                }
                const auto mask = static_cast<unsigned>(_mm_movemask_epi8(hit));
                if (mask)
                    return at + std::countr_zero(mask);
            }
        }
#endif
        while (at < to && !in_[static_cast<unsigned char>(bytes[at])])
            ++at;
        return at;
    }

private:
    static constexpr int kRuns = 4;
    bool in_[256];
    int runs_ = 0;
    unsigned char low_[kRuns] = {};
    unsigned char width_[kRuns] = {};
};

// A regular expression the matcher reads: Find Next's walk, made here line
// by line as the editor's search makes it (see LineRegex), and the lines the
// matcher leaves to the editor searched by the editor, guarded.
// found(start, end, lineStart, lineEnd) is called with the bounds of the
// line the match stands on (lineEnd: where its end characters start).
template <typename Found>
bool forEachRegexMatch(Editor& editor, const SearchPhrase& phrase, const LineRegex& regex,
                       const Found& found) {
    SearchOperation operation;
    editor.send(Sci::SCI_SETSEARCHFLAGS, static_cast<unsigned long>(phrase.flags));
    const long length = editor.length();
    const char* bytes = editor.characterPointer();
    // The matcher reads ASCII lines: those searched are checked as they
    // come, each byte once (a document is not read through for it when
    // few of its lines are searched).
    long asciiUpTo = 0; // the line last checked is ASCII up to here
    auto isAsciiLine = [&](long lineStart, long lineEnd) {
        const long from = std::max(lineStart, asciiUpTo);
        if (from >= lineEnd)
            return true;
        if (findNonAscii(bytes, from, lineEnd) < lineEnd)
            return false;
        asciiUpTo = lineEnd;
        return true;
    };
    LineEnds lines(bytes, length);

    // Text every match holds: the lines without it are passed over.
    std::string required = requiredLiteral(phrase.text);
    if (required.find_first_of("\r\n") != std::string::npos)
        required.clear();
    const bool matchCase = (phrase.flags & Sci::SCFIND_MATCHCASE) != 0;
    std::optional<PhraseScanner> blind;
    if (!required.empty() && !matchCase)
        blind.emplace(required);
    // Whether every match starts with that text: the expression starts with
    // it as plain characters that stand once.
    const std::size_t n = required.size();
    const bool literalStarts =
        n > 0 && required.find_first_of("\\[") == std::string::npos &&
        phrase.text.compare(0, n, required) == 0 &&
        (phrase.text.size() == n || (phrase.text[n] != '*' && phrase.text[n] != '?'));
    long literalAt = -1; // the next place of the text at or after `from`, when known
    std::size_t rareAt = 0;
    for (std::size_t i = 1; i < required.size(); ++i)
        if (commonness(required[i]) < commonness(required[rareAt]))
            rareAt = i;
    auto nextLiteral = [&](long from) {
        if (literalAt >= from)
            return literalAt;
        literalAt = length;
        if (matchCase && required.size() >= 2 && commonness(required[rareAt]) > 3) {
            // Without a rare byte: its two rarest bytes, then the rest.
            std::size_t other = rareAt == 0 ? 1 : 0;
            for (std::size_t i = 0; i < required.size(); ++i)
                if (i != rareAt && commonness(required[i]) < commonness(required[other]))
                    other = i;
            const char* hit = findBytes(bytes, from, length, required, std::min(rareAt, other),
                                        std::max(rareAt, other));
            literalAt = hit ? hit - bytes : length;
        } else if (matchCase) {
            // Its rarest byte, then the rest.
            const long last = length - static_cast<long>(required.size());
            for (long at = from; at <= last; ++at) {
                const void* hit = std::memchr(bytes + at + rareAt, required[rareAt],
                                              static_cast<std::size_t>(last + 1 - at));
                if (!hit)
                    break;
                at = static_cast<const char*>(hit) - bytes - rareAt;
                if (std::memcmp(bytes + at, required.data(), required.size()) == 0) {
                    literalAt = at;
                    break;
                }
            }
        } else {
            // Matched case-blind, the text stands in ASCII bytes.
            for (long at = from; at < length;) {
                const PhraseScanner::Result r = blind->scan(bytes, at, length);
                if (r.match >= 0) {
                    literalAt = r.match;
                    break;
                }
                at = r.nonAscii + 1;
            }
        }
        return literalAt;
    };

    // Without such a text, the bytes a match starts with, when they are
    // plain: the lines without one are passed over. (A byte 0 may be
    // read past a line's end; the engine's reading of letters without Match
    // case, and of other bytes, is left to the lines searched.)
    std::optional<ByteSetScanner> starts;
    if (required.empty() && !regex.anchoredAtStart()) {
        bool startBytes[256];
        if (regex.startBytes(startBytes) && !startBytes[0] &&
            std::none_of(startBytes + 0x80, startBytes + 256, [](bool b) { return b; })) {
            bool letters = false;
            for (int c = 'A'; c <= 'Z'; ++c)
                letters = letters || startBytes[c] || startBytes[c + ('a' - 'A')];
            // No match starts at a line's end characters.
            startBytes[static_cast<unsigned char>('\r')] = false;
            startBytes[static_cast<unsigned char>('\n')] = false;
            if (matchCase || !letters)
                starts.emplace(startBytes);
        }
    }
    long startAt = -1; // the next byte a match may start with, at or after `from`, when known
    auto nextStart = [&](long from) {
        if (startAt < from)
            startAt = starts->next(bytes, from, length);
        return startAt;
    };

    // The longest line the matcher takes: a longer one goes to the editor's
    // guarded search, as costly.
    const long cheapUpTo = longestCheapLine(regex.repeats());

    long from = 0;
    // Whether `from` starts a new search, as a call to the editor's search
    // would: it may start within a line, where "^" and word boundaries read
    // differently; the lines after it are searched from their starts.
    bool fresh = true;
    // The line last searched from its start, while `from` stays on it.
    long knownStart = -1, knownEnd = -1;
    long sinceAsked = 0; // bytes of lines matched since the progress box was asked
    while (from <= length) {
        const long lineEnd = lines.endOf(from);
        // Where a match may first start: no match starts before the next
        // byte a match starts with, nor before the next place of the text
        // every match holds.
        long firstPossible = from;
        const bool lastLine = lineEnd >= length;
        // Lines cheap enough one by one may still add up: the progress box
        // and its Cancel, as the guarded search has them, every few short
        // lines (a few lines of the longest of them) and before every long one.
        sinceAsked += lineEnd - from + 1;
        if (sinceAsked >= 8 * 256 || lineEnd - from > 256) {
            sinceAsked = 0;
            if (!searchMayGoOn(static_cast<double>(from) / static_cast<double>(length + 1)))
                return false;
        }
        if (!required.empty() || starts) {
            const long at = starts ? nextStart(from) : nextLiteral(from);
            if (at >= length)
                break;
            if (at >= lineEnd) {
                from = lines.startAfter(lineEnd, at);
                fresh = false;
                continue;
            }
            if (starts || literalStarts)
                firstPossible = at;
        }
        // After a match the search goes on within its line: the line's
        // start is known.
        const long lineStart = !fresh                                      ? from
                               : from >= knownStart && lineEnd == knownEnd ? knownStart
                                                                           : lines.startOf(from);
        knownStart = lineStart;
        knownEnd = lineEnd;
        long start = -1, end = -1;
        LineRegex::Result result = LineRegex::Result::AskEditor;
        if (isAsciiLine(lineStart, lineEnd) && lineEnd - lineStart <= cheapUpTo)
            result = regex.findFrom(bytes, lineStart, from, firstPossible, lineEnd, &start, &end);
        if (result == LineRegex::Result::AskEditor) {
            setTarget(editor, from, lineEnd);
            if (searchInTarget(editor, phrase.text) >= 0) {
                start = targetStart(editor);
                end = targetEnd(editor);
                result = LineRegex::Result::Match;
            } else {
                if (operation.cancelled())
                    return false;
                result = LineRegex::Result::NoMatch;
            }
        }
        if (result == LineRegex::Result::NoMatch) {
            if (lastLine)
                break;
            from = lines.nextStart(lineEnd);
            fresh = false;
            continue;
        }
        if (!found(start, end, lineStart, lineEnd))
            return true;
        fresh = true;
        if (end > start) {
            from = end;
        } else {
            // An empty match is passed over by a character (a line end as a
            // whole).
            if (start >= length)
                break;
            if (start < lineEnd && static_cast<unsigned char>(bytes[start]) < 0x80)
                from = start + 1;
            else
                from = editor.send(Sci::SCI_POSITIONAFTER, static_cast<unsigned long>(start));
        }
    }
    return !operation.cancelled();
}

// The regular expression read by the matcher with the document's word
// characters; false when it is left to the editor.
bool compileForDocument(const Editor& editor, const SearchPhrase& phrase, LineRegex& regex) {
    unsigned char classes[256];
    readCharClasses(editor, classes);
    return regex.compile(phrase.text, phrase.flags, classes);
}

} // namespace

bool forEachMatch(Editor& editor, const SearchPhrase& phrase,
                  const std::function<bool(long, long)>& found) {
    if (phrase.text.empty())
        return true;
    const long length = editor.length();
    const bool word = (phrase.flags & Sci::SCFIND_WHOLEWORD) != 0;
    const long n = static_cast<long>(phrase.text.size());

    if (isByteSearchable(phrase)) {
        const char* bytes = editor.characterPointer();
        long from = 0;
        while (from + n <= length) {
            const char* hit = findBytes(bytes, from, length, phrase.text);
            if (!hit)
                break;
            const long pos = static_cast<const char*>(hit) - bytes;
            if (word && !isWordRange(editor, pos, pos + n)) {
                from = pos + 1;
                continue;
            }
            if (!found(pos, pos + n))
                break;
            from = pos + n;
        }
        return true;
    }

    if (isCaseBlindSearchable(phrase)) {
        const char* bytes = editor.characterPointer();
        const CaseBlindFinder finder(editor, phrase.text, bytes, 0, length);
        long from = 0;
        while (from < length) {
            const CaseBlindFinder::Match m = finder.next(from);
            if (m.start < 0)
                break;
            if (word && !isWordRange(editor, m.start, m.end)) {
                from = m.start + 1;
                continue;
            }
            if (!found(m.start, m.end))
                break;
            from = std::max(m.end, m.start + 1);
        }
        return true;
    }

    if ((phrase.flags & Sci::SCFIND_REGEXP) != 0) {
        LineRegex regex;
        if (compileForDocument(editor, phrase, regex))
            return forEachRegexMatch(editor, phrase, regex, [&](long start, long end, long, long) {
                return found(start, end);
            });
    }

    // The editor's own search, guarded, from each match's end on; an empty
    // match is passed over by a character (a line end as a whole). A regular
    // expression's match lies within a line, and holds the text every match
    // must hold, if it has one: only lines with that text are searched.
    SearchOperation operation;
    editor.send(Sci::SCI_SETSEARCHFLAGS, static_cast<unsigned long>(phrase.flags));
    const std::string required =
        (phrase.flags & Sci::SCFIND_REGEXP) != 0 ? requiredLiteral(phrase.text) : std::string();
    const bool matchCase = (phrase.flags & Sci::SCFIND_MATCHCASE) != 0;
    const bool prefilter =
        !required.empty() &&
        (matchCase ? (static_cast<unsigned char>(required.front()) & 0xC0) != 0x80
                   : isAsciiText(required));
    const char* bytes = prefilter ? editor.characterPointer() : nullptr;
    std::optional<CaseBlindFinder> blind;
    if (prefilter && !matchCase)
        blind.emplace(editor, required, bytes, 0, length);
    long candidateEnd = -1; // the end of the line being searched, when filtering
    long from = 0;
    while (from <= length) {
        long searchEnd = length;
        if (prefilter) {
            if (from >= candidateEnd) {
                // The next line at or after `from` that holds the text.
                long at = -1;
                if (matchCase) {
                    const void* hit =
                        from + static_cast<long>(required.size()) <= length
                            ? memmem(bytes + from, static_cast<std::size_t>(length - from),
                                     required.data(), required.size())
                            : nullptr;
                    at = hit ? static_cast<const char*>(hit) - bytes : -1;
                } else {
                    at = blind->next(from).start;
                }
                if (at < 0)
                    break;
                const long line = editor.lineFromPosition(at);
                from = std::max(from, editor.positionFromLine(line));
                candidateEnd = editor.positionFromLine(line + 1);
                if (candidateEnd <= from)
                    candidateEnd = length;
            }
            searchEnd = std::min(candidateEnd, length);
        }
        setTarget(editor, from, searchEnd);
        if (searchInTarget(editor, phrase.text) < 0) {
            if (operation.cancelled())
                return false;
            if (!prefilter || searchEnd >= length)
                return true;
            from = candidateEnd; // nothing more on this line
            continue;
        }
        const long start = targetStart(editor);
        const long end = targetEnd(editor);
        if (!found(start, end))
            break;
        if (end > start) {
            from = end;
        } else {
            if (start >= length)
                break;
            const long next =
                editor.send(Sci::SCI_POSITIONAFTER, static_cast<unsigned long>(start));
            if (next <= start)
                break;
            from = next;
        }
    }
    return !operation.cancelled();
}

DocumentMatches findMatches(Editor& editor, const SearchPhrase& phrase, bool* cancelled) {
    DocumentMatches matches;
    const char* bytes = editor.characterPointer();
    const long length = editor.length();
    bool finished = true;
    LineRegex regex;
    if ((phrase.flags & Sci::SCFIND_REGEXP) != 0 && !phrase.text.empty() &&
        compileForDocument(editor, phrase, regex)) {
        // The matcher's walk knows each match's line.
        finished = forEachRegexMatch(
            editor, phrase, regex, [&](long start, long end, long lineStart, long lineEnd) {
                matches.addOnLine(editor, bytes, lineStart, lineEnd, start, end);
                return true;
            });
    } else {
        finished = forEachMatch(editor, phrase, [&](long start, long end) {
            matches.add(editor, bytes, length, start, end);
            return true;
        });
    }
    matches.shrink();
    if (cancelled)
        *cancelled = !finished;
    return matches;
}

} // namespace q32
