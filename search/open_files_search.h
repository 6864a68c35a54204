// The search behind Find in Open Files: every match of the find phrase in one
// document, kept compactly with the text of the lines they stand on.
//
// A match is what Find Next would select walking the document from its start:
// matches do not overlap, and each one is found as the editor finds it.
// Plain phrases are found at memory speed (a byte search with Match case, the
// case-blind scan without); whole words are those the editor takes for words.
// Regular expressions are matched line by line by LineRegex, as the editor's
// engine matches them, where it reads them; the rest, and lines too long for
// a search that cannot be stopped, go through the guarded target search, so
// that a costly one can be stopped as with Find.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace q32 {

class Editor;

// What is searched for: the phrase as searched (escapes translated) and the
// editor's search flags.
struct SearchPhrase {
    std::string text;
    int flags = 0;
};

// Every match of one document. Lines are kept once however many matches
// they hold; a long line keeps only a stretch around its first match.
class DocumentMatches {
public:
    struct Line {
        long start;              // document position of the line's start
        std::int32_t number;     // 0-based
        std::uint32_t textFrom;  // where the kept text starts in the line
        std::uint32_t textAt;    // its offset in the pool
        std::uint32_t textSize;  // its size
    };
    struct Match {
        std::uint32_t line;   // index into lines()
        std::uint32_t column; // bytes from the line's start
        std::uint32_t length; // bytes
    };

    const std::vector<Line>& lines() const { return lines_; }
    const std::vector<Match>& matches() const { return matches_; }
    std::size_t size() const { return matches_.size(); }
    bool empty() const { return matches_.empty(); }

    // The document positions of match i.
    long start(std::size_t i) const { return lines_[matches_[i].line].start + matches_[i].column; }
    long end(std::size_t i) const { return start(i) + matches_[i].length; }
    // The kept text of a line, and where it starts in the line.
    std::string_view lineText(std::size_t line) const {
        const Line& l = lines_[line];
        return std::string_view(pool_).substr(l.textAt, l.textSize);
    }

    // Bytes held, for the benchmarks.
    std::size_t bytesHeld() const {
        return pool_.capacity() + lines_.capacity() * sizeof(Line) +
               matches_.capacity() * sizeof(Match);
    }

    // Adds the match [start, end) of `editor`'s document, after every match
    // added before.
    void add(const Editor& editor, const char* text, long length, long start, long end);
    // The same, for a match known to stand on the line [lineStart, lineEnd)
    // (lineEnd: where its end characters start): its bounds are not looked
    // for again.
    void addOnLine(const Editor& editor, const char* text, long lineStart, long lineEnd, long start,
                   long end);
    void shrink();

private:
    void addLine(const Editor& editor, const char* text, long lineStart, long lineEnd, long start);

    std::string pool_;
    std::vector<Line> lines_;
    std::vector<Match> matches_;
    long lastLineEnd_ = -1; // where the last line's text ends, while adding
};

// At most this much of a line is kept: from a little before its first match.
constexpr long kKeptLineBytes = 400;
constexpr long kKeptBeforeMatch = 80;

// Calls found(start, end) for every match of the phrase in the editor's
// document, in order; stops when it returns false. Returns false when the
// user stopped a costly search. The editor's search flags and target are
// changed.
bool forEachMatch(Editor& editor, const SearchPhrase& phrase,
                  const std::function<bool(long, long)>& found);

// Every match of the document, with its lines.
DocumentMatches findMatches(Editor& editor, const SearchPhrase& phrase, bool* cancelled = nullptr);

// Text that every match of a regular expression (the editor's syntax)
// holds, as long as it can be found simply; empty when there is none.
std::string requiredLiteral(std::string_view pattern);

} // namespace q32
