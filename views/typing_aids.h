// Typing aids run from the editor's notifications, bookmarks, and the view
// options of the View and Edit menus.
#pragma once

#include <optional>
#include <utility>

namespace q32 {

class ViewWindow;

// After a quote was typed: the length of the string it closed, as a call tip.
void showStringLength(ViewWindow* view);

// The string that the quote before the caret closes: where its opening quote
// stands and how many characters it holds (an escaped or doubled quote counts
// once). Nothing when that quote opens a string.
struct StringBeforeCaret {
    long openingQuote;
    int count;
    bool operator==(const StringBeforeCaret&) const = default;
};
std::optional<StringBeforeCaret> stringBeforeCaret();
// After a line feed was typed: the previous line's indentation.
void autoIndentNewLine(ViewWindow* view);
// After the caret or text changed: the brace pair at the caret.
void highlightBraces(ViewWindow* view);
// (brace position, matching position), each -1 when absent; the character
// before the caret wins over the one after it.
std::pair<long, long> findMatchingBrace();

constexpr int bookmarkMarker = 1;
void goToBookmark(bool forward);
bool hasBookmark(long line);
void toggleBookmark(long line);
void clearAllBookmarks();

// View options; each acts on `view` or on every view as its command says.
void toggleReadOnly(ViewWindow* view);
void toggleWrapLines(ViewWindow* view);
void setTabWidthCommand(int command);
void copyToStatusBar();

} // namespace q32
