#include "search/replace.h"

#include "search/find_next.h"
#include "search/guarded_search.h"
#include "search/search_state.h"
#include "views/document_record.h"
#include "views/view_window.h"

#include <exception>
#include <string>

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

int ReplaceAll(bool inSelection) {
    ViewWindow* view = currentView();
    if (!view || !view->editor())
        return 0;
    Editor& editor = *view->editor();
    const std::string search(searchState.searchText);
    if (search.empty())
        return -1;

    long start = editor.selectionStart();
    long end = editor.selectionEnd();
    long mode = Sci::SC_SEL_STREAM;
    if (inSelection) {
        if (start == end)
            return -2;
        mode = editor.send(Sci::SCI_GETSELECTIONMODE);
        if (mode == Sci::SC_SEL_LINES) {
            start = editor.positionFromLine(editor.lineFromPosition(start));
            end = editor.positionFromLine(editor.lineFromPosition(end) + 1);
        }
    } else {
        end = editor.length();
    }
    const std::string replacement(searchState.replacementText);
    const bool rectangle = inSelection && mode == Sci::SC_SEL_RECTANGLE;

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
    if (inSelection)
        editor.setSel(start, end);
    else
        editor.setSel(last, last);
    editor.send(Sci::SCI_ENDUNDOACTION);
    return count;
}

} // namespace q32
