#include "search/open_files_search.h"

#include "platform/editor.h"
#include "search/guarded_search.h"
#include "search/phrase_scan.h"

#include <algorithm>
#include <cstring>
#include <functional>

namespace q32 {
namespace {

using Sci = QsciScintillaBase;

const char* documentBytes(const Editor& editor) {
    return reinterpret_cast<const char*>(editor.send(Sci::SCI_GETCHARACTERPOINTER));
}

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
        const char* bytes = documentBytes(editor);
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
        const char* bytes = documentBytes(editor);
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
    // match is passed over by a character (a line end as a whole).
    SearchOperation operation;
    editor.send(Sci::SCI_SETSEARCHFLAGS, static_cast<unsigned long>(phrase.flags));
    long from = 0;
    while (from <= length) {
        setTarget(editor, from, length);
        if (searchInTarget(editor, phrase.text) < 0)
            return !operation.cancelled();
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
    const char* bytes = documentBytes(editor);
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

TextFingerprint fingerprint(const Editor& editor) {
    const long length = editor.length();
    const char* bytes = documentBytes(editor);
    return {length, std::hash<std::string_view>{}(
                        std::string_view(bytes, static_cast<std::size_t>(length)))};
}

} // namespace q32
