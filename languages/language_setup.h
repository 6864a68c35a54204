// Colouring chosen from the file's extension.
#pragma once

namespace q32 {

class ViewWindow;

// Sets up the lexer, keywords and styles of `view` from its record's path,
// then the settings every language shares; a null view does nothing. While
// it runs, targetView is the view.
void setupLanguage(ViewWindow* view);

// The Monospaced Font command: flips the menu check and monospacedFont, then
// sets up every view again.
void toggleMonospacedFont();

} // namespace q32
