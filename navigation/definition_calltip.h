// Show Definition in Calltip: the line that defines the word at the caret,
// found by the same search as F4, or its catalogue entry, in a call tip at the
// caret and in the status bar; no view opens and no caret moves.
#pragma once

#include <string>

namespace q32 {

class Editor;

void showDefinitionCalltip();

// What the call tip shows of a definition found on `line` of `editor`: the
// line, or, when a `(` opened on it closes on a later line, every line up to
// and including that `)` (at most 20 lines; a `(` not closed by then shows
// its line alone). Without the first line's indentation.
std::string definitionHead(int line, const Editor* editor);

} // namespace q32
