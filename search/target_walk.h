// The target searches of a walk forward through a document that does not
// change meanwhile (Replace All finds every match before it replaces), made
// over the document's bytes where the editor's own search would cost a call
// into the editor for every match: whole words, and the regular expressions
// LineRegex reads (tagged parts included).
//
// Each search finds what searchInTarget finds with the target from the place
// asked to the walk's end. Where the matcher cannot answer for a line (text
// outside ASCII, a line too long for a search that cannot be stopped, a place
// where the engine reads more than the line), the editor's guarded search
// answers for that line, and the tagged parts are then the editor's.
#pragma once

#include "search/line_ends.h"
#include "search/line_regex.h"
#include "search/phrase_scan.h"

#include <optional>
#include <string>

namespace q32 {

class Editor;

class TargetWalk {
public:
    // Ready to search the editor's document as it stands now, with these
    // search flags (set on the editor too), from places that only grow up to
    // `end`. False when the phrase is not one read here: plain text without
    // Whole word (searchInTarget is quick there already), text that starts
    // inside a character, or a regular expression LineRegex leaves to the
    // editor. The document must not change while the walk is used.
    bool prepare(Editor& editor, const std::string& phrase, int flags, long end);

    struct Match {
        long start = -1; // -1: none (or the user stopped a costly search)
        long end = -1;
    };
    // The first match from `from` (no less than the last search's) to the
    // walk's end, as searchInTarget over that target finds it.
    Match next(long from);

    // The document's bytes as the walk reads them now: the editor's text
    // pointer, asked again whenever events ran or the editor searched.
    const char* bytes() const { return bytes_; }
    // Whether the last match came from the editor's own search: its tagged
    // parts are then the editor's (SCI_GETTAG), and the target is the match.
    bool lastFromEditor() const { return fromEditor_; }
    // Where tagged part n (1 to 9) of the last match stood, when it came from
    // the matcher; false for a part the expression does not have.
    bool tag(int n, long* start, long* end) const { return regex_.tag(n, start, end); }

private:
    Match nextWord(long from);
    Match nextRegex(long from);
    Match askEditor(long from, long to);
    long nextLiteral(long from);
    long lineStartOf(long pos);
    // The editor's text pointer, asked again after a call that could move it.
    void readBytesAgain();

    Editor* editor_ = nullptr;
    std::string phrase_;
    int flags_ = 0;
    long end_ = 0;
    long length_ = 0;
    const char* bytes_ = nullptr;
    bool regexMode_ = false;
    bool fromEditor_ = false;

    // Whole word: the candidates, with or without regard to case.
    std::optional<CaseBlindFinder> blind_;

    // Regular expression.
    LineRegex regex_;
    std::string required_; // text every match holds, when known
    std::optional<PhraseScanner> requiredBlind_;
    // The next place of something at or after where it was last looked
    // for: the answer for any place from there to it.
    struct NextPlace {
        long from = -1;
        long at = -1;
        bool knows(long pos) const { return pos >= from && pos <= at; }
    };
    NextPlace literal_;  // of required_
    NextPlace nonAscii_; // of a byte outside ASCII
    LineEnds lines_{nullptr, 0};
    long cheapUpTo_ = 0;                   // the longest line the matcher takes
    long knownStart_ = -1, knownEnd_ = -1; // the last line's bounds
    long sinceAsked_ = 0;                  // bytes passed since the progress box was asked
};

} // namespace q32
