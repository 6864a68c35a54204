// Colouring chosen from the file's extension.
#pragma once

namespace q32 {

class ViewWindow;

// Sets up the lexer, keywords and styles of `view` (null: the active view)
// from its record's path. While it runs, targetView is the view.
void setupLanguage(ViewWindow* view);

} // namespace q32
