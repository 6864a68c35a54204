#include "search/line_regex.h"

#include "platform/editor.h"

#include <algorithm>
#include <cstring>

namespace q32 {
namespace {

using Sci = QsciScintillaBase;

constexpr std::size_t kMostOps = 200;
constexpr std::size_t kMostSets = 40;

bool isLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}
char otherCase(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A')
                                : static_cast<char>(c - 'A' + 'a');
}
int hexValue(char c) {
    if (isDigit(c))
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}
// The character an escape stands for, as the engine reads it; 0 for none.
char escapedCharacter(char e) {
    switch (e) {
    case 'a':
        return '\a';
    case 'b':
        return '\b';
    case 'f':
        return '\f';
    case 'n':
        return '\n';
    case 'r':
        return '\r';
    case 't':
        return '\t';
    case 'v':
        return '\v';
    default:
        return 0;
    }
}

} // namespace

bool LineRegex::compile(std::string_view pattern, int flags, const unsigned char classes[256],
                        Options options) {
    const bool tagged = options.tagged;
    passRuns_ = options.passRuns;
    ops_.clear();
    sets_.clear();
    boundaries_ = false;
    zeroAfterEnd_ = false;
    repeats_ = 0;
    tags_ = 0;
    if ((flags & Sci::SCFIND_REGEXP) == 0 ||
        (flags & ~(Sci::SCFIND_REGEXP | Sci::SCFIND_MATCHCASE)) != 0 || pattern.empty())
        return false;
    const bool matchCase = (flags & Sci::SCFIND_MATCHCASE) != 0;
    for (char c : pattern)
        if (c == '\0' || static_cast<unsigned char>(c) >= 0x80)
            return false;
    for (int b = 0; b < 256; ++b)
        word_[b] = classes[b] == ClassWord;

    auto addSet = [&](const Set& s) {
        sets_.push_back(s);
        ops_.push_back({Ccl, Once, 0, static_cast<std::uint16_t>(sets_.size() - 1)});
    };
    auto addChar = [&](char c) { ops_.push_back({Chr, Once, static_cast<std::uint8_t>(c), 0}); };
    // The classes \d \D \s \S \w \W; false for any other letter.
    auto classOf = [&](char e, Set& s) {
        for (int b = 0; b < 256; ++b) {
            const bool digit = b >= '0' && b <= '9';
            const bool space = b == ' ' || (b >= 0x09 && b <= 0x0D);
            bool in = false;
            switch (e) {
            case 'd':
                in = digit;
                break;
            case 'D':
                in = !digit;
                break;
            case 's':
                in = space;
                break;
            case 'S':
                in = !space;
                break;
            case 'w':
                in = word_[b];
                break;
            case 'W':
                in = !word_[b];
                break;
            default:
                return false;
            }
            if (in)
                s.add(static_cast<unsigned char>(b));
        }
        return true;
    };

    // The tagged parts open at this point, innermost last; parts are
    // numbered as they open, up to 9.
    std::vector<std::uint8_t> openTags;
    int tagCount = 0;
    const std::size_t n = pattern.size();
    std::size_t i = 0;
    while (i < n) {
        const char c = pattern[i];
        if (c == '*' || c == '+' || c == '?') {
            if (ops_.empty())
                return false;
            const Op last = ops_.back();
            if (last.repeat != Once || last.kind == Bol || last.kind == Eol || last.kind == Bow ||
                last.kind == Eow || last.kind == Bot || last.kind == Eot)
                return false;
            // A lazy repeat (*? +?) and ?? are the editor's.
            if (i + 1 < n && pattern[i + 1] == '?')
                return false;
            if (c == '*') {
                ops_.back().repeat = Star;
            } else if (c == '+') {
                ops_.push_back(last);
                ops_.back().repeat = Star;
            } else {
                ops_.back().repeat = Optional;
            }
            ++repeats_;
            ++i;
            continue;
        }
        switch (c) {
        case '.':
            ops_.push_back({Any, Once, 0, 0});
            ++i;
            break;
        case '^':
            if (i == 0)
                ops_.push_back({Bol, Once, 0, 0});
            else
                addChar(c);
            ++i;
            break;
        case '$':
            if (i + 1 == n)
                ops_.push_back({Eol, Once, 0, 0});
            else
                addChar(c);
            ++i;
            break;
        case '[': {
            Set s{};
            std::size_t j = i + 1;
            const bool negated = j < n && pattern[j] == '^';
            if (negated)
                ++j;
            int previous = -1; // the last character put in on its own
            auto addCased = [&](char ch) {
                s.add(static_cast<unsigned char>(ch));
                if (!matchCase && isLetter(ch))
                    s.add(static_cast<unsigned char>(otherCase(ch)));
            };
            if (j < n && pattern[j] == '-')
                s.add('-'), previous = '-', ++j;
            if (j < n && pattern[j] == ']')
                s.add(']'), previous = ']', ++j;
            bool afterRange = false;
            while (j < n && pattern[j] != ']') {
                const char ch = pattern[j];
                if (ch == '-') {
                    if (j + 1 >= n)
                        return false;
                    if (pattern[j + 1] == ']') {
                        s.add('-');
                        previous = '-';
                        afterRange = false;
                        ++j;
                        continue;
                    }
                    // A range from the character before; one that follows a
                    // range or an escape, or ends in one, is read differently
                    // by the engine's versions.
                    if (afterRange || previous < 0 || pattern[j + 1] == '\\')
                        return false;
                    for (int b = previous + 1; b <= static_cast<unsigned char>(pattern[j + 1]); ++b)
                        addCased(static_cast<char>(b));
                    afterRange = true;
                    j += 2;
                    continue;
                }
                afterRange = false;
                if (ch == '\\') {
                    // An escaped sign, a control character (\t) or a class
                    // (\d); other escaped letters and \xHH stay with the
                    // editor. None starts a range.
                    if (j + 1 >= n)
                        return false;
                    const char e = pattern[j + 1];
                    if (const char value = escapedCharacter(e))
                        s.add(static_cast<unsigned char>(value));
                    else if (isLetter(e) || isDigit(e)) {
                        if (!classOf(e, s))
                            return false;
                    } else
                        s.add(static_cast<unsigned char>(e));
                    previous = -1;
                    j += 2;
                    continue;
                }
                addCased(ch);
                previous = static_cast<unsigned char>(ch);
                ++j;
            }
            if (j >= n)
                return false; // no "]": the editor's error
            if (negated)
                for (auto& w : s.bits)
                    w = ~w;
            addSet(s);
            i = j + 1;
            break;
        }
        case '\\': {
            if (i + 1 >= n)
                return false;
            const char e = pattern[i + 1];
            i += 2;
            if (e == '<') {
                ops_.push_back({Bow, Once, 0, 0});
                boundaries_ = true;
            } else if (e == '>') {
                if (!ops_.empty() && ops_.back().kind == Bow)
                    return false;
                ops_.push_back({Eow, Once, 0, 0});
                boundaries_ = true;
            } else if (const char value = escapedCharacter(e)) {
                addChar(value);
            } else if (e == 'x') {
                const int hi = i < n ? hexValue(pattern[i]) : -1;
                const int lo = i + 1 < n ? hexValue(pattern[i + 1]) : -1;
                if (hi >= 0 && lo >= 0) {
                    addChar(static_cast<char>(hi * 16 + lo));
                    i += 2;
                } else {
                    addChar('x');
                }
            } else if (isLetter(e) || isDigit(e)) {
                Set s{};
                if (!classOf(e, s))
                    return false; // groups' numbers and other letters
                addSet(s);
            } else if (e == '(' && tagged) {
                if (tagCount + 1 >= kTags)
                    return false; // the engine's error
                openTags.push_back(static_cast<std::uint8_t>(++tagCount));
                ops_.push_back({Bot, Once, openTags.back(), 0});
            } else if (e == ')' && tagged) {
                // Closing nothing, or an empty part: the engine's errors.
                if (openTags.empty() || ops_.back().kind == Bot)
                    return false;
                ops_.push_back({Eot, Once, openTags.back(), 0});
                openTags.pop_back();
            } else if (e == '(' || e == ')') {
                return false; // a group
            } else {
                addChar(e);
            }
            break;
        }
        default:
            // Without Match case the engine reads a plain character as a
            // bracket expression (which "?" repeats as "*" does): every one
            // in some versions, word characters in others. A plain sign with
            // "?" is left to the editor.
            if (!matchCase && (isLetter(c) || word_[static_cast<unsigned char>(c)])) {
                Set s{};
                s.add(static_cast<unsigned char>(c));
                if (isLetter(c))
                    s.add(static_cast<unsigned char>(otherCase(c)));
                addSet(s);
            } else {
                addChar(c);
                if (!matchCase && i + 1 < n && pattern[i + 1] == '?')
                    return false;
            }
            ++i;
            break;
        }
        if (ops_.size() > kMostOps || sets_.size() > kMostSets)
            return false;
    }
    if (!openTags.empty())
        return false; // the engine's error
    tags_ = tagCount;
    // An expression that starts with \> has a reading of its own at a line's
    // end in some versions of the engine.
    if (ops_.empty() || ops_.front().kind == Eow || ops_[firstMatching()].kind == Eow)
        return false;
    for (const Op& op : ops_)
        if ((op.kind == Ccl && sets_[op.set].has(0)) || (op.kind == Chr && op.byte == 0))
            zeroAfterEnd_ = true;
    return true;
}

bool LineRegex::startBytes(bool bytes[256]) const {
    if (ops_.empty() || ops_.front().repeat != Once)
        return false;
    const Op& first = ops_.front();
    if (first.kind == Chr) {
        std::fill(bytes, bytes + 256, false);
        bytes[first.byte] = true;
        return true;
    }
    if (first.kind == Ccl) {
        for (int c = 0; c < 256; ++c)
            bytes[c] = sets_[first.set].has(static_cast<unsigned char>(c));
        return true;
    }
    return false;
}

LineRegex::BoundaryStart LineRegex::boundaryStart() {
    // "\<b" in "ab" from the "b" on: a word starts there only if the line
    // is taken to start there.
    static const BoundaryStart seen = [] {
        Editor probe;
        probe.addText("ab");
        probe.send(Sci::SCI_SETSEARCHFLAGS, Sci::SCFIND_REGEXP | Sci::SCFIND_MATCHCASE);
        probe.send(Sci::SCI_SETTARGETSTART, 1);
        probe.send(Sci::SCI_SETTARGETEND, 2);
        const long pos = probe.sendPtr(Sci::SCI_SEARCHINTARGET, 3, "\\<b");
        return pos == 1  ? BoundaryStart::TargetStart
               : pos < 0 ? BoundaryStart::LineStart
                         : BoundaryStart::Unknown;
    }();
    return seen;
}

bool LineRegex::one(const Op& op, const char* bytes, long lp) const {
    const auto c = static_cast<unsigned char>(bytes[lp]);
    switch (op.kind) {
    case Chr:
        return c == op.byte;
    case Any:
        return true;
    case Ccl:
        return sets_[op.set].has(c);
    default:
        return false;
    }
}

long LineRegex::match(std::size_t i, const char* bytes, long lp, long bol, long end) const {
    for (; i < ops_.size(); ++i) {
        const Op& op = ops_[i];
        if (op.repeat == Once) {
            switch (op.kind) {
            case Chr:
            case Ccl:
                if (lp >= end) {
                    // The engine reads 0 there: a test that 0 passes is the
                    // editor's to answer.
                    if (zeroAfterEnd_)
                        unsure_ = true;
                    return -1;
                }
                if (!one(op, bytes, lp))
                    return -1;
                ++lp;
                break;
            case Any:
                if (lp >= end)
                    return -1;
                ++lp;
                break;
            case Bol:
                if (lp != bol)
                    return -1;
                break;
            case Eol:
                if (lp < end)
                    return -1;
                break;
            case Bow:
                if ((lp != bol && isWord(lp - 1, bytes, end)) || !isWord(lp, bytes, end))
                    return -1;
                break;
            case Eow:
                if (lp == bol || !isWord(lp - 1, bytes, end) || isWord(lp, bytes, end))
                    return -1;
                break;
            case Bot:
                tagStart_[op.byte] = lp;
                break;
            case Eot:
                tagEnd_[op.byte] = lp;
                break;
            }
            continue;
        }
        // A repeat: as many as there are (one at most for "?" on a single
        // character; the engine reads a bracket expression with "?" as with
        // "*"), then back a character at a time until the rest matches.
        const long first = lp;
        if (op.kind == Any) {
            lp = op.repeat == Star ? end : std::min(lp + 1, end);
        } else if (op.repeat == Optional && op.kind == Chr) {
            if (lp < end && one(op, bytes, lp))
                ++lp;
        } else {
            while (lp < end && one(op, bytes, lp))
                ++lp;
        }
        if (i + 1 == ops_.size())
            return lp;
        for (; lp >= first; --lp) {
            const long e = match(i + 1, bytes, lp, bol, end);
            if (e >= 0)
                return e;
        }
        return -1;
    }
    return lp;
}

LineRegex::Result LineRegex::find(const char* bytes, long lineStart, long from, long end,
                                  long* matchStart, long* matchEnd) const {
    return findFrom(bytes, lineStart, from, from, end, matchStart, matchEnd);
}

LineRegex::Result LineRegex::findFrom(const char* bytes, long lineStart, long from,
                                      long firstPossible, long end, long* matchStart,
                                      long* matchEnd) const {
    // Where the engine's word boundaries take the line to start.
    long bol = lineStart;
    if (boundaries_ && from != lineStart) {
        const BoundaryStart seen = boundaryStart();
        if (seen == BoundaryStart::Unknown)
            return Result::AskEditor;
        if (seen == BoundaryStart::TargetStart)
            bol = from;
    }
    unsure_ = false;
    std::fill_n(tagStart_, tags_ + 1, -1L);
    std::fill_n(tagEnd_, tags_ + 1, -1L);
    long found = -1, at = from;
    // A match starts where its first operation that reads a character
    // matches: tagged parts' bounds before it read nothing.
    const Op& first = ops_[firstMatching()];
    if (ops_.front().kind == Bol) {
        if (from == lineStart)
            found = match(0, bytes, from, bol, end);
    } else if (ops_.front().kind == Eol) {
        at = end; // "$" alone
        found = end;
    } else {
        // A failed try at a place before firstPossible ends at the first
        // operation, without a byte read past the line: passing over them
        // changes nothing.
        at = firstPossible;
        for (; at < end; ++at) {
            // A first character that must be there: the places without it
            // are passed over.
            if (first.kind == Chr && first.repeat == Once) {
                const void* hit =
                    std::memchr(bytes + at, first.byte, static_cast<std::size_t>(end - at));
                if (!hit)
                    break;
                at = static_cast<const char*>(hit) - bytes;
            } else if (first.kind == Ccl && first.repeat == Once) {
                const Set& set = sets_[first.set];
                while (at < end && !set.has(static_cast<unsigned char>(bytes[at])))
                    ++at;
                if (at >= end)
                    break;
            }
            found = match(0, bytes, at, bol, end);
            if (found >= 0)
                break;
            if (!passRuns_)
                continue;
            // A first repeat (x* or x+) tried from here every end its run
            // allows for the rest; from any later place in the run it would
            // try some of those ends only: the search goes on past the run.
            const std::size_t f = &first - ops_.data();
            const bool plus = first.repeat == Once && f + 1 < ops_.size() &&
                              ops_[f + 1].repeat == Star && ops_[f + 1].kind == first.kind &&
                              ops_[f + 1].byte == first.byte && ops_[f + 1].set == first.set &&
                              first.kind != Bol && first.kind != Eol && first.kind != Bow &&
                              first.kind != Eow;
            if (first.repeat == Star || (plus && one(first, bytes, at))) {
                long run = at;
                if (first.kind == Any)
                    run = end;
                else
                    while (run < end && one(first, bytes, run))
                        ++run;
                at = run; // then one on
            }
        }
    }
    if (unsure_)
        return Result::AskEditor;
    if (found < 0)
        return Result::NoMatch;
    *matchStart = at;
    *matchEnd = found;
    return Result::Match;
}

} // namespace q32
