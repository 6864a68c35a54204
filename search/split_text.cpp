#include "search/split_text.h"

#include "platform/editor.h"

#include <algorithm>
#include <cstring>

namespace q32 {

SplitText::SplitText(const Editor& editor)
    : length_(editor.length()),
      gap_(std::clamp(editor.send(QsciScintillaBase::SCI_GETGAPPOSITION), 0L, length_)) {
    // Neither range reaches across the gap, so neither closes it.
    front_ =
        reinterpret_cast<const char*>(editor.send(QsciScintillaBase::SCI_GETRANGEPOINTER, 0, gap_));
    back_ = reinterpret_cast<const char*>(editor.send(
        QsciScintillaBase::SCI_GETRANGEPOINTER, static_cast<unsigned long>(gap_), length_ - gap_));
}

// The bytes that reach across the gap, copied.
std::string_view SplitText::joined(long pos, long count, char* buffer) const {
    const auto size = static_cast<std::size_t>(count);
    const auto head = static_cast<std::size_t>(gap_ - pos);
    std::memcpy(buffer, front_ + pos, head);
    std::memcpy(buffer + head, back_, size - head);
    return {buffer, size};
}

SplitFinder::SplitFinder(const Editor& editor, std::string_view phrase, const SplitText& text)
    : text_(text), scanner_(phrase) {
    const long gap = text.gap();
    const long length = text.length();
    if (gap > 0)
        front_.emplace(editor, phrase, text.front(), 0, gap);
    if (gap < length)
        back_.emplace(editor, phrase, text.back(), gap, length);
    if (gap > 0 && gap < length) {
        // A match spans at most kFoldReach bytes for each byte of the
        // phrase, so one that reaches across the gap lies wholly in this
        // stretch.
        const long reach = kFoldReach * static_cast<long>(phrase.size()) + 4;
        seamStart_ = std::max(0L, gap - reach);
        seamEnd_ = std::min(length, gap + reach);
        seamBytes_ = editor.textRange(seamStart_, seamEnd_);
        seam_.emplace(editor, phrase, seamBytes_.data(), seamStart_, seamEnd_);
    }
    frontEnd_ = seam_ ? seamStart_ : gap;
    backStart_ = seam_ ? seamEnd_ : gap;
}

SplitFinder::Run SplitFinder::matchesInPlace(long from, long span, long* out) const {
    const long n = static_cast<long>(scanner_.size());
    // A pass over one piece: bytes[0, end) hold the document's bytes from base on.
    auto pass = [&](const char* bytes, long base, long end) -> Run {
        const long lastStart = end - n + 1;
        const long startLimit = std::min(lastStart, from + span);
        if (startLimit <= from)
            return {from, false, 0, 0};
        const PhraseScanner::Collected c =
            scanner_.collect(bytes, from - base, startLimit - base, end - base, out);
        for (long k = 0; k < c.found; ++k)
            out[k] += base;
        const long stop = c.stop + base;
        // Bytes outside ASCII may fold onto the phrase: the search by the
        // editor's rule that next() makes around them starts as far back as
        // a match could begin.
        return {stop, !c.nonAscii && stop < lastStart, c.found, stop - kFoldReach * n};
    };
    if (front_ && from < frontEnd_)
        return pass(text_.front(), 0, frontEnd_);
    if (back_ && from >= backStart_)
        return pass(text_.back(), text_.gap(), text_.length());
    return {from, false, 0, 0};
}

CaseBlindFinder::Match SplitFinder::next(long from) const {
    const long gap = text_.gap();
    CaseBlindFinder::Match best;
    if (front_ && from < gap)
        best = front_->next(from);
    // A match in the first piece that starts before the stretch around the
    // gap comes before any that reaches across it.
    if (seam_ && from < seamEnd_ && (best.start < 0 || best.start >= seamStart_)) {
        const CaseBlindFinder::Match m = seam_->next(from);
        if (m.start >= 0 && (best.start < 0 || m.start < best.start))
            best = m;
    }
    if (back_ && (best.start < 0 || best.start >= gap)) {
        const CaseBlindFinder::Match m = back_->next(std::max(from, gap));
        if (m.start >= 0 && (best.start < 0 || m.start < best.start))
            best = m;
    }
    return best;
}

} // namespace q32
