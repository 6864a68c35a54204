// Replacing in the active view: the selected match, or every match in a
// range.
#pragma once

namespace q32 {

// Replaces the selection with the replacement text when the last search
// selected a match (with a regular expression, \1 to \9 take the tagged parts
// of that match), then searches on from the end of what was inserted.
void ReplaceFound();

// Replaces every match from the selection start to the end of the document,
// or, with inSelection, within the selection (whole lines for a lines-mode
// selection; only matches wholly inside the rectangle on their line for a
// rectangular one), as one undo step. Returns the number of replacements; -1
// when the find phrase translates to nothing; -2 when inSelection is set and
// the selection is empty. An empty match (^ or $) never repeats at the same
// place: the next search starts one character on, or on the next line when
// the match stood before a line end.
//
// Unless the selection is a rectangle, the matches are found first and the
// text is changed in one pass, as few replacements as the matches allow.
int ReplaceAll(bool inSelection);

// The same, one replacement at a time, each search made in the text as the
// replacements before it left it: what ReplaceAll falls back on, and the
// reference it is checked against.
int ReplaceAllOneByOne(bool inSelection);

// Whether the last ReplaceAll that replaced anything did it in one pass.
bool lastReplaceAllInOnePass();
// Whether that pass found the matches by reading the document's bytes (a
// whole word, or a regular expression our matcher reads) rather than asking
// the component's search for each.
bool lastReplaceAllWalked();

} // namespace q32
