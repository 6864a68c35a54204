// Text read out of an editor for the commands that work on the caret line or
// the word at the caret.
#pragma once

#include "support/growable_string.h"

namespace q32 {

class Editor;

// Line `line` (0-based) of the document in `editor`, without its line end;
// line < 0 means the caret line. A line that holds nothing but its line end
// comes back as that single CR or LF (CR for a CR LF line). The text ends at
// the line's first NUL byte, if it has one. The empty string when there is no
// editor.
GrowableString lineText(int line, const Editor* editor);

// The run of word characters (0-9, "_", A-Z, a-z) at the caret of `editor`.
// The caret first steps back over the end of its line and over ".", "(" and
// "[", so "foo|", "foo|(x)" and "foo.(|" all give foo; a caret on any other
// non-word byte ("foo| bar") gives the empty string, as does a null editor.
GrowableString wordAtCaret(const Editor* editor);

} // namespace q32
