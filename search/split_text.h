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
    std::string_view bytes(long pos, long count, char* buffer) const;

    const char* front() const { return front_; }
    const char* back() const { return back_; }

private:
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

private:
    long gap_;
    long seamStart_ = 0;
    long seamEnd_ = 0;
    std::string seamBytes_;
    std::optional<CaseBlindFinder> front_;
    std::optional<CaseBlindFinder> seam_;
    std::optional<CaseBlindFinder> back_;
};

} // namespace q32
