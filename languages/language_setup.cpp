#include "languages/language_setup.h"

#include "languages/language_table.h"
#include "platform/editor.h"
#include "platform/menu_bar.h"
#include "views/commands.h"
#include "views/document_record.h"
#include "views/frame_services.h"
#include "views/view_window.h"

#include <algorithm>

namespace q32 {
namespace {

using Sci = QsciScintillaBase;

// The component's colours are 0xBBGGRR.
constexpr unsigned long kCalltipText = 0x000000;
constexpr unsigned long kCalltipBack = 0xE1FFFF;

// What every language shares, applied after its set-up.
void applyCommonSettings(bool lexerChanged) {
    // A new lexer colours the document again from its start (new keywords or
    // lexer properties make the component colour again from where they
    // matter): what is shown as it is painted, the rest when something needs
    // it (a view far down starts the background colouring as it paints).
    if (lexerChanged)
        sendToEditor(Sci::SCI_STARTSTYLING, 0, 0);
    if (ViewWindow* view = currentView(); view && view->editor())
        view->editor()->forgetColouredAhead();
    sendToEditor(Sci::SCI_SETTABINDENTS, 1);
    sendToEditor(Sci::SCI_SETBACKSPACEUNINDENTS, 1);
    sendToEditor(Sci::SCI_SETINDENTATIONGUIDES, Sci::SC_IV_REAL);
    // Call tips in black on pale yellow: the component's own grey on white
    // is hard to read.
    sendToEditor(Sci::SCI_CALLTIPSETFORE, kCalltipText);
    sendToEditor(Sci::SCI_CALLTIPSETBACK, kCalltipBack);
    // The line-number margin follows the line-number style's font and size,
    // so it changes with zoom and with the monospaced setting.
    ViewWindow* view = currentView();
    if (view && view->editor())
        view->editor()->fitLineNumberMargin(true);
}

// The setup the view's file and its first line choose.
LanguageSetup setupForView(ViewWindow& view) {
    const DocumentRecord* record = view.record();
    const std::string_view path = record ? std::string_view(record->path) : std::string_view();
    return setupForFile(path, firstLineOf(*view.editor()));
}

} // namespace

std::string firstLineOf(const Editor& editor) {
    const long end = std::min(editor.lineEndPosition(0), kFirstLineReach);
    return editor.textRange(0, end);
}

std::string_view languageExtensionOf(const ViewWindow& view) {
    const std::string_view path = view.record() ? view.record()->path : std::string_view();
    if (!view.editor())
        return extensionOf(path);
    return languageExtension(path, firstLineOf(*view.editor()));
}

void setupLanguage(ViewWindow* view) {
    if (!view || !view->editor())
        return;
    targetView = view;
    const LanguageSetup setup = setupForView(*view);
    const int lexerBefore = view->editor()->lexer();
    setup();
    applyCommonSettings(view->editor()->lexer() != lexerBefore);
    targetView = nullptr;
    view->appliedLanguage() = {setup, monospacedFont, zoomPercent};
}

void setupLanguageIfChanged(ViewWindow* view) {
    if (!view || !view->editor())
        return;
    const ViewWindow::AppliedLanguage wanted{setupForView(*view), monospacedFont, zoomPercent};
    if (view->appliedLanguage() != wanted)
        setupLanguage(view);
}

void toggleMonospacedFont() {
    if (frameWindow) {
        frameWindow->menus().toggleMenuItem(CmdMonospacedFont);
        monospacedFont = frameWindow->menus().isMenuItemChecked(CmdMonospacedFont);
    } else {
        monospacedFont = monospacedFont ? 0 : 1;
    }
    for (ViewWindow* view : ViewTable)
        if (view)
            setupLanguage(view);
}

} // namespace q32
