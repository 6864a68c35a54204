// Colouring chosen from the file's extension (or, for a name without a known
// one, from its first line).
#pragma once

#include <string>
#include <string_view>

namespace q32 {

class Editor;
class ViewWindow;

// How much of a document's first line tells its language.
constexpr long kFirstLineReach = 256;
// The document's first line, at most kFirstLineReach bytes of it.
std::string firstLineOf(const Editor& editor);

// The extension standing for the language of the view's file (see
// languageExtension): part of the record's path, or a literal.
std::string_view languageExtensionOf(const ViewWindow& view);

// Sets up the lexer, keywords and styles of `view` from its record's path
// and its document's first line,
// then the settings every language shares; a null view does nothing. While
// it runs, targetView is the view.
void setupLanguage(ViewWindow* view);

// setupLanguage, unless the view's last set-up was the one its path and
// first line now choose, under the same font and zoom settings: then the result would be
// the same, and the whole document is not coloured again (a save that keeps
// the file's language).
void setupLanguageIfChanged(ViewWindow* view);

// The Monospaced Font command: flips the menu check and monospacedFont, then
// sets up every view again.
void toggleMonospacedFont();

} // namespace q32
