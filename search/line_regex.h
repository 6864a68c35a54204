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
// "*", "+" and "?" after one of those. Groups, back-references, lazy repeats
// and anything unusual are left to the editor (compile says no), as are the
// few places where the engine's reading depends on more than the line (see
// Result::AskEditor).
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
    bool compile(std::string_view pattern, int flags, const unsigned char classes[256]);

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

    // Where the editor's engine takes a line to start for \< and \> when
    // its target starts within the line: there (as older versions do) or at
    // the line's own start. Asked of a scratch editor once.
    enum class BoundaryStart { TargetStart, LineStart, Unknown };
    static BoundaryStart boundaryStart();

private:
    enum Kind : std::uint8_t { Chr, Any, Ccl, Bol, Eol, Bow, Eow };
    enum Repeat : std::uint8_t { Once, Star, Optional };
    struct Op {
        Kind kind;
        Repeat repeat;
        std::uint8_t byte; // Chr
        std::uint16_t set; // Ccl: index into sets_
    };
    struct Set {
        std::uint64_t bits[4];
        bool has(unsigned char c) const { return (bits[c >> 6] >> (c & 63)) & 1; }
        void add(unsigned char c) { bits[c >> 6] |= std::uint64_t{1} << (c & 63); }
    };

    bool one(const Op& op, const char* bytes, long lp) const;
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
    mutable bool unsure_ = false;
};

} // namespace q32
