// Whole-word occurrences of a word in one editor's document.
//
// Two ways give the same positions. The component's own search walks the
// document with SCI_FINDTEXT and SCFIND_WHOLEWORD, one call per occurrence.
// The direct scan reads the document's bytes in place (SCI_GETCHARACTERPOINTER)
// and finds candidates several bytes at a time, then applies the component's
// rules itself:
//   - with match case, the bytes must be equal; without, ASCII letters match
//     either case, as the component folds them;
//   - an occurrence is a whole word when the character class (word,
//     punctuation, blank, line end; read back from the editor) changes at both
//     of its edges and its edge characters are word or punctuation characters.
// Where the component's answer depends on more than that, the direct scan asks
// the component about the one candidate (a neighbour outside ASCII in a UTF-8
// document, an occurrence touching either end of the document) or leaves the
// whole document to it (a word outside ASCII; a search without case in a
// document holding a character that folds to ASCII letters, such as the
// Kelvin sign or a ligature; an encoding other than UTF-8 and one byte per
// character).
#pragma once

#include <string>
#include <string_view>

namespace q32 {

class Editor;

enum class ScanMethod {
    Component, // SCI_FINDTEXT, occurrence by occurrence
    Direct,    // the document's bytes, the component's rules
};

class WholeWordScan {
public:
    // The document must not change while the scan is in use.
    WholeWordScan(const Editor& editor, std::string_view word, bool matchCase, ScanMethod method);

    // The first occurrence at or after `from` that starts below the
    // document's length; -1 when there is none. An empty word occurs at
    // every position, as the component reports it.
    long next(long from) const;

    // Whether the direct scan handed this document to the component.
    bool usesComponent() const { return byComponent_; }

private:
    long nextByComponent(long from, long to) const;
    long nextDirect(long from) const;
    bool confirmWholeWord(long pos) const;
    bool matchesAt(long pos) const;

    const Editor& editor_;
    std::string word_;
    std::string folded_; // the word as compared: lower case without match case
    bool matchCase_;
    bool byComponent_ = false;
    bool utf8_ = false;
    const unsigned char* bytes_ = nullptr;
    long length_ = 0;
    unsigned char classes_[256] = {};
    // The two bytes looked for first, at these offsets in the word.
    size_t anchor1_ = 0;
    size_t anchor2_ = 0;
};

} // namespace q32
