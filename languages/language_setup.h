// Colouring chosen from the file's extension.
#pragma once

namespace q32 {

class ViewWindow;

// Sets up the lexer, keywords and styles of `view` from its record's path,
// then the settings every language shares; a null view does nothing. While
// it runs, targetView is the view.
void setupLanguage(ViewWindow* view);

// setupLanguage, unless the view's last set-up was the one its path now
// chooses, under the same font and zoom settings: then the result would be
// the same, and the whole document is not coloured again (a save that keeps
// the file's language).
void setupLanguageIfChanged(ViewWindow* view);

// The Monospaced Font command: flips the menu check and monospacedFont, then
// sets up every view again.
void toggleMonospacedFont();

} // namespace q32
