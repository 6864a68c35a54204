#include "search/replace.h"

#include "search/find_next.h"
#include "search/guarded_search.h"
#include "search/line_regex.h"
#include "search/search_state.h"
#include "search/target_walk.h"
#include "support/ascii.h"
#include "views/document_record.h"
#include "views/view_window.h"

#include <algorithm>
#include <exception>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace q32 {
namespace {

using Sci = QsciScintillaBase;

long replacePlain(Editor& editor, const std::string& text) {
    editor.sendPtr(Sci::SCI_REPLACETARGET, static_cast<unsigned long>(text.size()), text.c_str());
    return static_cast<long>(text.size());
}

// Replaces the target; returns the length of what went in (with a regular
// expression, after the tagged parts of the last search were filled in).
long replaceTarget(Editor& editor, const std::string& text) {
    if (!searchState.regularExpression)
        return replacePlain(editor, text);
    try {
        return editor.sendPtr(Sci::SCI_REPLACETARGETRE, static_cast<unsigned long>(text.size()),
                              text.c_str());
    } catch (const std::exception&) {
        // The component reads the tagged parts before it changes anything and
        // throws when they are out of order; the text goes in as it stands.
        return replacePlain(editor, text);
    }
}

bool isLineEnd(char c) {
    return c == '\r' || c == '\n';
}

} // namespace

void ReplaceFound() {
    ViewWindow* view = currentView();
    if (!view || !view->editor())
        return;
    Editor& editor = *view->editor();
    if (searchState.matchSelected) {
        const std::string text(searchState.replacementText);
        const long start = editor.selectionStart();
        const long end = editor.selectionEnd();
        if (searchState.regularExpression) {
            // The tagged parts come from the selected text itself: those left
            // by an upward search are not usable, and the selection may have
            // changed since the search.
            editor.send(Sci::SCI_SETSEARCHFLAGS, static_cast<unsigned long>(searchFlags()));
            setTarget(editor, start, end);
            searchInTarget(editor, searchState.searchText);
        }
        setTarget(editor, start, end);
        const long length = replaceTarget(editor, text);
        editor.setSel(start + length, start);
        searchState.matchSelected = 0;
    }
    FindNext(searchState.searchUp != 0);
}

namespace {

// The range Replace All works on, from the selection and the mode.
struct ReplaceRange {
    long start = 0;
    long end = 0;
    bool rectangle = false;
};

// The regular-expression replacement text for a match, as the component's
// own replacement makes it: \0 to \9 the tagged parts (tag(n), n = 0 the
// whole match), \a \b \f \n \r \t \v and \\ the characters they name, any
// other backslash kept.
template <typename Tag> std::string substituteTags(const std::string& text, Tag&& tag) {
    std::string out;
    for (std::size_t j = 0; j < text.size(); ++j) {
        if (text[j] != '\\') {
            out += text[j];
            continue;
        }
        const char next = j + 1 < text.size() ? text[j + 1] : '\0';
        if (next >= '0' && next <= '9') {
            out += tag(next - '0');
            ++j;
            continue;
        }
        static constexpr std::pair<char, char> kEscapes[] = {{'a', '\a'}, {'b', '\b'}, {'f', '\f'},
                                                             {'n', '\n'}, {'r', '\r'}, {'t', '\t'},
                                                             {'v', '\v'}, {'\\', '\\'}};
        const auto* e = std::find_if(std::begin(kEscapes), std::end(kEscapes),
                                     [&](const auto& p) { return p.first == next; });
        if (e != std::end(kEscapes)) {
            out += e->second;
            ++j;
        } else {
            out += '\\';
        }
    }
    return out;
}

// The replacement for the match the last search of the component found,
// with the tagged parts it recorded. When the component cannot read them (it
// throws), the text goes in as it stands, as in replaceTarget.
std::string expandReplacement(Editor& editor, const std::string& text) {
    if (text.find('\\') == std::string::npos)
        return text;
    std::string tags[10];
    bool haveTag[10] = {};
    auto tag = [&](int n) -> const std::string& {
        if (!haveTag[n] && n == 0) {
            // The whole match: the target.
            tags[0] = editor.textRange(targetStart(editor), targetEnd(editor));
            haveTag[0] = true;
        }
        if (!haveTag[n]) {
            const long length = editor.send(Sci::SCI_GETTAG, static_cast<unsigned long>(n), 0);
            std::string value(static_cast<std::size_t>(std::max(0L, length)) + 1, '\0');
            editor.sendPtr(Sci::SCI_GETTAG, static_cast<unsigned long>(n), value.data());
            value.resize(static_cast<std::size_t>(std::max(0L, length)));
            tags[n] = std::move(value);
            haveTag[n] = true;
        }
        return tags[n];
    };
    try {
        tag(1); // reads every tagged part, or throws
    } catch (const std::exception&) {
        return text;
    }
    return substituteTags(text, tag);
}

// The replacement for a match the walk's own matcher found in the bytes of
// the unchanged document: its tagged parts are where it recorded them.
std::string expandReplacement(const TargetWalk& walk, const unsigned char* doc, long start,
                              long end, const std::string& text) {
    if (text.find('\\') == std::string::npos)
        return text;
    const auto bytes = [doc](long from, long to) {
        return std::string_view(reinterpret_cast<const char*>(doc) + from,
                                static_cast<std::size_t>(to - from));
    };
    return substituteTags(text, [&](int n) {
        long s = 0, e = 0;
        if (n == 0)
            return bytes(start, end);
        return walk.tag(n, &s, &e) ? bytes(s, e) : std::string_view();
    });
}

bool onePass = false;
bool walked = false;

// Matches closer together than this go in as one replacement of the stretch
// that holds them: each replacement has a fixed cost in the component (about
// a microsecond), while the bytes between matches cost little to copy. The
// undo history keeps those bytes twice (taken out and put back), so the gap
// stays small: the history grows by at most about 2 x 256 bytes a match.
constexpr long kJoinGap = 256;

// Both procedures end alike: the selection over the replaced range, or the
// caret after the last replacement; then the undo step closes.
int finishReplaceAll(Editor& editor, bool inSelection, long start, long end, long last, int count) {
    if (inSelection)
        editor.setSel(start, end);
    else
        editor.setSel(last, last);
    editor.send(Sci::SCI_ENDUNDOACTION);
    return count;
}

// One replacement of the one-pass procedure: [start, end) of the document as
// it was becomes text.
struct Stretch {
    long start;
    long end;
    std::string text;
};

// Replace All in one pass: finds every match in the unchanged document, as
// the one-by-one procedure would find them in the document it changes as it
// goes, builds the new text of each stretch of matches and puts each stretch
// in with one replacement, all in one undo step. The search after a match
// starts where the match ended, on the same bytes either way; only what
// stands before that place differs (the replacement, or the match), and the
// component's searches look there only for a whole word's start, a line's
// start (^), and a character the place cuts through. Where such a difference
// could change what is found, nothing has been changed yet and the answer is
// empty: the caller replaces one by one.
std::optional<int> replaceAllInOnePass(Editor& editor, const std::string& search,
                                       const std::string& replacement, ReplaceRange range,
                                       bool inSelection) {
    const long start = range.start;
    long end = range.end;
    const int flags = searchFlags();
    const bool regex = searchState.regularExpression != 0;
    const bool wholeWord = searchState.wholeWord != 0 && !regex;
    // A plain search with Match case compares bytes from where it starts and
    // looks at nothing before.
    const bool contextFree = flags == Sci::SCFIND_MATCHCASE && !search.empty() &&
                             (static_cast<unsigned char>(search.front()) & 0xC0) != 0x80;
    // With a regular expression whose word boundaries the engine reads from
    // the line's start, a boundary at a search's start depends on the
    // character before it.
    const bool boundaryMatters =
        regex &&
        (search.find("\\<") != std::string::npos || search.find("\\>") != std::string::npos) &&
        LineRegex::boundaryStart() != LineRegex::BoundaryStart::TargetStart;
    unsigned char classes[256];
    if (wholeWord || boundaryMatters)
        readCharClasses(editor, classes);

    // Line starts with markers (bookmarks): a stretch that holds one, or
    // starts there, could move its markers; such matches go in on their own,
    // as the one-by-one procedure puts them.
    std::vector<long> markedStarts;
    for (long line = editor.send(Sci::SCI_MARKERNEXT, 0, -1); line >= 0;
         line = editor.send(Sci::SCI_MARKERNEXT, static_cast<unsigned long>(line + 1), -1))
        markedStarts.push_back(editor.positionFromLine(line));
    auto markedIn = [&](long from, long to) {
        const auto it = std::lower_bound(markedStarts.begin(), markedStarts.end(), from);
        return it != markedStarts.end() && *it <= to;
    };

    SearchOperation operation;
    // The searches go through the walk where it reads the phrase, else to
    // the component's own search; each from a place up to the range's end
    // in the unchanged document. foundEnd: where the match ends.
    TargetWalk walk;
    const bool walking = walk.prepare(editor, search, flags, range.end);
    long foundEnd = -1;
    auto searchFrom = [&](long from) {
        if (walking) {
            const TargetWalk::Match m = walk.next(from);
            foundEnd = m.end;
            return m.start;
        }
        setTarget(editor, from, range.end);
        const long found = searchInTarget(editor, search);
        foundEnd = targetEnd(editor);
        return found;
    };
    editor.send(Sci::SCI_SETSEARCHFLAGS, static_cast<unsigned long>(flags));
    long pos = searchFrom(start);
    if (search == "^" && regex) {
        // The first line counts wherever the range starts; "^" has no
        // tagged parts, so the walk's replacement is the component's.
        setTarget(editor, start, start);
        pos = start;
        foundEnd = start;
    }
    if (pos == -1 || pos > end)
        return 0;

    const long docLength = editor.length();
    const auto* doc = reinterpret_cast<const unsigned char*>(editor.characterPointer());
    std::vector<Stretch> stretches;
    Stretch current{-1, -1, {}};
    bool sealed = false;         // the current stretch takes no more matches
    bool leadingRunDone = false; // a match that put something in stands alone
    long delta = 0;              // the changed document's length less the unchanged one's
    int count = 0;
    long last = start;   // in the changed document
    long cursor = start; // the first byte of the unchanged document not yet taken
    // The byte before `at` in the changed document, where `at` is the end
    // of the last match taken or lies beyond it: the last byte put in (the
    // stretches before, when the current one puts in nothing so far), or
    // the unchanged document's own.
    auto changedByteBefore = [&](long at) -> int {
        if (current.start < 0 || at != current.end)
            return at > 0 ? doc[at - 1] : -1;
        if (!current.text.empty())
            return static_cast<unsigned char>(current.text.back());
        long from = current.start;
        for (auto s = stretches.rbegin(); s != stretches.rend() && s->end == from; ++s) {
            if (!s->text.empty())
                return static_cast<unsigned char>(s->text.back());
            from = s->start;
        }
        return from > 0 ? doc[from - 1] : -1;
    };
    // Whether a search from `at` may find, in the changed document, other
    // than it finds in the unchanged one. The component looks before where a
    // search starts for three things only: the character before a whole
    // word, whether the start is a line start (a phrase that begins with ^),
    // and the start of a character the place cuts through (a byte that
    // continues one).
    const bool lineStartMatters = regex && !search.empty() && search.front() == '^';
    auto contextDiffers = [&](long at) {
        if (at >= docLength || contextFree)
            return false;
        const int before = at > 0 ? doc[at - 1] : -1;
        const int changed = changedByteBefore(at);
        if (before == changed)
            return false;
        if ((doc[at] & 0xC0) == 0x80)
            return true;
        const auto isEnd = [](int c) { return c == '\r' || c == '\n' || c < 0; };
        if (lineStartMatters && (isEnd(before) || isEnd(changed)))
            return true;
        const auto otherClass = [&] {
            return before < 0 || changed < 0 || before >= 0x80 || changed >= 0x80 ||
                   classes[before] != classes[changed];
        };
        if (wholeWord && (doc[at] >= 0x80 ||
                          asciiLower(doc[at]) == asciiLower(static_cast<unsigned char>(search[0]))))
            return otherClass();
        if (boundaryMatters)
            return otherClass();
        return false;
    };

    while (pos != -1) {
        const long lengthFound = foundEnd - pos;
        const std::string text = !regex ? replacement
                                 : walking && !walk.lastFromEditor()
                                     ? expandReplacement(walk, doc, pos, foundEnd, replacement)
                                     : expandReplacement(editor, replacement);
        const bool beforeLineEnd =
            lengthFound <= 0 && isLineEnd(static_cast<char>(
                                    pos + lengthFound < docLength ? doc[pos + lengthFound] : 0));
        // An empty match replaced by nothing changes nothing: the one-by-one
        // procedure's replacement leaves no trace in the undo history, and
        // none is made here.
        if (lengthFound > 0 || !text.empty()) {
            // Joined to the stretch being built, or a stretch of its own.
            // Undo leaves the caret after the first change, or after the run
            // of removals next to one another that it starts; so the first
            // change, each one next to it that put nothing in, and the first
            // after them that put something in stand alone, as the
            // one-by-one procedure puts them, and later stretches cannot
            // join that run.
            const bool join = current.start >= 0 && !sealed && pos - cursor <= kJoinGap &&
                              !markedIn(current.start, pos + lengthFound);
            if (!join) {
                const bool firstChange = current.start < 0;
                if (!firstChange)
                    stretches.push_back(std::move(current));
                current = Stretch{pos, pos, {}};
                sealed = !leadingRunDone && (firstChange || pos == cursor);
                if (sealed && !text.empty())
                    leadingRunDone = true;
            } else {
                current.text.append(reinterpret_cast<const char*>(doc) + cursor,
                                    static_cast<std::size_t>(pos - cursor));
            }
            current.text += text;
            current.end = pos + lengthFound;
            cursor = pos + lengthFound;
        }
        const long lengthReplaced = static_cast<long>(text.size());
        delta += lengthReplaced - lengthFound;
        end = range.end + delta;
        long next = pos + lengthFound; // in the unchanged document
        last = next + delta;
        if (lengthFound == 0) {
            // One character on, or past the line end as a whole; what lies
            // there is the same in both documents, and so is where it ends,
            // unless the character is cut through.
            if (!beforeLineEnd && pos < docLength && (doc[pos] & 0xC0) == 0x80 &&
                changedByteBefore(pos) != (pos > 0 ? doc[pos - 1] : -1))
                return std::nullopt;
            // Read from the bytes where that is plain: a line end (CR LF as
            // one) or a character of one byte.
            if (beforeLineEnd)
                next = doc[pos] == '\r' && pos + 1 < docLength && doc[pos + 1] == '\n' ? pos + 2
                                                                                       : pos + 1;
            else if (pos < docLength && doc[pos] < 0x80)
                next = pos + 1;
            else
                next = editor.send(Sci::SCI_POSITIONAFTER, static_cast<unsigned long>(pos));
            last = next + delta;
        }
        ++count;
        if (last >= end) {
            pos = -1;
        } else {
            if (contextDiffers(next))
                return std::nullopt;
            pos = searchFrom(next);
            // A search may let events in, and the text's gap move with them.
            doc = reinterpret_cast<const unsigned char*>(walking ? walk.bytes()
                                                                 : editor.characterPointer());
        }
    }
    if (current.start >= 0)
        stretches.push_back(std::move(current));

    onePass = true;
    walked = walking;
    editor.send(Sci::SCI_BEGINUNDOACTION);
    {
        const Editor::ScrollBarsHeld held(editor);
        long shift = 0;
        for (const Stretch& s : stretches) {
            setTarget(editor, s.start + shift, s.end + shift);
            replacePlain(editor, s.text);
            shift += static_cast<long>(s.text.size()) - (s.end - s.start);
        }
    }
    return finishReplaceAll(editor, inSelection, start, end, last, count);
}

ReplaceRange rangeFor(Editor& editor, bool inSelection, bool& emptySelection) {
    ReplaceRange range{editor.selectionStart(), editor.selectionEnd(), false};
    emptySelection = false;
    if (inSelection) {
        if (range.start == range.end) {
            emptySelection = true;
            return range;
        }
        const long mode = editor.send(Sci::SCI_GETSELECTIONMODE);
        if (mode == Sci::SC_SEL_LINES) {
            range.start = editor.positionFromLine(editor.lineFromPosition(range.start));
            range.end = editor.positionFromLine(editor.lineFromPosition(range.end) + 1);
        }
        range.rectangle = mode == Sci::SC_SEL_RECTANGLE;
    } else {
        range.end = editor.length();
    }
    return range;
}

int replaceAllOneByOne(Editor& editor, const std::string& search, const std::string& replacement,
                       ReplaceRange range, bool inSelection) {
    const long start = range.start;
    long end = range.end;
    const bool rectangle = range.rectangle;

    SearchOperation operation;
    setTarget(editor, start, end);
    editor.send(Sci::SCI_SETSEARCHFLAGS, static_cast<unsigned long>(searchFlags()));
    long pos = searchInTarget(editor, search);
    if (search == "^" && searchState.regularExpression) {
        // The first line of the range counts too, wherever the range starts.
        setTarget(editor, start, start);
        pos = start;
    }
    if (pos == -1 || pos > end)
        return 0;

    editor.send(Sci::SCI_BEGINUNDOACTION);
    const Editor::ScrollBarsHeld held(editor);
    int count = 0;
    long last = start;
    while (pos != -1) {
        const long lengthFound = targetEnd(editor) - targetStart(editor);
        if (rectangle) {
            const long line = editor.lineFromPosition(pos);
            const long a =
                editor.send(Sci::SCI_GETLINESELSTARTPOSITION, static_cast<unsigned long>(line));
            const long b =
                editor.send(Sci::SCI_GETLINESELENDPOSITION, static_cast<unsigned long>(line));
            if (a == -1 || pos < a || pos + lengthFound > b) {
                const long next = pos + 1;
                if (next >= end)
                    break;
                setTarget(editor, next, end);
                pos = searchInTarget(editor, search);
                continue;
            }
        }
        const bool beforeLineEnd = lengthFound <= 0 && isLineEnd(editor.charAt(targetEnd(editor)));
        const long lengthReplaced = replaceTarget(editor, replacement);
        end += lengthReplaced - lengthFound;
        last = pos + lengthReplaced;
        if (lengthFound == 0) {
            // Past the line end as a whole (CR LF included) after an empty
            // match before one, else one character on.
            last = beforeLineEnd
                       ? editor.positionFromLine(editor.lineFromPosition(last) + 1)
                       : editor.send(Sci::SCI_POSITIONAFTER, static_cast<unsigned long>(last));
        }
        if (last >= end) {
            pos = -1;
        } else {
            setTarget(editor, last, end);
            pos = searchInTarget(editor, search);
        }
        ++count;
    }
    return finishReplaceAll(editor, inSelection, start, end, last, count);
}

// The checks both procedures share; false when there is nothing to do, with
// `result` the answer.
bool prepare(bool inSelection, Editor*& editor, ReplaceRange& range, int& result) {
    ViewWindow* view = currentView();
    result = 0;
    if (!view || !view->editor())
        return false;
    editor = view->editor();
    if (searchState.searchText[0] == '\0') {
        result = -1;
        return false;
    }
    bool emptySelection = false;
    range = rangeFor(*editor, inSelection, emptySelection);
    if (emptySelection) {
        result = -2;
        return false;
    }
    return true;
}

} // namespace

int ReplaceAll(bool inSelection) {
    Editor* editor = nullptr;
    ReplaceRange range;
    int result = 0;
    if (!prepare(inSelection, editor, range, result))
        return result;
    const std::string search(searchState.searchText);
    const std::string replacement(searchState.replacementText);
    onePass = false;
    walked = false;
    std::optional<int> count;
    if (!range.rectangle)
        count = replaceAllInOnePass(*editor, search, replacement, range, inSelection);
    if (!count)
        count = replaceAllOneByOne(*editor, search, replacement, range, inSelection);
    // The text after the first change is coloured again as it is shown:
    // where the view went to a last match far past the first change, the
    // screen there at once, and the text before it in the background.
    if (*count > 0)
        editor->colourBeforePaint();
    return *count;
}

int ReplaceAllOneByOne(bool inSelection) {
    Editor* editor = nullptr;
    ReplaceRange range;
    int result = 0;
    if (!prepare(inSelection, editor, range, result))
        return result;
    return replaceAllOneByOne(*editor, searchState.searchText, searchState.replacementText, range,
                              inSelection);
}

bool lastReplaceAllInOnePass() {
    return onePass;
}

bool lastReplaceAllWalked() {
    return walked;
}

} // namespace q32
