#include "navigation/definition_calltip.h"

#include "navigation/catalogue_queries.h"
#include "navigation/definition_lookup.h"
#include "platform/editor.h"
#include "support/line_text.h"
#include "views/document_record.h"
#include "views/frame_services.h"
#include "views/view_window.h"

#include <string>

namespace q32 {
namespace {

std::string withoutIndentation(std::string_view text) {
    const size_t first = text.find_first_not_of(" \t");
    return first == std::string_view::npos ? std::string() : std::string(text.substr(first));
}

} // namespace

void showDefinitionCalltip() {
    ViewWindow* view = currentView();
    if (!view || !view->editor())
        return;
    Editor* editor = view->editor();
    const long caret = editor->currentPos();

    lookupRecord.setWord(wordAtCaret(editor).view());
    lookupRecord.prototypeMode = 0;
    if (lookupRecord.word[0] == '\0') {
        if (frameWindow)
            frameWindow->setStatus("Definition...", kNoWordAtCaret);
        return;
    }
    searchOpenDocuments(lookupRecord);

    std::string text;
    bool found = false;
    if (lookupRecord.foundPosition >= 0 && lookupRecord.foundView) {
        text = withoutIndentation(
            lineText(lookupRecord.foundLine, lookupRecord.foundView->editor()).view());
        found = true;
    } else if (const char* entry =
                   catalogueCalltip(catalogueForEditor(editor), lookupRecord.word)) {
        text = withoutIndentation(entry);
        found = true;
    }

    editor->send(QsciScintillaBase::SCI_CALLTIPCANCEL);
    const bool shown = editor->revealForPopup(caret, caret);
    if (frameWindow && found)
        frameWindow->setStatus("Definition...", text);
    if (!shown)
        return;
    if (!found) {
        editor->sendPtr(QsciScintillaBase::SCI_CALLTIPSHOW, static_cast<unsigned long>(caret),
                        "Definition not found");
        return;
    }
    editor->sendPtr(QsciScintillaBase::SCI_CALLTIPSHOW, static_cast<unsigned long>(caret),
                    text.c_str());
}

} // namespace q32
