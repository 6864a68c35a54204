// The search itself: the find phrase in the active view, from the selection
// on in one direction, with one silent wrap-around.
#pragma once

namespace q32 {

class ViewWindow;

// Searches the active view for the find phrase, downward from the selection
// end or upward from the selection start, and once more over the whole
// document when that finds nothing. A match is selected (caret at its end)
// and the view's caption names the phrase; nothing found shows "Not found".
// Returns the match position or -1 (also when the user stopped a costly
// search, which shows nothing). Searching down, an empty match right at the
// caret is passed over, so that the next one is found, unless
// `emptyAtCaret` takes it (Replace, which starts at the caret).
int FindNext(bool up, bool emptyAtCaret = false);

// After a match: the caption becomes "Found: <phrase> in: path" unless the
// user named the view.
void setFoundCaption(ViewWindow* view);

} // namespace q32
