#include "languages/language_setup.h"

#include "languages/language_table.h"
#include "platform/menu_bar.h"
#include "views/commands.h"
#include "views/document_record.h"
#include "views/frame_services.h"
#include "views/view_window.h"

namespace q32 {
namespace {

using Sci = QsciScintillaBase;

// What every language shares, applied after its set-up.
void applyCommonSettings() {
    sendToEditor(Sci::SCI_COLOURISE, 0, -1);
    sendToEditor(Sci::SCI_SETTABINDENTS, 1);
    sendToEditor(Sci::SCI_SETBACKSPACEUNINDENTS, 1);
    sendToEditor(Sci::SCI_SETINDENTATIONGUIDES, Sci::SC_IV_REAL);
    // The line-number margin follows the line-number style's font and size,
    // so it changes with zoom and with the monospaced setting.
    ViewWindow* view = currentView();
    if (view && view->editor())
        view->editor()->fitLineNumberMargin(true);
}

} // namespace

void setupLanguage(ViewWindow* view) {
    if (!view || !view->editor())
        return;
    targetView = view;
    const DocumentRecord* record = view->record();
    setupForPath(record ? record->path : std::string_view())();
    applyCommonSettings();
    targetView = nullptr;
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
