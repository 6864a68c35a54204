// A document's bytes read where they lie, in the two pieces on either side of
// the editor's gap, so that reading them never moves text about (asking for
// them in one piece closes the gap: after an edit near the start of a large
// file, that moves nearly the whole file). A case-blind search over them.
#pragma once

#include "search/phrase_scan.h"

#include <optional>
#include <string>
#include <string_view>

namespace q32 {

class Editor;

class SplitText {
public:
    // Valid until the next change to the editor's text.
    explicit SplitText(const Editor& editor);

    long length() const { return length_; }
    // Where the second piece starts: bytes [0, gap) lie in the first piece,
    // [gap, length) in the second. Either may be empty.
    long gap() const { return gap_; }

    unsigned char byteAt(long pos) const {
        return static_cast<unsigned char>(pos < gap_ ? front_[pos] : back_[pos - gap_]);
    }

    // The `count` bytes from `pos` (within the text): in place when they lie
    // in one piece, else copied into `buffer`, which holds `count` bytes.
    std::string_view bytes(long pos, long count, char* buffer) const {
        if (pos + count <= gap_)
            return {front_ + pos, static_cast<std::size_t>(count)};
        if (pos >= gap_)
            return {back_ + (pos - gap_), static_cast<std::size_t>(count)};
        return joined(pos, count, buffer);
    }

    const char* front() const { return front_; }
    const char* back() const { return back_; }

private:
    std::string_view joined(long pos, long count, char* buffer) const;

    long length_ = 0;
    long gap_ = 0;
    const char* front_ = nullptr;
    const char* back_ = nullptr;
};

// CaseBlindFinder over a SplitText: each piece is searched in place, and the
// few bytes around the gap, where a match may begin in one piece and end in
// the other, through a copy of them. The matches are the editor's.
class SplitFinder {
public:
    // `text` must outlive the finder.
    SplitFinder(const Editor& editor, std::string_view phrase, const SplitText& text);
    SplitFinder(const SplitFinder&) = delete; // the finder of the stretch reads seamBytes_
    SplitFinder& operator=(const SplitFinder&) = delete;

    CaseBlindFinder::Match next(long from) const;

    // The matches that next() gives one after another from `from` on, found
    // in one pass while they lie wholly in ASCII bytes read in place, away
    // from the gap: put in `out` (room for `span` of them) in order, those
    // that start before from + span at most. Every match starting in
    // [from, stop) is then among the `found`. With goOn the pass can go on
    // from stop; without it, the match after the last one taken must come
    // from next(), which gives the same from the later of that match's end
    // and `resume`: what lies between is ASCII and holds no match, and
    // next()'s search around bytes outside ASCII starts no further back.
    struct Run {
        long stop;
        bool goOn;
        long found;
        long resume;
    };
    Run matchesInPlace(long from, long span, long* out) const;

private:
    const SplitText& text_;
    PhraseScanner scanner_;
    // Matches are found in one pass when they lie wholly before frontEnd_,
    // or from backStart_ on.
    long frontEnd_ = 0;
    long backStart_ = 0;
    long seamStart_ = 0;
    long seamEnd_ = 0;
    std::string seamBytes_;
    std::optional<CaseBlindFinder> front_;
    std::optional<CaseBlindFinder> seam_;
    std::optional<CaseBlindFinder> back_;
};

} // namespace q32
