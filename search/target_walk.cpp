#include "search/target_walk.h"

#include "platform/editor.h"
#include "search/guarded_search.h"
#include "search/open_files_search.h"

#include <algorithm>
#include <cstring>

namespace q32 {
namespace {

using Sci = QsciScintillaBase;

// The expression without its tagged parts' bounds: a part cannot repeat, so
// the text around its bounds stands in every match as it stands without them.
std::string withoutTagBounds(std::string_view pattern) {
    std::string out;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == '\\' && i + 1 < pattern.size()) {
            if (pattern[i + 1] != '(' && pattern[i + 1] != ')')
                out += pattern.substr(i, 2);
            ++i;
        } else if (pattern[i] == '[') {
            const std::size_t close =
                std::min(bracketExpressionEnd(pattern, i), pattern.size() - 1);
            out += pattern.substr(i, close - i + 1);
            i = close;
        } else {
            out += pattern[i];
        }
    }
    return out;
}

// Bytes scanned between two looks at the progress box.
constexpr long kProgressStep = 64 * 1024;

} // namespace

bool TargetWalk::prepare(Editor& editor, const std::string& phrase, int flags, long end) {
    editor_ = &editor;
    phrase_ = phrase;
    flags_ = flags;
    length_ = editor.length();
    end_ = std::clamp(end, 0L, length_);
    bytes_ = editor.characterPointer();
    fromEditor_ = false;
    blind_.reset();
    requiredBlind_.reset();
    required_.clear();
    literal_ = nonAscii_ = NextPlace{};
    lines_ = LineEnds(bytes_, length_);
    knownStart_ = knownEnd_ = -1;
    sinceAsked_ = 0;
    editor.send(Sci::SCI_SETSEARCHFLAGS, static_cast<unsigned long>(flags));
    if (phrase.empty())
        return false;

    if ((flags & Sci::SCFIND_REGEXP) == 0) {
        // Whole word, with or without Match case; the candidates are the
        // plain search's (a byte search, or the case-blind one).
        regexMode_ = false;
        if ((flags & ~Sci::SCFIND_MATCHCASE) != Sci::SCFIND_WHOLEWORD)
            return false;
        if ((flags & Sci::SCFIND_MATCHCASE) != 0)
            return (static_cast<unsigned char>(phrase.front()) & 0xC0) != 0x80;
        if (!isAsciiText(phrase))
            return false;
        blind_.emplace(editor, phrase, bytes_, 0, end_);
        return true;
    }

    // The engine reads a regular expression without regard to Whole word.
    regexMode_ = true;
    unsigned char classes[256];
    readCharClasses(editor, classes);
    if (!regex_.compile(phrase, flags & ~Sci::SCFIND_WHOLEWORD, classes,
                        LineRegex::Options{.tagged = true, .passRuns = true}))
        return false;
    required_ = requiredLiteral(withoutTagBounds(phrase));
    if (required_.find_first_of("\r\n") != std::string::npos)
        required_.clear();
    if (!required_.empty() && (flags & Sci::SCFIND_MATCHCASE) == 0)
        requiredBlind_.emplace(required_);
    // The longest line whose search cannot be stopped is cheap enough.
    cheapUpTo_ = longestCheapLine(regex_.repeats());
    return true;
}

TargetWalk::Match TargetWalk::next(long from) {
    fromEditor_ = false;
    if (from < 0 || from > end_)
        return {};
    return regexMode_ ? nextRegex(from) : nextWord(from);
}

TargetWalk::Match TargetWalk::askEditor(long from, long to) {
    fromEditor_ = true;
    setTarget(*editor_, from, to);
    const long pos = searchInTarget(*editor_, phrase_);
    // The editor's text stays where it was; its pointer is asked again all
    // the same, as after any call that could have moved it.
    readBytesAgain();
    if (pos < 0)
        return {};
    return {targetStart(*editor_), targetEnd(*editor_)};
}

TargetWalk::Match TargetWalk::nextWord(long from) {
    const auto isWord = [&](long start, long end) {
        return editor_->send(Sci::SCI_ISRANGEWORD, static_cast<unsigned long>(start), end) != 0;
    };
    if (!blind_) {
        // Match case: the phrase's bytes, each place where they stand that
        // is a word; the next try one byte on.
        const long n = static_cast<long>(phrase_.size());
        for (long at = from; at + n <= end_;) {
            const void* hit = memmem(bytes_ + at, static_cast<std::size_t>(end_ - at),
                                     phrase_.data(), phrase_.size());
            if (!hit)
                break;
            const long pos = static_cast<const char*>(hit) - bytes_;
            if (isWord(pos, pos + n))
                return {pos, pos + n};
            at = pos + 1;
        }
        return {};
    }
    for (long at = from; at < end_;) {
        const CaseBlindFinder::Match m = blind_->next(at);
        if (m.start < 0)
            break;
        if (isWord(m.start, m.end))
            return {m.start, m.end};
        // The engine tries the next character.
        at = static_cast<unsigned char>(bytes_[m.start]) < 0x80
                 ? m.start + 1
                 : editor_->send(Sci::SCI_POSITIONAFTER, static_cast<unsigned long>(m.start));
    }
    return {};
}

void TargetWalk::readBytesAgain() {
    bytes_ = editor_->characterPointer();
    lines_.moved(bytes_);
}

long TargetWalk::lineStartOf(long pos) {
    if (pos >= knownStart_ && pos <= knownEnd_)
        return knownStart_;
    return lines_.startOf(pos);
}

long TargetWalk::nextLiteral(long from) {
    if (literal_.knows(from))
        return literal_.at;
    literal_ = {from, length_};
    if (!requiredBlind_) {
        const void* hit = from + static_cast<long>(required_.size()) <= length_
                              ? memmem(bytes_ + from, static_cast<std::size_t>(length_ - from),
                                       required_.data(), required_.size())
                              : nullptr;
        if (hit)
            literal_.at = static_cast<const char*>(hit) - bytes_;
        return literal_.at;
    }
    // Without Match case the engine folds ASCII letters only: the text
    // stands in a run of ASCII bytes.
    for (long at = from; at < length_;) {
        const PhraseScanner::Result r = requiredBlind_->scan(bytes_, at, length_);
        if (r.match >= 0) {
            literal_.at = r.match;
            break;
        }
        at = r.nonAscii + 1;
    }
    return literal_.at;
}

TargetWalk::Match TargetWalk::nextRegex(long from) {
    for (;;) {
        if (from > 0 && from < length_ && bytes_[from] == '\n' && bytes_[from - 1] == '\r') {
            // Between the CR and the LF of a line end: the engine reads that
            // line its own way. The editor answers for it and the next line.
            const long to = std::min(lines_.endOf(from + 1), end_);
            const Match found = askEditor(from, to);
            if (found.start >= 0 || searchWasCancelled() || to >= end_)
                return found;
            fromEditor_ = false;
            from = lines_.nextStart(to);
            continue;
        }
        long lineEnd = lines_.endOf(from);
        if (!required_.empty()) {
            // A line without the text every match holds has no match; nor
            // has the walk, once the text would end past its end.
            const long at = nextLiteral(from);
            if (at + static_cast<long>(required_.size()) > end_)
                return {};
            if (at >= lineEnd) {
                from = lineStartOf(at);
                lineEnd = lines_.endOf(from);
            }
        }
        const long lineStart = lineStartOf(from);
        knownStart_ = lineStart;
        knownEnd_ = lineEnd;
        if (from != lineStart && regex_.anchoredAtStart()) {
            // The engine tries "^" only at a line's start: nothing in the
            // rest of this line, whatever it holds.
            if (lineEnd >= end_)
                return {};
            from = lines_.nextStart(lineEnd);
            continue;
        }
        sinceAsked_ += lineEnd - from + 1;
        if (sinceAsked_ >= kProgressStep) {
            sinceAsked_ = 0;
            if (!searchMayGoOn(static_cast<double>(from) / static_cast<double>(end_ + 1)))
                return {};
            // The event loop ran: the editor's gap may have moved (it follows
            // the caret), and the text with it. Its bytes stay as they were.
            readBytesAgain();
        }
        // The walk's last line, when the walk ends within it, is the
        // editor's: the engine reads the end of a target there its own way.
        if (lineEnd > end_)
            return askEditor(from, end_);
        if (!nonAscii_.knows(lineStart))
            nonAscii_ = {lineStart, findNonAscii(bytes_, lineStart, length_)};
        LineRegex::Result result = LineRegex::Result::AskEditor;
        Match found;
        if (nonAscii_.at >= lineEnd && lineEnd - lineStart <= cheapUpTo_)
            result = regex_.find(bytes_, lineStart, from, lineEnd, &found.start, &found.end);
        if (result == LineRegex::Result::AskEditor) {
            found = askEditor(from, lineEnd);
            if (found.start >= 0 || searchWasCancelled())
                return found;
            fromEditor_ = false;
        } else if (result == LineRegex::Result::Match) {
            return found;
        }
        if (lineEnd >= end_)
            return {};
        from = lines_.nextStart(lineEnd);
    }
}

} // namespace q32
