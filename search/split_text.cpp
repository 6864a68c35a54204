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

std::string_view SplitText::bytes(long pos, long count, char* buffer) const {
    const auto size = static_cast<std::size_t>(count);
    if (pos + count <= gap_)
        return {front_ + pos, size};
    if (pos >= gap_)
        return {back_ + (pos - gap_), size};
    const auto head = static_cast<std::size_t>(gap_ - pos);
    std::memcpy(buffer, front_ + pos, head);
    std::memcpy(buffer + head, back_, size - head);
    return {buffer, size};
}

SplitFinder::SplitFinder(const Editor& editor, std::string_view phrase, const SplitText& text)
    : gap_(text.gap()) {
    const long length = text.length();
    if (gap_ > 0)
        front_.emplace(editor, phrase, text.front(), 0, gap_);
    if (gap_ < length)
        back_.emplace(editor, phrase, text.back(), gap_, length);
    if (gap_ > 0 && gap_ < length) {
        // A match takes at most 4 bytes for each byte of the phrase, so one
        // that reaches across the gap lies wholly in this stretch.
        const long reach = 4 * static_cast<long>(phrase.size()) + 4;
        seamStart_ = std::max(0L, gap_ - reach);
        seamEnd_ = std::min(length, gap_ + reach);
        seamBytes_ = editor.textRange(seamStart_, seamEnd_);
        seam_.emplace(editor, phrase, seamBytes_.data(), seamStart_, seamEnd_);
    }
}

CaseBlindFinder::Match SplitFinder::next(long from) const {
    CaseBlindFinder::Match best;
    if (front_ && from < gap_)
        best = front_->next(from);
    // A match in the first piece that starts before the stretch around the
    // gap comes before any that reaches across it.
    if (seam_ && from < seamEnd_ && (best.start < 0 || best.start >= seamStart_)) {
        const CaseBlindFinder::Match m = seam_->next(from);
        if (m.start >= 0 && (best.start < 0 || m.start < best.start))
            best = m;
    }
    if (back_ && (best.start < 0 || best.start >= gap_)) {
        const CaseBlindFinder::Match m = back_->next(std::max(from, gap_));
        if (m.start >= 0 && (best.start < 0 || m.start < best.start))
            best = m;
    }
    return best;
}

} // namespace q32
