#include "search/find_next.h"

#include "platform/prompter.h"
#include "search/dialog_controls.h"
#include "search/guarded_search.h"
#include "search/search_state.h"
#include "views/document_record.h"
#include "views/view_window.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

namespace q32 {
namespace {

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [&](char x, char y) { return lower(x) == lower(y); });
}

// One search of [from, to] (backward when from > to). Searching down from
// the selection, an empty match standing right at `from` is where the caret
// already is: the search moves one character on instead of finding it again,
// and finds nothing when there is no character left, so that the search
// wraps.
long searchRange(Editor& editor, std::string_view text, long from, long to, bool fromSelection) {
    setTarget(editor, from, to);
    const long pos = searchInTarget(editor, text);
    if (!fromSelection || pos != from || targetEnd(editor) != from)
        return pos;
    if (from == to)
        return -1;
    const long next = editor.send(from < to ? QsciScintillaBase::SCI_POSITIONAFTER
                                            : QsciScintillaBase::SCI_POSITIONBEFORE,
                                  static_cast<unsigned long>(from));
    if (next == from)
        return -1;
    setTarget(editor, next, to);
    return searchInTarget(editor, text);
}

} // namespace

void setFoundCaption(ViewWindow* view) {
    if (!view || !view->record())
        return;
    const std::string& caption = view->caption();
    const std::string& path = view->record()->path;
    if (equalsIgnoringCase(caption, path) || equalsIgnoringCase(caption, "[Untitled]") ||
        caption.rfind("Found: ", 0) == 0)
        view->setCaption("Found: <" + std::string(searchState.findText) + "> in: " + path);
}

int FindNext(bool up, bool emptyAtCaret) {
    ViewWindow* view = currentView();
    if (!view || !view->editor())
        return -1;
    Editor& editor = *view->editor();
    SearchOperation operation;

    editor.send(QsciScintillaBase::SCI_SETSEARCHFLAGS, static_cast<unsigned long>(searchFlags()));
    prepareSearchText();
    const std::string_view text(searchState.searchText);
    const long length = editor.length();

    // Going up from the very start of the document there is nothing to search
    // before the wrap.
    long pos = -1;
    if (!up)
        pos = searchRange(editor, text, editor.selectionEnd(), length, !emptyAtCaret);
    else if (editor.selectionStart() > 0)
        // Up from the character before the selection's start: only a match
        // that ends there or before counts.
        pos = searchRange(editor, text,
                          editor.send(QsciScintillaBase::SCI_POSITIONBEFORE,
                                      static_cast<unsigned long>(editor.selectionStart())),
                          0, false);
    if (pos < 0 && !operation.cancelled())
        pos = up ? searchRange(editor, text, length, 0, false)
                 : searchRange(editor, text, 0, length, false);
    if (pos < 0) {
        searchState.matchSelected = 0;
        if (!operation.cancelled())
            showWarning("Not found", nullptr); // the one notice without an owner
        return -1;
    }

    const long start = targetStart(editor);
    const long end = targetEnd(editor);
    const long firstLine = editor.lineFromPosition(std::min(start, end));
    const long lastLine = editor.lineFromPosition(std::max(start, end));
    for (long line = firstLine; line <= lastLine; ++line)
        editor.send(QsciScintillaBase::SCI_ENSUREVISIBLE, static_cast<unsigned long>(line));
    editor.setSel(start, end);
    editor.chooseCaretX();
    searchState.matchSelected = 1;
    setFoundCaption(view);
    return static_cast<int>(pos);
}

} // namespace q32
