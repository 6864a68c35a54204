// A matcher of our own for the commonly used subset of the editor's regular
// expressions, reading the document's bytes directly.
//
// The editor's engine compiles the expression at every search and reads the
// text a character at a time through its document, so a search over a whole
// document costs a call into the editor for every match. This matcher reads
// the expression once and matches as the engine does: each line on its own,
// the same operations in the same order (a repeat takes as much as it can,
// then gives back a character at a time), so that it finds the match the
// editor finds. It takes only what it reads the same way as the engine:
// characters, ".", bracket expressions, the escapes for characters and for
// the classes \d \D \s \S \w \W, "^" and "$" as anchors, \< and \>, and
// "*", "+" and "?" after one of those; and, when asked for, the tagged parts
// \( \) with where each stood in the match (what a replacement's \1 to \9
// take). Back-references, lazy repeats and anything unusual are left to the
// editor (compile says no), as are the few places where the engine's reading
// depends on more than the line (see Result::AskEditor).
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace q32 {

class LineRegex {
public:
    // Reads `pattern` as the editor would with these search flags
    // (SCFIND_REGEXP, with or without SCFIND_MATCHCASE; any other flag is
    // left to the editor). `classes` gives the document's character class of
    // every byte (readCharClasses): the engine's word characters. False when
    // the expression is left to the editor.
    struct Options {
        // \( and \) are read too (otherwise they are the editor's).
        bool tagged = false;
        // Where a search fails from a place in the run of a first repeat
        // (x* or x+), it goes on past the run at once: from later in the
        // run the same ends would be tried, or fewer. The matches are the
        // same; a line costs what the engine's best case costs, not its
        // worst.
        bool passRuns = false;
    };
    bool compile(std::string_view pattern, int flags, const unsigned char classes[256],
                 Options options);
    bool compile(std::string_view pattern, int flags, const unsigned char classes[256]) {
        return compile(pattern, flags, classes, Options{});
    }

    enum class Result { NoMatch, Match, AskEditor };
    // The first match in the line text [from, end) of `bytes` (end: where
    // the line's end characters start; lineStart: where the line starts,
    // <= from), as the editor's search of a target starting at `from` finds
    // it in that line. The line must be ASCII. AskEditor when the engine's
    // answer depends on more than this matcher knows: a class holding the
    // byte 0 tested past the line's end (where the engine reads 0), or a word
    // boundary at a target starting within a line when boundaryStart() is
    // Unknown.
    Result find(const char* bytes, long lineStart, long from, long end, long* matchStart,
                long* matchEnd) const;
    // The same, without trying the places in [from, firstPossible) (from <=
    // firstPossible <= end): the caller knows that none starts a match and
    // that no try there reads to the line's end, as where no byte in them
    // can start a match, or where a text every match starts with is first
    // found at firstPossible. The answer is then find's.
    Result findFrom(const char* bytes, long lineStart, long from, long firstPossible, long end,
                    long* matchStart, long* matchEnd) const;

    // Whether the expression starts with "^": it matches only at a line's
    // start.
    bool anchoredAtStart() const { return !ops_.empty() && ops_.front().kind == Bol; }
    // The bytes a match may start with, when the expression starts with a
    // character or a bracket expression that stands there once: true for
    // each such byte. False when a match may start anywhere.
    bool startBytes(bool bytes[256]) const;
    // The number of repeats: the engine's worst case on a line grows with it.
    int repeats() const { return repeats_; }
    // Where tagged part n (1 to 9) of the last match found stood; false when
    // the expression has no such part.
    bool tag(int n, long* start, long* end) const {
        if (n < 1 || n > tags_ || tagStart_[n] < 0 || tagEnd_[n] < 0)
            return false;
        *start = tagStart_[n];
        *end = tagEnd_[n];
        return true;
    }

    // Where the editor's engine takes a line to start for \< and \> when
    // its target starts within the line: there (as older versions do) or at
    // the line's own start. Asked of a scratch editor once.
    enum class BoundaryStart { TargetStart, LineStart, Unknown };
    static BoundaryStart boundaryStart();

private:
    enum Kind : std::uint8_t { Chr, Any, Ccl, Bol, Eol, Bow, Eow, Bot, Eot };
    static constexpr int kTags = 10;
    enum Repeat : std::uint8_t { Once, Star, Optional };
    struct Op {
        Kind kind;
        Repeat repeat;
        std::uint8_t byte; // Chr; the tagged part's number for Bot and Eot
        std::uint16_t set; // Ccl: index into sets_
    };
    struct Set {
        std::uint64_t bits[4];
        bool has(unsigned char c) const { return (bits[c >> 6] >> (c & 63)) & 1; }
        void add(unsigned char c) { bits[c >> 6] |= std::uint64_t{1} << (c & 63); }
    };

    bool one(const Op& op, const char* bytes, long lp) const;
    // The first operation that is not a tagged part's bound.
    std::size_t firstMatching() const {
        std::size_t i = 0;
        while (i + 1 < ops_.size() && (ops_[i].kind == Bot || ops_[i].kind == Eot))
            ++i;
        return i;
    }
    // The end of a match of ops_[i...] at lp, or -1; bol: where "^", \< and
    // \> take the line to start.
    long match(std::size_t i, const char* bytes, long lp, long bol, long end) const;
    bool isWord(long pos, const char* bytes, long end) const {
        return pos < end && word_[static_cast<unsigned char>(bytes[pos])];
    }

    std::vector<Op> ops_;
    std::vector<Set> sets_;
    bool word_[256] = {};
    bool boundaries_ = false;   // \< or \>
    bool zeroAfterEnd_ = false; // a test that the byte 0 passes
    int repeats_ = 0;
    int tags_ = 0; // tagged parts
    bool passRuns_ = false;
    mutable bool unsure_ = false;
    // Where each tagged part starts and ends in the match being tried, as
    // the engine records them: the last try that passes a part's bounds
    // sets them, and the match found passes every part's.
    mutable long tagStart_[kTags] = {};
    mutable long tagEnd_[kTags] = {};
};

} // namespace q32
