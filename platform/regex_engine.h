// What the program makes up for in the editing component's own
// regular-expression engine.
#pragma once

#include <string_view>

namespace q32 {

class Editor;

// Called after every search of the component with these search flags for
// `text` (SCI_FINDTEXT, SCI_SEARCHINTARGET); `found` is what it answered.
//
// The engine, one for each document, refuses an expression whose bracket
// expression is never closed ("[abc": nothing found, as for no match), but
// keeps the characters it had read into it and adds them to the next set of
// characters it builds for the document: the next bracket expression, class
// escape (\d, \w) or letter read without Match case. Right after "[abc",
// "x -?y" without Match case is read as "[abcxX] -?[yY]" and matches the
// "c y" of "static yes". After an expression with a "[" that found nothing,
// this has the engine close a set of its own, which takes the characters
// kept, so that the next search reads its expression as written.
void forgetRefusedBracket(const Editor& editor, int flags, std::string_view text, long found);

} // namespace q32
