// Which line end a text uses, told from its first one: CR LF, CR or LF. A
// text read in pieces is fed piece by piece; a CR at the end of one piece and
// an LF at the start of the next make one CR LF.
#pragma once

#include <string_view>

namespace q32 {

enum class LineEnd { None, CrLf, Cr, Lf };

class LineEndScan {
public:
    void feed(std::string_view piece);
    // The first line end seen; None when the text has none (yet). A CR at
    // the very end is a CR line end once the text is known to end there.
    LineEnd first() const { return pendingCr_ ? LineEnd::Cr : first_; }
    bool decided() const { return first_ != LineEnd::None; }

private:
    LineEnd first_ = LineEnd::None;
    bool pendingCr_ = false;
};

// The first line end of a whole text.
LineEnd firstLineEnd(std::string_view text);

// The length of the longest line of a text fed piece by piece, its line end
// (CR or LF) not counted.
class LongestLine {
public:
    void feed(std::string_view piece);
    size_t longest() const { return longest_ > current_ ? longest_ : current_; }

private:
    size_t longest_ = 0;
    size_t current_ = 0;
};

} // namespace q32
