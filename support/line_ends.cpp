/*
 * Scans text fed in pieces. LineEndScan records the first line end and then ignores every later
 * piece. A CR that ends one piece is held until the next non-empty piece shows whether an LF
 * follows. LongestLine carries the current line's length across pieces.
 */
#include "support/line_ends.h"

namespace q32 {

void LineEndScan::feed(std::string_view piece) {
    if (first_ != LineEnd::None || piece.empty())
        return;
    // Only the next piece's first byte decides: "a\r" then "\nb" gives CrLf.
    if (pendingCr_) {
        pendingCr_ = false;
        first_ = piece.front() == '\n' ? LineEnd::CrLf : LineEnd::Cr;
        return;
    }
    const size_t at = piece.find_first_of("\r\n");
    if (at == std::string_view::npos)
        return;
    if (piece[at] == '\n')
        first_ = LineEnd::Lf;
    else if (at + 1 == piece.size())
        pendingCr_ = true; // the next piece tells CR from CR LF
    else
        first_ = piece[at + 1] == '\n' ? LineEnd::CrLf : LineEnd::Cr;
}

void LongestLine::feed(std::string_view piece) {
    for (size_t at = 0; at < piece.size();) {
        const size_t end = piece.find_first_of("\r\n", at);
        if (end == std::string_view::npos) {
            current_ += piece.size() - at;
            return;
        }
        current_ += end - at;
        if (current_ > longest_)
            longest_ = current_;
        // CR LF counts as two line ends with an empty line between them, which never raises the
        // longest.
        current_ = 0;
        at = end + 1;
    }
}

LineEnd firstLineEnd(std::string_view text) {
    LineEndScan scan;
    scan.feed(text);
    return scan.first();
}

} // namespace q32
