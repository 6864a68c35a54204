// Show Definition in Calltip: the line that defines the word at the caret,
// found by the same search as F4, or its catalogue entry, in a call tip at the
// caret and in the status bar; no view opens and no caret moves.
#pragma once

namespace q32 {

void showDefinitionCalltip();

} // namespace q32
