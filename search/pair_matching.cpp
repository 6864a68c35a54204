#include "search/pair_matching.h"

#include "platform/editor.h"
#include "platform/prompter.h"
#include "search/dialog_controls.h"
#include "support/ascii.h"
#include "support/line_text.h"
#include "views/frame_services.h"
#include "views/view_window.h"

#include <algorithm>
#include <cstdlib>
#include <string>

namespace q32 {

const std::array<std::string_view, 24> PairTable = {
    "(",    ")",        "[",       "]",          "{",
    "}",    "SUB",      "END SUB", "FUNCTION",   "END FUNCTION",
    "IF",   "END IF",   "FOR",     "NEXT",       "WHILE",
    "WEND", "DO",       "LOOP",    "BEGIN",      "END",
    "TYPE", "END TYPE", "CREATE",  "END CREATE",
};

namespace {

using Sci = QsciScintillaBase;

bool startsWithIgnoringCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (asciiUpper(text[i]) != asciiUpper(prefix[i]))
            return false;
    return true;
}

// An opener found by the search is not one when it ends a closer or an exit
// (END IF, EXIT FOR) or continues an ELSE (ELSEIF).
bool isIgnoredPrefix(std::string_view four) {
    for (std::string_view prefix : {"END ", "XIT ", "ELSE"})
        if (startsWithIgnoringCase(four, prefix))
            return true;
    return false;
}

// The index of the longest entry that text begins with (the first of equally
// long ones), or -1.
int entryAt(std::string_view text) {
    int best = -1;
    for (int i = 0; i < static_cast<int>(PairTable.size()); ++i)
        if (startsWithIgnoringCase(text, PairTable[static_cast<std::size_t>(i)]) &&
            (best < 0 || PairTable[static_cast<std::size_t>(i)].size() >
                             PairTable[static_cast<std::size_t>(best)].size()))
            best = i;
    return best;
}

int styleAt(Editor& editor, long pos) {
    return editor.colouredStyleAt(pos);
}

} // namespace

// The token at the caret and its partner, with the searches of the walk
// between them. Each pass of the walk asks for the next opener and the next
// closer from the current position on; with `reuse`, a token found by an
// earlier pass that still lies ahead is taken again instead of searching for
// it anew. That gives the same tokens (the walk only moves past the token it
// took, and the one not taken stays ahead) while the plain walk searches to
// the document's end on every pass when one of the two texts no longer occurs.
long findPartner(Editor& editor, long caret, bool reuse) {
    const long caretLine = editor.lineFromPosition(caret);
    const long column = caret - editor.positionFromLine(caretLine);
    const GrowableString line = lineText(static_cast<int>(caretLine), &editor);
    if (column < 0 || static_cast<std::size_t>(column) > line.length())
        return -1;
    const int entry = entryAt(line.view().substr(static_cast<std::size_t>(column)));
    if (entry < 0)
        return -1;

    const bool forward = entry % 2 == 0;
    const int openerIndex = forward ? entry : entry - 1;
    const std::string opener(PairTable[static_cast<std::size_t>(openerIndex)]);
    const std::string closer(PairTable[static_cast<std::size_t>(openerIndex + 1)]);
    const int flags = opener[0] >= 'A' && opener[0] <= 'Z' ? Sci::SCFIND_WHOLEWORD : 0;
    const long length = editor.length();
    const int style = styleAt(editor, caret);
    const long limit = forward ? length : 0;
    long pos = forward ? caret + 1 : caret - 1;
    if (pos < 0 || pos >= length)
        return -1;

    // A token found earlier is still the next one from pos when it lies
    // ahead: going forward when it starts at or after pos, going backward
    // when it ends at or before pos (a backward search wants the match to
    // end there). Nothing found stays nothing found.
    struct Found {
        bool known = false;
        long start = -1;
        long end = -1;
    };
    auto stillAhead = [&](const Found& f) {
        return reuse && f.known && (f.start < 0 || (forward ? f.start >= pos : f.end <= pos));
    };
    Found nextOpener;
    Found nextCloser;
    int depth = 1;
    for (;;) {
        if (!stillAhead(nextOpener)) {
            long end = -1;
            long at = editor.findText(flags, pos, limit, opener.c_str(), &end);
            while (at >= 4 && isIgnoredPrefix(editor.textRange(at - 4, at)))
                at =
                    editor.findText(flags, forward ? end + 1 : at - 1, limit, opener.c_str(), &end);
            nextOpener = {true, at, end};
        }
        if (!stillAhead(nextCloser)) {
            long end = -1;
            const long at = editor.findText(flags, pos, limit, closer.c_str(), &end);
            nextCloser = {true, at, end};
        }
        const long openerAt = nextOpener.start;
        const long closerAt = nextCloser.start;
        if (openerAt < 0 && closerAt < 0)
            return -1;
        const bool takeOpener =
            closerAt < 0 || (openerAt >= 0 && std::abs(openerAt - pos) < std::abs(closerAt - pos));
        const long found = takeOpener ? openerAt : closerAt;
        if (styleAt(editor, found) == style)
            depth += (takeOpener == forward) ? 1 : -1;
        if (depth == 0)
            return found;
        pos = forward ? found + 1 : found - 1;
        if (pos < 0 || pos >= length)
            return -1;
    }
}

bool MatchPair() {
    ViewWindow* view = activeView();
    if (!view || !view->editor())
        return false;
    Editor& editor = *view->editor();
    const long partner = findPartner(editor, editor.currentPos(), true);
    if (partner < 0)
        return false;
    editor.gotoPos(partner);
    editor.chooseCaretX();
    return true;
}

void pairMatchingCommand() {
    if (!activeView())
        return;
    if (MatchPair())
        return;
    showWarning("Matching item not found", frameOwner());
}

} // namespace q32
