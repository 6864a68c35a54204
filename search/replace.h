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
int ReplaceAll(bool inSelection);

} // namespace q32
