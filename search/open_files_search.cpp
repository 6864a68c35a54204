#include "search/open_files_search.h"

#include "platform/editor.h"
#include "search/guarded_search.h"
#include "search/phrase_scan.h"

#include <algorithm>
#include <cstring>
#include <cctype>
#include <functional>
#include <optional>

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
    return (phrase.flags & Sci::SCFIND_REGEXP) == 0 && (phrase.flags & Sci::SCFIND_MATCHCASE) != 0 &&
           (static_cast<unsigned char>(phrase.text.front()) & 0xC0) != 0x80;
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

void DocumentMatches::add(const Editor& editor, const char* text, long length, long start,
                          long end) {
    if (lines_.empty() || start < lines_.back().start ||
        editor.lineFromPosition(start) != lines_.back().number) {
        const long number = editor.lineFromPosition(start);
        const long lineStart = editor.positionFromLine(number);
        const long lineEnd = std::min(editor.lineEndPosition(number), length);
        const long from = std::max(0L, start - lineStart - kKeptBeforeMatch);
        const long size = std::clamp(lineEnd - lineStart - from, 0L, kKeptLineBytes);
        lines_.push_back({lineStart, static_cast<std::int32_t>(number),
                          static_cast<std::uint32_t>(from), static_cast<std::uint32_t>(pool_.size()),
                          static_cast<std::uint32_t>(size)});
        pool_.append(text + lineStart + from, static_cast<std::size_t>(size));
    }
    const Line& line = lines_.back();
    matches_.push_back({static_cast<std::uint32_t>(lines_.size() - 1),
                        static_cast<std::uint32_t>(start - line.start),
                        static_cast<std::uint32_t>(end - start)});
}

void DocumentMatches::shrink() {
    pool_.shrink_to_fit();
    lines_.shrink_to_fit();
    matches_.shrink_to_fit();
}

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
            const void* hit = memmem(bytes + from, static_cast<std::size_t>(length - from),
                                     phrase.text.data(), phrase.text.size());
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

    // The editor's own search, guarded, from each match's end on; an empty
    // match is passed over by a character (a line end as a whole). A regular
    // expression's match lies within a line, and holds the text every match
    // must hold, if it has one: only lines with that text are searched.
    SearchOperation operation;
    editor.send(Sci::SCI_SETSEARCHFLAGS, static_cast<unsigned long>(phrase.flags));
    const std::string required = (phrase.flags & Sci::SCFIND_REGEXP) != 0
                                     ? requiredLiteral(phrase.text)
                                     : std::string();
    const bool matchCase = (phrase.flags & Sci::SCFIND_MATCHCASE) != 0;
    const bool prefilter = !required.empty() &&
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
                    const void* hit = from + static_cast<long>(required.size()) <= length
                                          ? memmem(bytes + from,
                                                   static_cast<std::size_t>(length - from),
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
    const bool finished = forEachMatch(editor, phrase, [&](long start, long end) {
        matches.add(editor, bytes, length, start, end);
        return true;
    });
    matches.shrink();
    if (cancelled)
        *cancelled = !finished;
    return matches;
}

} // namespace q32
