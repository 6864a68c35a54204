// The editor's two ways of searching, in typed form: a range search that
// leaves the selection alone, and the target search that the replacing
// messages work on.
#pragma once

#include <string_view>

namespace q32 {

class Editor;

// The first match of text (a NUL-terminated string) with the given search
// flags between min and max (a backward search when min > max); -1 when
// there is none. *end, when given, receives the end of the match.
long findText(const Editor& editor, long min, long max, const char* text, int flags,
              long* end = nullptr);

// The target: the range the target search and the replacing messages use.
void setTarget(Editor& editor, long start, long end);
long targetStart(const Editor& editor);
long targetEnd(const Editor& editor);

// Searches the target for text with the editor's search flags, as the
// editor's own target search; on a match the target becomes the match.
long searchTargetDirect(Editor& editor, std::string_view text);

} // namespace q32
