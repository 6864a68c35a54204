#include "languages/language_setup.h"

#include "views/document_record.h"

namespace q32 {

// Colouring arrives with the languages work; a view keeps the editor's plain
// defaults until then.
void setupLanguage(ViewWindow* view) {
    if (!view)
        view = activeView();
    if (!view)
        return;
    targetView = view;
    targetView = nullptr;
}

} // namespace q32
