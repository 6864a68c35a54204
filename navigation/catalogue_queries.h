// Which built-in catalogue a view uses, and the two questions asked of it:
// the names containing a typed prefix (word completion) and the entry that
// describes a word (the definition call tip).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace q32 {

class Editor;

// A catalogue: constant entries closed by a null pointer; null for none.
using Catalogue = const char* const*;

// By the editor's lexer: markup gets the PHP catalogue, the C family the
// Windows one, every other language none. A null editor has none.
Catalogue catalogueForEditor(const Editor* editor);
// The same for currentView() (the view being set up, else the active view).
Catalogue catalogueForView();

// In catalogue order, the heads (an entry up to its first "(") that contain
// `prefix` as a byte-exact, case-sensitive substring. Repeats stay.
std::vector<std::string_view> catalogueCompletions(Catalogue catalogue, std::string_view prefix);

// The first entry whose first bytes equal `word` with ASCII case ignored and
// whose next byte ends the name: the end of the entry, "(", a space or a TAB.
// Null when none does, or for no catalogue.
const char* catalogueCalltip(Catalogue catalogue, std::string_view word);

} // namespace q32
