/*
 * Typing aids for the current view's editor: auto-indent on a new line, a calltip with the length
 * of the string just closed, brace highlighting, bookmarks, and toggles for read-only, line
 * wrapping and tab width. Most calls go through sendToEditor, so they act on currentView()
 * (targetView when set, else the active view) and get 0 back when there is none. Menu check marks
 * decide whether auto-indent and the string-length tip run. Brace highlighting is retried on a
 * timer while the styling has not yet reached the brace.
 */
#include "views/typing_aids.h"

#include "platform/menu_bar.h"
#include "support/line_text.h"
#include "views/commands.h"
#include "views/frame_services.h"
#include "views/view_window.h"

#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <string>

namespace q32 {
namespace {

using Sci = QsciScintillaBase;

// False without a frame, so the checked-menu aids stay off in tools and tests.
bool menuChecked(int id) {
    return frameWindow && frameWindow->menus().isMenuItemChecked(id);
}

// Only the low byte is compared, so a value such as 0x128 also counts as '('.
bool isBrace(long c) {
    switch (static_cast<char>(c & 0xff)) {
    case '(':
    case ')':
    case '[':
    case ']':
    case '{':
    case '}':
        return true;
    default:
        return false;
    }
}

long caretLine() {
    return sendToEditor(Sci::SCI_LINEFROMPOSITION, sendToEditor(Sci::SCI_GETCURRENTPOS));
}

} // namespace

void autoIndentNewLine(ViewWindow*) {
    if (!menuChecked(CmdAutoIndentation))
        return;
    const long line = caretLine();
    if (line <= 0)
        return;
    const long previous = sendToEditor(Sci::SCI_GETLINEINDENTATION, line - 1);
    if (sendToEditor(Sci::SCI_GETLINEINDENTATION, line) < previous) {
        sendToEditor(Sci::SCI_SETLINEINDENTATION, line, previous);
        sendToEditor(Sci::SCI_GOTOPOS, sendToEditor(Sci::SCI_FINDCOLUMN, line, previous));
        // Makes later up and down moves keep the new column.
        sendToEditor(Sci::SCI_CHOOSECARETX);
    }
}

// Walks back along the caret's line from just before the quote that precedes the caret, counting
// characters until an unpaired matching quote. For "ab\"c" with the caret after the last quote, it
// counts c, \" as one, b and a, giving 4 and the opening quote at 0. A caret at the line's start,
// or after a character other than a quote, gives nothing.
std::optional<StringBeforeCaret> stringBeforeCaret() {
    const long p = sendToEditor(Sci::SCI_GETCURRENTPOS);
    if (p < 1)
        return std::nullopt;
    const long start =
        sendToEditor(Sci::SCI_POSITIONFROMLINE, sendToEditor(Sci::SCI_LINEFROMPOSITION, p));
    if (p - start < 1)
        return std::nullopt;
    const char q = static_cast<char>(sendToEditor(Sci::SCI_GETCHARAT, p - 1));
    if (q != '"' && q != '\'')
        return std::nullopt;
    auto at = [](long i) { return static_cast<char>(sendToEditor(Sci::SCI_GETCHARAT, i)); };
    int count = 0;
    long i = p - 2;
    while (i >= start) {
        const char c = at(i);
        if (c != q) {
            ++count;
            --i;
        } else if (i > start && (at(i - 1) == '\\' || at(i - 1) == q)) {
            ++count; // an escaped or a doubled quote is one character
            i -= 2;
        } else {
            return StringBeforeCaret{i, count};
        }
    }
    // The line's start was reached without a matching quote.
    return std::nullopt; // the quote just typed opens a string
}

void showStringLength(ViewWindow*) {
    if (!menuChecked(CmdCalltipsEnabled))
        return;
    const auto string = stringBeforeCaret();
    ViewWindow* view = currentView();
    if (!string || !view || !view->editor())
        return;
    const std::string tip = "String: " + std::to_string(string->count) + " characters";
    // Any earlier tip is cancelled first, even when revealForPopup then fails and no new tip is
    // shown.
    sendToEditor(Sci::SCI_CALLTIPCANCEL);
    if (!view->editor()->revealForPopup(string->openingQuote, view->editor()->currentPos()))
        return;
    view->editor()->SendScintilla(Sci::SCI_CALLTIPSHOW,
                                  static_cast<uintptr_t>(string->openingQuote), tip.c_str());
}

namespace {

// The brace beside the caret, -1 when none: the character before the caret
// wins over the one after it.
long braceAtCaret() {
    // The one-byte step checks make sure the byte beside the caret is a whole character, not part
    // of a multibyte one.
    const long caret = sendToEditor(Sci::SCI_GETCURRENTPOS);
    const long length = sendToEditor(Sci::SCI_GETLENGTH);
    if (length > 0 && caret > 0 && sendToEditor(Sci::SCI_POSITIONBEFORE, caret) == caret - 1 &&
        isBrace(sendToEditor(Sci::SCI_GETCHARAT, caret - 1)))
        return caret - 1;
    if (length > 0 && caret < length && sendToEditor(Sci::SCI_POSITIONAFTER, caret) == caret + 1 &&
        isBrace(sendToEditor(Sci::SCI_GETCHARAT, caret)))
        return caret;
    return -1;
}

// -1 for no brace, no view or no editor, as well as for an unmatched brace.
long matchOf(long brace) {
    ViewWindow* view = currentView();
    return brace >= 0 && view && view->editor() ? view->editor()->braceMatch(brace) : -1;
}

// How often a highlight that waits for the background colouring looks again.
constexpr int kBraceRetryMs = 100;

// The static flag keeps at most one retry queued, and calls made while it waits are dropped.
// QPointer makes the retry do nothing if the view was destroyed, and the retry also does nothing
// when another view became current.
void highlightBracesLater(ViewWindow* view) {
    static bool pending = false;
    if (pending)
        return;
    pending = true;
    QTimer::singleShot(kBraceRetryMs, [view = QPointer<ViewWindow>(view)] {
        pending = false;
        if (view && view == currentView())
            highlightBraces(view);
    });
}

} // namespace

std::pair<long, long> findMatchingBrace() {
    const long brace = braceAtCaret();
    return {brace, matchOf(brace)};
}

// view is used only for the deferred retry; the highlighting itself acts on currentView().
void highlightBraces(ViewWindow* view) {
    const long brace = braceAtCaret();
    // A brace far past the text coloured so far, or past it while the rest
    // is coloured in the background (after a jump or a Replace All far down
    // a big file): matching it now would colour all the text before it at
    // once, since only styles tell a brace in code from one in a comment or
    // a string. The highlight waits until the colouring has passed it.
    ViewWindow* current = currentView();
    Editor* editor = current ? current->editor() : nullptr;
    if (brace >= 0 && editor && editor->stylesWaitForBackground(brace)) {
        // Any old highlight and guide are cleared while the retry waits.
        sendToEditor(Sci::SCI_BRACEHIGHLIGHT, -1, -1);
        sendToEditor(Sci::SCI_SETHIGHLIGHTGUIDE, 0);
        highlightBracesLater(view);
        return;
    }
    const long match = matchOf(brace);
    // An unmatched brace is shown in the bad-brace style, with no guide.
    if (brace >= 0 && match == -1) {
        sendToEditor(Sci::SCI_BRACEBADLIGHT, brace);
        sendToEditor(Sci::SCI_SETHIGHLIGHTGUIDE, 0);
        return;
    }
    sendToEditor(Sci::SCI_BRACEHIGHLIGHT, brace, match);
    // The indentation guide goes at the smaller of the two braces' columns.
    sendToEditor(Sci::SCI_SETHIGHLIGHTGUIDE, std::min(sendToEditor(Sci::SCI_GETCOLUMN, brace),
                                                      sendToEditor(Sci::SCI_GETCOLUMN, match)));
}

// Searches from the line after (or before) the caret and wraps to the start (or the end). Finding
// only the caret's own line leaves the caret where it is.
void goToBookmark(bool forward) {
    const long line = caretLine();
    // bookmarkMarker is a marker number; the mask is its single bit.
    const long mask = 1L << bookmarkMarker;
    long found;
    if (forward) {
        found = sendToEditor(Sci::SCI_MARKERNEXT, line + 1, mask);
        if (found == -1)
            found = sendToEditor(Sci::SCI_MARKERNEXT, 0, mask);
    } else {
        found = sendToEditor(Sci::SCI_MARKERPREVIOUS, line - 1, mask);
        if (found == -1)
            found =
                sendToEditor(Sci::SCI_MARKERPREVIOUS, sendToEditor(Sci::SCI_GETLINECOUNT), mask);
    }
    if (found == -1 || found == line)
        return;
    sendToEditor(Sci::SCI_ENSUREVISIBLEENFORCEPOLICY, found);
    sendToEditor(Sci::SCI_GOTOLINE, found);
    sendToEditor(Sci::SCI_CHOOSECARETX);
}

// A negative line means the caret's line.
bool hasBookmark(long line) {
    if (line < 0)
        line = caretLine();
    return (sendToEditor(Sci::SCI_MARKERGET, line) & (1L << bookmarkMarker)) != 0;
}

void toggleBookmark(long line) {
    if (line < 0)
        line = caretLine();
    if (hasBookmark(line))
        sendToEditor(Sci::SCI_MARKERDELETE, line, bookmarkMarker);
    else
        sendToEditor(Sci::SCI_MARKERADD, line, bookmarkMarker);
}

void clearAllBookmarks() {
    sendToEditor(Sci::SCI_MARKERDELETEALL, bookmarkMarker);
}

void toggleReadOnly(ViewWindow* view) {
    if (!view || !view->editor())
        return;
    view->editor()->setReadOnly(!view->editor()->readOnly());
    refreshMenuState(view);
}

void toggleWrapLines(ViewWindow* view) {
    if (!view || !view->editor())
        return;
    view->editor()->setWrapMode(view->editor()->wrapMode() == 0 ? 1 : 0);
    refreshMenuState(view);
}

void setTabWidthCommand(int command) {
    // The four commands are consecutive, so TabWidth1 to TabWidth8 give 1<<0 to 1<<3, that is 1,
    // 2, 4 and 8.
    const int width = 1 << (command - CmdTabWidth1);
    if (frameWindow) {
        for (int id = CmdTabWidth1; id <= CmdTabWidth8; ++id)
            frameWindow->menus().uncheckMenuItem(id);
        frameWindow->menus().checkMenuItem(command);
    }
    // Every live view gets the width, and tabWidth records it as the shared setting.
    for (ViewWindow* view : ViewTable)
        if (view && view->editor())
            view->editor()->setTabWidth(width);
    tabWidth = width;
}

// Reads the active view and ignores targetView. Leading spaces and tabs are stripped; a line of
// only blanks becomes empty because npos is clamped to the text's size.
void copyToStatusBar() {
    const GrowableString line = lineText(-1, activeView() ? activeView()->editor() : nullptr);
    std::string text(line.textOrEmpty());
    text.erase(0, std::min(text.size(), text.find_first_not_of(" \t")));
    if (frameWindow)
        frameWindow->setStatus("Copied...", text);
}

} // namespace q32
