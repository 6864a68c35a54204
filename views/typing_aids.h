// Typing aids run from the editor's notifications.
#pragma once

namespace q32 {

class ViewWindow;

// After a quote was typed: the length of the string around the caret.
void showStringLength(ViewWindow* view);
// After a line feed was typed: the previous line's indentation.
void autoIndentNewLine(ViewWindow* view);
// After the caret or text changed: the brace pair at the caret.
void highlightBraces(ViewWindow* view);

} // namespace q32
